// Call-back fields, result windows and the status box on a memory display: the result window's
// layout, the value texts and their shared buffer, the status box's fatal checks, and the status
// codes of a call-back field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/windows/grresults.h"
#include "System/action.h"
#include "System/fatal.h"
#include "System/panelstate.h"

namespace {

class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "results.pan");
        device.Open();
        grDevice = &device;
        openMenuDepth = 0;
    }
    void TearDown() override {
        grDevice = nullptr;
        openMenuDepth = 0;
    }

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

const char* const kFourLabels[] = {"Rq", "Ra", "Height", "Area", nullptr};

TEST_F(ResultsTest, RowsStackDownFromTheTopAndTheWindowEndsByTheFormula) {
    // Four rows from y1 = 400: y2 = 400 + 2c x 3 + 3c = 508 (c = 12). Three rows from 250 end at
    // 334; ending at 310 would put the bottom row below y1.
    struct Case {
        const char* const* labels;
        std::int16_t x1, y1, valueWidth;
        std::int16_t x2, y2;
        std::int16_t topRowY1, bottomRowY1;
    };
    const char* const three[] = {"A", "B", "C", nullptr};
    const Case cases[] = {
        {kFourLabels, 10, 400, 8, 10 + 12 + 6 * 12 + 12 + 12 * 9, 508, 484, 412},
        {three, 100, 250, 5, 100 + 12 + 12 + 12 + 12 * 6, 334, 310, 262},
    };
    for (const Case& c : cases) {
        const std::int16_t rect[4] = {c.x1, c.y1, c.valueWidth, 0};
        ResultWin window(rect, c.labels, 243, 240, 0);
        std::int16_t x1, y1, x2, y2;
        window.GetRect(x1, y1, x2, y2);
        EXPECT_EQ(x2, c.x2) << c.labels[0];
        EXPECT_EQ(y2, c.y2) << c.labels[0];
        const int last = window.RowCount() - 1;
        window.GetItemRect(0, x1, y1, x2, y2);
        EXPECT_EQ(y1, c.topRowY1) << "the first label is the top row";
        EXPECT_EQ(y2, c.y2);
        EXPECT_EQ(x1, c.x1 + GrCharSize) << "rows start one cell in";
        window.GetItemRect(last, x1, y1, x2, y2);
        EXPECT_EQ(y1, c.bottomRowY1);
        EXPECT_GE(y1, c.y1) << "the bottom row lies inside the window";
        EXPECT_EQ(window.CurrentItem(), &window.Row(0));
        EXPECT_STREQ(window.Row(last).Label(), c.labels[last]);
        EXPECT_EQ(window.Row(last).TextColour(), 243) << "list rows take the ink colour";
    }
}

TEST_F(ResultsTest, TablesGiveTheRowsTheStatusBoxAndTheFieldsHandler) {
    GrResultItemData rq{"Rq", 241}, height{"Height", 242};
    GrMenuEntry results[] = {{kGrResultListEntry, 2, nullptr, 0, nullptr},
                             {kGrEntryItem, 0, nullptr, 0, &rq},
                             {kGrEntryItem, 0, nullptr, 0, &height},
                             {}};
    const std::int16_t rect[4] = {10, 400, 8, 0};
    ResultWin window(rect, results, 243, 240, 0);
    ASSERT_EQ(window.RowCount(), 2);
    EXPECT_STREQ(window.Row(1).Label(), "Height");
    EXPECT_EQ(window.Row(1).TextColour(), 242) << "table rows keep their own colour";
    std::int16_t x1, y1, x2, y2;
    window.GetRect(x1, y1, x2, y2);
    EXPECT_EQ(y2, 400 + 24 + 36);
    EXPECT_EQ(AbortText([&] { ResultWin w(rect, &results[1], 243, 240, 0); }),
              "result window table without its header");

    std::int16_t count = 5;
    GrMenuEntry status{kGrStatusBoxEntry, 0, nullptr, 0, &count};
    GrMenuEntry field{kGrFieldEntry, 0, nullptr, 0, nullptr};
    const std::int16_t bar[4] = {0, 0, 1020, 24};
    EXPECT_EQ(GrStatusBox(bar, &status).FieldCount(), 5);
    EXPECT_EQ(AbortText([&] { GrStatusBox box(bar, &field); }), "graphic Status box");

    GrFieldData data{100, 100, 200, 200, []() -> std::int16_t { return 1; }};
    field.data = &data;
    const std::int16_t area[4] = {100, 100, 200, 200};
    GrEntryField entryField(area, &field);
    GrEventState = {150, 150, 0, 0, 0};
    EXPECT_EQ(entryField.HandleEvent(), GrFinished);
}

TEST_F(ResultsTest, AWindowOffTheScreenStopsWithItsCorner) {
    const std::int16_t wide[4] = {900, 100, 10, 0};
    EXPECT_EQ(AbortText([&] { ResultWin w(wide, kFourLabels, 243, 240, 0); }),
              "result window does not fit  x1 1128  y1 208");
    const std::int16_t high[4] = {10, 700, 4, 0};
    EXPECT_EQ(AbortText([&] { ResultWin w(high, kFourLabels, 243, 240, 0); }),
              "result window does not fit  x1 166  y1 808");
}

TEST_F(ResultsTest, ValuesAreWrittenWithTheChosenDecimals) {
    struct Case {
        double value;
        std::uint16_t precision;
        const char* text;
    };
    const Case cases[] = {
        {2.5, 0x8000, "2.500 "},
        {750.25, 0x8000, "750.25 "},
        {1234.5, 0x8000, "1234.5 "},
        {12345.6, 0x8000, "12345 "},
        {99999, 0x8000, "99999 "},
        {-5000, 0x8000, "-5000.000 "},
        {3.75, 0, "3 "},
        {-3.75, 0, "-3 "},
        {3.75, 1, "3.8 "},
        {1e300, 0x8000, "2147483647 "},
        {-1e300, 0, "-2147483648 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultNumberText(c.value, c.precision), c.text)
            << c.value << " precision " << c.precision;
}

TEST_F(ResultsTest, TheLastValueWrittenIsTheSharedResultText) {
    const std::int16_t rect[4] = {10, 100, 12, 0};
    ResultWin window(rect, kFourLabels, 243, 240, 0);
    ResultWin other(rect, kFourLabels, 243, 240, 0);
    window.ShowDouble(1, 2.5, 0x8000, "nm");
    EXPECT_STREQ(ResultText(), "2.500 nm") << "units follow the blank that ends the number";
    window.ShowFloat(0, 750.25f, 0x8000, nullptr);
    EXPECT_STREQ(ResultText(), "750.25 ");
    other.ShowShort(2, -7, "V");
    EXPECT_STREQ(ResultText(), "-7 V") << "one buffer for every result window";
    window.ShowInt(3, 99999, nullptr);
    EXPECT_STREQ(ResultText(), "99999 ");
    window.ShowText(0, "none");
    EXPECT_STREQ(ResultText(), "none");
    window.ShowTextAt(1, 2, "at", 4, false);
    EXPECT_STREQ(ResultText(), "at");
    window.ShowRowLabel(0, "Mean");
    EXPECT_STREQ(window.Row(0).Label(), "Rq") << "a shown label does not replace the stored one";
    window.ClearValues();
    EXPECT_STREQ(ResultText(), "at") << "clearing blanks the columns, not the last value";
}

TEST_F(ResultsTest, LongValuesAndTextsAreCutToTheResultBuffer) {
    const std::int16_t rect[4] = {10, 100, 12, 0};
    ResultWin window(rect, kFourLabels, 243, 240, 0);
    const std::string longText(500, 'x');
    window.ShowText(0, longText.c_str());
    EXPECT_EQ(std::strlen(ResultText()), kResultTextLength);
    window.ShowDouble(0, 1e300, 40, std::string(300, 'u').c_str());
    EXPECT_EQ(std::strlen(ResultText()), kResultTextLength)
        << "301 digits, 40 decimals and 300 unit characters";
    EXPECT_EQ(std::string(ResultText()).substr(0, 4), "1000");
    window.ShowTextAt(0, 0, longText.c_str(), 20, true);
    EXPECT_EQ(std::strlen(ResultText()), kResultTextLength);
    EXPECT_EQ(AbortText([&] { window.ShowText(4, "x"); }), "result window row 4 of 4");
}

TEST_F(ResultsTest, TheStatusBoxStopsOnAWrongEntryFieldOrLength) {
    const std::int16_t rect[4] = {0, 0, 1020, 24};
    EXPECT_EQ(AbortText([&] { GrStatusBox box(rect, 16, 5); }), "graphic Status box");
    GrStatusBox box(rect, kGrStatusBoxEntry, 5);
    EXPECT_EQ(box.FieldCount(), 5);
    struct Case {
        int field;
        std::string text;
        const char* abort;
    };
    const Case cases[] = {
        {0, std::string(16, 'a'), "(no abort)"},
        {4, "", "(no abort)"},
        {1, std::string(17, 'a'), "megssage too long for graphic status box"},
        {5, "x", "invalid graphic status box entry"},
        {-1, "x", "invalid graphic status box entry"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbortText([&] { box.SetEntry(c.field, c.text.c_str()); }), c.abort)
            << "field " << c.field << " with " << c.text.size() << " characters";
}

// ---- Call-back fields ---------------------------------------------------------------------------

int calls = 0;
std::int16_t answer = 0;
std::int16_t Counted() {
    ++calls;
    return answer;
}

class CountedAction : public Action {
public:
    void Do(const std::byte*, ActionValue& result) override {
        ++runs;
        result.SetInt(value);
    }
    int runs = 0;
    int value = 0;
};

void PointerAt(std::int16_t x, std::int16_t y) { GrEventState = {x, y, 0, 1, 0}; }

TEST_F(ResultsTest, AFieldCallsItsHandlerWhileThePointerIsOverItAndOnceOnLeaving) {
    struct Step {
        std::int16_t x;
        std::int32_t menuDepth;
        std::int16_t answer;
        int status;
        int calls;
        bool inside;
        const char* what;
    };
    const Step steps[] = {
        {150, 0, 0, GrNotMine, 1, true, "over it, a zero answer"},
        {150, 0, 1, GrFinished, 2, true, "a non-zero answer finishes"},
        {150, 1, 1, GrNotMine, 2, true, "a sub-menu is open: not called"},
        {300, 1, 1, GrNotMine, 2, false,
         "leaving with a sub-menu open: not called, inside cleared"},
        {150, 0, 0, GrNotMine, 3, true, "back over it"},
        {300, 0, 1, GrNotMine, 4, false, "leaving calls once, its answer ignored"},
        {300, 0, 1, GrNotMine, 4, false, "outside: nothing"},
    };
    GrEntryField field(100, 100, 200, 200, &Counted);
    calls = 0;
    for (const Step& s : steps) {
        openMenuDepth = s.menuDepth;
        answer = s.answer;
        PointerAt(s.x, 150);
        EXPECT_EQ(field.HandleEvent(), s.status) << s.what;
        EXPECT_EQ(calls, s.calls) << s.what;
        EXPECT_EQ(field.Inside(), s.inside) << s.what;
    }
}

TEST_F(ResultsTest, AFieldsActionAnswersThroughItsIntegerAndStaysTheCallers) {
    CountedAction action;
    {
        GrEntryField field(100, 100, 200, 200, &action);
        EXPECT_EQ(field.FieldAction(), &action);
        PointerAt(150, 150);
        EXPECT_EQ(field.HandleEvent(), GrNotMine);
        action.value = 7;
        EXPECT_EQ(field.HandleEvent(), GrFinished);
        PointerAt(50, 150);
        EXPECT_EQ(field.HandleEvent(), GrNotMine);
        EXPECT_EQ(action.runs, 3);
    }
    EXPECT_EQ(action.runs, 3) << "the field does not delete the action";
}

TEST_F(ResultsTest, AFieldFromEntryDataTakesItsCallbackAndStartsWithoutTitles) {
    const GrFieldData data{100, 100, 200, 200, &Counted};
    const std::int16_t rect[4] = {100, 100, 200, 200};
    GrEntryField field(rect, &data);
    calls = 0;
    answer = 1;
    PointerAt(120, 120);
    EXPECT_EQ(field.HandleEvent(), GrFinished);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(field.TitleLength(), 0);
    EXPECT_EQ(field.VTitleLength(), 0);
    field.DrawAxisTitle("Length (nm)", 1, 0);
    field.DrawVTitle("Height");
    EXPECT_EQ(field.TitleLength(), 11);
    EXPECT_EQ(field.VTitleLength(), 6);
    field.EraseAxisTitle();
    field.EraseVTitle();
    EXPECT_EQ(field.TitleLength(), 0);
    EXPECT_EQ(field.VTitleLength(), 0);
}

}  // namespace
