// Result objects made and owned by a processing context. Only what the context needs to own
// them is here so far: the 1-D and 2-D base classes, with virtual destructors.
#pragma once
#include "CvImageProcessing/cipexport.h"

// The grain record the main program fills; defined with the region histograms.
struct REGION;

// 1-D result object (histograms, integrals, profiles); every 1-D kind derives from it.
class CIP_EXPORT CIPDataObject {
public:
  CIPDataObject() = default;
  CIPDataObject(const CIPDataObject&) = delete;
  CIPDataObject& operator=(const CIPDataObject&) = delete;
  virtual ~CIPDataObject();
};
