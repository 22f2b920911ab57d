#include "PC/graphics/windows/grtextwin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "System/action.h"
#include "System/fatal.h"

namespace {

std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(v); }

constexpr std::uint16_t kInk = 243;
constexpr std::uint16_t kBack = 240;
constexpr const char* kMore = "-more-";

std::int32_t Length(const char* text) {
    return text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
}

}  // namespace

// ---- TextItem ---------------------------------------------------------------------------------

TextItem::TextItem(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   const char* text)
    : GrWindow(x1, y1, x2, y2, kInk, kBack, 0), cellText_(text), textLength_(S16(Length(text))) {}

void TextItem::Write(std::int16_t ink, std::int16_t back) {
    text_->SetColors(ink, back);
    MouseCursorAside aside;
    text_->Draw(0, 0, 0, cellText_ ? cellText_ : "");
}

void TextItem::Draw() {
    pen_.SetModeValue(S16(drawMode_));
    pen_.SetColor(S16(inkColour_));
    Write(S16(inkColour_), S16(kBack));
}

void TextItem::Highlight() {
    pen_.SetColor(S16(kInk));
    Write(S16(kInk), S16(inkColour_));
}

void TextItem::SetText(const char* text) {
    pen_.SetModeValue(0);
    pen_.SetColor(S16(inkColour_));
    text_->SetColors(S16(inkColour_), S16(kBack));
    {
        MouseCursorAside aside;
        text_->Draw(0, 0, 0, std::string(static_cast<std::size_t>(textLength_), ' ').c_str());
    }
    cellText_ = text;
    textLength_ = S16(Length(text));
    Write(S16(inkColour_), S16(kBack));
}

// ---- TextWin ----------------------------------------------------------------------------------

struct TextWin::Layout {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    struct Cell {
        std::int16_t x1, y1, x2, y2;
        const char* text;
    };
    std::vector<Cell> cells;
};

TextWin::Layout TextWin::LayOut(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                const char* const* strings) {
    const std::int32_t c = GrCharSize;
    std::int32_t n = 0, longest = 0;
    for (; strings && strings[n]; ++n) longest = std::max(longest, Length(strings[n]));
    // Empty strings still get a cell one character wide.
    const std::int32_t d = std::max<std::int32_t>(longest, 1) * c;
    std::int32_t right = std::max<std::int32_t>(x2, x1 + d + 2 * c);
    std::int32_t top = std::max<std::int32_t>(y2, y1 + 2 * c);
    if (right > 1023 || top > 767)
        sys_abortf("TextWin window does not fit  x1 %hd  y1 %hd", S16(right), S16(top));
    const std::int32_t needed = (2 * c * n + (top - y1) - 1) / (top - y1);
    const std::int32_t columns = std::max<std::int32_t>(1, std::min((right - x1) / d, needed));
    const std::int32_t t = d * columns + 30 * (columns + 1);
    std::int32_t gap;
    if (t < right - x1) {
        right = x1 + t;
        gap = 30;
    } else {
        gap = (right - x1 - d * columns) / (columns + 1);
    }
    if (right - x1 < 100) {
        right = x1 + 100;
        gap = (100 - d * columns) / (columns + 1);
    }
    std::int32_t rows = (top - y1) / (2 * c);
    if (n < rows) {
        top = y1 + 2 * c * n + c;
        rows = n;
    }
    const std::int32_t count = std::min(n, columns * rows);
    Layout layout{x1, y1, S16(right), S16(top), {}};
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t column = i / std::max<std::int32_t>(rows, 1),
                           row = i % std::max<std::int32_t>(rows, 1);
        const std::int32_t cx = x1 + gap + column * (d + gap);
        const std::int32_t cy2 = top - 2 * c * row;
        const bool more = count < n && i == count - 1;
        layout.cells.push_back(
            {S16(cx), S16(cy2 - 2 * c), S16(cx + d), S16(cy2), more ? kMore : strings[i]});
    }
    return layout;
}

TextWin::Layout TextWin::LayOutCompact(std::int16_t x1, std::int16_t y1,
                                       const char* const* strings) {
    const std::int32_t c = GrCharSize;
    std::int32_t n = 0, d = 0;
    for (; strings && strings[n]; ++n) d = std::max(d, Length(strings[n]));
    const std::int32_t x2 = x1 + c * (d + 2) - 1;
    const std::int32_t y2 = y1 + c * (2 * n + 1) - 1;
    if (x2 > 1023 || y2 > 767) sys_abortf("Bad limits for text box  = (%d,%d)", x2, y2);
    Layout layout{x1, y1, S16(x2), S16(y2), {}};
    const auto cellRight = static_cast<std::int32_t>(x1 + c + (d + 0.5) * c);
    for (std::int32_t i = 0; i < n; ++i)
        layout.cells.push_back({S16(x1 + c), S16(y2 - 2 * c * (i + 1)), S16(cellRight),
                                S16(y2 - 2 * c * i), strings[i]});
    return layout;
}

TextWin::TextWin(const Layout& layout)
    : GrWindow(layout.x1, layout.y1, layout.x2, layout.y2, kInk, kBack, 0) {
    for (const Layout::Cell& cell : layout.cells)
        AddItem(std::make_unique<TextItem>(cell.x1, cell.y1, cell.x2, cell.y2, cell.text));
    currentItem_ = ItemCount() > 0 ? Item(0) : nullptr;
}

TextWin::TextWin(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 const char* const* strings)
    : TextWin(LayOut(x1, y1, x2, y2, strings)) {}

TextWin::TextWin(std::int16_t x1, std::int16_t y1, const char* const* strings)
    : TextWin(LayOutCompact(x1, y1, strings)) {}

void TextWin::Draw() {
    MouseCursorAside aside;
    Fill();
    GrWindow::Draw();
    pen_.SetModeValue(S16(drawMode_));
    pen_.SetColor(S16(inkColour_));
    pen_.Rectangle(0, 0, S16(x2_ - x1_), S16(y2_ - y1_));
}

int TextWin::HandleEvent() {
    return HandleTextWindowEvent(*this, inside_, callback_, action_.get());
}

int HandleTextWindowEvent(GrWindow& window, bool& inside, GrWindow::Callback callback,
                          Action* action) {
    if (window.ContainsPointer()) {
        inside = true;
        if (openMenuDepth >= 1) return GrNotMine;
        if (callback && callback() != 0) return GrFinished;
        if (action && ActionCall(action).AsInt() != 0) return GrFinished;
        return window.OnSelect() ? GrFinished : GrNotMine;
    }
    if (inside) {
        if (openMenuDepth < 1) {
            if (action) ActionCall(action);
            if (callback)
                callback();
            else
                window.OnSelect();
        }
        inside = false;
    }
    return GrNotMine;
}

// ---- TextCanvas -------------------------------------------------------------------------------

TextCanvas::TextCanvas(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
    : GrWindow(x1, y1, x2, y2, kInk, kBack, 0) {
    currentItem_ = this;
}

TextCanvas::~TextCanvas() {
    for (int i = kMaxStrings - 1; i >= 0; --i) slots_[static_cast<std::size_t>(i)].box.reset();
}

void TextCanvas::Draw() {
    MouseCursorAside aside;
    Fill();
    pen_.SetModeValue(S16(drawMode_));
    pen_.SetColor(S16(inkColour_));
    pen_.Rectangle(0, 0, S16(x2_ - x1_), S16(y2_ - y1_));
}

int TextCanvas::HandleEvent() {
    return HandleTextWindowEvent(*this, inside_, callback_, action_.get());
}

int TextCanvas::AddString(std::int16_t x, std::int16_t y, const char* text, std::int16_t width,
                          std::int16_t height, int index, std::uint16_t colour, std::int32_t mode) {
    if (index == -1) {
        index = stringCount_++;
    } else {
        if (index < 0 || index >= stringCount_)
            sys_abortf("trying to delete non-existing TextCanvas string");
        Slot& old = slots_[static_cast<std::size_t>(index)];
        if (old.box) {
            MouseCursorAside aside;
            old.box->Erase();
        }
        old.box.reset();
    }
    if (index >= kMaxStrings) {
        stringCount_ = kMaxStrings;
        sys_abortf("Too many strings in TextCanvas window");
    }
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    slot.box = std::make_unique<GrTextBox>(x1_ + x, y1_ + y, Length(text), text, width, height,
                                           mode, 0, 0, S16(kInk), 0, 0);
    slot.colour = colour;
    return index;
}

void TextCanvas::SetStringColour(std::uint16_t colour, int index) {
    if (index < 0 || index >= stringCount_) return;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    slot.colour = colour;
    if (!slot.box) return;
    slot.box->SetColour(S16(colour));
    MouseCursorAside aside;
    slot.box->Draw();
}

void TextCanvas::Redraw() {
    MouseCursorAside aside;
    FillArea(S16(x1_ + 1), S16(y1_ + 1), S16(x2_ - 1), S16(y2_ - 1));
    for (int i = 0; i < stringCount_; ++i)
        SetStringColour(slots_[static_cast<std::size_t>(i)].colour, i);
}

GrTextBox* TextCanvas::Box(int i) const {
    return i >= 0 && i < stringCount_ ? slots_[static_cast<std::size_t>(i)].box.get() : nullptr;
}

std::uint16_t TextCanvas::StringColour(int i) const {
    return i >= 0 && i < stringCount_ ? slots_[static_cast<std::size_t>(i)].colour : 0;
}
