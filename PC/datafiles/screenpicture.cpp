#include "PC/datafiles/screenpicture.h"

#include "PC/toolkit/messages.h"

ScreenPalette ReadScreenPalette(const GrDevice& device, bool reverse) {
    ScreenPalette palette;
    for (std::int32_t i = 0; i < 256; ++i) palette[i] = device.GetPaletteEntry(i);
    if (reverse) ReverseGreyEntries(palette);
    return palette;
}

void ReverseGreyEntries(ScreenPalette& palette) {
    for (std::size_t i = 240; i < palette.size(); ++i) {
        RGBColor& c = palette[i];
        if (c.red == c.green && c.green == c.blue) c = {c.red ^ 255, c.green ^ 255, c.blue ^ 255};
    }
}

bool ScreenReadable(const GrDevice* device) {
    if (device != nullptr && device->IsOpen() && device->Width() == kScreenWidth &&
        device->Height() == kScreenHeight)
        return true;
    SayError("No screen to export");
    return false;
}
