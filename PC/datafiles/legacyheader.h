// Headers of the oldest data files: a text of "key = value" entries that starts with the word
// "Data_File" and a version number (0 to 8). Values are found by counting "=" signs, never by
// key, in a layout of each version. A recognised header becomes a complete list set of the
// current form (file list of kind 23, scan, microscope and controller lists, one image list of
// kind 24 and an equipment list), after which the file is handled like any other data file.
//
// The image list of kind 24 resamples its square block to 128, 256 or 512 samples a side once
// per load; the centring of a valid window into a square checks the window against the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PC/plists/datalist.h"

class heap;
class ListSet;

// What the conversion takes from a legacy header; everything else is read only to keep count.
struct LegacyHeader {
    std::int16_t type = 0;  // 0 STM, 2 AFM, 3 EC STM, 4 EC AFM; others are not converted
    std::int16_t samples = 0;
    std::int8_t signalFlag = 0;
    std::int8_t heightFlag = 0;
    float scanSize = 0;  // nm
    float zScale = 0;
    float zSensitivity = 0;  // Å/V
    float xSensitivity = 0;  // Å/V
    float xyRatio = 0;
    char date[26] = {};
    char note[58] = {};
    float current = 0;  // nA
    float bias = 0;     // mV
    float scanRate = 0;
    float integralGain = 0;
    float proportionalGain = 0;
};

// The version a "Data_File" text names: the number after the first word, 0 when none follows.
std::int16_t LegacyHeaderVersion(const char* text);
// Parses a zero-terminated legacy header of the given version (0..8) into `out`, completed as
// that version needs; false for another version.
bool ParseLegacyHeader(const char* text, int version, LegacyHeader& out);
// The list set of a parsed header, made in `h` (which is emptied first); null, with nothing
// made, when the type is not convertible.
ListSet* BuildLegacyLists(heap* h, const LegacyHeader& header);
// The header reader's hook: the list set of a zero-terminated legacy header buffer, or null when
// the buffer is not a legacy header of a version and type this program converts.
ListSet* ReadLegacyHeader(heap* h, char* buffer);

// The image list of a legacy file (kind 24, "Cv 2 image list").
class legacy_image_plist : public data_plist {
public:
    static constexpr std::int32_t kKind = 24;
    explicit legacy_image_plist(parmlist* parent = nullptr);
    ~legacy_image_plist() override;
    void InitParms() override;
};

// Lets the list factory make kind 24 as the legacy image list.
void InstallLegacyImageKind();
// The legacy image kind, and the header conversion and block repair in the data-file hooks.
void InstallLegacyHeaders();

// ---- repairs of loaded image blocks ----

// The valid window of an image in a block of n-sample rows.
struct SquareWindow {
    std::int64_t samples = 0;  // n, "Samps/line"
    std::int64_t x0 = 0, y0 = 0, lx = 0, ly = 0;
};
// Checks the window against the block (rows of lx samples, as the old files store them) and
// the square: 0 <= x0, 0 <= y0, lx and ly in 1..n, rows y0..y0+ly-1 and columns x0..x0+lx-1
// inside `blockSamples`.
bool WindowFitsBlock(const SquareWindow& w, std::size_t blockSamples);
// Centres the window of `block` into a new n x n block of zeros: 0 with the new block and the
// window's new start in `w`; 2 ("non-square data doesn't fit in new square" in the debug log)
// when the window does not fit the square or the block, which then stays as it is.
int CentreInSquare(std::vector<std::int16_t>& block, SquareWindow& w);
// The side of the square a legacy image of n samples a side is resampled to.
int LegacySquareSide(int samples);
// Resamples the legacy image of `list` in `block` to its square side once ("Plane fit" state 0
// becomes 2, "Samps/line" and "Number of lines" the new side): 1. 2 when the block is shorter
// than the image the list describes ("parms imply read past end of buffer" in the debug log).
int FixLegacyImage(parmlist* list, std::vector<std::int16_t>& block);
