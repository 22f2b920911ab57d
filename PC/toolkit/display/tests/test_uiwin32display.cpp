// The screen display: opening at the stored placement and keeping it, fonts, cells and colours,
// one request per visible region, and what each drawing operation hands the native window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PC/params/systemplist.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "System/panelstate.h"
#include "platform/ui/font.h"

namespace {

using tkt::ClipRegion;
using tkt::FreshTitle;
using tkt::Rgb;
using tkt::SentRequest;
using tkt::SurfaceOf;
using tkt::WatchedDisplay;

UI_PALETTE Pal(int fill, int foreground, int background) {
    return UI_PALETTE{{0, 0, 0, fill, foreground, background, 0, 0, 0, 0}};
}

std::vector<Region> Clips(const std::vector<SentRequest>& sent) {
    std::vector<Region> out;
    for (const auto& s : sent) {
        // Every drawing record ends with its clip.
        RequestClip clip;
        std::memcpy(&clip, s.bytes.data() + s.bytes.size() - sizeof clip, sizeof clip);
        EXPECT_EQ(clip.clip, 1);
        out.push_back(ClipRegion(clip));
    }
    return out;
}

class Win32Display : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tkt::StartGuiThread(); }

    void Open(int fontSize = 0) {
        title_ = FreshTitle();
        display_ = std::make_unique<WatchedDisplay>(title_.c_str(), fontSize);
        ASSERT_EQ(display_->installed, 1);
        display_->Forget();
    }
    std::uint32_t Pixel(int x, int y) { return SurfaceOf(*display_)->PixelRgb(x, y) & 0xFFFFFF; }
    std::uint32_t ColourRgb(int n) { return Rgb(display_->Colour(n)); }

    std::string title_;
    std::unique_ptr<WatchedDisplay> display_;
};

// ---- The window and its placement -------------------------------------------------------------

TEST_F(Win32Display, WithoutAStoredPlacementOpens640By480At0And0AndStoresWhereItStands) {
    const std::string title = FreshTitle();
    NativeHandle handle = 0;
    {
        UI_WIN32_DISPLAY display(title.c_str(), 0);
        ASSERT_EQ(display.installed, 1);
        EXPECT_EQ(display.isText, 0);
        EXPECT_EQ(display.osName, "Windows");
        EXPECT_EQ(display.windowingName, "Win32");
        EXPECT_EQ(display.width, 640);
        EXPECT_EQ(display.height, 480);
        handle = display.screenHandle;
        ASSERT_NE(handle, 0u);
        EXPECT_NE(display.damage, nullptr);
        EXPECT_NE(display.keyRing, nullptr);
        EXPECT_NE(display.mouseRing, nullptr);
        int w = 0, h = 0;
        ASSERT_TRUE(platform::ui::GetClientSize(handle, w, h));
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        platform::ui::Placement where;
        ASSERT_TRUE(platform::ui::GetPlacement(handle, where));
        EXPECT_EQ(where.left, 0);
        EXPECT_EQ(where.top, 0);
        // The whole screen belongs to the background screen.
        ASSERT_NE(display.FirstRegion(), nullptr);
        EXPECT_EQ(display.FirstRegion()->screenID, kBackgroundScreen);
        EXPECT_EQ(display.FirstRegion()->region, (Region{0, 0, 639, 479}));
        EXPECT_EQ(display.FirstRegion()->Next(), nullptr);
    }
    EXPECT_FALSE(platform::ui::IsWindow(handle));
    Placement stored;
    ASSERT_TRUE(panelState.ReadNamedPlacement(title.c_str(), stored));
    EXPECT_EQ(stored.X, 0);
    EXPECT_EQ(stored.Y, 0);
    EXPECT_EQ(stored.Xs, 640);
    EXPECT_EQ(stored.Ys, 480);
    EXPECT_FALSE(stored.State.Any());
}

TEST_F(Win32Display, OpensAtTheStoredPlacementAndKeepsItForTheNextStart) {
    const std::string title = FreshTitle();
    Placement given;
    given.X = 30;
    given.Y = 40;
    given.Xs = 500;
    given.Ys = 300;
    panelState.WriteNamedPlacement(title.c_str(), given);
    {
        UI_WIN32_DISPLAY display(title.c_str(), 0);
        ASSERT_EQ(display.installed, 1);
        EXPECT_EQ(display.width, 500);
        EXPECT_EQ(display.height, 300);
        int w = 0, h = 0;
        ASSERT_TRUE(platform::ui::GetClientSize(display.screenHandle, w, h));
        EXPECT_EQ(w, 500);
        EXPECT_EQ(h, 300);
        EXPECT_EQ(display.FirstRegion()->region, (Region{0, 0, 499, 299}));
    }
    Placement stored;
    ASSERT_TRUE(panelState.ReadNamedPlacement(title.c_str(), stored));
    EXPECT_EQ(stored.X, 30);
    EXPECT_EQ(stored.Y, 40);
    EXPECT_EQ(stored.Xs, 500);
    EXPECT_EQ(stored.Ys, 300);
}

TEST_F(Win32Display, AStoredMaximisedStateOpensMaximisedAndIsKept) {
    const std::string title = FreshTitle();
    Placement given;
    given.X = 10;
    given.Y = 20;
    given.Xs = 400;
    given.Ys = 300;
    given.State.Set(psfMax, true);
    panelState.WriteNamedPlacement(title.c_str(), given);
    {
        UI_WIN32_DISPLAY display(title.c_str(), 0);
        ASSERT_EQ(display.installed, 1);
        platform::ui::Placement where;
        ASSERT_TRUE(platform::ui::GetPlacement(display.screenHandle, where));
        EXPECT_EQ(where.state, platform::ui::WindowState::maximized);
    }
    Placement stored;
    ASSERT_TRUE(panelState.ReadNamedPlacement(title.c_str(), stored));
    EXPECT_TRUE(stored.State.Test(psfMax));
    EXPECT_FALSE(stored.State.Test(psfMin));
    // The restored size is what is kept.
    EXPECT_EQ(stored.Xs, 400);
    EXPECT_EQ(stored.Ys, 300);
}

TEST_F(Win32Display, AStoredPlacementWithoutASizeCountsAsNone) {
    const std::string title = FreshTitle();
    Placement given;
    given.X = 5;
    given.Y = 5;
    given.Xs = 0;
    given.Ys = -3;
    panelState.WriteNamedPlacement(title.c_str(), given);
    UI_WIN32_DISPLAY display(title.c_str(), 0);
    ASSERT_EQ(display.installed, 1);
    EXPECT_EQ(display.width, 640);
    EXPECT_EQ(display.height, 480);
}

// ---- Fonts, cells, colours ------------------------------------------------------------------

struct SizeCase {
    int choice;
    int cellWidth, cellHeight;
    int heights[5];     // the height values of fonts 0..4
    int askHeights[5];  // the character heights asked of the font system
};

class FontSizes : public Win32Display, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FontSizes, FontsCellAndCaretFollowTheFontSizeChoice) {
    const SizeCase& c = GetParam();
    Open(c.choice);
    UI_WIN32_DISPLAY& d = *display_;
    EXPECT_EQ(d.FontSizeChoice(), c.choice);
    EXPECT_EQ(d.cellWidth, c.cellWidth);
    EXPECT_EQ(d.cellHeight, c.cellHeight);
    EXPECT_EQ(d.caretWidth, 2);
    EXPECT_EQ(d.caretHeight, 10);
    for (int font = 0; font < 5; ++font) {
        SCOPED_TRACE(font);
        const UI_DISPLAY_FONT& f = d.fontTable[font];
        ASSERT_NE(f.handle, 0u);
        EXPECT_TRUE(platform::ui::FontExists(f.handle));
        EXPECT_EQ(f.height, c.heights[font]);
        EXPECT_EQ(platform::ui::FontPixelHeight(f.handle), c.askHeights[font]);
        for (int other = 0; other < font; ++other) EXPECT_NE(d.fontTable[other].handle, f.handle);
    }
    EXPECT_TRUE(platform::ui::FontIsFixedPitch(d.fontTable[0].handle));
    EXPECT_TRUE(platform::ui::FontIsFixedPitch(d.fontTable[3].handle));
    for (int font = 5; font < kFontCount; ++font) {
        EXPECT_EQ(d.fontTable[font].handle, d.fontTable[2].handle);
        EXPECT_EQ(d.fontTable[font].height, d.fontTable[2].height);
        EXPECT_EQ(d.fontTable[font].size, d.fontTable[2].size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Win32Display, FontSizes,
    ::testing::Values(SizeCase{0, 7, 23, {8, 11, 13, 11, 18}, {11, 11, 13, 11, 18}},
                      SizeCase{1, 9, 27, {10, 13, 16, 13, 18}, {13, 13, 16, 13, 18}},
                      SizeCase{2, 10, 30, {12, 15, 18, 15, 18}, {15, 15, 18, 15, 18}}));

TEST_F(Win32Display, TheFontSizeComesFromTheSystemParameters) {
    EXPECT_EQ(UI_WIN32_DISPLAY::SystemFontSizeChoice(), 0);  // no system list
    system_plist system;
    system.InitParms();
    system.font_size()->set_value(2);
    Psystem = &system;
    const std::string title = FreshTitle();
    {
        UI_WIN32_DISPLAY display(title.c_str());
        EXPECT_EQ(display.FontSizeChoice(), 2);
        EXPECT_EQ(display.cellWidth, 10);
        EXPECT_EQ(display.cellHeight, 30);
    }
    Psystem = nullptr;
}

TEST_F(Win32Display, DeletesEveryFontItMadeWhenDestroyed) {
    Open();
    std::vector<NativeHandle> fonts;
    for (int i = 0; i < 5; ++i) fonts.push_back(display_->fontTable[i].handle);
    display_.reset();
    for (NativeHandle f : fonts) EXPECT_FALSE(platform::ui::FontExists(f));
}

TEST_F(Win32Display, CharWidthTableHoldsTheWidthOfEveryCharacterOfFonts0To4) {
    Open();
    for (int font = 0; font < 5; ++font) {
        SCOPED_TRACE(font);
        EXPECT_EQ(charWidthTable[font * 256 + 0], 0);
        for (const char c : {'M', 'i', 'W', '1'}) {
            const char text[2] = {c, 0};
            EXPECT_EQ(charWidthTable[font * 256 + static_cast<unsigned char>(c)],
                      display_->TextWidth(text, kWholeScreen, font));
            EXPECT_GT(charWidthTable[font * 256 + static_cast<unsigned char>(c)], 0);
        }
    }
    // The fixed-pitch fonts give every character one width.
    EXPECT_EQ(charWidthTable[0 * 256 + 'i'], charWidthTable[0 * 256 + 'W']);
    EXPECT_EQ(charWidthTable[3 * 256 + 'i'], charWidthTable[3 * 256 + 'W']);
    // A prepared character: "~" measures as the micro sign.
    EXPECT_EQ(charWidthTable[2 * 256 + '~'], charWidthTable[2 * 256 + 181]);
}

TEST_F(Win32Display, TheColourTableIsTheStartPaletteTimesFourAndSetPaletteRedisplaysTheScreen) {
    Open();
    EXPECT_EQ(display_->Colour(0), 0x000000u);
    EXPECT_EQ(display_->Colour(1), 168u * 65536);                    // 0, 0, 42
    EXPECT_EQ(display_->Colour(6), 168u + 84u * 256);                // 42, 21, 0
    EXPECT_EQ(display_->Colour(7), 0xC0C0C0u);                       // 48, 48, 48
    EXPECT_EQ(display_->Colour(9), 84u + 84u * 256 + 252u * 65536);  // 21, 21, 63
    EXPECT_EQ(display_->Colour(15), 0xFCFCFCu);
    EXPECT_EQ(display_->Colour(16 + 7), display_->Colour(7));  // low 4 bits count
    EXPECT_EQ(std::memcmp(display_->Palette(), startPalette, 48), 0);

    UI_EVENT_MANAGER events(display_.get());
    std::uint8_t palette[48];
    std::memcpy(palette, startPalette, 48);
    palette[3] = 64;  // 64 * 4 is limited to 255
    palette[4] = 1;
    palette[5] = 2;
    display_->SetPalette(palette);
    EXPECT_EQ(display_->Colour(1), 255u + 4u * 256 + 8u * 65536);
    UI_EVENT event;
    ASSERT_EQ(events.Get(event, Q_NO_WAIT | Q_NO_POLL), 0);
    EXPECT_EQ(event.type, S_REDISPLAY_REGION);
    EXPECT_EQ(event.GetRegion(), (Region{0, 0, 639, 479}));
    EXPECT_EQ(events.Get(event, Q_NO_WAIT | Q_NO_POLL), S_UNKNOWN);
}

TEST_F(Win32Display, MapColorAnswersThePalettesColoursOrBlackOnWhite) {
    Open();
    const UI_PALETTE p = Pal(1, 4, 14);
    EXPECT_EQ(display_->MapColor(&p, true), 4);
    EXPECT_EQ(display_->MapColor(&p, false), 14);
    EXPECT_EQ(display_->MapColor(nullptr, true), 0);
    EXPECT_EQ(display_->MapColor(nullptr, false), 15);
}

// ---- Regions ----------------------------------------------------------------------------------

TEST_F(Win32Display, ADrawingCallSendsOneRequestPerVisiblePartOfItsScreen) {
    Open();
    display_->DefineRegion(2, 100, 100, 199, 199);
    display_->Forget();
    const UI_PALETTE red = Pal(1, 4, 12);
    const std::uint32_t before = Pixel(150, 150);

    // Screen 1 sees the area around screen 2's window: four parts meet the rectangle.
    display_->Rectangle(kBackgroundScreen, 50, 50, 249, 249, &red, 0, true, false, nullptr);
    std::vector<Region> clips = Clips(display_->Sent(DR_RECTANGLE));
    ASSERT_EQ(clips.size(), 4u);
    for (const Region& c : clips) {
        EXPECT_TRUE(c.InsideOf(Region{50, 50, 249, 249})) << RegionText(c);
        EXPECT_FALSE(c.Overlaps(Region{100, 100, 199, 199})) << RegionText(c);
    }
    EXPECT_EQ(Pixel(60, 60), ColourRgb(12));  // the solid pattern paints the background colour
    EXPECT_EQ(Pixel(249, 249), ColourRgb(12));
    EXPECT_EQ(Pixel(150, 150), before);  // screen 2's part is left alone
    EXPECT_EQ(Pixel(250, 250), before);

    // Screen 2 owns one part; the clip is its part of the area.
    display_->Forget();
    display_->Rectangle(2, 150, 150, 300, 300, &red, 0, true, false, nullptr);
    clips = Clips(display_->Sent(DR_RECTANGLE));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], (Region{150, 150, 199, 199}));

    // The whole-screen identifier: one request clipped to the screen; an unknown screen: none.
    display_->Forget();
    display_->Rectangle(kWholeScreen, -10, -10, 5000, 20, &red, 0, true, false, nullptr);
    clips = Clips(display_->Sent(DR_RECTANGLE));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], (Region{0, 0, 639, 20}));
    display_->Forget();
    display_->Rectangle(7, 0, 0, 639, 479, &red, 0, true, false, nullptr);
    EXPECT_TRUE(display_->sent.empty());

    // The caller's clip limits the area first.
    const Region clip{60, 60, 70, 70};
    display_->Rectangle(kBackgroundScreen, 50, 50, 249, 249, &red, 0, true, false, &clip);
    clips = Clips(display_->Sent(DR_RECTANGLE));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], clip);
}

TEST_F(Win32Display, DefiningTheWholeScreenLeavesOneRegion) {
    Open();
    display_->DefineRegion(2, 100, 100, 199, 199);
    display_->DefineRegion(3, 0, 0, 10, 10);
    display_->DefineRegion(4, -5, 0, 700, 479);
    ASSERT_NE(display_->FirstRegion(), nullptr);
    EXPECT_EQ(display_->FirstRegion()->screenID, 4);
    EXPECT_EQ(display_->FirstRegion()->region, (Region{0, 0, 639, 479}));
    EXPECT_EQ(display_->FirstRegion()->Next(), nullptr);
    // An empty rectangle changes nothing.
    display_->DefineRegion(5, 20, 20, 10, 10);
    EXPECT_EQ(display_->FirstRegion()->Next(), nullptr);
}

// ---- Drawing operations ---------------------------------------------------------------------

TEST_F(Win32Display, RectangleRequestCarriesColoursFramePatternAndFocusStyle) {
    Open();
    const UI_PALETTE p = Pal(9, 4, 14);
    display_->Rectangle(kBackgroundScreen, 16, 16, 47, 31, &p, 0, true, false, nullptr);
    auto sent = display_->Sent(DR_RECTANGLE);
    ASSERT_EQ(sent.size(), 1u);
    const auto r = sent[0].As<RectangleRecord>();
    EXPECT_EQ(r.window, display_->screenHandle);
    EXPECT_EQ((Region{r.left, r.top, r.right, r.bottom}), (Region{16, 16, 47, 31}));
    EXPECT_EQ(r.colour, display_->Colour(4));
    EXPECT_EQ(r.backColour, display_->Colour(14));
    EXPECT_EQ(r.frameWidth, 0);
    EXPECT_EQ(r.fill, 1);
    EXPECT_EQ(r.pattern, patternTable[9]);
    EXPECT_EQ(r.focusStyle, 0);
    // Checkerboard from the client origin: 1-bits take the background colour.
    for (int y = 16; y < 20; ++y)
        for (int x = 16; x < 20; ++x) {
            const int row = (y % 2 == 0) ? 0xAA : 0x55;
            const bool one = (row >> (7 - x % 8)) & 1;
            EXPECT_EQ(Pixel(x, y), ColourRgb(one ? 14 : 4)) << x << "," << y;
        }

    // Without the fill flag there is no pattern; the xor flag becomes the focus style.
    display_->Forget();
    display_->Rectangle(kBackgroundScreen, 16, 16, 47, 31, &p, 2, false, true, nullptr);
    sent = display_->Sent(DR_RECTANGLE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].As<RectangleRecord>().pattern, nullptr);
    EXPECT_EQ(sent[0].As<RectangleRecord>().focusStyle, 1);
    EXPECT_EQ(sent[0].As<RectangleRecord>().frameWidth, 2);

    // A fill number outside 0..14 (or no palette) means pattern 1.
    display_->Forget();
    const UI_PALETTE odd = Pal(15, 4, 14);
    display_->Rectangle(kBackgroundScreen, 0, 0, 3, 3, &odd, 0, true, false, nullptr);
    display_->Rectangle(kBackgroundScreen, 0, 0, 3, 3, nullptr, 0, true, false, nullptr);
    sent = display_->Sent(DR_RECTANGLE);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].As<RectangleRecord>().pattern, patternTable[1]);
    EXPECT_EQ(sent[1].As<RectangleRecord>().pattern, patternTable[1]);
    EXPECT_EQ(sent[1].As<RectangleRecord>().colour, display_->Colour(0));
    EXPECT_EQ(sent[1].As<RectangleRecord>().backColour, display_->Colour(15));
}

TEST_F(Win32Display, MoveXorRectangleDrawsOldThenNewAndNothingWhenTheyAreEqual) {
    Open();
    const Region a{10, 10, 40, 30};
    const Region b{20, 15, 60, 50};
    display_->MoveXorRectangle(a, a);
    EXPECT_TRUE(display_->sent.empty());

    const auto before = SurfaceOf(*display_)->Snapshot();
    display_->MoveXorRectangle(a, b);
    const auto sent = display_->Sent(DR_RECTANGLE);
    ASSERT_EQ(sent.size(), 2u);
    const auto first = sent[0].As<RectangleRecord>();
    const auto second = sent[1].As<RectangleRecord>();
    EXPECT_EQ((Region{first.left, first.top, first.right, first.bottom}), a);
    EXPECT_EQ((Region{second.left, second.top, second.right, second.bottom}), b);
    for (const auto& r : {first, second}) {
        EXPECT_EQ(r.frameWidth, 1);
        EXPECT_EQ(r.fill, 0);
        EXPECT_EQ(r.focusStyle, 1);
    }
    EXPECT_NE(SurfaceOf(*display_)->Snapshot(), before);
    // Drawing both again takes them away.
    display_->MoveXorRectangle(b, a);
    EXPECT_EQ(SurfaceOf(*display_)->Snapshot(), before);
}

TEST_F(Win32Display, FilledXorBarInvertsAndADrawingAgainRemovesIt) {
    Open();
    // A drag bar over some coloured background: pattern 1, white on white, no frame, filled, XOR.
    const UI_PALETTE under = Pal(1, 4, 12);
    display_->Rectangle(kWholeScreen, 0, 0, 99, 99, &under, 0, true, false, nullptr);
    const auto before = SurfaceOf(*display_)->Snapshot();
    const std::uint32_t a = Pixel(30, 40);
    const std::uint32_t b = Pixel(31, 40);
    const std::uint32_t outside = Pixel(34, 40);
    const UI_PALETTE bar = Pal(1, 15, 15);
    display_->Rectangle(kWholeScreen, 30, 10, 33, 80, &bar, 0, true, true, nullptr);
    EXPECT_EQ(Pixel(30, 40), a ^ ColourRgb(15));
    EXPECT_EQ(Pixel(31, 40), b ^ ColourRgb(15));
    EXPECT_EQ(Pixel(34, 40), outside);
    EXPECT_NE(SurfaceOf(*display_)->Snapshot(), before);
    display_->Rectangle(kWholeScreen, 30, 10, 33, 80, &bar, 0, true, true, nullptr);
    EXPECT_EQ(SurfaceOf(*display_)->Snapshot(), before);
}

TEST_F(Win32Display, LineRequestAndItsArea) {
    Open();
    const UI_PALETTE p = Pal(1, 12, 0);
    display_->Line(kBackgroundScreen, 30, 20, 10, 20, &p, 1, false, nullptr);
    auto sent = display_->Sent(DR_LINE);
    ASSERT_EQ(sent.size(), 1u);
    const auto r = sent[0].As<LineRecord>();
    EXPECT_EQ(r.x1, 30);
    EXPECT_EQ(r.x2, 10);
    EXPECT_EQ(r.colour, display_->Colour(12));
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.xorMode, 0);
    // From the smaller to the larger end point plus the width on the right and bottom.
    EXPECT_EQ(ClipRegion(r.clip), (Region{10, 20, 31, 21}));
    for (int x = 10; x <= 30; ++x) EXPECT_EQ(Pixel(x, 20), ColourRgb(12)) << x;

    // A line across a window of another screen is drawn around it.
    display_->DefineRegion(2, 15, 0, 25, 479);
    display_->Forget();
    const UI_PALETTE blue = Pal(1, 1, 0);
    display_->Line(kBackgroundScreen, 10, 40, 30, 40, &blue, 1, false, nullptr);
    EXPECT_EQ(display_->Sent(DR_LINE).size(), 2u);
    EXPECT_EQ(Pixel(12, 40), ColourRgb(1));
    EXPECT_NE(Pixel(20, 40), ColourRgb(1));
    EXPECT_EQ(Pixel(30, 40), ColourRgb(1));
}

TEST_F(Win32Display, EllipseRequestAndARadiusOfZeroDrawsNothing) {
    Open();
    const UI_PALETTE p = Pal(1, 1, 10);
    display_->Ellipse(kBackgroundScreen, 100, 100, 0, 360, 0, 10, &p, true, false, nullptr);
    display_->Ellipse(kBackgroundScreen, 100, 100, 0, 360, 10, 0, &p, true, false, nullptr);
    EXPECT_TRUE(display_->sent.empty());

    const std::uint32_t outside = Pixel(100, 115);
    display_->Ellipse(kBackgroundScreen, 100, 100, 0, 360, 20, 10, &p, true, false, nullptr);
    const auto sent = display_->Sent(DR_ELLIPSE);
    ASSERT_EQ(sent.size(), 1u);
    const auto r = sent[0].As<EllipseRecord>();
    EXPECT_EQ(r.centreX, 100);
    EXPECT_EQ(r.radiusX, 20);
    EXPECT_EQ(r.radiusY, 10);
    EXPECT_EQ(r.startAngle, 0);
    EXPECT_EQ(r.endAngle, 360);
    EXPECT_EQ(r.pattern, patternTable[1]);
    EXPECT_EQ(ClipRegion(r.clip), (Region{80, 90, 120, 110}));
    EXPECT_EQ(Pixel(100, 100), ColourRgb(10));
    EXPECT_EQ(Pixel(100, 115), outside);
}

TEST_F(Win32Display, PolygonRequestAndItsBoundingBox) {
    Open();
    const UI_PALETTE p = Pal(1, 2, 13);
    const int none[] = {0, 0};
    display_->Polygon(kBackgroundScreen, 0, none, &p, true, false, nullptr);
    EXPECT_TRUE(display_->sent.empty());

    const int points[] = {200, 200, 260, 200, 230, 240};
    display_->Polygon(kBackgroundScreen, 3, points, &p, true, false, nullptr);
    const auto sent = display_->Sent(DR_POLYGON);
    ASSERT_EQ(sent.size(), 1u);
    const auto r = sent[0].As<PolygonRecord>();
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.fill, 1);
    EXPECT_EQ(ClipRegion(r.clip), (Region{200, 200, 260, 240}));
    EXPECT_EQ(Pixel(230, 210), ColourRgb(13));
}

TEST_F(Win32Display, PutImagePacksFourBitRowsOfEightBytesForANinePixelWideImage) {
    Open();
    std::int8_t pixels[18];
    for (int i = 0; i < 9; ++i) pixels[i] = static_cast<std::int8_t>(i + 1);
    for (int i = 0; i < 9; ++i) pixels[9 + i] = static_cast<std::int8_t>(15 - i);
    pixels[9] = -1;                               // the palette's background colour
    pixels[10] = static_cast<std::int8_t>(0x2B);  // only the low 4 bits count
    const UI_PALETTE p = Pal(1, 0, 3);
    display_->PutImage(kBackgroundScreen, 300, 50, 9, 2, pixels, &p, nullptr, nullptr, nullptr);

    const auto sent = display_->Sent(DR_PUT_IMAGE);
    ASSERT_EQ(sent.size(), 1u);
    const auto r = sent[0].As<PutImageRecord>();
    EXPECT_EQ(r.x, 300);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.width, 9);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(ClipRegion(r.clip), (Region{300, 50, 308, 51}));
    const std::vector<std::uint8_t> expected = {
        0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 0,  // five bytes of pixels, three of filler
        0x3B, 0xDC, 0xBA, 0x98, 0x70, 0, 0, 0,  // the second row starts 8 bytes on
    };
    EXPECT_EQ(sent[0].image, expected);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Pixel(300 + i, 50), ColourRgb(i + 1)) << i;
    EXPECT_EQ(Pixel(300, 51), ColourRgb(3));
    EXPECT_EQ(Pixel(301, 51), ColourRgb(11));
    EXPECT_EQ(Pixel(308, 51), ColourRgb(7));
}

TEST_F(Win32Display, PutImageOfALargeImageGoesThroughInOneRequest) {
    Open();
    std::vector<std::int8_t> pixels(100 * 60, 5);
    display_->PutImage(kBackgroundScreen, 0, 0, 100, 60, pixels.data(), nullptr, nullptr, nullptr,
                       nullptr);
    const auto sent = display_->Sent(DR_PUT_IMAGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].image.size(), 52u * 60u);
    EXPECT_EQ(Pixel(99, 59), ColourRgb(5));
}

TEST_F(Win32Display, MoveAreaCopiesWithoutClipOrRegionWalk) {
    Open();
    const UI_PALETTE p = Pal(1, 0, 12);
    display_->Rectangle(kWholeScreen, 0, 0, 9, 9, &p, 0, true, false, nullptr);
    display_->DefineRegion(2, 0, 0, 639, 479);
    display_->Forget();
    display_->MoveArea(Region{0, 0, 9, 9}, 50, 60);
    const auto sent = display_->Sent(DR_COPY_AREA);
    ASSERT_EQ(sent.size(), 1u);
    const auto r = sent[0].As<CopyAreaRecord>();
    EXPECT_EQ((Region{r.left, r.top, r.right, r.bottom}), (Region{0, 0, 9, 9}));
    EXPECT_EQ(r.newLeft, 50);
    EXPECT_EQ(r.newTop, 60);
    EXPECT_EQ(Pixel(55, 65), ColourRgb(12));
}

// ---- Text -------------------------------------------------------------------------------------

TEST_F(Win32Display, TextIsPreparedBeforeItIsDrawnOrMeasured) {
    Open();
    display_->DrawText(kBackgroundScreen, 10, 10, "~", nullptr, -1, true, false, nullptr, 2);
    const auto sent = display_->Sent(DR_DRAW_TEXT);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "\xB5");
    const auto r = sent[0].As<DrawTextRecord>();
    EXPECT_EQ(r.length, 1);
    EXPECT_EQ(r.font, display_->fontTable[2].handle);
    EXPECT_EQ(r.literal, 0);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 10);
    EXPECT_EQ(r.textColour, display_->Colour(0));
    EXPECT_EQ(r.backColour, display_->Colour(15));
    EXPECT_EQ(r.opaque, 1);
    EXPECT_EQ(r.xorMode, 0);
    const int w = display_->TextWidth("~", kBackgroundScreen, 2);
    const int h = display_->TextHeight("~", kBackgroundScreen, 2);
    EXPECT_GT(w, 0);
    EXPECT_EQ(w, display_->TextWidth("\xB5", kBackgroundScreen, 2));
    EXPECT_EQ(ClipRegion(r.clip), (Region{10, 10, 10 + w, 10 + h}));
    bool ink = false;
    for (int y = 10; y < 10 + h; ++y)
        for (int x = 10; x < 10 + w; ++x) ink = ink || Pixel(x, y) == ColourRgb(0);
    EXPECT_TRUE(ink);

    EXPECT_EQ(display_->TextWidth("a^b`", kBackgroundScreen, 1),
              display_->TextWidth("a\xB2"
                                  "b\xB3",
                                  kBackgroundScreen, 1));
}

TEST_F(Win32Display, EmptyTextsAndFontWords) {
    Open();
    EXPECT_EQ(display_->TextHeight("", kBackgroundScreen, 0x1002), display_->fontTable[2].height);
    EXPECT_EQ(display_->TextHeight(nullptr, kBackgroundScreen, 0), display_->fontTable[0].height);
    EXPECT_EQ(display_->TextWidth("", kBackgroundScreen, 0x1002), 0);
    display_->DrawText(kBackgroundScreen, 0, 0, "", nullptr, -1, true, false, nullptr, 2);
    display_->DrawText(kBackgroundScreen, 0, 0, nullptr, nullptr, -1, true, false, nullptr, 2);
    EXPECT_TRUE(display_->Sent(DR_DRAW_TEXT).empty());

    // A font number outside 0..9 is font 2, for drawing and measuring alike.
    EXPECT_EQ(display_->TextWidth("Abc", kBackgroundScreen, 12),
              display_->TextWidth("Abc", kBackgroundScreen, 2));
    display_->DrawText(kBackgroundScreen, 0, 0, "Abc", nullptr, -1, false, false, nullptr, 12);
    // Bit 12 draws "&" literally.
    display_->DrawText(kBackgroundScreen, 0, 0, "A&b", nullptr, -1, false, true, nullptr, 0x1003);
    const auto sent = display_->Sent(DR_DRAW_TEXT);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].As<DrawTextRecord>().font, display_->fontTable[2].handle);
    EXPECT_EQ(sent[0].As<DrawTextRecord>().literal, 0);
    EXPECT_EQ(sent[1].As<DrawTextRecord>().font, display_->fontTable[3].handle);
    EXPECT_EQ(sent[1].As<DrawTextRecord>().literal, 1);
    EXPECT_EQ(sent[1].As<DrawTextRecord>().xorMode, 1);
    EXPECT_EQ(sent[1].As<DrawTextRecord>().opaque, 0);
}

TEST_F(Win32Display, ALongTextIsDrawnAndMeasuredByItsFirst255Characters) {
    Open();
    const std::string longText(300, 'M');
    const std::string cut(255, 'M');
    EXPECT_EQ(display_->TextWidth(longText.c_str(), kBackgroundScreen, 0),
              display_->TextWidth(cut.c_str(), kBackgroundScreen, 0));
    display_->DrawText(kBackgroundScreen, 0, 100, longText.c_str(), nullptr, -1, true, false,
                       nullptr, 0);
    const auto sent = display_->Sent(DR_DRAW_TEXT);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, cut);

    // A length limits what is drawn.
    display_->Forget();
    display_->DrawText(kBackgroundScreen, 0, 100, "Hello", nullptr, 3, true, false, nullptr, 0);
    ASSERT_EQ(display_->Sent(DR_DRAW_TEXT).size(), 1u);
    EXPECT_EQ(display_->Sent(DR_DRAW_TEXT)[0].text, "Hel");
}

// ---- Caret, locks, handles --------------------------------------------------------------------

TEST_F(Win32Display, TheCaretShowsOnlyOnTheScreenAndKeepsItsSize) {
    Open();
    EXPECT_EQ(display_->PositionCaret(1, 5, 6), 1);
    EXPECT_EQ(display_->PositionCaret(1, 640, 6), 1);
    EXPECT_EQ(display_->PositionCaret(1, 5, -1), 1);
    EXPECT_EQ(display_->PositionCaret(0, 5, 6), 1);
    EXPECT_EQ(display_->SetCaret(1, 7, 8, 1, 12), 1);
    EXPECT_EQ(display_->SetCaret(2, 7, 8, 3, 3), 1);
    const auto sent = display_->Sent(DR_CARET);
    ASSERT_EQ(sent.size(), 4u);
    const int expected[4][5] = {
        {1, 5, 6, 2, 10}, {0, 640, 6, 2, 10}, {0, 5, -1, 2, 10}, {1, 7, 8, 1, 12}};
    for (int i = 0; i < 4; ++i) {
        const auto r = sent[i].As<CaretRecord>();
        EXPECT_EQ(r.show, expected[i][0]) << i;
        EXPECT_EQ(r.x, expected[i][1]) << i;
        EXPECT_EQ(r.y, expected[i][2]) << i;
        EXPECT_EQ(r.width, expected[i][3]) << i;
        EXPECT_EQ(r.height, expected[i][4]) << i;
    }
    EXPECT_EQ(display_->caretWidth, 1);
    EXPECT_EQ(display_->caretHeight, 12);
}

TEST_F(Win32Display, LocksAnswerOneAndNoImageHandlesAreMade) {
    Open();
    EXPECT_EQ(display_->LockRegion(1, 0, 0, 10, 10), 1);
    EXPECT_EQ(display_->LockRegion(1, Region{0, 0, 10, 10}), 1);
    EXPECT_EQ(display_->ReleaseRegion(1), 1);
    EXPECT_EQ(display_->Ready(), 1);
    void* colour = nullptr;
    void* mono = nullptr;
    const std::int8_t pixels[4] = {1, 2, 3, 4};
    display_->MakeImageHandles(1, 2, 2, pixels, nullptr, &colour, &mono);
    display_->MakeIconHandle(1, 2, 2, pixels, nullptr, &colour);
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(mono, nullptr);
    EXPECT_TRUE(display_->sent.empty());
}

}  // namespace
