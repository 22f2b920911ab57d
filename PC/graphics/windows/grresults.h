// The windows that the analysis screens place around their plots: call-back fields (a screen
// area that calls its handler while the pointer is over it and carries the plot's axis and
// vertical titles), result windows of labelled value rows, and the status strip along the bottom
// of the off-line screens with five fields of 16 characters.
//
// Result rows write their values through one text buffer shared by every result window; it holds
// the text of the last value written and never more than kResultTextLength characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/windows/grmenuentry.h"
#include "PC/graphics/windows/grwindow.h"

class Action;

// The data of a call-back field entry: its rectangle and its handler.
struct GrFieldData {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GrWindow::Callback callback = nullptr;
};

// One row of a result list: its label (not copied) and colour.
struct GrResultItemData {
    const char* label = nullptr;
    std::uint16_t colour = 0;
};

// The table entries of call-back fields (data: GrFieldData), of the status box (data: the 16-bit
// field count) and of result lists (followed by kind-1 entries whose data is GrResultItemData).
constexpr std::int16_t kGrFieldEntry = 15;
constexpr std::int16_t kGrStatusBoxEntry = 17;
constexpr std::int16_t kGrResultListEntry = 18;

constexpr std::size_t kResultTextLength = 131;
// The text of the last value a result row wrote.
const char* ResultText();

class GrEntryField : public GrWindow {
public:
    // Takes the handler of the entry's field data when there is one.
    GrEntryField(const std::int16_t* rect, const GrFieldData* data);
    GrEntryField(const std::int16_t* rect, const GrMenuEntry* entry);
    GrEntryField(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, Callback fn);
    // The action stays the caller's.
    GrEntryField(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 Action* action);

    void SaveUnder() override {}
    void Close(bool) override {}
    void SetRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;
    int HandleEvent() override;

    void Reset();
    // Position 0 left of the inner area, 2 right of it, 1 below it and 3 just below it.
    void DrawAxisTitle(const char* text, std::int32_t position, std::int32_t offset);
    void EraseAxisTitle();
    void DrawVTitle(const char* text);
    void EraseVTitle();

    std::int16_t TitleLength() const { return titleLength_; }
    std::int16_t VTitleLength() const { return vTitleLength_; }
    Action* FieldAction() const { return fieldAction_; }
    bool Inside() const { return inside_; }

private:
    void WriteAxisTitle(const char* text, std::int32_t position, std::int32_t offset,
                        std::int32_t blanks);
    void WriteVTitle(const char* text, std::int32_t blanks);
    void UseTitleWriter();

    Action* fieldAction_ = nullptr;
    std::int16_t titleLength_ = 0;
    std::int16_t vTitleLength_ = 0;
    std::int32_t titlePosition_ = 0;
    std::int32_t titleOffset_ = 0;
};

// The status codes of a field that calls its handlers while the pointer is over it and once more
// when it leaves; shared by the call-back fields and the result windows.
int HandleFieldEvent(GrWindow& window, bool& inside, GrWindow::Callback callback, Action* action);

class ResultField : public GrWindow {
public:
    ResultField(const std::int16_t* rect, const GrResultItemData& item, std::int16_t valueWidth,
                std::uint16_t back, std::uint16_t mode);

    void Draw() override;
    // Blanks the value column.
    void Fill() override;
    int HandleEvent() override { return GrNotMine; }

    void SetColours(std::uint16_t ink, std::uint16_t back, std::int16_t inverse);
    void ShowLabel(const char* text);
    // Blanks the value column and writes the text there; it becomes the shared result text.
    void ShowValue(const char* text);
    void ShowAt(std::int16_t column, const char* text, std::int16_t blankLength, bool atLabel);

    const char* Label() const { return label_; }
    std::uint16_t TextColour() const { return textColour_; }
    std::int16_t ValueWidth() const { return valueWidth_; }
    std::int16_t ValueX() const { return static_cast<std::int16_t>(x2_ - x1_ + GrCharSize); }

private:
    void UseRowWriter(std::int16_t inverse);
    void Write(std::int16_t x, const char* text);

    const char* label_;
    std::uint16_t textColour_;
    std::int16_t valueWidth_;
};

class ResultWin : public GrWindow {
public:
    // rect holds x1, y1 and the value column's width in characters (a fourth value is not read).
    ResultWin(const std::int16_t* rect, const std::vector<GrResultItemData>& rows,
              std::uint16_t ink, std::uint16_t back, std::uint16_t mode);
    // Rows from the kind-1 entries after a result list header.
    ResultWin(const std::int16_t* rect, const GrMenuEntry* header, std::uint16_t ink,
              std::uint16_t back, std::uint16_t mode);
    // Rows from a list of labels ended by null, each in the ink colour.
    ResultWin(const std::int16_t* rect, const char* const* labels, std::uint16_t ink,
              std::uint16_t back, std::uint16_t mode);

    void Draw() override;
    int HandleEvent() override;

    // Row 0 is the top row.
    ResultField& Row(int i) const;
    int RowCount() const { return ItemCount(); }
    void SetRowColours(int i, std::uint16_t ink, std::uint16_t back, std::int16_t inverse);
    void ShowRowLabel(int i, const char* text);
    void ShowShort(int i, std::int16_t value, const char* units);
    void ShowInt(int i, std::int32_t value, const char* units);
    // A precision with bit 0x8000 chooses the decimals from the value's size.
    void ShowFloat(int i, float value, std::uint16_t precision, const char* units);
    void ShowDouble(int i, double value, std::uint16_t precision, const char* units);
    void ShowText(int i, const char* text);
    void ShowTextAt(int i, std::int16_t column, const char* text, std::int16_t blankLength,
                    bool atLabel);
    void ClearValue(int i);
    void ClearValues();

private:
    struct Layout;
    ResultWin(const Layout& layout, std::vector<GrResultItemData> rows, std::uint16_t ink,
              std::uint16_t back, std::uint16_t mode);
    static Layout LayOut(const std::int16_t* rect, const std::vector<GrResultItemData>& rows);
    static std::vector<GrResultItemData> RowsOf(const char* const* labels, std::uint16_t ink);
    static std::vector<GrResultItemData> RowsOf(const GrMenuEntry* header);

    std::vector<GrResultItemData> rows_;
};

// The value as a result row writes it: "%.*f " with the decimals chosen for precision 0x8000
// (3 below 100, 2 below 1000, 1 below 10000, else 0), and "%d " of the truncated value for none.
std::string ResultNumberText(double value, std::uint16_t precision);

class GrStatusBox : public GrWindow {
public:
    static constexpr int kFieldLength = 16;

    // The entry must be a status box entry; fieldCount comes from its data.
    GrStatusBox(const std::int16_t* rect, std::int16_t entryKind, std::int16_t fieldCount);
    GrStatusBox(const std::int16_t* rect, const GrMenuEntry* entry);

    void Draw() override;
    void Fill() override;
    int HandleEvent() override { return GrNotMine; }

    // Field i (0 to 4) shows at most 16 characters.
    void SetEntry(int i, const char* text);
    std::int16_t FieldCount() const { return fieldCount_; }

private:
    void FillWith(std::uint16_t mode, std::uint16_t colour);

    std::int16_t fieldCount_;
};
