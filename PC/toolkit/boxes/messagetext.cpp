#include "PC/toolkit/boxes/messagetext.h"

#include <algorithm>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/window/uiwindow.h"

int CountLines(const char* text) {
    if (!text || !*text) return 0;
    int n = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '\n') ++n;
    return n;
}

MessageText::MessageText(const char* text, int maxLines, bool neverCurrent)
    : UI_OBJECT(0, 0, 1, 1, 0, 0), maxLines_(std::max(1, maxLines)) {
    typeIDs[0] = ID_TEXT;
    numberID = ID_TEXT;
    const std::string all = text ? text : "";
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = all.find('\n', start);
        std::string line =
            all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (all.empty()) lines_.clear();
    if (neverCurrent || !Scrolls()) woAdvancedFlags |= AF_NEVER_CURRENT;
}

MessageText::~MessageText() = default;

int MessageText::VisibleLines() const { return std::max(1, std::min(LineCount(), maxLines_)); }

int MessageText::LineHeight() const {
    const UI_DISPLAY* display = displayObject;
    if (!display) return 1;
    return std::max(1, display->cellHeight - display->preSpace - display->postSpace);
}

void MessageText::ScrollTo(int line) {
    const int last = std::max(0, LineCount() - VisibleLines());
    const int top = std::clamp(line, 0, last);
    if (top == top_) return;
    top_ = top;
    if (screenID != 0) Redisplay();
}

int MessageText::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_WINDOW);
    switch (code) {
    case S_INITIALIZE: {
        woStatus |= OS_DRAW_ON_STATE;
        const int answer = UI_OBJECT::Event(event);
        if (UI_DISPLAY* display = displayObject) {
            int width = display->TextWidth("X", screenID, font | kFontLiteral);
            for (const std::string& line : lines_)
                width = std::max(width,
                                 display->TextWidth(line.c_str(), screenID, font | kFontLiteral));
            width += 2 * kPadding + (Scrolls() ? kScrollBarWidth + kPadding : 0);
            relative.right = relative.left + width - 1;
            relative.bottom = relative.top + VisibleLines() * LineHeight() + 2 * kPadding - 1;
        }
        return answer;
    }
    case L_UP:
    case L_DOWN:
    case L_PGUP:
    case L_PGDN:
    case L_FIRST:
    case L_LAST:
        if (!Scrolls()) break;
        if (code == L_UP) ScrollTo(top_ - 1);
        if (code == L_DOWN) ScrollTo(top_ + 1);
        if (code == L_PGUP) ScrollTo(top_ - VisibleLines());
        if (code == L_PGDN) ScrollTo(top_ + VisibleLines());
        if (code == L_FIRST) ScrollTo(0);
        if (code == L_LAST) ScrollTo(LineCount());
        return code;
    default: break;
    }
    return UI_OBJECT::Event(event);
}

int MessageText::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display || screenID == 0) return code;
    palette = LogicalPalette(code, 0);
    // The text shows on its window's background, in its own text colour.
    UI_PALETTE shown = *palette;
    if (parent) {
        const UI_PALETTE* back = parent->LogicalPalette(code, 0);
        for (int i : {1, 2}) shown.values[i] = (back->values[i] & 0xF0) | (shown.values[i] & 0x0F);
        for (int i : {5, 7, 9}) shown.values[i] = back->values[i];
    }
    display->Rectangle(screenID, screenRegion, &shown, 0, true, false, &clip);
    const int lineHeight = LineHeight();
    const int shownLines = std::min(VisibleLines(), LineCount() - top_);
    for (int i = 0; i < shownLines; ++i) {
        const std::string& line = lines_[static_cast<std::size_t>(top_ + i)];
        if (line.empty()) continue;
        const int y = screenRegion.top + kPadding + i * lineHeight;
        display->DrawText(screenID, screenRegion.left + kPadding, y, line.c_str(), &shown, -1,
                          false, false, &clip, font | kFontLiteral);
    }
    if (Scrolls()) {
        // A track along the right edge with a thumb for the part in view.
        Region track{screenRegion.right - kScrollBarWidth + 1, screenRegion.top + kPadding,
                     screenRegion.right, screenRegion.bottom - kPadding};
        display->Rectangle(screenID, track, &shown, 1, false, false, &clip);
        const int trackHeight = track.Height() - 2;
        const int total = LineCount();
        const int thumbTop = track.top + 1 + trackHeight * top_ / total;
        const int thumbHeight = std::max(2, trackHeight * VisibleLines() / total);
        UI_PALETTE thumb = shown;
        thumb.values[5] = shown.values[4];
        display->Rectangle(screenID, track.left + 1, thumbTop, track.right - 1,
                           std::min(track.bottom - 1, thumbTop + thumbHeight - 1), &thumb, 0, true,
                           false, &clip);
    }
    return code;
}
