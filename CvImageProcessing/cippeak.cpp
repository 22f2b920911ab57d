#include "CvImageProcessing/cippeak.h"
