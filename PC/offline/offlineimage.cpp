#include "PC/offline/offlineimage.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "PC/datafiles/filehand.h"
#include "PC/params/listset.h"
#include "PC/offline/fileset.h"
#include "PC/params/listclasses.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "System/servicetrace.h"

namespace {

constexpr std::int32_t kTagNote = 0x2006;
constexpr std::int32_t kTagScanSize = 0x2011;
constexpr std::int32_t kTagValidLenX = 0x201a;
constexpr std::int32_t kTagValidLenY = 0x201b;

parm* Entry(const OfflineImage& image, std::int32_t tag) {
    return image.list != nullptr ? image.list->search(tag, false) : nullptr;
}

parm_float* ZMagnify(const OfflineImage& image) {
    return dynamic_cast<parm_float*>(Entry(image, data_plist::kTagZMagnify));
}

std::string UnitsOf(parm& p, int selector) {
    char text[kParmTextSize] = "";
    p.UnitsText(text, selector);
    return text;
}

// The display units kind.
constexpr int kDisplayKind = 3;

}  // namespace

bool CurrentOfflineImage(OfflineImage& image) {
    image = OfflineImage{};
    FileContext* file = FileSet::Current();
    if (file == nullptr || !file->IsOpen() || file->Handle() == nullptr) return false;
    filehand& handle = *file->Handle();
    const int i = file->CurrentImage();
    image.data = static_cast<const std::int16_t*>(handle.ImageBlock(i));
    image.columns = handle.SamplesPerLine(i);
    image.rows = handle.Lines(i);
    // A header may claim more samples than its block holds: such an image is not drawn.
    if (image.columns > 0 && image.rows > 0 &&
        static_cast<std::uint64_t>(image.columns) * static_cast<std::uint64_t>(image.rows) *
                sizeof(std::int16_t) >
            handle.ImageBlockSize(i)) {
        image.data = nullptr;
        return false;
    }
    if (ListSet* lists = handle.GetPlists())
        image.list = dynamic_cast<data_plist*>(lists->DataList(i));
    image.fileName = handle.Name().File().Name();
    return image.Drawable();
}

std::int32_t ImageMagnification(const OfflineImage& image) {
    constexpr std::int32_t kUnit = 65536;
    parm_float* z = ZMagnify(image);
    const double factor = z != nullptr ? z->get_value(1) : 1.0;
    if (!(factor > 0)) return kUnit;
    const double m = std::trunc(kUnit / factor);
    constexpr double kMost = std::numeric_limits<std::int32_t>::max();
    return m >= kMost ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(m);
}

ImageRange ImageHeightRange(const OfflineImage& image) {
    ImageRange range;
    parm_float* z = ZMagnify(image);
    if (z == nullptr) return range;
    range.value = z->get_value(kDisplayKind);
    if (!std::isfinite(range.value)) range.value = 0;
    range.units = UnitsOf(*z, kDisplayKind);
    if (parm* scale = image.list->ZScaleOrNull())
        range.zScaleUnits = scale->UnitsIndex(kDisplayKind);
    return range;
}

ImageSpan ImageScanSpan(const OfflineImage& image) {
    ImageSpan span;
    auto* size = dynamic_cast<parm_float*>(Entry(image, kTagScanSize));
    if (size == nullptr) return span;
    span.value = size->get_value(kDisplayKind);
    if (!std::isfinite(span.value)) span.value = 0;
    span.units = UnitsOf(*size, kDisplayKind);
    return span;
}

void ImageValidWindow(const OfflineImage& image, std::int32_t& width, std::int32_t& height) {
    auto length = [&image](std::int32_t tag, std::int32_t own) {
        auto* p = dynamic_cast<parm_long*>(Entry(image, tag));
        const std::int32_t v = p != nullptr ? p->get_value(1) : 0;
        return v > 0 ? v : own;
    };
    width = length(kTagValidLenX, image.columns);
    height = length(kTagValidLenY, image.rows);
}

std::string ImageNote(const OfflineImage& image) {
    auto* note = dynamic_cast<parm_string*>(Entry(image, kTagNote));
    const char* text = note != nullptr ? note->GetText() : nullptr;
    return text != nullptr ? text : "";
}

std::string ImageListing(const OfflineImage& image, int maxEntries) {
    if (image.list == nullptr) return {};
    ServiceNoteOnce("ImageListing",
                    "ImageListing: there is no label selection yet; the listing is the image "
                    "list's default label text\n");
    const std::string text = image.list->Summary();
    std::string listing;
    int lines = 0;
    for (std::size_t start = 0; start < text.size() && lines <= maxEntries; ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        listing.append(text, start, end - start).push_back('\n');
        start = end + 1;
    }
    return listing;
}
