// The JPEG export: the screen (1024 x 768) or the current image of the current off-line file,
// coloured through the drawing device's palette, as a baseline RGB JPEG. The library's 6b
// interface compresses it with its defaults (quality 75) and nothing else set; an error it
// reports returns to the export, which tells the operator ("JPEG Library Error") and fails
// while the program goes on.
//
// An image's first JPEG row is the last row of its data block. A sample v takes the palette
// entry ((v * f) >> 16) + 120, held to 0..239, with f = 240 / "Z magnify" truncated (a
// "Z magnify" that is not positive counts as 1).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "PC/datafiles/screenpicture.h"
#include "System/filename.h"

class GrDevice;

// One image as the export reads it.
struct JpegImage {
    const std::int16_t* samples = nullptr;  // row 0 first
    std::size_t bytes = 0;                  // the size of the data block
    std::int32_t width = 0;                 // "Samps/line"
    std::int32_t height = 0;                // "Number of lines"
    double zMagnify = 1;                    // "Z magnify" in raw units
};

class JpegExport {
public:
    explicit JpegExport(const FileName& destination) : destination_(destination) {}

    void SetScreen(bool on) { screen_ = on; }
    void SetReverse(bool on) { reverse_ = on; }
    const FileName& Destination() const { return destination_; }

    // Shows the busy state while the screen (screen flag set) or the current off-line image is
    // written; answers the writer's result.
    bool Run();
    // Failures are told to the operator and leave no file behind: "Error opening file", "JPEG
    // Library Error" with the library's text, or for an image whose size its block cannot hold
    // "Image size does not match its data".
    bool WriteScreen(GrDevice& device);
    bool WriteImage(const JpegImage& image, const GrDevice& device);

private:
    FileName destination_;
    bool screen_ = false;
    bool reverse_ = false;
};

// The colour factor of a "Z magnify" value: 240 / value truncated (held to the 32-bit range), a
// value that is not positive (or not a number) counted as 1.
std::int32_t JpegColourFactor(double zMagnify);
// The palette entry of a sample.
inline std::uint8_t JpegColourIndex(std::int16_t v, std::int32_t factor) {
    const std::int64_t c = ((static_cast<std::int64_t>(v) * factor) >> 16) + 120;
    return static_cast<std::uint8_t>(c < 0 ? 0 : c > 239 ? 239 : c);
}

// The current image of the current off-line file; false when no file with an image is open.
bool CurrentJpegImage(JpegImage& image);

// Compresses width x height RGB rows into the stream; fill(row, rgb) builds row `row` (0 the
// first written) into the buffer of 3 * width bytes. False with the library's text in `why`
// when the library reported an error; the stream is then left as the library left it.
using JpegRowFill = void (*)(const void* context, std::int32_t row, std::uint8_t* rgb);
bool CompressJpeg(std::FILE* out, std::int32_t width, std::int32_t height, JpegRowFill fill,
                  const void* context, std::uint8_t* rowBuffer, std::string* why);
