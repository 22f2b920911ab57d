#include "PC/graphics/windows/grresults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "System/action.h"
#include "System/fatal.h"

namespace {

std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(v); }

constexpr std::uint16_t kFieldInk = 243;
constexpr std::uint16_t kFieldBack = 240;
constexpr std::uint16_t kStatusInk = 240;
constexpr std::uint16_t kStatusBack = 243;

char resultText[kResultTextLength + 1] = {};

void SetResultText(const std::string& text) {
    const std::size_t n = std::min(text.size(), kResultTextLength);
    text.copy(resultText, n);
    resultText[n] = '\0';
}

std::string Blanks(std::int32_t n) {
    return std::string(static_cast<std::size_t>(std::max(n, 0)), ' ');
}

// Blanks over n cells of the writer at (x, y). A fixed-pitch writer draws its texts without their
// background, so blank texts would leave the old characters; the cells' box is filled with the
// writer's background instead, in its layer.
void WriteBlanks(GrPen& pen, const GrPort& port, GrText& writer, std::int16_t x, std::int16_t y,
                 std::int16_t alignment, std::int32_t n) {
    if (n <= 0) return;
    const GrRect box = writer.TextBox(Blanks(n).c_str(), port.MapX(x), port.MapY(y), alignment);
    const std::int16_t mode = pen.Mode(), colour = pen.Color(), operation = pen.Operation();
    pen.SetModeValue(writer.Layer());
    pen.SetOperation(0);
    pen.SetColor(writer.Background());
    pen.FillRect(port.ToLocalX(S16(box.x1)), port.ToLocalY(S16(box.y1)), port.ToLocalX(S16(box.x2)),
                 port.ToLocalY(S16(box.y2)));
    pen.SetModeValue(mode);
    pen.SetColor(colour);
    pen.SetOperation(operation);
}

std::int16_t TextLength(const char* text) {
    return S16(static_cast<std::int32_t>(
        std::min<std::size_t>(text ? std::strlen(text) : 0, kResultTextLength)));
}

// The value truncated toward zero, held inside the range of an int.
int Truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

int ChosenDecimals(double value) {
    if (value < 100) return 3;
    if (value < 1000) return 2;
    if (value < 10000) return 1;
    return 0;
}

}  // namespace

const char* ResultText() { return resultText; }

// ---- Call-back fields ------------------------------------------------------------------------

int HandleFieldEvent(GrWindow& window, bool& inside, GrWindow::Callback callback, Action* action) {
    if (window.ContainsPointer()) {
        inside = true;
        if (openMenuDepth >= 1) return GrNotMine;
        if (callback && callback() != 0) return GrFinished;
        if (action && ActionCall(action).AsInt() != 0) return GrFinished;
        return window.OnSelect() ? GrFinished : GrNotMine;
    }
    if (inside) {
        if (openMenuDepth < 1) {
            if (action)
                ActionCall(action);
            else if (callback)
                callback();
            else
                window.OnSelect();
        }
        inside = false;
    }
    return GrNotMine;
}

GrEntryField::GrEntryField(const std::int16_t* rect, const GrFieldData* data)
    : GrWindow(rect, kFieldInk, kFieldBack, 0) {
    if (data) callback_ = data->callback;
    Reset();
}

GrEntryField::GrEntryField(const std::int16_t* rect, const GrMenuEntry* entry)
    : GrEntryField(rect, entry ? static_cast<const GrFieldData*>(entry->data) : nullptr) {}

GrEntryField::GrEntryField(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                           Callback fn)
    : GrWindow(x1, y1, x2, y2, kFieldInk, kFieldBack, 0) {
    callback_ = fn;
    Reset();
}

GrEntryField::GrEntryField(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                           Action* action)
    : GrWindow(x1, y1, x2, y2, kFieldInk, kFieldBack, 0), fieldAction_(action) {
    Reset();
}

void GrEntryField::Reset() {
    inside_ = false;
    ClearChildren();
    titleLength_ = 0;
    vTitleLength_ = 0;
}

void GrEntryField::SetRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    GrWindow::SetRect(x1, y1, x2, y2);
    port_.Set(S16(x1 + marginX1_), S16(y1 + marginY1_));
}

int GrEntryField::HandleEvent() {
    return HandleFieldEvent(*this, inside_, callback_, fieldAction_);
}

void GrEntryField::UseTitleWriter() {
    pen_.SetModeValue(0);
    pen_.SetColor(S16(inkColour_));
    text_->SetColors(S16(inkColour_), S16(kFieldBack));
}

// blanks > 0 writes that many blanks in place of the text.
void GrEntryField::WriteAxisTitle(const char* text, std::int32_t position, std::int32_t offset,
                                  std::int32_t blanks) {
    const std::int32_t w = InnerWidth();
    std::int16_t x = 0, y = S16(-2 * GrCharSize), alignment = 0;
    switch (position) {
    case 0: x = S16(-offset), alignment = 2; break;
    case 2: x = S16(w + offset); break;
    case 1: x = S16(w / 2), y = S16(-4 * GrCharSize), alignment = 1; break;
    case 3: x = S16(w / 2), y = S16(-3 * GrCharSize / 2), alignment = 1; break;
    default: return;
    }
    MouseCursorAside aside;
    UseTitleWriter();
    if (blanks > 0)
        WriteBlanks(pen_, port_, *text_, x, y, alignment, blanks);
    else
        text_->Draw(x, y, alignment, text);
    pen_.SetModeValue(S16(drawMode_));
}

void GrEntryField::DrawAxisTitle(const char* text, std::int32_t position, std::int32_t offset) {
    if (!text) text = "";
    WriteAxisTitle(text, position, offset, 0);
    titleLength_ = TextLength(text);
    titlePosition_ = position;
    titleOffset_ = offset;
}

void GrEntryField::EraseAxisTitle() {
    if (titleLength_ == 0) return;
    WriteAxisTitle("", titlePosition_, titleOffset_, titleLength_);
    titleLength_ = 0;
}

void GrEntryField::WriteVTitle(const char* text, std::int32_t blanks) {
    MouseCursorAside aside;
    UseTitleWriter();
    text_->SetAngle(90);
    const std::int16_t x = S16(-3 * GrCharSize), y = S16(InnerHeight() / 2);
    if (blanks > 0)
        WriteBlanks(pen_, port_, *text_, x, y, 1, blanks);
    else
        text_->Draw(x, y, 1, text);
    text_->SetAngle(0);
    pen_.SetModeValue(S16(drawMode_));
}

void GrEntryField::DrawVTitle(const char* text) {
    if (!text) text = "";
    WriteVTitle(text, 0);
    vTitleLength_ = TextLength(text);
}

void GrEntryField::EraseVTitle() {
    if (vTitleLength_ == 0) return;
    WriteVTitle("", vTitleLength_);
    vTitleLength_ = 0;
}

// ---- Result rows -----------------------------------------------------------------------------

ResultField::ResultField(const std::int16_t* rect, const GrResultItemData& item,
                         std::int16_t valueWidth, std::uint16_t back, std::uint16_t mode)
    : GrWindow(rect, item.colour, back, mode),
      label_(item.label),
      textColour_(item.colour),
      valueWidth_(valueWidth) {
    resultText[0] = '\0';
}

void ResultField::UseRowWriter(std::int16_t inverse) {
    text_->SetMode(inverse);
    text_->SetColors(S16(textColour_), S16(backColour_));
}

void ResultField::Write(std::int16_t x, const char* text) {
    MouseCursorAside aside;
    text_->Draw(x, 0, 0, text);
}

void ResultField::Draw() {
    pen_.SetModeValue(S16(drawMode_));
    pen_.SetColor(S16(inkColour_));
    UseRowWriter(S16(drawMode_));
    Write(GrCharSize, label_ ? label_ : "");
}

void ResultField::Fill() {
    UseRowWriter(S16(drawMode_));
    MouseCursorAside aside;
    WriteBlanks(pen_, port_, *text_, ValueX(), 0, 0, valueWidth_);
}

void ResultField::SetColours(std::uint16_t ink, std::uint16_t back, std::int16_t inverse) {
    textColour_ = ink;
    inkColour_ = ink;
    backColour_ = back;
    UseRowWriter(inverse);
}

void ResultField::ShowLabel(const char* text) {
    pen_.SetModeValue(1);
    {
        MouseCursorAside aside;
        WriteBlanks(pen_, port_, *text_, GrCharSize, 0, 0, (x2_ - x1_) / GrCharSize);
    }
    Write(GrCharSize, text ? text : "");
    pen_.SetModeValue(S16(drawMode_));
}

void ResultField::ShowValue(const char* text) {
    Fill();
    SetResultText(text ? text : "");
    text_->SetColors(S16(textColour_), S16(backColour_));
    Write(ValueX(), resultText);
}

void ResultField::ShowAt(std::int16_t column, const char* text, std::int16_t blankLength,
                         bool atLabel) {
    const std::int16_t x = atLabel ? GrCharSize : S16(x2_ - x1_ + GrCharSize * (column + 1));
    pen_.SetModeValue(1);
    UseRowWriter(1);
    SetResultText(text ? text : "");
    {
        MouseCursorAside aside;
        WriteBlanks(pen_, port_, *text_, x, 0, 0, blankLength);
    }
    Write(x, resultText);
    pen_.SetModeValue(S16(drawMode_));
}

// ---- Result windows --------------------------------------------------------------------------

struct ResultWin::Layout {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int16_t valueWidth = 0;
    std::int32_t labelRight = 0;  // right edge of the label area, from x1
};

ResultWin::Layout ResultWin::LayOut(const std::int16_t* rect,
                                    const std::vector<GrResultItemData>& rows) {
    constexpr std::int32_t c = GrCharSize;
    std::int32_t m = 0;
    for (const GrResultItemData& row : rows)
        m = std::max<std::int32_t>(
            m, row.label ? static_cast<std::int32_t>(std::strlen(row.label)) : 0);
    const std::int32_t count = static_cast<std::int32_t>(rows.size());
    const std::int32_t x1 = rect[0], y1 = rect[1], valueWidth = rect[2];
    const std::int32_t y2 = y1 + 2 * c * (count - 1) + 3 * c;
    const std::int32_t labelRight = c + m * c + c;
    const std::int32_t x2 = x1 + labelRight + c * (valueWidth + 1);
    if (x2 > 1023 || y2 > 767)
        sys_abortf("result window does not fit  x1 %hd  y1 %hd", S16(x2), S16(y2));
    return {S16(x1), S16(y1), S16(x2), S16(y2), S16(valueWidth), labelRight};
}

std::vector<GrResultItemData> ResultWin::RowsOf(const char* const* labels, std::uint16_t ink) {
    std::vector<GrResultItemData> rows;
    for (; labels && *labels; ++labels) rows.push_back({*labels, ink});
    return rows;
}

ResultWin::ResultWin(const std::int16_t* rect, const std::vector<GrResultItemData>& rows,
                     std::uint16_t ink, std::uint16_t back, std::uint16_t mode)
    : ResultWin(LayOut(rect, rows), rows, ink, back, mode) {}

std::vector<GrResultItemData> ResultWin::RowsOf(const GrMenuEntry* header) {
    if (!header || header->kind != kGrResultListEntry)
        sys_abort("result window table without its header");
    std::vector<GrResultItemData> rows;
    for (const GrMenuEntry* e = header + 1; e->kind == kGrEntryItem; ++e) {
        const auto* item = static_cast<const GrResultItemData*>(e->data);
        rows.push_back(item ? *item : GrResultItemData{});
    }
    return rows;
}

ResultWin::ResultWin(const std::int16_t* rect, const GrMenuEntry* header, std::uint16_t ink,
                     std::uint16_t back, std::uint16_t mode)
    : ResultWin(rect, RowsOf(header), ink, back, mode) {}

ResultWin::ResultWin(const std::int16_t* rect, const char* const* labels, std::uint16_t ink,
                     std::uint16_t back, std::uint16_t mode)
    : ResultWin(rect, RowsOf(labels, ink), ink, back, mode) {}

ResultWin::ResultWin(const Layout& layout, std::vector<GrResultItemData> rows, std::uint16_t ink,
                     std::uint16_t back, std::uint16_t mode)
    : GrWindow(layout.x1, layout.y1, layout.x2, layout.y2, ink, back, mode),
      rows_(std::move(rows)) {
    constexpr std::int32_t c = GrCharSize;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const std::int32_t top = layout.y2 - 2 * c * static_cast<std::int32_t>(k);
        const std::int16_t rect[4] = {S16(layout.x1 + c), S16(top - 2 * c),
                                      S16(layout.x1 + layout.labelRight), S16(top)};
        AddItem(std::make_unique<ResultField>(rect, rows_[k], layout.valueWidth, backColour0_,
                                              drawMode_));
    }
    currentItem_ = rows_.empty() ? nullptr : Item(0);
    callback_ = nullptr;
    action_.reset();
}

ResultField& ResultWin::Row(int i) const {
    if (i < 0 || i >= RowCount()) sys_abortf("result window row %d of %d", i, RowCount());
    return static_cast<ResultField&>(*Item(i));
}

void ResultWin::Draw() {
    Fill();
    for (int i = 0; i < RowCount(); ++i) Row(i).Draw();
    MouseCursorAside aside;
    pen_.SetColor(S16(inkColour_));
    pen_.Rectangle(0, 0, S16(x2_ - x1_), S16(y2_ - y1_));
}

int ResultWin::HandleEvent() { return HandleFieldEvent(*this, inside_, callback_, action_.get()); }

void ResultWin::SetRowColours(int i, std::uint16_t ink, std::uint16_t back, std::int16_t inverse) {
    Row(i).SetColours(ink, back, inverse);
}

void ResultWin::ShowRowLabel(int i, const char* text) { Row(i).ShowLabel(text); }

void ResultWin::ShowShort(int i, std::int16_t value, const char* units) {
    char text[kResultTextLength + 1];
    std::snprintf(text, sizeof text, "%hd %s", value, units ? units : "");
    Row(i).ShowValue(text);
}

void ResultWin::ShowInt(int i, std::int32_t value, const char* units) {
    char text[kResultTextLength + 1];
    std::snprintf(text, sizeof text, "%d %s", value, units ? units : "");
    Row(i).ShowValue(text);
}

std::string ResultNumberText(double value, std::uint16_t precision) {
    int decimals = precision & 0x8000 ? ChosenDecimals(value) : precision;
    char text[kResultTextLength + 1];
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%d ", Truncated(value));
    else
        std::snprintf(text, sizeof text, "%.*f ", decimals, value);
    return text;
}

void ResultWin::ShowFloat(int i, float value, std::uint16_t precision, const char* units) {
    ShowDouble(i, static_cast<double>(value), precision, units);
}

void ResultWin::ShowDouble(int i, double value, std::uint16_t precision, const char* units) {
    std::string text = ResultNumberText(value, precision);
    if (units) text += units;
    Row(i).ShowValue(text.c_str());
}

void ResultWin::ShowText(int i, const char* text) { Row(i).ShowValue(text); }

void ResultWin::ShowTextAt(int i, std::int16_t column, const char* text, std::int16_t blankLength,
                           bool atLabel) {
    Row(i).ShowAt(column, text, blankLength, atLabel);
}

void ResultWin::ClearValue(int i) { Row(i).Fill(); }

void ResultWin::ClearValues() {
    for (int i = 0; i < RowCount(); ++i) Row(i).Fill();
}

// ---- The status box --------------------------------------------------------------------------

GrStatusBox::GrStatusBox(const std::int16_t* rect, std::int16_t entryKind, std::int16_t fieldCount)
    : GrWindow(rect, kStatusInk, kStatusBack, 0), fieldCount_(fieldCount) {
    if (entryKind != kGrStatusBoxEntry) sys_abort("graphic Status box");
}

namespace {

std::int16_t StatusFieldCount(const GrMenuEntry* entry) {
    if (!entry || entry->kind != kGrStatusBoxEntry) sys_abort("graphic Status box");
    return entry->data ? *static_cast<const std::int16_t*>(entry->data) : 0;
}

}  // namespace

GrStatusBox::GrStatusBox(const std::int16_t* rect, const GrMenuEntry* entry)
    : GrStatusBox(rect, kGrStatusBoxEntry, StatusFieldCount(entry)) {}

void GrStatusBox::FillWith(std::uint16_t mode, std::uint16_t colour) {
    MouseCursorAside aside;
    pen_.SetModeValue(S16(mode));
    pen_.SetOperation(0);
    pen_.SetColor(S16(colour));
    pen_.FillRect(0, 0, S16(x2_ - x1_), S16(y2_ - y1_));
    pen_.SetModeValue(S16(drawMode_));
}

void GrStatusBox::Draw() { FillWith(drawMode_, backColour_); }

void GrStatusBox::Fill() { FillWith(0, inkColour_); }

void GrStatusBox::SetEntry(int i, const char* text) {
    if (i < 0 || i > 4) sys_abort("invalid graphic status box entry");
    if (!text) text = "";
    if (std::strlen(text) > kFieldLength) sys_abort("megssage too long for graphic status box");
    const std::int16_t x = S16(i * kFieldLength * GrCharSize + 4);
    MouseCursorAside aside;
    text_->SetColors(S16(inkColour_), S16(kStatusBack));
    WriteBlanks(pen_, port_, *text_, x, 4, 0, kFieldLength);
    text_->Draw(x, 4, 0, text);
}
