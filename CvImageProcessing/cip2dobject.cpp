#include "CvImageProcessing/cip2dobject.h"

CIP2DDataObject::~CIP2DDataObject() = default;
