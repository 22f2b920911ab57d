#include "CvImageProcessing/cipprofiler.h"
