#include "CvImageProcessing/cipfit.h"
