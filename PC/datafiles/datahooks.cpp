#include "PC/datafiles/datahooks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "System/debug.h"
#include "System/heap.h"
#include "System/servicetrace.h"

namespace {

constexpr char kLegacyMark[] = "Data_File";
constexpr std::size_t kLegacyMarkLength = sizeof kLegacyMark - 1;

// The lists with a hook: the "Dadi image list" kinds and the scope image list.
constexpr std::int32_t kDadiImage = 35;
constexpr std::int32_t kDadiSweepImage = 36;
constexpr std::int32_t kDadiScopeImage = 56;
constexpr std::int32_t kLegacyImage = 24;
constexpr std::int32_t kTagDataLength = 0x2001;

LegacyConverter legacyConverter = nullptr;
LegacyBlockFixer legacyFixer = nullptr;

constexpr std::int32_t kTagBytesPixel = 0x2002;
constexpr std::int32_t kTagSampsLine = 0x200e;
constexpr std::int32_t kTagLines = 0x200f;
constexpr std::int32_t kTagValidStartX = 0x2018;
constexpr std::int32_t kTagValidStartY = 0x2019;
constexpr std::int32_t kTagValidLenX = 0x201a;
constexpr std::int32_t kTagValidLenY = 0x201b;

std::int64_t Value(parmlist* list, std::int32_t tag, std::int64_t otherwise) {
    parm* p = list->search(tag, false);
    return p != nullptr ? p->AsLong() : otherwise;
}

int ImageHook(parmlist* list, std::size_t bytes) {
    ImageWindow window;
    if (!ValidWindow(list, bytes, window)) {
        Debug("parms imply read past end of buffer\n");
        return 2;
    }
    ServiceNoteOnce("image data hook",
                    "image data hook: the plane fit of read blocks is not applied yet\n");
    return 0;
}

ListSet* LegacyReader(heap* h, char* buffer) {
    if (!IsLegacyHeader(buffer, kLegacyMarkLength)) return nullptr;
    const long format = std::strtol(buffer + kLegacyMarkLength, nullptr, 10);
    if (legacyConverter != nullptr) {
        ListSet* set = legacyConverter(h, buffer);
        if (set == nullptr)
            Debug("legacy data file (Data_File %ld): not a version or type that converts\n",
                  format);
        return set;
    }
    Debug("legacy data file (Data_File %ld): its header is not converted yet\n", format);
    ServiceNoteOnce("legacy headers", "legacy data files: the header converters are not built\n");
    return nullptr;
}

// The legacy image's block, resampled to its square: the new block replaces the old one in the
// file heap, and "Data length" follows it.
int LegacyImageHook(parmlist* list, void*& block, std::size_t bytes) {
    if (legacyFixer == nullptr) return 1;
    std::vector<std::int16_t> samples(bytes / sizeof(std::int16_t));
    std::memcpy(samples.data(), block, samples.size() * sizeof(std::int16_t));
    const int result = legacyFixer(list, samples);
    if (result == 2) return 2;
    const std::size_t newBytes = samples.size() * sizeof(std::int16_t);
    if (newBytes != bytes) {
        void* fresh = FileHeapAlloc(newBytes);
        if (fresh == nullptr) {
            Debug("no room for the resampled legacy image (%zu bytes)\n", newBytes);
            return 2;
        }
        HeapFree(block);
        block = fresh;
        if (parm* length = list->search(kTagDataLength, false))
            length->SetLong(static_cast<std::int32_t>(newBytes));
    }
    std::memcpy(block, samples.data(), newBytes);
    return result;
}

}  // namespace

void SetLegacyConverters(LegacyConverter converter, LegacyBlockFixer fixer) {
    legacyConverter = converter;
    legacyFixer = fixer;
}

bool ValidWindow(parmlist* list, std::size_t bytes, ImageWindow& w) {
    w.samples = Value(list, kTagSampsLine, 0);
    w.lines = Value(list, kTagLines, 0);
    w.bytesPixel = Value(list, kTagBytesPixel, 2);
    w.x0 = Value(list, kTagValidStartX, 0);
    w.y0 = Value(list, kTagValidStartY, 0);
    w.lx = Value(list, kTagValidLenX, 0);
    w.ly = Value(list, kTagValidLenY, 0);
    if (w.lx < 1) w.lx = w.samples;
    if (w.ly < 1) w.ly = w.lines;
    if (w.samples < 1 || w.lines < 1 || w.bytesPixel < 1) return false;
    if (w.x0 < 0 || w.y0 < 0 || w.lx < 1 || w.ly < 1) return false;
    // In whole samples, dividing first: a header's numbers must not overflow the test.
    const std::int64_t room = static_cast<std::int64_t>(bytes) / w.bytesPixel;
    const std::int64_t lastRow = w.y0 + w.ly - 1;
    if (lastRow <= room / w.samples && lastRow * w.samples + w.x0 + w.lx <= room) {
        w.stride = w.samples;
        return true;
    }
    // A block cropped to the window by a save.
    if (w.x0 == 0 && w.y0 == 0 && w.ly <= room / w.lx) {
        w.stride = w.lx;
        return true;
    }
    return false;
}

bool IsImageListKind(std::int32_t kind) {
    switch (kind) {
    case 24:
    case 34:
    case 35:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 69: return true;
    default: return false;
    }
}

int RunDataHook(parmlist* list, ListSet*, void*& block, std::size_t bytes) {
    if (list == nullptr || block == nullptr) return 1;
    switch (list->Kind()) {
    case kDadiImage:
    case kDadiSweepImage: return ImageHook(list, bytes);
    case kLegacyImage: return LegacyImageHook(list, block, bytes);
    case kDadiScopeImage:
        ServiceNoteOnce("scope data hook",
                        "scope data hook: read scope blocks are not processed yet\n");
        return 0;
    default: return 1;
    }
}

bool IsLegacyHeader(const char* buffer, std::size_t bytes) {
    return buffer != nullptr && bytes >= kLegacyMarkLength &&
           std::memcmp(buffer, kLegacyMark, kLegacyMarkLength) == 0;
}

void InstallLegacyHeaderReader() { SetLegacyHeaderReader(&LegacyReader); }
