#include "CvImageProcessing/cipplanefit.h"
