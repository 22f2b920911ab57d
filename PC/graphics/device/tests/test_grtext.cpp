// Ports, pens and the text writer on a display whose fonts have whole cells: every character of a
// font is its cell width wide and its cell height high, so the text requests can be compared
// number for number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/grpointer.h"
#include "PC/graphics/device/grtext.h"
#include "System/filename.h"
#include "System/panelstate.h"

namespace {

// A memory display with cell fonts, recording the font and text requests.
class CellDisplay : public MemoryDisplay {
public:
    struct Text {
        std::string text;
        bool half = false;
        std::int32_t x = 0, y = 0, angle = 0, opaque = 0, xorMode = 0, colour = 0, background = 0;
        bool operator==(const Text&) const = default;
    };
    struct Cell {
        std::int32_t width, height;
    };

    bool Request(RequestRecord* record) override {
        switch (record->code) {
        case DR_FONT_CREATE: {
            auto* r = static_cast<FontCreateRecord*>(record);
            r->window = next_++;
            fonts_[r->window] = Cell{r->size, r->height};
            ++created;
            fixedPitch = r->fixedPitch;
            return true;
        }
        case DR_FONT_DELETE: ++deleted; return fonts_.erase(record->window) != 0;
        case DR_TEXT_EXTENT: {
            auto* r = static_cast<TextExtentRecord*>(record);
            const Cell cell = fonts_.at(r->font);
            r->width = cell.width * static_cast<std::int32_t>(std::string(r->text).size());
            r->height = cell.height;
            ++measured;
            return true;
        }
        case DR_IMAGE_TEXT: {
            const auto* r = static_cast<ImageTextRecord*>(record);
            EXPECT_EQ(r->window, kWindow);
            EXPECT_TRUE(fonts_.count(r->font)) << "a text drawn with a font that is not held";
            texts.push_back(Text{r->text, fonts_.at(r->font).height < smallest_ + 1, r->x, r->y,
                                 r->angle, r->opaque, r->xorMode, r->textIndex, r->backIndex});
            return true;
        }
        default: return MemoryDisplay::Request(record);
        }
    }
    // Fonts at most this high count as half-size in the record of texts.
    void SetHalfHeight(std::int32_t height) { smallest_ = height; }
    std::size_t Held() const { return fonts_.size(); }

    std::vector<Text> texts;
    int created = 0, deleted = 0, measured = 0, fixedPitch = -1;

private:
    std::map<NativeHandle, Cell> fonts_;
    NativeHandle next_ = 0x40;
    std::int32_t smallest_ = 8;
};

// A pointer cursor standing on a rectangle, recording hide and show.
class StandingPointer : public GrPointer {
public:
    bool IsShown() override { return shown; }
    bool Overlaps(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
        return x1 <= area.x2 && x2 >= area.x1 && y1 <= area.y2 && y2 >= area.y1;
    }
    void Hide() override {
        shown = false;
        log += "hide ";
    }
    void Show() override {
        shown = true;
        log += "show ";
    }
    void RepaintProfile(const std::int16_t*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t) override {
        log += "profile ";
    }
    bool shown = true;
    GrRect area{0, 0, 10, 10};
    std::string log;
};

std::string FreshPanelFile() {
    std::string pattern = ::testing::TempDir() + "grtext_XXXXXX";
    const char* dir = mkdtemp(pattern.data());
    return std::string(dir ? dir : ::testing::TempDir().c_str()) + "/panel.sta";
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(FreshPanelFile());
        device.Open();
        grDevice = &device;
    }
    void TearDown() override {
        SetGrPointerCursor(nullptr);
        grDevice = nullptr;
    }
    std::uint8_t Pixel(int x, int y) const { return display.Pixel(x, y); }

    CellDisplay display;
    GrScreenDevice device{display};
    GrPort port{100, 200};
};

using Text = CellDisplay::Text;

TEST_F(WriterTest, ExponentsMicroSignsAndCubesAreDrawnAsTheirParts) {
    // Cells of 12 x 16, half cells 6 x 8; the text goes to port (10, 20), device (110, 220).
    struct Case {
        const char* text;
        std::vector<Text> drawn;
    } cases[] = {
        {"um^", {{"um", false, 110, 220}, {"2", true, 134, 228}}},
        {"s^-1", {{"s", false, 110, 220}, {"-1", true, 122, 228}}},
        {"a^b c", {{"a", false, 110, 220}, {"b", true, 122, 228}, {" c", false, 128, 220}}},
        {"x^+", {{"x", false, 110, 220}, {"+", true, 122, 228}}},
        {"^3m", {{"3", true, 110, 228}, {"m", false, 116, 220}}},
        {"~m", {{"\xB5m", false, 110, 220}}},
        {"nm`", {{"nm\xB3", false, 110, 220}}},
        {"~m^`", {{"\xB5m", false, 110, 220}, {"\xB3", true, 134, 228}}},
    };
    GrText writer(port, 0, 243, 12, 16, 0);
    for (const Case& c : cases) {
        display.texts.clear();
        writer.Draw(10, 20, 0, c.text);
        for (Text& t : display.texts) t.angle = t.opaque = t.xorMode = t.colour = t.background = 0;
        EXPECT_EQ(display.texts, c.drawn) << "text \"" << c.text << "\"";
    }
}

TEST_F(WriterTest, TextsTakeTheWritersColoursStyleAndTheReversedAngle) {
    GrText proportional(port, 0, 243, 12, 16, 0);
    proportional.Draw(0, 0, 0, "a");
    GrText fixed(port, 3, 250, 12, 8, 90, 1, 240);
    EXPECT_EQ(fixed.CellHeight(), 16) << "fixed-pitch cells are at least 16 high";
    fixed.Draw(0, 0, 3, "a");
    ASSERT_EQ(display.texts.size(), 2u);
    EXPECT_EQ(display.texts[0], (Text{"a", false, 100, 200, 0, 1, 0, 243, 254}));
    EXPECT_EQ(display.fixedPitch, 1);
    // Alignment 3 centres both ways and asks for exclusive or; 90 degrees is sent as 270.
    EXPECT_EQ(display.texts[1], (Text{"a", false, 100 - 8 + 16, 200 - 6, 270, 0, 1, 250, 240}));
    EXPECT_EQ(device.Mode(), 1);
}

TEST_F(WriterTest, TextBoxesForEachAlignmentLevelAndUpright) {
    // "abcd" is 48 x 16; upright the box turns to 16 x 48. The text is drawn from the corner of
    // the box where its first character's foot stands.
    struct Case {
        std::int16_t angle, alignment;
        GrRect box;
        std::int32_t drawX, drawY;
    } cases[] = {
        {0, 0, {110, 220, 158, 236}, 110, 220},   {0, 1, {86, 220, 134, 236}, 86, 220},
        {0, 2, {62, 220, 110, 236}, 62, 220},     {0, 3, {86, 212, 134, 228}, 86, 212},
        {90, 0, {110, 220, 126, 268}, 126, 220},  {90, 1, {110, 196, 126, 244}, 126, 196},
        {90, 2, {94, 220, 110, 268}, 110, 220},   {270, 0, {110, 220, 126, 268}, 110, 268},
        {180, 0, {110, 220, 158, 236}, 158, 236},
    };
    for (const Case& c : cases) {
        GrText writer(port, c.alignment, 243, 12, 16, c.angle);
        EXPECT_EQ(writer.TextBox("abcd", 110, 220, c.alignment), c.box)
            << "angle " << c.angle << " alignment " << c.alignment;
        display.texts.clear();
        writer.Draw(10, 20, c.alignment, "abcd");
        ASSERT_EQ(display.texts.size(), 1u);
        EXPECT_EQ(display.texts[0].x, c.drawX)
            << "angle " << c.angle << " alignment " << c.alignment;
        EXPECT_EQ(display.texts[0].y, c.drawY)
            << "angle " << c.angle << " alignment " << c.alignment;
    }
}

TEST_F(WriterTest, AnExponentInUprightTextRisesTowardsTheTop) {
    // Upright text reads upwards with its top to the left: the exponent is half a cell nearer the
    // left edge and follows the first part upwards.
    GrText writer(port, 0, 243, 12, 16, 90);
    writer.Draw(10, 20, 0, "um^");
    ASSERT_EQ(display.texts.size(), 2u);
    EXPECT_EQ(display.texts[0], (Text{"um", false, 126, 220, 270, 1, 0, 243, 254}));
    EXPECT_EQ(display.texts[1], (Text{"2", true, 118, 244, 270, 1, 0, 243, 254}));
}

TEST_F(WriterTest, NestedAcquiresMakeTheFontsOnce) {
    GrText writer(port, 0, 243, 12, 16, 0);
    writer.AcquireFonts();
    writer.AcquireFonts();
    EXPECT_EQ(display.created, 2) << "the font and its half-size font, once";
    writer.Draw(0, 0, 0, "a^2");
    writer.TextBox("abc", 0, 0, 1);
    EXPECT_EQ(display.created, 2) << "drawing and measuring inside the pair use the held fonts";
    writer.ReleaseFonts();
    EXPECT_EQ(display.deleted, 0);
    writer.ReleaseFonts();
    EXPECT_EQ(display.deleted, 2);
    EXPECT_EQ(writer.Font(), 0u);
    EXPECT_EQ(writer.UseCount(), 0);
    writer.ReleaseFonts();
    EXPECT_EQ(writer.UseCount(), 0) << "a release without an acquire gives nothing back";
    writer.AcquireFonts();
    EXPECT_EQ(display.created, 4) << "fonts are made again after a full release";
    writer.AcquireFonts();
    writer.ReleaseFonts(true);
    EXPECT_EQ(display.deleted, 4) << "a forced release deletes at once";
    EXPECT_EQ(display.Held(), 0u);
}

TEST_F(WriterTest, AWriterGoneDeletesItsFonts) {
    {
        GrText writer(port, 0, 243, 12, 16, 0);
        writer.AcquireFonts();
        EXPECT_EQ(display.Held(), 2u);
    }
    EXPECT_EQ(display.Held(), 0u);
}

TEST_F(WriterTest, ALongTextIsDrawnUpToTheLineLength) {
    GrText writer(port, 0, 243, 4, 8, 0);
    const std::string text(300, 'a');
    writer.Draw(0, 0, 0, text.c_str());
    ASSERT_EQ(display.texts.size(), 1u);
    EXPECT_EQ(display.texts[0].text, std::string(GrText::kLineLength, 'a'));
    // The mark beyond the line is never seen.
    const std::string late = std::string(140, 'b') + "^2";
    display.texts.clear();
    writer.Draw(0, 0, 0, late.c_str());
    ASSERT_EQ(display.texts.size(), 1u);
    EXPECT_EQ(display.texts[0].text.size(), GrText::kLineLength);
}

TEST_F(WriterTest, ColoursAndLayersCarryTheDefaultBackground) {
    struct Case {
        std::int16_t layer, colour, background, expected;
    } cases[] = {
        {1, 5, -1, 254}, {0, 5, -1, 240}, {2, 5, -1, 240}, {1, 240, -1, -1}, {0, 5, 17, 17},
    };
    for (const Case& c : cases) {
        GrText writer(port, 0, 243, 12, 16, 0, c.layer, 240);
        writer.SetColors(c.colour, c.background);
        EXPECT_EQ(writer.Background(), c.expected) << "layer " << c.layer << " colour " << c.colour;
        EXPECT_EQ(device.Background(), c.expected);
        EXPECT_EQ(device.Color(), c.colour);
    }
    GrText writer(port, 0, 243, 12, 16, 0, 0, 240);
    writer.SetMode(1);
    EXPECT_EQ(writer.Background(), 254) << "leaving the overlay";
    EXPECT_EQ(device.Mode(), 1);
    writer.SetMode(2);
    EXPECT_EQ(writer.Background(), 240) << "leaving the underlay";
    writer.SetMode(2);
    EXPECT_EQ(writer.Background(), 240) << "no change, no carry";
}

TEST_F(WriterTest, ThePointerIsTakenAwayOnlyWhenTheTextMeetsIt) {
    StandingPointer pointer;
    SetGrPointerCursor(&pointer);
    GrPort origin;
    GrText writer(origin, 0, 243, 12, 16, 0);
    pointer.area = GrRect{500, 500, 510, 510};
    writer.Draw(0, 0, 0, "far");
    EXPECT_EQ(pointer.log, "");
    pointer.area = GrRect{20, 5, 30, 12};
    writer.Draw(0, 0, 0, "near");
    EXPECT_EQ(pointer.log, "hide show ");
    EXPECT_TRUE(pointer.shown);
    pointer.shown = false;
    pointer.log.clear();
    writer.Draw(0, 0, 0, "near");
    EXPECT_EQ(pointer.log, "") << "a hidden cursor stays hidden";
}

TEST_F(WriterTest, TextDamagesItsBox) {
    device.Flush();
    display.SetRecording(true);
    GrText writer(port, 0, 243, 12, 16, 0);
    writer.Draw(10, 20, 0, "ab");
    device.Flush();
    ASSERT_EQ(display.Count(DR_INVALIDATE), 1);
    EXPECT_EQ(display.Requests().back(),
              (MemoryDisplay::Sent{DR_INVALIDATE, MemoryDisplay::kWindow, 110, 220, 134, 236}));
}

TEST(MemoryDisplayText, WithoutAnApplicationFontsAndTextsAreRefusedAndNothingIsDrawn) {
    panelState.SetPath(FreshPanelFile());
    MemoryDisplay display;
    GrScreenDevice device(display);
    device.Open();
    grDevice = &device;
    display.SetRecording(true);
    GrPort port;
    {
        GrText writer(port, 0, 243, 12, 16, 0);
        writer.Draw(10, 10, 0, "ab");
        std::int32_t w = -1, h = -1;
        writer.Measure("ab", w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    grDevice = nullptr;
    EXPECT_EQ(display.Count(DR_FONT_CREATE), 4) << "asked for twice, never made";
    EXPECT_EQ(display.Count(DR_FONT_DELETE), 0) << "nothing made, nothing to delete";
    for (const MemoryDisplay::Sent& s : display.Requests()) {
        if (s.code == DR_FONT_CREATE) {
            EXPECT_EQ(s.d, 0);
        }
    }
    ASSERT_EQ(display.Texts().size(), 1u);
    EXPECT_EQ(display.Texts()[0], (MemoryDisplay::SentText{"ab", 0, 10, 10, 243, 254, 1, 0, 0}));
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) drawn += display.Pixel(x, y) != 254;
    EXPECT_EQ(drawn, 0);
}

// ---------------------------------------------------------------------------------------------
// Pens

TEST_F(WriterTest, PensLoadTheirOwnStateBeforeEachDrawing) {
    GrPen red(port, 241, 0, 0), green(port, 242, 3, 2);
    red.Line(0, 0, 10, 0);
    green.Line(0, 10, 10, 10);
    red.Line(0, 20, 10, 20);
    EXPECT_EQ(Pixel(105, 200), 241);
    EXPECT_EQ(Pixel(105, 210), 254 ^ 242) << "exclusive or over the cleared picture";
    EXPECT_EQ(Pixel(105, 220), 241);
    EXPECT_EQ(Pixel(110, 200), 254) << "lines leave out their last point";
    EXPECT_EQ(device.Operation(), 0);
    EXPECT_EQ(device.Color(), 241);
    EXPECT_EQ(device.Background(), 241);
}

TEST_F(WriterTest, DashedLinesStartWithTheGap) {
    GrPen pen(port, 243, 0, 1);
    pen.DashedLine(0, 0, 16, 0, 2, 2);
    EXPECT_EQ(device.LinePattern(), 0xCCCC);
    EXPECT_EQ(device.Background(), 254);
    std::string row;
    for (int x = 100; x < 108; ++x) row += Pixel(x, 200) == 243 ? '#' : '.';
    EXPECT_EQ(row, "..##..##");
    GrPen overlay(port, 243, 0, 0);
    overlay.DashedLine(0, 0, 16, 0, 3, 1);
    EXPECT_EQ(device.LinePattern(), 0xEEEE);
    EXPECT_EQ(device.Background(), 240);
}

TEST_F(WriterTest, EraseIsHeldToThePicture) {
    GrPort origin;
    GrPen fill(origin, 9, 0, 2);
    fill.FillRect(0, 0, 1023, 767);
    GrPen eraser(origin, 243, 0, 2);
    eraser.EraseRect(-10, -10, 2000, 900);
    for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
        EXPECT_EQ(Pixel(x, y), 254) << x << ", " << y;
}

TEST_F(WriterTest, PolygonsAreMappedThroughThePortWithAnyNumberOfPoints) {
    // A closed outline of 200 points: more than a fixed list of 128 would hold.
    std::vector<GrPoint> points;
    for (int i = 0; i < 100; ++i) points.push_back(GrPoint{static_cast<std::int16_t>(i), 0});
    for (int i = 99; i >= 0; --i) points.push_back(GrPoint{static_cast<std::int16_t>(i), 50});
    GrPen pen(port, 242, 0, 2);
    pen.ClosedPolygon(points.data(), static_cast<std::int32_t>(points.size()));
    EXPECT_EQ(Pixel(100, 225), 242) << "the closing edge from the last point back to the first";
    EXPECT_EQ(Pixel(150, 200), 242);
    EXPECT_EQ(Pixel(150, 250), 242);
    GrPen open(port, 241, 0, 2);
    const GrPoint corner[] = {{300, 0}, {320, 0}, {320, 20}};
    open.Polygon(corner, 3);
    EXPECT_EQ(Pixel(410, 200), 241);
    EXPECT_EQ(Pixel(420, 219), 241);
    EXPECT_EQ(Pixel(420, 220), 254) << "an open outline leaves out its last point";
    GrPen filled(port, 243, 0, 2);
    const GrPoint square[] = {{500, 10}, {520, 10}, {520, 30}, {500, 30}};
    filled.FilledPolygon(square, 4);
    EXPECT_EQ(Pixel(610, 220), 243);
}

TEST_F(WriterTest, AFullClearReloadsAStalePaletteAndKeepsThePointerOut) {
    StandingPointer pointer;
    SetGrPointerCursor(&pointer);
    device.SetPaletteEntry(241, RGBColor{1, 2, 3});
    GrPen pen(port, 243, 0, 2);
    pen.ClearScreen(7);
    EXPECT_EQ(pointer.log, "hide show ");
    EXPECT_EQ(device.GetPaletteEntry(241), (RGBColor{1, 2, 3}))
        << "the palette is left while it is not stale";
    EXPECT_EQ(Pixel(0, 0), 7);
    EXPECT_EQ(device.Mode(), 0);
    EXPECT_EQ(pen.Mode(), 0);
    pen.MarkPaletteStale();
    EXPECT_TRUE(PaletteStale());
    pen.ClearScreen(5);
    EXPECT_FALSE(PaletteStale());
    EXPECT_EQ(device.GetPaletteEntry(241), (RGBColor{255, 0, 0}));
    EXPECT_EQ(Pixel(1023, 767), 5);
}

TEST_F(WriterTest, AStalePaletteTakesTheSelectedColourTableAgain) {
    const std::string oldRoot = InstrumentRoot();
    std::string pattern = ::testing::TempDir() + "grtext_tables_XXXXXX";
    const std::string root = mkdtemp(pattern.data());
    SetInstrumentRoot(root);
    ColorFileTables ramp{};
    for (auto& t : ramp)
        for (int e = 0; e < kColorEntries; ++e)
            for (int c = 0; c < 3; ++c) t[e * 3 + c] = static_cast<std::int16_t>(e);
    std::ofstream(root + "/color.par", std::ios::binary) << FormatColorPar(ramp);
    {
        auto tables = std::make_unique<ColorTables>(FileName("c:\\color.par"));
        colorTables = tables.get();
        tables->Select(4, 0, 0);
        device.SetPaletteEntry(5, RGBColor{0, 0, 0});
        GrPen pen(port, 243, 0, 2);
        pen.ClearScreen(0);
        EXPECT_EQ(device.GetPaletteEntry(5), (RGBColor{0, 0, 0}));
        pen.MarkPaletteStale();
        pen.ClearScreen(0);
        EXPECT_EQ(device.GetPaletteEntry(5), (RGBColor{5, 5, 5}));
        colorTables = nullptr;
    }
    SetInstrumentRoot(oldRoot);
    std::filesystem::remove_all(root);
}

TEST_F(WriterTest, PointListsTracesAndCirclesAreMappedByThePort) {
    GrPen pen(port, 242, 0, 2);
    const std::int16_t xs[] = {0, 10, 10}, ys[] = {0, 0, 10};
    pen.PolylineXY(xs, ys, 5, 6, 3);
    EXPECT_EQ(Pixel(105, 206), 242) << "offset (5, 6) taken through the port";
    EXPECT_EQ(Pixel(115, 215), 242);
    EXPECT_EQ(Pixel(115, 216), 254) << "without its last point";
    const std::int16_t values[] = {0, 10, 0};
    pen.Trace(values, 50, 50, 10, 3);
    EXPECT_EQ(Pixel(150, 250), 242);
    EXPECT_EQ(Pixel(160, 260), 242);
    pen.Circle(300, 300, 20);
    EXPECT_EQ(Pixel(420, 500), 242);
    EXPECT_EQ(Pixel(400, 500), 254);
}

TEST_F(WriterTest, LayerClearsSetTheLayerFirst) {
    GrPen pen(port, 243, 0, 2);
    pen.ClearUnderlay(3);
    EXPECT_EQ(pen.Mode(), 1);
    EXPECT_EQ(device.Mode(), 1);
    EXPECT_EQ(Pixel(10, 10), 3);
    pen.ClearOverlay();
    EXPECT_EQ(pen.Mode(), 0);
    EXPECT_EQ(device.Mode(), 0);
    pen.ResetScreen(9);
    EXPECT_EQ(device.PenSize(), 1);
    EXPECT_EQ(Pixel(1023, 767), 9);
}

TEST_F(WriterTest, PortsMapBothWays) {
    GrPort p(-5, 40);
    EXPECT_EQ(p.MapX(10), 5);
    EXPECT_EQ(p.ToScreenY(10), 50);
    EXPECT_EQ(p.ToLocalX(5), 10);
    EXPECT_EQ(p.ToLocalY(50), 10);
}

}  // namespace
