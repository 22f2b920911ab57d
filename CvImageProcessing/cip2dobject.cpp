#include "CvImageProcessing/cip2dobject.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"

namespace {

// Line-averaged PSD factor (2 * sqrt(2)), kept as the series have always been scaled.
constexpr float kLinePsdFactor = 2.828427125f;
constexpr float kDegreesToRadians = 0.017453292f;

// A raster of c x r values, or 0 when the product does not fit an int.
int rasterSize(int c, int r) {
    if (c <= 0 || r <= 0) return 0;
    const long long n = static_cast<long long>(c) * r;
    return n > 0x7fffffffLL ? 0 : static_cast<int>(n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CIP2DDataObject

CIP2DDataObject::CIP2DDataObject() = default;

CIP2DDataObject::CIP2DDataObject(CIProcessing* processing, int c, int r)
    : CIPDataObject(processing, rasterSize(c, r)), cols(c), rows(r) {}

CIP2DDataObject::~CIP2DDataObject() = default;

bool CIP2DDataObject::compute() { return false; }

void CIP2DDataObject::dataExtremes(int start) {
    if (!data || start < 0 || start >= numValues) return;
    cipMath().dataExtremes(data + start, numValues - start, minLocation, minData, maxLocation,
                           maxData);
    dataRange = maxData - minData;
}

int CIP2DDataObject::getNumSpecDataPoints() {
    return transform ? transform->getNumSpecDataPoints() : 0;
}

float* CIP2DDataObject::getSpecData() { return transform ? transform->getSpecData() : nullptr; }

int CIP2DDataObject::getNumFftDataPoints() {
    return transform ? transform->getNumSpecDataPoints() : 0;
}

void CIP2DDataObject::changeBuffer(int c, int r) {
    CIPDataObject::changeBuffer(rasterSize(c, r));
    cols = c;
    rows = r;
    transform.reset();
}

void CIP2DDataObject::real2DFft() {
    transform.reset();
    // The raster is rows lines of cols samples: the spectrum has rows x (cols/2 + 1) values.
    transform = std::make_unique<CIPReal2DFft>(processing, rows, cols / 2 + 1);
    transform->compute(this);
}

float CIP2DDataObject::real2DInverseFft() {
    if (!transform || !data || rasterSize(cols, rows) > capacity) return 0.0f;
    cipMath().real2DInverseFft(transform->complexData(), data, rows, cols);
    dataExtremes(0);
    return 1.0f;
}

float CIP2DDataObject::rescaleData(float sum, float min, float max, bool limit) {
    if (capacity <= 0 || !data) return 1.0f;
    const float mean = sum / static_cast<float>(capacity);
    const float dev = std::max(std::fabs(min - mean), std::fabs(max - mean));
    const float scale = (limit && dev >= 32768.0f) ? 32767.0f / dev : 1.0f;
    const int n = std::min(rasterSize(cols, rows), capacity);
    for (int i = 0; i < n; ++i) data[i] = (data[i] - mean) * scale;
    return scale;
}

void CIP2DDataObject::rotate(float degrees) {
    if (!shape || !shape->grid || !processing || !data) return;
    CIPGrid* g = shape->grid.get();
    double sum = 0.0;
    float count = 0.0f;
    if (!g->sumData(processing, sum, count) || count == 0.0f) return;
    const float mean = static_cast<float>(sum / count);
    for (int i = 0; i < numValues; ++i) data[i] = mean;

    CIPPoint p;
    if (!g->getFirstPoint(p)) return;
    const int x0 = p.x;
    const int y0 = p.y;
    const float cx = static_cast<float>(cols - 1) / 2.0f;
    const float cy = static_cast<float>(rows - 1) / 2.0f;
    const float a = degrees * kDegreesToRadians;
    const float c = std::cos(a);
    const float s = std::sin(a);
    CIPMath& m = cipMath();
    const int limit = std::min(rasterSize(cols, rows), capacity);
    do {
        const float dx = static_cast<float>(p.x - x0);
        const float dy = static_cast<float>(p.y - y0);
        const int X = m.round(cx + (dx - cx) * c - (dy - cy) * s);
        const int Y = m.round(cy + (dx - cx) * s + (dy - cy) * c);
        if (X >= 0 && X < cols && Y >= 0 && Y < rows) {
            const int k = Y * cols + X;
            CIPPoint q(p.x, p.y);
            if (k < limit && processing->getData(q)) data[k] = q.z;
        }
    } while (g->getNextPoint(p));
    copyToShapeData();
}

// ---------------------------------------------------------------------------------------------
// CIPReal1DFft

CIPReal1DFft::CIPReal1DFft(float* series, int n)
    : CIPDataObject(nullptr, n > 0 ? n : 0), sourceData(series) {}

CIPReal1DFft::~CIPReal1DFft() = default;

bool CIPReal1DFft::compute() {
    if (!sourceData || !data || numValues <= 0) {
        valid = false;
        return false;
    }
    cipMath().real1DFft(sourceData, data, numValues);
    CIPDataObject::dataExtremes(0);
    valid = true;
    return true;
}

namespace {

// Multiplies real and imaginary part of frequencies 1 .. n/2 - 1 by w(i). The constant term
// and element n/2 stay: for odd n that leaves frequency (n-1)/2 unfiltered.
template <typename Weight>
void weightSpectrum(float* spec, int n, Weight w) {
    for (int i = 1; i < n / 2; ++i) {
        const float f = w(static_cast<float>(i));
        spec[i] *= f;
        spec[n - i] *= f;
    }
}

}  // namespace

bool CIPReal1DFft::highPass(float fc) {
    if (!valid) return false;
    const float fc2 = fc * fc;
    weightSpectrum(data, numValues, [fc2](float i) { return 1.0f / (fc2 / (i * i) + 1.0f); });
    return invert();
}

bool CIPReal1DFft::lowPass(float fc) {
    if (!valid) return false;
    const float fc2 = fc * fc;
    weightSpectrum(data, numValues, [fc2](float i) { return 1.0f / (i * i / fc2 + 1.0f); });
    return invert();
}

bool CIPReal1DFft::bandPass(float f1, float f2) {
    if (!valid) return false;
    // Only the centre enters: the half-width of the band equals the centre frequency.
    const float fc = (f1 + f2) / 2.0f;
    const float fc2 = fc * fc;
    weightSpectrum(data, numValues,
                   [fc, fc2](float i) { return 1.0f / ((i - fc) * (i - fc) / fc2 + 1.0f); });
    return invert();
}

bool CIPReal1DFft::invert() {
    if (!sourceData || !data || numValues <= 0) return false;
    cipMath().real1DInverseFft(data, sourceData, numValues);
    const float n = static_cast<float>(numValues);
    for (int i = 0; i < numValues; ++i) sourceData[i] /= n;
    return true;
}

void CIPReal1DFft::powerSpectrum() {
    amplitudeData.reset();
    if (!data || numValues <= 0) return;
    amplitudeData = std::make_unique<CIPDataObject>(nullptr, numValues / 2 + 1);
    cipMath().powerSpectrum(data, amplitudeData->data, numValues);
    amplitudeData->dataExtremes(0);
}

float CIPReal1DFft::getAmplitude(int k) { return amplitudeData ? amplitudeData->getData(k) : 0; }

int CIPReal1DFft::getMaxAmplitudePos() {
    return amplitudeData ? amplitudeData->getMaxLocation() : 0;
}

int CIPReal1DFft::getNumSpecDataPoints() { return amplitudeData ? amplitudeData->numValues : 0; }

float* CIPReal1DFft::getSpecData() { return amplitudeData ? amplitudeData->getData() : nullptr; }

// ---------------------------------------------------------------------------------------------
// CIPReal2DFft

CIPReal2DFft::CIPReal2DFft(CIProcessing* processing, int a, int b)
    : CIP2DDataObject(processing, 4 * a, b) {
    cols = a;
    rows = b;
    numComplex = rasterSize(a, b);
}

CIPReal2DFft::~CIPReal2DFft() = default;

double CIPReal2DFft::getReal(int k) const {
    double v = 0.0;
    std::memcpy(&v, reinterpret_cast<const char*>(data) + 16 * static_cast<size_t>(k), 8);
    return v;
}

double CIPReal2DFft::getImag(int k) const {
    double v = 0.0;
    std::memcpy(&v, reinterpret_cast<const char*>(data) + 16 * static_cast<size_t>(k) + 8, 8);
    return v;
}

void CIPReal2DFft::setComplex(int k, double re, double im) {
    char* at = reinterpret_cast<char*>(data) + 16 * static_cast<size_t>(k);
    std::memcpy(at, &re, 8);
    std::memcpy(at + 8, &im, 8);
}

bool CIPReal2DFft::compute(CIP2DDataObject* d) {
    if (!d) return false;
    valid = d->valid;
    if (!valid) return false;
    // The transform must be sized (d.rows, d.cols/2 + 1) and d must hold its whole raster;
    // anything else would read or write past one of the arrays.
    const int dc = d->getCols();
    const int dr = d->getRows();
    if (cols != dr || rows != dc / 2 + 1 || !data || !d->data || rasterSize(dc, dr) > d->capacity) {
        valid = false;
        return false;
    }
    cipMath().real2DFft(d->data, complexData(), dr, dc);
    return valid;
}

float CIPReal2DFft::amplitude() {
    double largest = 0.0;
    for (int k = 0; k < numComplex; ++k) {
        const double re = getReal(k);
        const double im = getImag(k);
        const double p = re * re + im * im;
        setComplex(k, p, 0.0);
        if (p > largest) largest = p;
    }
    return static_cast<float>(largest);
}

void CIPReal2DFft::powerSpectrum() {}

float* CIPReal2DFft::getSpecData() { return powData ? powData->getData() : nullptr; }

float* CIPReal2DFft::getPsdData() { return psdData ? psdData->data : nullptr; }

int CIPReal2DFft::getNumSpecDataPoints() { return rows; }

float CIPReal2DFft::getMinPSD() { return psdData ? psdData->minValue : 0.0f; }
float CIPReal2DFft::getMaxPSD() { return psdData ? psdData->maxValue : 0.0f; }
float CIPReal2DFft::getMinPSDLoc() {
    return psdData ? static_cast<float>(psdData->minLocation) : 0.0f;
}
float CIPReal2DFft::getMaxPSDLoc() {
    return psdData ? static_cast<float>(psdData->maxLocation) : 0.0f;
}
float CIPReal2DFft::getMinPOW() { return powData ? powData->minValue : 0.0f; }
float CIPReal2DFft::getMaxPOW() { return powData ? powData->maxValue : 0.0f; }
float CIPReal2DFft::getSumPOW(int i, int j) { return powData ? powData->computeSum(i, j) : 0; }

void CIPReal2DFft::replaceSeries(int n) {
    powData = std::make_unique<CIPDataObject>(nullptr, n);
    psdData = std::make_unique<CIPDataObject>(nullptr, n);
    for (int r = 0; r < n; ++r) powData->data[r] = psdData->data[r] = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// CIPRadialFft

CIPRadialFft::CIPRadialFft(CIProcessing* processing, int a, int b)
    : CIPReal2DFft(processing, a, b) {}

CIPRadialFft::~CIPRadialFft() = default;

bool CIPRadialFft::compute(CIP2DDataObject* d) {
    if (!CIPReal2DFft::compute(d)) return false;
    amplitude();
    powerSpectrum();
    getSumPOW(1, rows - 1);
    return true;
}

void CIPRadialFft::powerSpectrum() {
    const int nx = cols;
    const int s = rows;
    if (s <= 0 || nx <= 0) return;
    replaceSeries(s);
    float* pow = powData->data;
    float* psd = psdData->data;
    std::vector<int> count(static_cast<size_t>(s), 0);
    CIPMath& m = cipMath();
    // Rows beyond nx exist only for rasters wider than tall; there are none to read.
    for (int i = 0; i < s && i < nx; ++i) {
        const int mirror = nx - 1 - i;  // binned at the radius of row i
        for (int l = 0; l < s; ++l) {
            const int r = m.round(std::sqrt(static_cast<float>(l * l + i * i)));
            if (r >= s) break;
            pow[r] += static_cast<float>(getReal(i * s + l));
            count[static_cast<size_t>(r)] += 1;
            if (mirror != i) {
                pow[r] += static_cast<float>(getReal(mirror * s + l));
                count[static_cast<size_t>(r)] += 1;
            }
        }
    }
    for (int r = 0; r < s; ++r) {
        const int c = count[static_cast<size_t>(r)];
        if (c > 0) {
            psd[r] = pow[r] / static_cast<float>(c);
            pow[r] *= 2.0f;
        }
    }
    powData->dataExtremes(1);
    psdData->dataExtremes(1);
}

// ---------------------------------------------------------------------------------------------
// CIPReal2DFftX

CIPReal2DFftX::CIPReal2DFftX(CIProcessing* processing, int a, int b)
    : CIPReal2DFft(processing, b, a / 2 + 1) {}

CIPReal2DFftX::~CIPReal2DFftX() = default;

bool CIPReal2DFftX::compute(CIP2DDataObject* d) {
    if (!d) return false;
    valid = d->valid;
    if (!valid) return false;
    const int lines = cols;
    const int s = rows;
    // Line length from the raster: d.cols for a raster read row by row, d.rows for one filled
    // column by column (the object is then made with the sizes swapped).
    const int n = rasterSize(d->getCols(), d->getRows());
    const int length = lines > 0 ? n / lines : 0;
    if (lines <= 0 || length <= 0 || length / 2 + 1 != s || n > d->capacity || !data) {
        valid = false;
        return false;
    }
    CIPReal1DFft line(d->data, length);
    for (int j = 0; j < lines; ++j) {
        line.compute();
        line.powerSpectrum();
        const float* amp = line.getSpecData();
        for (int k = 0; k < s; ++k) setComplex(j * s + k, amp[k] * amp[k], 0.0);
        line.setSourceData(line.getSourceData() + length);
    }
    powerSpectrum();
    getSumPOW(1, s - 1);
    return true;
}

void CIPReal2DFftX::powerSpectrum() {
    const int lines = cols;
    const int s = rows;
    if (s <= 0) return;
    replaceSeries(s);
    float* pow = powData->data;
    float* psd = psdData->data;
    for (int i = 0; i < s; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < lines; ++j) sum += static_cast<float>(getReal(j * s + i));
        // Multiplied by the number of lines, not averaged over them.
        pow[i] = sum * 2.0f * static_cast<float>(lines);
        psd[i] = sum * kLinePsdFactor;
    }
    powData->dataExtremes(1);
    psdData->dataExtremes(1);
}

// ---------------------------------------------------------------------------------------------
// CIPPsd2D

CIPPsd2D::CIPPsd2D(CIProcessing* processing, int c, int r) : CIP2DDataObject(processing, c, r) {}

CIPPsd2D::~CIPPsd2D() = default;

bool CIPPsd2D::compute(int mode) {
    if (mode == 2) {
        if (!shape) {
            valid = false;
            return false;
        }
        shape->makeVGrid();
        valid = copyFromShapeData(shape->vGrid.get(), true);
    } else {
        valid = copyFromShapeData();
    }
    if (!valid) return false;

    transform.reset();
    if (mode == 2)
        transform =
            std::make_unique<CIPReal2DFftX>(processing, rows, cols);  // columns are the lines
    else if (mode != 0)
        transform = std::make_unique<CIPReal2DFftX>(processing, cols, rows);
    else
        transform = std::make_unique<CIPRadialFft>(processing, rows, cols / 2 + 1);
    transform->compute(this);
    return valid;
}

float* CIPPsd2D::getSpecData() { return transform ? transform->getSpecData() : nullptr; }
float* CIPPsd2D::getPsdData() { return transform ? transform->getPsdData() : nullptr; }
float CIPPsd2D::getMinPSD() { return transform ? transform->getMinPSD() : 0.0f; }
float CIPPsd2D::getMaxPSD() { return transform ? transform->getMaxPSD() : 0.0f; }
float CIPPsd2D::getMinPSDLoc() { return transform ? transform->getMinPSDLoc() : 0.0f; }
float CIPPsd2D::getMaxPSDLoc() { return transform ? transform->getMaxPSDLoc() : 0.0f; }
float CIPPsd2D::getMinPOW() { return transform ? transform->getMinPOW() : 0.0f; }
float CIPPsd2D::getMaxPOW() { return transform ? transform->getMaxPOW() : 0.0f; }
float CIPPsd2D::getSumPOW(int i, int j) { return transform ? transform->getSumPOW(i, j) : 0.0f; }

// ---------------------------------------------------------------------------------------------
// CIPAutoCorolation

CIPAutoCorolation::CIPAutoCorolation(CIProcessing* processing, int c, int r)
    : CIP2DDataObject(processing, c, r) {}

CIPAutoCorolation::~CIPAutoCorolation() = default;

bool CIPAutoCorolation::compute() {
    valid = copyFromShapeData();
    if (!valid || capacity <= 0) return valid = false;
    CIPMath& m = cipMath();
    m.subtractMean(data, 0, capacity - 1);
    real2DFft();
    if (!transform || !transform->valid) return valid = false;
    peakValue = transform->amplitude();
    real2DInverseFft();

    const float e = 1.0f / static_cast<float>(numValues);
    peakValue = e * data[m.getMaxAbsLoc(data, 0, numValues - 1)];
    peakDivisor = 1.0f;
    while (peakValue >= 32768.0f) {
        peakDivisor *= 2.0f;
        peakValue /= 2.0f;
    }
    const float f = e / peakDivisor;
    for (int i = 0; i < numValues; ++i) data[i] *= f;
    peakValue = static_cast<float>(m.round(data[m.getMaxAbsLoc(data, 0, numValues - 1)]));
    copyToShapeData();
    return true;
}
