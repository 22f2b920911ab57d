// What the data-file reader runs of the data lists' own code: the data hooks of the image lists,
// run on each block after a read, and the recognition of the oldest data files ("Data_File"),
// whose headers the legacy converters turn into current lists.
//
// Built so far: the image hook's check that the list's valid window lies within its block, the
// recognition of legacy headers and, once the legacy library installs them, their conversion and
// the resampling of their image blocks. Not yet: the plane fit the image hook applies to a block
// (said once in the debug log). Without the legacy library a legacy file is not read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ListSet;
class parmlist;
class heap;

// The valid window of an image list, in samples: its start, its lengths (below 1 in the list: the
// whole frame) and the row stride of the block that holds it. A block holds the whole frame
// (rows of Samps/line samples), or, once a save has cropped it, the window alone (rows of the
// window's width, starting at 0,0).
struct ImageWindow {
    std::int64_t samples = 0;  // "Samps/line"
    std::int64_t lines = 0;    // "Number of lines"
    std::int64_t bytesPixel = 2;
    std::int64_t x0 = 0, y0 = 0, lx = 0, ly = 0;
    std::int64_t stride = 0;  // samples from one row of the block to the next
    std::int64_t StoredBytes() const { return lx * ly * bytesPixel; }
    std::int64_t StartOffset() const { return (y0 * stride + x0) * bytesPixel; }
};
// The image list's window in a block of `bytes`; false when the list has no frame size or the
// window lies in the block neither as part of the frame nor as the block itself.
bool ValidWindow(parmlist* list, std::size_t bytes, ImageWindow& window);
// The kinds of the image lists, whose blocks a save crops to their valid window.
bool IsImageListKind(std::int32_t kind);

// Runs the data hook of a data list on its block: 1 when the list has no hook, 2 when the block
// cannot serve the list ("parms imply read past end of buffer"), 0 otherwise. A hook may replace
// the block (a block of the file heap; the old one is freed).
int RunDataHook(parmlist* list, ListSet* set, void*& block, std::size_t bytes);

// True when a header buffer is a legacy one: its first nine bytes are "Data_File".
bool IsLegacyHeader(const char* buffer, std::size_t bytes);
// Lets the header reader hand legacy headers to the converters.
void InstallLegacyHeaderReader();

// What the legacy library installs: the converter of legacy headers (null for a header it does
// not convert) and the repair of a legacy image block, which may give the block a new size
// (1 or 0: accepted; 2: the data cannot be used).
using LegacyConverter = ListSet* (*)(heap* h, char* buffer);
using LegacyBlockFixer = int (*)(parmlist* list, std::vector<std::int16_t>& block);
void SetLegacyConverters(LegacyConverter converter, LegacyBlockFixer fixer);
