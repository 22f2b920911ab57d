// A memory display with a drawing device over a picture in which every pixel differs from its
// neighbours, so that a cursor that leaves anything behind shows in a comparison.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/offline/cursors/grcursor.h"
#include "System/panelstate.h"

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "cursors.pan");
        device.Open();
        grDevice = &device;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, (x * 7 + y * 13) % 240);
        before = Picture();
        GrCursor::ResetMoveCarries();
        SetGwinListActive(false);
    }
    void TearDown() override {
        SetGwinListActive(false);
        grDevice = nullptr;
    }
    std::vector<std::uint8_t> Picture() const {
        std::vector<std::uint8_t> p;
        p.reserve(1024 * 768);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) p.push_back(display.Pixel(x, y));
        return p;
    }
    // How many pixels differ from the picture before.
    int Changed() const {
        const std::vector<std::uint8_t> now = Picture();
        int n = 0;
        for (std::size_t i = 0; i < now.size(); ++i) n += now[i] != before[i];
        return n;
    }
    std::uint8_t Pixel(int x, int y) const { return display.Pixel(x, y); }
    std::uint8_t Before(int x, int y) const { return before[static_cast<std::size_t>(y) * 1024 + x]; }

    MemoryDisplay display;
    GrScreenDevice device{display};
    std::vector<std::uint8_t> before;
};
