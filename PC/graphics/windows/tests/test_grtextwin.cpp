// Text windows and text boxes on a memory display: the column layout and its "-more-" cell, the
// compact form, the fatal geometry and index checks, and the bounded appends of a text box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/windows/grtextwin.h"
#include "System/action.h"
#include "System/fatal.h"
#include "System/panelstate.h"

namespace {

class TextWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "textwin.pan");
        device.Open();
        grDevice = &device;
        openMenuDepth = 0;
    }
    void TearDown() override { grDevice = nullptr; }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

template <class F>
std::string AbortText(F f) {
    try {
        f();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "(no abort)";
}

struct Rect {
    std::int16_t x1, y1, x2, y2;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ")";
}
Rect WindowRect(const GrWindow& w) {
    Rect r{};
    w.GetRect(r.x1, r.y1, r.x2, r.y2);
    return r;
}
Rect CellRect(const GrWindow& w, int i) {
    Rect r{};
    w.GetItemRect(i, r.x1, r.y1, r.x2, r.y2);
    return r;
}

const char* const kSix[] = {"alpha001", "beta", "gamma", "delta", "epsilon", "zeta0006", nullptr};
const char* const kTen[] = {"f001", "f002", "f003", "f004", "f005", "f006",
                            "f007", "f008", "f009", "f010", nullptr};
const char* const kThree[] = {"ab", "abcde", "x", nullptr};

TEST_F(TextWinTest, CellsAreLaidOutInColumnsFromTheTopDown) {
    struct Case {
        const char* name;
        Rect given;
        const char* const* strings;
        Rect window;
        int cells;
        std::vector<Rect> cellRects;  // first cells in order
        const char* lastText;
    };
    const Case cases[] = {
        // Cells 96 wide, one column (ceil(144 / 200) = 1), t = 156 < 340: gaps of 30; six rows fit.
        {"six strings",
         {10, 500, 350, 700},
         kSix,
         {10, 500, 166, 656},
         6,
         {{40, 632, 136, 656}, {40, 608, 136, 632}},
         "zeta0006"},
        // Two columns of two rows hold four cells: the fourth says the list goes on.
        {"ten strings",
         {10, 500, 150, 560},
         kTen,
         {10, 500, 150, 560},
         4,
         {{24, 536, 72, 560}, {24, 512, 72, 536}, {86, 536, 134, 560}, {86, 512, 134, 536}},
         "-more-"},
        // A tiny window grows to the longest string, two cells high and then 100 wide; its one
        // cell says the list goes on.
        {"grows",
         {200, 100, 201, 101},
         kThree,
         {200, 100, 300, 124},
         1,
         {{220, 100, 280, 124}},
         "-more-"},
    };
    for (const Case& c : cases) {
        TextWin win(c.given.x1, c.given.y1, c.given.x2, c.given.y2, c.strings);
        EXPECT_EQ(WindowRect(win), c.window) << c.name;
        ASSERT_EQ(win.ItemCount(), c.cells) << c.name;
        for (std::size_t i = 0; i < c.cellRects.size(); ++i)
            EXPECT_EQ(CellRect(win, static_cast<int>(i)), c.cellRects[i])
                << c.name << " cell " << i;
        EXPECT_STREQ(win.Cell(c.cells - 1).Text(), c.lastText) << c.name;
        EXPECT_EQ(win.CurrentItem(), &win.Cell(0)) << c.name;
    }
}

TEST_F(TextWinTest, CompactFormIsOneColumnJustBigEnough) {
    TextWin win(100, 200, kThree);
    EXPECT_EQ(WindowRect(win), (Rect{100, 200, 183, 283}));
    ASSERT_EQ(win.ItemCount(), 3);
    EXPECT_EQ(CellRect(win, 0), (Rect{112, 259, 178, 283}));
    EXPECT_EQ(CellRect(win, 2), (Rect{112, 211, 178, 235}));
    EXPECT_EQ(win.Cell(1).TextLength(), 5);
}

TEST_F(TextWinTest, BadGeometryAndIndicesStopTheProgramWithTheirTexts) {
    const char* const longName[] = {"averyveryverylongname", nullptr};
    const char* const many[] = {"a", "b", "c", nullptr};
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* abort;
    };
    const Case cases[] = {
        {"full form too wide", [&] { TextWin w(900, 10, 950, 100, longName); },
         "TextWin window does not fit  x1 1176  y1 100"},
        {"full form fits", [&] { TextWin w(700, 10, 950, 100, longName); }, "(no abort)"},
        {"compact form too high", [&] { TextWin w(0, 700, many); },
         "Bad limits for text box  = (35,783)"},
        {"canvas replaces a string it lacks",
         [&] {
             TextCanvas canvas(10, 10, 300, 200);
             canvas.AddString(5, 5, "one", 20, 20, -1, 243, 1);
             canvas.AddString(5, 25, "two", 20, 20, 1, 243, 1);
         },
         "trying to delete non-existing TextCanvas string"},
        {"canvas negative index",
         [&] {
             TextCanvas canvas(10, 10, 300, 200);
             canvas.AddString(5, 5, "one", 20, 20, -2, 243, 1);
         },
         "trying to delete non-existing TextCanvas string"},
        {"canvas 49th string",
         [&] {
             TextCanvas canvas(10, 10, 300, 200);
             for (int i = 0; i < 49; ++i) canvas.AddString(5, 5, "s", 20, 20, -1, 243, 1);
         },
         "Too many strings in TextCanvas window"},
    };
    for (const Case& c : cases) EXPECT_EQ(AbortText(c.run), c.abort) << c.name;
}

TEST_F(TextWinTest, CanvasAppendsAndReplacesStrings) {
    TextCanvas canvas(10, 10, 300, 200);
    EXPECT_EQ(canvas.AddString(5, 6, "one", 20, 20, -1, 100, 1), 0);
    EXPECT_EQ(canvas.AddString(5, 30, "two", 20, 20, -1, 101, 1), 1);
    EXPECT_EQ(canvas.AddString(7, 8, "three", 20, 20, 0, 102, 1), 0);
    EXPECT_EQ(canvas.StringCount(), 2);
    ASSERT_NE(canvas.Box(0), nullptr);
    EXPECT_EQ(canvas.Box(0)->Text(), "three");
    EXPECT_EQ(canvas.Box(0)->X(), 17);
    EXPECT_EQ(canvas.Box(0)->Y(), 18);
    EXPECT_EQ(canvas.StringColour(0), 102);
    canvas.SetStringColour(200, 5);  // no such string: ignored
    EXPECT_EQ(canvas.StringCount(), 2);
}

std::string eventLog;
std::int16_t LoggedCallback() {
    eventLog += "callback ";
    return 0;
}
class LoggedAction : public Action {
public:
    void Do(const std::byte*, ActionValue& result) override {
        eventLog += "action ";
        result.SetInt(0);
    }
};

TEST_F(TextWinTest, LeavingRunsTheActionAndThenTheCallback) {
    // A call-back field runs only one of them on leaving; a text window runs both.
    TextCanvas canvas(100, 100, 200, 200);
    canvas.SetCallback(&LoggedCallback);
    canvas.SetAction(new LoggedAction);
    eventLog.clear();
    GrEventState = {150, 150, 0, 1, 0};
    EXPECT_EQ(canvas.HandleEvent(), GrNotMine);
    EXPECT_EQ(eventLog, "callback action ");
    eventLog.clear();
    GrEventState = {300, 150, 0, 1, 0};
    EXPECT_EQ(canvas.HandleEvent(), GrNotMine);
    EXPECT_EQ(eventLog, "action callback ");
    eventLog.clear();
    EXPECT_EQ(canvas.HandleEvent(), GrNotMine);
    EXPECT_EQ(eventLog, "") << "outside after leaving: nothing";
}

TEST_F(TextWinTest, TextBoxAppendsStayInsideTheBox) {
    GrTextBox box(0, 0, 500, 1, 0, 0, 243, 0, 0);
    EXPECT_EQ(box.Capacity(), 200) << "capacity is bounded by the buffer";
    struct Case {
        const char* name;
        std::function<void(GrTextBox&)> append;
        std::string text;
    };
    // The fixed form of -1e300 runs to 308 characters: the box keeps its first 199.
    const std::string hugeNegative =
        "-100000000000000005250476025520442024870446858110815915491585411551180245798890819578637137508044786404370444"
        "383288387817694252323536043057564479218478670698284838720092657580373783023379478809005936";
    const Case cases[] = {
        {"int", [](GrTextBox& b) { b.AppendInt(-42); }, "-42 "},
        {"long", [](GrTextBox& b) { b.AppendLong(1234567890L); }, "1234567890 "},
        {"1e7 in exponent form", [](GrTextBox& b) { b.AppendDouble(1e7); }, "1.000e+07 "},
        {"-1e7 in fixed form", [](GrTextBox& b) { b.AppendDouble(-1e7); }, "-10000000.000000 "},
        {"small", [](GrTextBox& b) { b.AppendFloat(0.5f); }, "0.500000 "},
        {"huge", [](GrTextBox& b) { b.AppendDouble(1e300); }, "1.000e+300 "},
        {"huge negative fills the box only", [](GrTextBox& b) { b.AppendDouble(-1e300); },
         hugeNegative},
        {"lowest float", [](GrTextBox& b) { b.AppendFloat(std::numeric_limits<float>::lowest()); },
         "-340282346638528859811704183484516925440.000000 "},
        {"nan", [](GrTextBox& b) { b.AppendDouble(std::numeric_limits<double>::quiet_NaN()); },
         "nan "},
        {"infinity", [](GrTextBox& b) { b.AppendDouble(std::numeric_limits<double>::infinity()); },
         "inf "},
        {"minus infinity",
         [](GrTextBox& b) { b.AppendFloat(-std::numeric_limits<float>::infinity()); }, "-inf "},
        {"stream", [](GrTextBox& b) { b << "x=" << 3 << 2.5; }, "x=3 2.500000 "},
    };
    for (const Case& c : cases) {
        box.SetCapacity(200);
        c.append(box);
        EXPECT_EQ(box.Text(), c.text) << c.name;
        EXPECT_LT(box.Length(), box.Capacity()) << c.name;
    }
}

TEST_F(TextWinTest, FullTextBoxTakesNothingMore) {
    GrTextBox box(0, 0, 5, 0, 0, 0, 243, 0, 0);
    box.Append("abcdefgh");
    EXPECT_EQ(box.Text(), "abcd") << "capacity - 1 characters";
    box.Append("z");
    box.AppendDouble(-1e300);
    EXPECT_EQ(box.Text(), "abcd");
    GrTextBox copied(0, 0, 3, "abcdef", 20, 20, 1, 0, 0, 243, 0, 0);
    EXPECT_EQ(copied.Text(), "abc");
    GrTextBox later;
    EXPECT_FALSE(later.IsSetUp());
    later.Append("ignored");
    later.Draw();
    EXPECT_EQ(later.Length(), 0);
    later.Init(1, 2, 300, 1, 0, 0, 243, 0, 0);
    EXPECT_EQ(later.Capacity(), 200);
}

TEST_F(TextWinTest, TextCopiesOutCutToTheGivenSize) {
    GrTextBox box(0, 0, 50, "abcdef", 20, 20, 1, 0, 0, 243, 0, 0);
    const struct {
        std::size_t size;
        std::size_t copied;
        const char* text;
    } cases[] = {{1, 0, ""}, {4, 3, "abc"}, {7, 6, "abcdef"}, {100, 6, "abcdef"}};
    for (const auto& c : cases) {
        char out[100];
        std::memset(out, 'X', sizeof out);
        EXPECT_EQ(box.CopyText(out, c.size), c.copied) << c.size;
        EXPECT_STREQ(out, c.text) << c.size;
        EXPECT_EQ(out[c.size < sizeof out ? c.size : 0], c.size < sizeof out ? 'X' : 'a')
            << "nothing written past " << c.size;
    }
    char untouched = 'X';
    EXPECT_EQ(box.CopyText(&untouched, 0), 0U);
    EXPECT_EQ(untouched, 'X');
    EXPECT_EQ(box.CopyText(nullptr, 10), 0U);
}

TEST_F(TextWinTest, ManipulatorsDrawEraseAndClearTheBox) {
    const struct {
        const char* name;
        std::int32_t inverse;
        int background;
        // The inverse writer draws in the overlay layer, whose writes keep overlay colours.
        bool keepsOverlay;
    } cases[] = {{"plain", 0, 240, false}, {"inverse", 1, 254, true}};
    for (const auto& c : cases) {
        for (int y = 250; y < 350; ++y)
            for (int x = 0; x < 400; ++x) device.SetPixelValue(x, y, 7);
        GrTextBox box(0, 0, 50, 1, 0, 0, 243, 0, 0);
        box.SetInverse(c.inverse);
        GrTextBox& chained = box.SetPosition(100, 300).SetPlacement(0).Clear() << "Hello";
        EXPECT_EQ(&chained, &box) << c.name;
        int drawn = 0;
        box << GrTextBoxDraw;
        for (int y = 250; y < 350; ++y)
            for (int x = 0; x < 400; ++x) drawn += display.Pixel(x, y) != 7;
        EXPECT_GT(drawn, 0) << c.name << ": the text is drawn";
        box.Apply(GrTextBoxErase);
        int erased = 0, other = 0;
        for (int y = 250; y < 350; ++y) {
            for (int x = 0; x < 400; ++x) {
                const int v = display.Pixel(x, y);
                if (v == c.background)
                    ++erased;
                else if (v != 7 && !(c.keepsOverlay && v >= 241 && v <= 244))
                    ++other;
            }
        }
        EXPECT_GT(erased, 0) << c.name << ": the text's extent is cleared";
        EXPECT_EQ(other, 0) << c.name << ": nothing of the text is left";
        EXPECT_EQ(box.Apply(GrTextBoxClear).Length(), 0) << c.name;
        EXPECT_EQ(box.Text(), "") << c.name;
        for (int y = 250; y < 350; ++y)
            for (int x = 0; x < 400; ++x) device.SetPixelValue(x, y, 7);
        box << GrTextBoxErase;
        int changed = 0;
        for (int y = 250; y < 350; ++y)
            for (int x = 0; x < 400; ++x) changed += display.Pixel(x, y) != 7;
        EXPECT_EQ(changed, 0) << c.name << ": an empty box erases nothing";
    }
}

}  // namespace
