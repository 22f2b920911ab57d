// The frame buffer of a memory display as a picture, for golden tests:
//
//   RenderPicture(display)                  the 1024x768 frame buffer turned through the
//                                           palette into an RGB image, top row first.
//   MatchesGolden(display, dir, name)       compares that picture pixel for pixel with
//                                           <dir><name>.png (dir ends in '/'). With
//                                           QUILL_UPDATE_GOLDEN=1 the golden is written
//                                           instead (then look at it); on a difference the
//                                           render is left as <name>.actual.png in the test's
//                                           temporary folder.
//   MatchesGolden(display, name)            the same in GRAPHICS_GOLDEN_DIR, where the test
//                                           defines it.
//
// Use: EXPECT_TRUE(MatchesGolden(display, MY_GOLDEN_DIR, "picture")); link graphics_test_support.
#pragma once
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>

#include "PC/graphics/device/grdisplay.h"

inline QImage RenderPicture(const MemoryDisplay& display) {
    QImage image(1024, 768, QImage::Format_RGB32);
    const platform::ui::BgrxEntry* palette = display.Palette();
    for (int row = 0; row < 768; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < 1024; ++x) {
            const platform::ui::BgrxEntry& e = palette[display.Pixel(x, 767 - row)];
            line[x] = qRgb(e.red, e.green, e.blue);
        }
    }
    return image;
}

inline ::testing::AssertionResult MatchesGolden(const MemoryDisplay& display,
                                                const std::string& dir, const std::string& name) {
    const QImage render = RenderPicture(display);
    const std::string path = dir + name + ".png";
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        if (!render.save(QString::fromStdString(path), "PNG"))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    const QImage golden =
        QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    if (golden.isNull())
        return ::testing::AssertionFailure()
               << "no golden at " << path << " (run with QUILL_UPDATE_GOLDEN=1 to make it)";
    if (golden.size() != render.size())
        return ::testing::AssertionFailure() << path << " has another size";
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < render.height(); ++y)
        for (int x = 0; x < render.width(); ++x)
            if (golden.pixel(x, y) != render.pixel(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing == 0) return ::testing::AssertionSuccess();
    const std::string actual = ::testing::TempDir() + name + ".actual.png";
    render.save(QString::fromStdString(actual), "PNG");
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << path << ", the first at (" << firstX << ", "
           << firstY << "); the render is in " << actual;
}

#ifdef GRAPHICS_GOLDEN_DIR
inline ::testing::AssertionResult MatchesGolden(const MemoryDisplay& display,
                                                const std::string& name) {
    return MatchesGolden(display, GRAPHICS_GOLDEN_DIR, name);
}
#endif
