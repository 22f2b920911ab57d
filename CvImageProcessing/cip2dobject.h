// 2-D result objects: a raster of a rectangular region of the image, the base of the spectra,
// the autocorrelation, the PSD and the plane-fit and calibration objects.
#pragma once
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipexport.h"

// 2-D result object (spectra, plane fits, grating); every 2-D kind derives from it.
class CIP_EXPORT CIP2DDataObject : public CIPDataObject {
public:
  CIP2DDataObject() = default;
  CIP2DDataObject(const CIP2DDataObject&) = delete;
  CIP2DDataObject& operator=(const CIP2DDataObject&) = delete;
  virtual ~CIP2DDataObject();
};
