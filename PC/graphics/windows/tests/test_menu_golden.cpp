// A graphic menu bar drawn offscreen into the memory display with its "File" list open and the
// pointer holding the button over "Save as", over a grey ramp that the list's save-under keeps:
// the picture, turned through the palette, matches the golden PNG pixel for pixel.
// Regenerating the golden: QUILL_UPDATE_GOLDEN=1 ./graphics_windows_golden_test, then look at it.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/windows/grmenu.h"
#include "System/panelstate.h"

namespace {

GrMenuItemData view{"View", nullptr, 243}, edit{"Edit", nullptr, 243}, file{"File", nullptr, 243},
    zoom{"Zoom", nullptr, 243}, open{"Open", nullptr, 243}, saveAs{"Save as", nullptr, 243},
    print{"Print", nullptr, 243}, zoomIn{"Zoom In", nullptr, 243},
    zoomOut{"Zoom Out", nullptr, 243};

GrMenuEntry Header(std::int32_t kind, std::int32_t root = 0) {
    return GrMenuEntry{kind, root, nullptr, 0, nullptr};
}
GrMenuEntry Entry(GrMenuItemData& d, std::int32_t subKind = 0) {
    return GrMenuEntry{kGrEntryItem, 0, nullptr, subKind, &d};
}

TEST(MenuGolden, ABarWithAnOpenListAndAHighlightedItem) {
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    panelState.SetPath(::testing::TempDir() + "menu_golden.pan");
    MemoryDisplay display;
    GrScreenDevice device{display};
    device.Open();
    grDevice = &device;
    for (int i = 0; i < 240; ++i) device.SetPaletteEntry(i, RGBColor{i, i, i});
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, (x / 4 + y / 8) % 240);

    GrMenuEntry table[] = {Header(kGrEntryBar, 2),
                           Entry(view),
                           Entry(edit),
                           Entry(file, kGrEntryList),
                           Entry(zoom, kGrEntryBar),
                           Header(kGrEntryList),
                           Entry(open),
                           Entry(saveAs),
                           Entry(print),
                           Header(kGrEntryBar),
                           Entry(zoomIn),
                           Entry(zoomOut),
                           Header(kGrEntryEnd)};
    PairMenuEntries(table);
    const std::int16_t rect[4] = {0, 746, 1022, 766};
    openMenuDepth = 0;
    {
        GrMenuWin bar(rect, table);
        bar.Draw();
        auto event = [&](std::int16_t x, std::int16_t y, std::uint16_t buttons) {
            bar.SetEventState(x, y, buttons, 0, 0);
            return bar.HandleEvent();
        };
        // A click on "File" opens its list; the button held over "Save as" inverts it.
        event(180, 755, kGrLeftDown | kGrLeftChanged);
        ASSERT_EQ(event(180, 755, kGrLeftChanged), GrKeep);
        ASSERT_EQ(openMenuDepth, 1);
        event(170, 708, kGrLeftDown | kGrLeftChanged);
        EXPECT_TRUE(MatchesGolden(display, "menubar"));
    }
    grDevice = nullptr;
}

}  // namespace
