// What a plot and its hooks read of the data shown: the image parameter list of that data. Only
// the few reads the plots need are here until the data lists arrive; a list answers them from
// its parameters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class PlotDataList {
public:
    virtual ~PlotDataList() = default;
    // Length per plot width for a unit code (5 micrometres, 6 nanometres); 0 when unknown.
    virtual double Scale(std::int32_t unit) const = 0;
    // The scan size as value with 3 digits and its unit.
    virtual std::string ScanSizeText() const = 0;
    virtual std::string DataTypeName() const = 0;
    virtual std::int32_t DataType() const = 0;
    virtual bool IsSpectroscopyImage() const { return false; }
    // The Z range value and its unit.
    virtual std::string ZRangeText() const = 0;
    virtual std::string ZRangeUnit() const = 0;
    virtual std::int32_t SamplesPerLine() const = 0;
    // The second scale parameter (a trace's y per plot height) for a unit code; 0 when unknown.
    virtual double SecondScale(std::int32_t) const { return 0; }
    // The second scale parameter in unit code 1.
    virtual double ZScale() const = 0;
    // The square image's 16-bit samples, samplesPerLine x samplesPerLine; empty when none.
    virtual std::vector<std::int16_t> Samples() const { return {}; }
};
