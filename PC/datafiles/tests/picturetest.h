// What the picture export and import tests share:
//
//   PictureTest        a private instrument directory, a memory display with its screen device
//                      made the program's drawing device, a known picture and palette in it
//                      (Pixel(x, y) now, Before(x, y) as it was, Changed() the pixels that
//                      differ), and the boxes shown recorded (Boxes(), SaidText(title))
//   KnownPalette()     the palette of the known screen: a colour ramp in 0..239, greys and
//                      colours mixed in 240..255
//   HostFile(path)     a stored path's host file, its directory made
//   ReadBytes(host)    a host file's bytes
//   RunTool(command)   the output and exit status of a shell command
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "PC/datafiles/screenpicture.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/toolkit/messages.h"
#include "System/filename.h"
#include "System/panelstate.h"
#include "System/tests/instrumentroot.h"

inline ScreenPalette KnownPalette() {
    ScreenPalette p;
    for (int i = 0; i < 240; ++i) p[i] = {i, (i * 3) % 256, 239 - i};
    for (int i = 240; i < 256; ++i) {
        const int level = (i - 240) * 17;
        // Odd entries grey, even ones coloured.
        p[i] = i % 2 ? RGBColor{level, level, level} : RGBColor{level, 255 - level, 40};
    }
    return p;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string HostFile(const char* stored) {
    const std::string host = FileName(stored).HostPath();
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    return host;
}

// The output of a command (its standard output and error) and its exit status.
inline std::pair<std::string, int> RunTool(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return {out, pclose(pipe)};
}

inline bool HaveTool(const char* name) {
    return RunTool(std::string("command -v ") + name).second == 0;
}

class PictureTest : public ::testing::Test {
protected:
    struct Box {
        std::string title, text;
    };

    void SetUp() override {
        panelState.SetPath(root.String() + "/picture.pan");
        device.Open();
        grDevice = &device;
        palette = KnownPalette();
        for (int i = 0; i < 256; ++i) device.SetPaletteEntry(i, palette[i]);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, (x * 7 + y * 13) % 256);
        before = Picture();
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back({r.title, r.text});
            return true;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        grDevice = nullptr;
    }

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

    const std::vector<Box>& Boxes() const { return boxes; }
    // The text of the first box with the title ("" when none).
    std::string SaidText(const char* title) const {
        for (const Box& b : boxes)
            if (b.title == title) return b.text;
        return "";
    }
    // Nothing but the named file in its directory (no temporary file left over).
    static std::vector<std::string> FilesBeside(const std::string& host) {
        std::vector<std::string> names;
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(host).parent_path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    const ScopedInstrumentRoot root{"quill_pictures"};
    MemoryDisplay display;
    GrScreenDevice device{display};
    ScreenPalette palette;
    std::vector<std::uint8_t> before;
    std::vector<Box> boxes;
};
