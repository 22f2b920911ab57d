// The TIFF import: reads a little-endian 8-bit palette TIFF. A square one that carries the
// program's private marker (tag 32768, value "OT") and private header block (tag 32769: the
// offset of 40960 bytes of data-file header text) becomes a data file again; any other is shown
// centred on the graphics screen with its own colour map.
//
// What the reader takes from the first image file directory (every other tag is ignored):
//
//   256, 257   width and length: a SHORT value, or the 32-bit value field for any other type
//   273        the strip offsets: one in the value field, or the offset of a table of them
//   320        the colour map: the offset of 768 16-bit values (red, green, blue), of which the
//              high bytes are kept
//   32768      the marker: the first two bytes of the value field are "OT"
//   32769      the offset of the private header block
//   258, 259, 277  when present: 8 bits per sample, no compression, one sample per pixel
//
// Tags 256, 257, 273 and 320 are required. The pixels are one byte each, width x length in all,
// shared evenly among the strips. Sizes are bounded before anything is allocated, and every read
// lies within the file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "System/filename.h"

class GrDevice;

// What a TIFF file holds for the import.
struct TiffPicture {
    static constexpr std::size_t kHeaderBytes = 40960;
    static constexpr std::int64_t kMostPixels = 16 * 1024 * 1024;
    static constexpr std::int32_t kMostSide = 32767;

    std::int32_t width = 0;
    std::int32_t length = 0;
    std::vector<std::uint8_t> pixels;         // palette indices, the first row first
    std::array<std::uint8_t, 768> palette{};  // 256 red, then 256 green, then 256 blue
    std::vector<char> header;                 // the private header block, or empty
    bool marker = false;
};

// Where the reader takes its bytes from.
class TiffSource {
public:
    virtual ~TiffSource() = default;
    // Exactly count bytes from the offset; false when the source holds fewer.
    virtual bool ReadAt(std::uint64_t offset, void* to, std::size_t count) = 0;
    // The bytes the source holds.
    virtual std::uint64_t Size() const = 0;
};

class MemoryTiffSource : public TiffSource {
public:
    MemoryTiffSource(const void* bytes, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(bytes)), size_(size) {}
    bool ReadAt(std::uint64_t offset, void* to, std::size_t count) override;
    std::uint64_t Size() const override { return size_; }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};

// Reads the picture; false (with the reason in why) when the bytes are not a TIFF the import
// reads.
bool ReadTiff(TiffSource& source, TiffPicture& picture, std::string* why = nullptr);

class TiffImport {
public:
    explicit TiffImport(const FileName& source) : source_(source) {}

    // Reads the source, then makes the data file (square, with the marker) or shows the
    // picture. "Error reading tiff file" (warning) for a file it cannot read, "TIFF import
    // failed" (error) when no data file was made.
    bool Run();
    // Reads the source; false (the reason in the debug log) when it cannot.
    bool ReadFile();
    // Draws the picture centred in the program's drawing device with its colour map; "Image too
    // big to display" when it is wider than 1024 or longer than 768.
    void Show(GrDevice& device);
    // Asks for the data file's name ("TIFF Import Output"), keeps its directory in the offline
    // list's "Import/Export tiff dest", lets the operator save or drop changes of the current
    // file, and writes the data file. False when cancelled or not written.
    bool ToDataFile();
    // Writes the data file: the header block's lists with the picture as the data of the first
    // image list, the TIFF's last row first and each byte b as (b - 128) x 256. Other data lists
    // of the header are left out (the file holds one picture). False (the reason in the debug
    // log) when the header does not read, its first image list does not describe the picture
    // (Samps/line the width, Number of lines the length, Bytes/pixel 2, Data length 2 x width x
    // length) or the file cannot be written.
    bool WriteDataFile(const FileName& destination);

    const FileName& Source() const { return source_; }
    const FileName& Destination() const { return destination_; }
    const TiffPicture& Picture() const { return picture_; }

private:
    FileName source_;
    FileName destination_;
    TiffPicture picture_;
};

// The place of a picture's first pixel when it is shown: x of its rows and the device row of its
// first row (each next row one lower).
struct TiffPlacement {
    std::int32_t x = 0;
    std::int32_t firstRow = 0;
};
TiffPlacement CentredPlacement(std::int32_t width, std::int32_t length);
