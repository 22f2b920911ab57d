// What the picture exports take from the drawing device: its 256 palette entries, with the
// "Reverse" background choice applied, and its size check. The exports read palette indices and
// colours straight from the device's 8-bit picture.
#pragma once
#include <array>
#include <cstdint>

#include "PC/graphics/device/grdevice.h"

using ScreenPalette = std::array<RGBColor, 256>;

// The picture the screen exports write: the whole image window.
constexpr std::int32_t kScreenWidth = 1024;
constexpr std::int32_t kScreenHeight = 768;

// The device's palette entries; with reverse, every entry of 240..255 whose red, green and blue
// are equal (the grey background and annotation colours) becomes its complement.
ScreenPalette ReadScreenPalette(const GrDevice& device, bool reverse);
void ReverseGreyEntries(ScreenPalette& palette);

// True when the device is open with a picture of kScreenWidth x kScreenHeight; otherwise the
// operator is told "No screen to export" and false is answered.
bool ScreenReadable(const GrDevice* device);
