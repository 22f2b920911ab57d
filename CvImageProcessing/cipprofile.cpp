#include "CvImageProcessing/cipdataobject.h"
