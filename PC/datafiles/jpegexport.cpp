#include "PC/datafiles/jpegexport.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <vector>

#include <jpeglib.h>

#include "PC/datafiles/replacingfile.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/offline/offlineimage.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/heap.h"

static_assert(JPEG_LIB_VERSION == 62, "the export is written against the library's 6b interface");

namespace {

// The library's error manager with the way back into the export. The library calls error_exit
// with the address of the manager, the first member.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

// Returns to CompressJpeg with the library's text; the frames it leaves are the library's and
// WriteRows', which hold nothing to destroy.
[[noreturn]] void ReturnToExport(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->text);
    std::longjmp(trap->back, 1);
}

// Warnings and traces go to the debug log instead of the standard error stream.
void LogLibraryMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    Debug("JPEG library: %s\n", text);
}

void WriteRows(jpeg_compress_struct& info, JpegRowFill fill, const void* context,
               std::uint8_t* rowBuffer) {
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[1] = {rowBuffer};
    for (JDIMENSION row = 0; row < info.image_height; ++row) {
        fill(context, static_cast<std::int32_t>(row), rowBuffer);
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
}

// Ends an export whose compression has run: keeps the file when every byte reached it.
bool Finish(ReplacingFile& file, bool compressed, const std::string& why) {
    if (!compressed) {
        file.Discard();
        SayMessage("JPEG Library Error", "%s", why.c_str());
        return false;
    }
    if (!file.Commit()) {
        SayError("%s", file.WriteErrorText());
        return false;
    }
    return true;
}

bool OpenStream(ReplacingFile& file, const FileName& destination) {
    if (file.Open(destination) && file.Stream() != nullptr) return true;
    file.Discard();
    SayError("Error opening file");
    return false;
}

struct ScreenRows {
    GrDevice* device;
    const ScreenPalette* palette;
    std::uint8_t* indices;
};

void FillScreenRow(const void* context, std::int32_t row, std::uint8_t* rgb) {
    const auto& s = *static_cast<const ScreenRows*>(context);
    s.device->ReadRowRaw(0, kScreenHeight - 1 - row, s.indices, kScreenWidth);
    for (std::int32_t x = 0; x < kScreenWidth; ++x, rgb += 3) {
        const RGBColor& c = (*s.palette)[s.indices[x]];
        rgb[0] = static_cast<std::uint8_t>(c.red);
        rgb[1] = static_cast<std::uint8_t>(c.green);
        rgb[2] = static_cast<std::uint8_t>(c.blue);
    }
}

struct ImageRows {
    const JpegImage* image;
    std::int32_t factor;
    std::uint8_t (*palette)[3];
};

void FillImageRow(const void* context, std::int32_t row, std::uint8_t* rgb) {
    const auto& s = *static_cast<const ImageRows*>(context);
    const JpegImage& image = *s.image;
    const std::int16_t* v =
        image.samples + static_cast<std::size_t>(image.height - 1 - row) * image.width;
    for (std::int32_t x = 0; x < image.width; ++x, rgb += 3) {
        const std::uint8_t* c = s.palette[JpegColourIndex(v[x], s.factor)];
        rgb[0] = c[0];
        rgb[1] = c[1];
        rgb[2] = c[2];
    }
}

bool ImageFitsItsBlock(const JpegImage& image) {
    if (image.samples == nullptr || image.width <= 0 || image.height <= 0) return false;
    const std::uint64_t need = static_cast<std::uint64_t>(image.width) *
                               static_cast<std::uint64_t>(image.height) * sizeof(std::int16_t);
    return need <= image.bytes;
}

}  // namespace

bool CompressJpeg(std::FILE* out, std::int32_t width, std::int32_t height, JpegRowFill fill,
                  const void* context, std::uint8_t* rowBuffer, std::string* why) {
    jpeg_compress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = ReturnToExport;
    trap.manager.output_message = LogLibraryMessage;
    if (setjmp(trap.back) != 0) {
        jpeg_destroy_compress(&info);
        if (why != nullptr) *why = trap.text;
        return false;
    }
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    WriteRows(info, fill, context, rowBuffer);
    jpeg_destroy_compress(&info);
    return true;
}

std::int32_t JpegColourFactor(double zMagnify) {
    if (!(zMagnify > 0)) zMagnify = 1;
    const double f = std::trunc(240 / zMagnify);
    constexpr double kMost = std::numeric_limits<std::int32_t>::max();
    return f >= kMost ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(f);
}

bool JpegExport::Run() {
    if (guiObject != nullptr) guiObject->BeginBusy();
    bool ok = false;
    if (ScreenReadable(grDevice)) {
        JpegImage image;
        if (screen_)
            ok = WriteScreen(*grDevice);
        else if (CurrentJpegImage(image))
            ok = WriteImage(image, *grDevice);
        else
            SayError("No image to export");
    }
    if (guiObject != nullptr) guiObject->EndBusy();
    return ok;
}

bool JpegExport::WriteScreen(GrDevice& device) {
    const ScreenPalette palette = ReadScreenPalette(device, reverse_);
    ReplacingFile file;
    if (!OpenStream(file, destination_)) return false;
    std::vector<std::uint8_t> indices(kScreenWidth);
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(kScreenWidth));
    const ScreenRows rows{&device, &palette, indices.data()};
    std::string why;
    const bool ok = CompressJpeg(file.Stream(), kScreenWidth, kScreenHeight, &FillScreenRow, &rows,
                                 rgb.data(), &why);
    return Finish(file, ok, why);
}

bool JpegExport::WriteImage(const JpegImage& image, const GrDevice& device) {
    if (!ImageFitsItsBlock(image)) {
        Debug("JpegExport: %d x %d samples in a block of %zu bytes\n", image.width, image.height,
              image.bytes);
        SayError("Image size does not match its data");
        return false;
    }
    std::uint8_t palette[240][3];
    for (std::int32_t i = 0; i < 240; ++i) {
        const RGBColor c = device.GetPaletteEntry(i);
        palette[i][0] = static_cast<std::uint8_t>(c.red);
        palette[i][1] = static_cast<std::uint8_t>(c.green);
        palette[i][2] = static_cast<std::uint8_t>(c.blue);
    }
    ReplacingFile file;
    if (!OpenStream(file, destination_)) return false;
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(image.width));
    const ImageRows rows{&image, JpegColourFactor(image.zMagnify), palette};
    std::string why;
    const bool ok = CompressJpeg(file.Stream(), image.width, image.height, &FillImageRow, &rows,
                                 rgb.data(), &why);
    return Finish(file, ok, why);
}

bool CurrentJpegImage(JpegImage& image) {
    image = JpegImage{};
    OfflineImage current;
    if (!CurrentOfflineImage(current)) return false;
    image.samples = current.data;
    image.bytes = HeapBlockSize(current.data);
    image.width = current.columns;
    image.height = current.rows;
    if (current.list != nullptr)
        if (auto* z =
                dynamic_cast<parm_float*>(current.list->search(data_plist::kTagZMagnify, false)))
            image.zMagnify = z->get_value(1);
    return true;
}
