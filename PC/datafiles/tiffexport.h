// The TIFF export of the screen: the whole 1024 x 768 picture of the drawing device, one byte
// (palette index) per pixel, with the device's palette as colour map. The file, all numbers
// little-endian:
//
//   0     "II", 42, the offset of the directory (8)
//   8     the entry count (18), then 18 entries of 12 bytes (tag, type, count, value or offset)
//         in ascending tag order, then the offset of the next directory (0)
//   230   zeros up to 512
//   512   the value area: the values that do not fit in an entry, in entry order (the
//         description when it needs more than four bytes with its zero, padded to even; Make 8,
//         Model 12, the 96 strip offsets, the 96 strip byte counts, the two resolutions 72/1,
//         the colour map of 256 red, 256 green and 256 blue values times 256)
//   H     the pixels, 96 strips of 8 rows of 1024 bytes; the first row is device row 767 (the
//         top of the picture), the last row device row 0
//
// H, the header block, is at most 32768 bytes; with a 15-character description it is 2676 and
// the file 789108 bytes long.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PC/datafiles/screenpicture.h"
#include "System/filename.h"

class GrDevice;

class TiffExport {
public:
    static constexpr std::size_t kMaxHeaderBytes = 32768;
    static constexpr std::int32_t kRowsPerStrip = 8;
    static constexpr std::int32_t kRowsPerWrite = 32;

    explicit TiffExport(const FileName& destination) : destination_(destination) {}

    void SetScreen(bool on) { screen_ = on; }
    void SetReverse(bool on) { reverse_ = on; }
    // The "TIFF Type" choice "ImagePro File"; the screen file is the same either way.
    void SetImagePro(bool on) { imagePro_ = on; }
    void SetDescription(std::string text) { description_ = std::move(text); }
    const FileName& Destination() const { return destination_; }
    bool ImagePro() const { return imagePro_; }

    // Shows the busy state while the screen file is written (screen flag set) from the program's
    // drawing device; answers the writer's result. With the screen flag clear nothing is
    // written and the answer is false.
    bool Run();
    // Writes the device's picture. Failures are told to the operator ("Error opening file",
    // "Buffer overrun in data translation", "Disk I/O error", "I/O error, disk full") and leave
    // no file behind.
    bool WriteScreen(GrDevice& device);

private:
    FileName destination_;
    std::string description_;
    bool screen_ = false;
    bool reverse_ = false;
    bool imagePro_ = false;
};

// The header block of a screen file with its strip offsets filled in; empty when it would exceed
// TiffExport::kMaxHeaderBytes.
std::vector<std::uint8_t> TiffScreenHeader(const std::string& description,
                                           const ScreenPalette& palette);

// The image description of a screen file: the dual-image text while a second data file is open
// (the two-file screens), else the current image's note.
std::string TiffScreenDescription(bool secondFileOpen, const std::string& note);
