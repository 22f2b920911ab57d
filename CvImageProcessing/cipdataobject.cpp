#include "CvImageProcessing/cipdataobject.h"

CIPDataObject::~CIPDataObject() = default;
