// Long line profiles: block reduction to at most 2048 values, the Gaussian profile filter on the
// reduced series, expansion back to full length, and roughness (Ra, Rq, TIR) and waviness
// (Wa, Wq) of a stretch measured against that mean line.
#pragma once
#include "CvImageProcessing/cipexport.h"
#include "CvImageProcessing/cipdataobject.h"

#include <cstdint>

class CIProcessing;

class CIP_EXPORT CIPProfilerObject : public CIPDataObject {
public:
    int32_t mapStart = 0;      // first source index of the last mapData
    int32_t mapEnd = 0;        // last source index of the last mapData
    int32_t reduction = 1;     // source samples per reduced value
    int32_t remainder = 0;     // samples left by the block division (added to the last block)
    int32_t sourceCount = 0;   // numValues of the source of the last mapData
    bool mapped = false;       // a mapData succeeded
    float roughnessRa = 0.0f;  // results of computeRoughnessTIR
    float roughnessRq = 0.0f;
    float tir = 0.0f;
    float wavinessWa = 0.0f;  // results of computeWaviness
    float wavinessWq = 0.0f;

    // The constructor the context's makeProfilerObject uses.
    CIPProfilerObject(CIProcessing* processing, int n);
    // Duplicates the series and the profiler fields; owned sub-objects are never shared.
    CIPProfilerObject(const CIPProfilerObject& other);
    CIPProfilerObject& operator=(const CIPProfilerObject&) = delete;
    ~CIPProfilerObject() override;

    // Largest size of the reduced series of the roughness and waviness computations.
    static int GetMaxReducedSize() { return 2048; }

    // Fills the series from the image over the object's shape.
    void getProfilerData();

    // Block means of source entries a..b into this object's entries. False when the stretch is
    // empty or shorter than this series (fewer than one sample per entry).
    bool mapData(CIPDataObject* source, int a, int b);
    // Linear expansion of this reduced series into target entries mapStart..mapEnd.
    bool mapOutData(CIPDataObject* target);
    // Gaussian profile filter of the given width (samples), in place.
    void smooth(int width);
    // Mean line of this whole series into out (cutoff in samples of this series).
    bool lowPassFilter(CIPProfilerObject* out, CIPProfilerObject* work, double cutoff);
    // This series minus other, entry by entry; false when the sizes differ.
    bool subtractDataBuffer(CIPProfilerObject* other);

    // Ra, Rq and TIR of entries start..end (cutoff = lambda c, lambdaS = lambda s, in samples).
    bool computeRoughnessTIR(int start, int end, int cutoff, int lambdaS);
    // Wa and Wq of entries start..end.
    bool computeWaviness(int start, int end, int cutoff);
};
