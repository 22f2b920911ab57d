// One image of an off-line data file as the offline screens draw it: its 16-bit samples as the
// file handle holds them, its image list and the file's name, with what the screens read of the
// image list (magnification, height range, valid-data window, note) and the listing of header
// entries printed beside it.
#pragma once
#include <cstdint>
#include <string>

class data_plist;

struct OfflineImage {
    const std::int16_t* data = nullptr;  // columns x rows samples, row 0 first
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    data_plist* list = nullptr;  // the image's list in the file's header; may be null
    std::string fileName;        // stem and extension

    bool Drawable() const { return data != nullptr && columns > 0 && rows > 0; }
};

// The current image of the off-line file set: the current file's current image block with its
// data list. False when there is no open file or the file has no such block.
bool CurrentOfflineImage(OfflineImage& image);

// 65536 divided by the plain value of "Z magnify image" (a factor over the Z scale), truncated;
// 65536 when the list has none or it is not positive, held to the 32-bit range.
std::int32_t ImageMagnification(const OfflineImage& image);

// "Z magnify image" in the display units kind: the height range the colour bar labels (0 when
// the list has none); the units text and the Z scale's display units index come with it.
struct ImageRange {
    float value = 0;
    std::string units;
    int zScaleUnits = 0;
};
ImageRange ImageHeightRange(const OfflineImage& image);

// "Scan size" in the display units kind with its units text (0 and "" when absent).
struct ImageSpan {
    float value = 0;
    std::string units;
};
ImageSpan ImageScanSpan(const OfflineImage& image);

// "Valid data len X" and "Valid data len Y"; where an entry is absent or not positive, the
// image's own columns or rows.
void ImageValidWindow(const OfflineImage& image, std::int32_t& width, std::int32_t& height);

// The image list's "Note" ("" when none).
std::string ImageNote(const OfflineImage& image);

// The listing of the image: the image list's label text (its title line, then one formatted
// entry per line), lines ended by line feeds, at most maxEntries entries after the title.
std::string ImageListing(const OfflineImage& image, int maxEntries);
