// Series utilities of the math toolbox: rounding and ordering, extremes, centroids, running
// sums, window statistics, smoothing and filters, crossings, Fourier wrappers, profile geometry
// and statistics over the pixels of a shape. They are members of CIPMath (declared with the
// rest of the class in cipmath.h); this header is the include for code that uses only them.
#pragma once
#include "CvImageProcessing/cipexport.h"
#include "CvImageProcessing/cipmath.h"
