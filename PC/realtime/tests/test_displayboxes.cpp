// The display boxes beside the live channel displays, drawn on a recording canvas: the colour
// scale's labels, the Z-centre bar's marker colour, limit hold and label throttle (on an injected
// clock), the Z-scan bar's markers and the message box's subscriptions and lines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PC/realtime/displayboxes.h"
#include "System/fatal.h"

namespace {

struct Recording : BoxCanvas {
    struct Drawn {
        int x1, y1, x2, y2, colour;
        bool dotted;
    };
    std::vector<Drawn> lines;
    std::vector<std::string> texts;
    std::vector<int> textColours;
    std::vector<int> entries;
    void Line(int x1, int y1, int x2, int y2, int colour, bool dotted) override {
        lines.push_back({x1, y1, x2, y2, colour, dotted});
    }
    void Rect(int, int, int, int, int) override {}
    void Text(int, int, int colour, int, const std::string& text) override {
        texts.push_back(text);
        textColours.push_back(colour);
    }
    void SetColorEntry(int index, int, int, int) override { entries.push_back(index); }
    void Clear() {
        lines.clear();
        texts.clear();
        textColours.clear();
    }
};

ScaleSource Fixed(double value, const char* units) {
    return [value, units] { return ScaleValue{value, units}; };
}

TEST(ScaleDisplayLabels, SourcesNameTheirRows) {
    struct Case {
        const char* name;
        std::vector<ScaleSource> sources;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"two sources",
         {Fixed(100, "nm"), Fixed(2.5, "V")},
         {"Left 0", "100 nm", "Right 0", "2.5 V"}},
        {"three sources",
         {Fixed(100, "nm"), Fixed(2.5, "V"), Fixed(30, "deg")},
         {"First 0", "100 nm", "Second 0", "2.5 V", "Third 0", "30 deg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording canvas;
        ScaleDisplay scale(DisplayBox::kHorizontal, {648, 30, 888, 62}, c.sources, 10, 10, false,
                           &canvas);
        EXPECT_EQ(scale.LabelTexts(), c.expected);
    }
}

TEST(ScaleDisplayLabels, VerticalLabelsAndTheNumericVariant) {
    Recording canvas;
    ScaleDisplay plain(DisplayBox::kVertical, {732, 356, 764, 596}, {Fixed(40, "nm")}, 10, 10,
                       false, &canvas);
    EXPECT_EQ(plain.LabelTexts(), (std::vector<std::string>{"40 nm", "20 nm", "0 nm"}));
    ScaleDisplay numeric(DisplayBox::kVertical, {732, 356, 764, 596}, {Fixed(0.5, "V")}, 10, 10,
                         true, &canvas);
    EXPECT_EQ(numeric.LabelTexts(), (std::vector<std::string>{"0.5 V", "0.250 V", "  0 V"}));

    struct Case {
        double value;
        int decimals;
    };
    for (const Case& c : {Case{0.5, 3}, Case{2000, 0}, Case{0, 2}, Case{1e-6, 5}, Case{7, 2}})
        EXPECT_EQ(ScaleDisplay::NumericDecimals(c.value), c.decimals) << c.value;
}

TEST(ScaleDisplayLabels, ChangesRedrawOnlyTheirParts) {
    Recording canvas;
    ScaleDisplay scale(DisplayBox::kVertical, {0, 0, 31, 239}, {Fixed(40, "nm")}, 4, 5, false,
                       &canvas);
    struct Case {
        int change;
        bool labels, bar;
    };
    for (const Case& c : {Case{0, true, true}, Case{2, true, false}, Case{4, false, true},
                          Case{9, true, false}, Case{7, false, false}}) {
        canvas.Clear();
        scale.StartData(c.change);
        EXPECT_EQ(!canvas.texts.empty(), c.labels) << c.change;
        // The colour bar: one line per pixel along the box, in that colour index.
        const bool bar = canvas.lines.size() >= 240 && canvas.lines.back().colour == 239;
        EXPECT_EQ(bar, c.bar) << c.change;
    }
    scale.SetHold(true);
    canvas.Clear();
    scale.StartData(0);
    EXPECT_TRUE(canvas.lines.empty() && canvas.texts.empty());
}

// ---------------------------------------------------------------------------- the Z bars

class ZBar : public ::testing::Test {
protected:
    // 1 V per raw count, sensitivity 1, a 440 V range, no offset; a vertical bar 258 pixels
    // long (L = 256).
    ZBarSetup Setup() const { return setup_; }
    std::unique_ptr<ZCenterBar> Bar() {
        auto bar = std::make_unique<ZCenterBar>(
            DisplayBox::kVertical, BoxRect{852, 356, 884, 613}, &canvas_,
            [this] { return Setup(); }, [this] { return now_; });
        bar->StartData(0);
        return bar;
    }
    ZBarSetup setup_{1.0, 1.0, 440.0, 0.0};
    double now_ = 100;
    Recording canvas_;
};

TEST_F(ZBar, TheMarkerTurnsToTheFarColourAtNinetyPercentOfHalfTheRange) {
    auto bar = Bar();
    struct Case {
        std::int32_t raw;
        int pixel, colour;
    };
    // p = v / 440 x 256 + 128 + 1, truncated.
    const Case cases[] = {
        {0, 129, 243}, {197, 243, 243}, {198, 244, 241}, {-198, 13, 241}, {-197, 14, 243}};
    for (const Case& c : cases) {
        bar->SetValue(c.raw, false);
        EXPECT_EQ(bar->MarkerPixel(), c.pixel) << c.raw;
        EXPECT_EQ(bar->MarkerColour(), c.colour) << c.raw;
    }
    // The same pixel again draws nothing.
    canvas_.Clear();
    bar->SetValue(-197, false);
    EXPECT_TRUE(canvas_.lines.empty());
}

TEST_F(ZBar, TheLimitStaysForTwoSecondsThenTheVoltageReturns) {
    setup_.offsetVolts = 1.5;
    auto bar = Bar();
    EXPECT_EQ(bar->LabelText(), "   -1.50 V  ");
    now_ += 1;
    bar->SetValue(10, true);
    EXPECT_EQ(bar->LabelText(), "  * Limit *  ");
    now_ += 1.9;
    bar->SetValue(11, false);
    EXPECT_EQ(bar->LabelText(), "  * Limit *  ");
    // Drawn again at 1.9 s (the value changed), so the next waits out the 0.5-second throttle.
    now_ += 0.4;
    bar->SetValue(11, false);
    EXPECT_EQ(bar->LabelText(), "  * Limit *  ");
    now_ += 0.2;
    bar->SetValue(11, false);
    EXPECT_EQ(bar->LabelText(), "  -12.50 V  ");
    // Within the throttle a new value waits; a full redraw draws it at once.
    now_ += 0.1;
    bar->SetValue(20, false);
    EXPECT_EQ(bar->LabelText(), "  -12.50 V  ");
    bar->Redisplay();
    EXPECT_EQ(bar->LabelText(), "  -21.50 V  ");
}

TEST_F(ZBar, TheScanBarMovesItsMarkersAndKeepsTheCentreLine) {
    ZScanBar bar(
        DisplayBox::kVertical, {852, 356, 884, 613}, &canvas_, [this] { return Setup(); },
        [this] { return now_; });
    bar.StartData(0);
    EXPECT_EQ(canvas_.entries, std::vector<int>{0});
    // Start at 0, span a quarter: markers at L/2 + 1 and 3L/4 + 1.
    bar.SetScan(0, 16384);
    EXPECT_EQ(bar.StartPixel(), 129);
    EXPECT_EQ(bar.EndPixel(), 193);
    // A span of 0: the end marker coincides with the start and is not drawn.
    canvas_.Clear();
    bar.SetScan(0, 0);
    EXPECT_EQ(bar.EndPixel(), -1);
    for (const Recording::Drawn& l : canvas_.lines) EXPECT_FALSE(l.dotted && l.colour != 243);
}

// ---------------------------------------------------------------------------- the message box

TEST(MessageDisplayBox, SubscribedCodesFillTheTextAndLinesAreCut) {
    Recording canvas;
    int asked = 0;
    MessageDisplay box(
        {645, 80, 1022, 230},
        [&asked](int code, std::string& text) {
            ++asked;
            text = code == 1 ? "Scan rate 1 Hz\n" + std::string(40, 'x') : "";
        },
        &canvas);
    box.Subscribe({1, 5, 0});
    box.Message(3);
    EXPECT_EQ(asked, 0);
    box.Message(1);
    EXPECT_EQ(asked, 1);
    // 378 pixels wide: 31 characters a line.
    EXPECT_EQ(box.Lines(), (std::vector<std::string>{"Scan rate 1 Hz", std::string(31, 'x')}));
    EXPECT_EQ(canvas.texts, box.Lines());
}

TEST(MessageDisplayBox, ATenthCodeIsAcceptedAnEleventhIsFatal) {
    MessageDisplay box({0, 0, 99, 99}, {}, nullptr);
    box.Subscribe({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    box.Subscribe({10, 3});
    EXPECT_EQ(box.CodeCount(), 10);
    try {
        box.Subscribe({11});
        FAIL() << "an eleventh code was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("too many messages"), std::string::npos) << e.what();
    }
}

}  // namespace
