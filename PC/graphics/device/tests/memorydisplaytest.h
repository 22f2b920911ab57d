// A test fixture with a memory display and the screen device over it, opened and made the
// current device, the frame buffer filled with a picture in which every pixel differs from its
// neighbours (so whatever a drawing leaves behind shows in a comparison):
//
//   class MyTest : public MemoryDisplayTest {
//   protected:
//       MyTest() : MemoryDisplayTest("mytest.pan") {}   // the panel-state file, in TempDir
//   };
//
//   display, device    the memory display and its GrScreenDevice
//   before             the picture as it was after SetUp
//   Picture()          the frame buffer now, row 0 first
//   Changed()          how many pixels differ from before
//   Pixel(x, y), Before(x, y)
//
// A fixture that overrides SetUp or TearDown calls this one's first (SetUp) or last (TearDown).
// Header only: link graphics_device and System.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "System/panelstate.h"

class MemoryDisplayTest : public ::testing::Test {
protected:
    explicit MemoryDisplayTest(std::string panelFile) : panelFile_(std::move(panelFile)) {}

    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + panelFile_);
        device.Open();
        grDevice = &device;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, (x * 7 + y * 13) % 240);
        before = Picture();
    }
    void TearDown() override { grDevice = nullptr; }

    std::vector<std::uint8_t> Picture() const {
        std::vector<std::uint8_t> p;
        p.reserve(1024 * 768);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) p.push_back(display.Pixel(x, y));
        return p;
    }
    int Changed() const {
        const std::vector<std::uint8_t> now = Picture();
        int n = 0;
        for (std::size_t i = 0; i < now.size(); ++i) n += now[i] != before[i];
        return n;
    }
    std::uint8_t Pixel(int x, int y) const { return display.Pixel(x, y); }
    std::uint8_t Before(int x, int y) const {
        return before[static_cast<std::size_t>(y) * 1024 + x];
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
    std::vector<std::uint8_t> before;

private:
    std::string panelFile_;
};
