// A view-only text of several lines for the message and question boxes: as wide as its longest
// line, as high as its lines up to a limit; a longer text shows the limit's worth of lines,
// takes the focus and scrolls with the arrow and page keys, with a thin bar at its right edge
// that shows where the view stands. The text is shown literally ('&' marks no hot key).
#pragma once
#include <string>
#include <vector>

#include "PC/toolkit/window/uiobject.h"

class MessageText : public UI_OBJECT {
public:
    static constexpr int kPadding = 2;  // pixels around the text
    static constexpr int kScrollBarWidth = 6;

    // maxLines: the most lines shown at once. neverCurrent: the text never takes the focus
    // (a text that fits is never current in any case).
    MessageText(const char* text, int maxLines, bool neverCurrent);
    ~MessageText() override;

    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    int LineCount() const { return static_cast<int>(lines_.size()); }
    int VisibleLines() const;
    bool Scrolls() const { return LineCount() > maxLines_; }
    int TopLine() const { return top_; }
    const std::string& Line(int i) const { return lines_[static_cast<std::size_t>(i)]; }
    // Scrolls so that the line is the first shown (kept within the text).
    void ScrollTo(int line);

private:
    int LineHeight() const;
    std::vector<std::string> lines_;
    int maxLines_;
    int top_ = 0;
};

// 1 for a non-empty text plus one for each line feed; 0 for an empty (or null) text.
int CountLines(const char* text);
