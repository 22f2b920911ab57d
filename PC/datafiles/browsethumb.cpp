#include "PC/datafiles/browsethumb.h"

#include <algorithm>
#include <cmath>

#include "PC/datafiles/filehand.h"
#include "PC/offline/squareimage.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "PC/plists/offline.h"
#include "System/heap.h"

namespace {

constexpr std::int32_t kTagDataType = 0x2004;
constexpr int kContextOL2 = 5;

bool Aborted(const AbortTest& aborted) { return aborted && aborted(); }

double ZMagnify(parmlist& list) {
    auto* z = dynamic_cast<parm_float*>(list.search(data_plist::kTagZMagnify, false));
    return z ? z->get_value(1) : 1.0;
}

int SelectIndex(parm* p) {
    auto* select = dynamic_cast<parm_select*>(p);
    return select ? select->get_value() : -1;
}

}  // namespace

parmlist* BrowseChannelList(ListSet& lists, int preference) {
    const int count = lists.DataListCount();
    if (count < 1) return nullptr;
    int index = 0;
    if (preference == 3) index = std::min(count, 3) - 1;
    if (preference == 2) index = std::min(count, 2) - 1;
    return lists.DataList(index);
}

parmlist* BrowseChannelList(ListSet& lists) {
    int preference = 1;
    if (offlineParms)
        if (parm_long* p = offlineParms->browseChannelPref()) preference = p->get_value(1);
    return BrowseChannelList(lists, preference);
}

int BrowseTypeOfDataType(int dataType, bool ol2) {
    switch (dataType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 11:  // STM, AFM, ECSTM, ECAFM, TIP
        return ol2 ? kBrowseImageOL2 : kBrowseImage;
    case 4: return kBrowseStsIs;
    case 5: return kBrowseStsIv;
    case 6: return kBrowseForce;
    case 7:
    case 8: return kBrowseScope;
    case 9: return kBrowseHistogram;
    case 10: return kBrowseBearing;
    case 12: return kBrowseSection;
    case 13: return kBrowseProfile;
    default: return kBrowseUnknown;
    }
}

const char* BrowseTypeLabel(int type) {
    switch (type) {
    case kBrowseImage:
    case kBrowseImageOL2:
    case kBrowseNone: return "";
    case kBrowseStsIs: return "STS I(s)";
    case kBrowseStsIv: return "STS I(v)";
    case kBrowseForce: return "Force Plot";
    case kBrowseScope: return "Scope Trace";
    case kBrowseHistogram: return "Histogram";
    case kBrowseBearing: return "Bearing";
    case kBrowseTip: return "Tip";
    case kBrowseSection: return "Section";
    case kBrowseProfile: return "Profile";
    default: return "Unknown";
    }
}

std::int32_t ThumbnailFactor(double zMagnify) {
    // A magnification of 0 or below would divide by zero: it counts as 1.
    if (!(zMagnify > 0)) zMagnify = 1;
    const double factor = std::trunc(65536.0 / zMagnify * kThumbnailColours / 65536.0);
    return factor >= 65536.0 ? 65536 : static_cast<std::int32_t>(factor);
}

std::uint8_t ThumbnailColour(std::int16_t sample, std::int32_t factor) {
    const std::int64_t c = ((std::int64_t{sample} * factor) >> 16) + kThumbnailColours / 2;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(c, 0, kThumbnailColours - 1));
}

std::string ThumbnailLabel(const std::string& name, int size) {
    const std::size_t most = static_cast<std::size_t>(std::max(size / 8 - 3, 0));
    if (name.size() <= most) return name;
    return name.substr(0, 6) + "..." + name.substr(name.size() - 4);
}

int MakeThumbnail(filehand& file, int size, std::vector<std::uint8_t>& data,
                  const AbortTest& aborted) {
    data.clear();
    ListSet* lists = file.GetPlists();
    if (lists == nullptr) return kBrowseUnknown;
    if (Aborted(aborted)) return kBrowseNone;
    parmlist* list = BrowseChannelList(*lists);
    if (list == nullptr) return kBrowseUnknown;
    const bool ol2 = SelectIndex(lists->start_context()) == kContextOL2;
    const int type = BrowseTypeOfDataType(SelectIndex(list->search(kTagDataType, false)), ol2);
    if (type != kBrowseImage && type != kBrowseImageOL2) return type;

    const int i = lists->DataListIndex(list);
    const auto* samples = static_cast<const std::int16_t*>(file.ImageBlock(i));
    if (Aborted(aborted)) return kBrowseNone;
    const std::int64_t width = file.SamplesPerLine(i);
    const std::int64_t height = file.Lines(i);
    // The header's sizes are checked against the block the file really holds.
    if (samples == nullptr || width < 1 || height < 1 ||
        width * height * 2 > static_cast<std::int64_t>(HeapBlockSize(samples)))
        return kBrowseUnknown;

    std::vector<std::int16_t> resized;
    if (width != size || height != size) {
        resized.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
        ResizeRotateImage(resized.data(), samples, size, size, static_cast<int>(width),
                          static_cast<int>(height), 0, 0);
        samples = resized.data();
    }
    const std::int32_t factor = ThumbnailFactor(ZMagnify(*list));
    data.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int row = 0; row < size; ++row) {
        if (row % 3 == 0 && Aborted(aborted)) {
            data.clear();
            return kBrowseNone;
        }
        const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(size);
        for (int x = 0; x < size; ++x)
            data[at + static_cast<std::size_t>(x)] =
                ThumbnailColour(samples[at + static_cast<std::size_t>(x)], factor);
    }
    return type;
}
