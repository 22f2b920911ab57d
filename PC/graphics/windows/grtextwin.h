// Windows of short texts on the analysis screens: a list of strings laid out as cells in columns
// (file names to pick from, legends) and a framed canvas of independently coloured strings.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "PC/graphics/windows/grtextbox.h"
#include "PC/graphics/windows/grwindow.h"

// One cell of a text list; the text is the caller's.
class TextItem : public GrWindow {
public:
    TextItem(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const char* text);

    void Draw() override;
    // Drawn inverted; Draw returns the cell to normal.
    void Highlight() override;
    int HandleEvent() override { return GrNotMine; }
    // Blanks the old text, then writes the new one.
    void SetText(const char* text);

    const char* Text() const { return cellText_; }
    std::int16_t TextLength() const { return textLength_; }

private:
    void Write(std::int16_t ink, std::int16_t back);

    const char* cellText_;
    std::int16_t textLength_;
};

class TextWin : public GrWindow {
public:
    // The strings end with null. The window grows to hold the longest string and shrinks around
    // its columns; strings beyond its cells are dropped and the last cell shows "-more-".
    TextWin(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
            const char* const* strings);
    // One column just big enough for the strings.
    TextWin(std::int16_t x1, std::int16_t y1, const char* const* strings);

    void Draw() override;
    int HandleEvent() override;

    TextItem& Cell(int i) const { return static_cast<TextItem&>(*Item(i)); }

private:
    struct Layout;
    explicit TextWin(const Layout& layout);
    static Layout LayOut(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                         const char* const* strings);
    static Layout LayOutCompact(std::int16_t x1, std::int16_t y1, const char* const* strings);
};

class TextCanvas : public GrWindow {
public:
    static constexpr int kMaxStrings = 48;

    TextCanvas(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
    ~TextCanvas() override;

    void Draw() override;
    int HandleEvent() override;

    // Index -1 takes the next slot; another index replaces that string (erased from the screen).
    // The string is drawn by the next SetStringColour or Redraw. Answers the index.
    int AddString(std::int16_t x, std::int16_t y, const char* text, std::int16_t width,
                  std::int16_t height, int index, std::uint16_t colour, std::int32_t mode);
    void SetStringColour(std::uint16_t colour, int index);
    void Redraw();

    int StringCount() const { return stringCount_; }
    GrTextBox* Box(int i) const;
    std::uint16_t StringColour(int i) const;

private:
    struct Slot {
        std::unique_ptr<GrTextBox> box;
        std::uint16_t colour = 0;
    };
    std::array<Slot, kMaxStrings> slots_;
    int stringCount_ = 0;
};

// The status of a text window's pointer event: as a call-back field, except that on leaving the
// action runs and then the callback (else OnSelect).
int HandleTextWindowEvent(GrWindow& window, bool& inside, GrWindow::Callback callback,
                          Action* action);
