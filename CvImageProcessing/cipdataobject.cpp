#include "CvImageProcessing/cipdataobject.h"

CIPDataObject::~CIPDataObject() = default;

CIP2DDataObject::~CIP2DDataObject() = default;
