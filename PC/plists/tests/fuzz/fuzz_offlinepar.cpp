// Fuzz target: offline.par texts read into the offline-analysis list as start-up reads the file,
// the filter size's limits and conversions worked over whatever the text left, and the list
// written back.
#include <cstdint>
#include <vector>

#include "PC/params/listkinds.h"
#include "PC/plists/offline.h"

namespace {

bool Image(FilterImage& image) {
    image = FilterImage{2000, 256, 0.004f};
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    if (ListKindOfHeader(text.data(), text.data() + text.size()) != OfflineParms::kKind) return 0;
    SetFilterImageSource(&Image);
    OfflineParms list;
    list.InitParms();
    const char* cursor = text.data();
    list.ReadText(cursor, text.data(), text.data() + text.size());
    list.AfterRead();
    FilterSizeParm* filter = list.filterSize();
    const std::int32_t units = list.units()->get_value(1);
    filter->SetUnitsLimits(units);
    filter->ConvertUnits(FilterSizeParm::kTime);
    filter->ConvertUnits(FilterSizeParm::kTemporalFreq);
    filter->ConvertUnits(FilterSizeParm::kSpatialFreq);
    filter->set_value(filter->get_value(2), 2, 1);
    list.contrastEnhanceNeighborhoodSize()->set_value(
        list.contrastEnhanceNeighborhoodSize()->get_value(1), 1, 1);
    (void)list.TextForm();
    return 0;
}
