#include "CvImageProcessing/ciphisto.h"
