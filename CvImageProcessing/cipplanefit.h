#pragma once
#include "CvImageProcessing/cipexport.h"
