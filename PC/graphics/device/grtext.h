// The text writer of graphic windows and plots: a font pair (the cell size and half of it, for
// exponents), colours, a layer, an angle and an alignment. Texts are drawn into the picture by
// the display's text request and measured by its measuring request; the writer never touches
// the frame buffer itself, it only tells the device what it damaged.
//
// A text may carry an exponent after the mark "^" (one character, two after a sign, "2" when the
// mark ends the text), drawn raised by half a cell in the half-size font; "~" is drawn as the
// micro sign (byte 181) and "`" as superscript three (byte 179).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/pixelsave.h"

class GrText {
public:
    // One line of text holds at most this many characters; the rest of a longer text is left off.
    static constexpr std::size_t kLineLength = 131;

    // A proportional writer in the overlay on background 254.
    GrText(GrPort& port, std::int16_t alignment, std::int16_t colour, std::int16_t cellWidth,
           std::int16_t cellHeight, std::int16_t angle);
    // A fixed-pitch writer; cells are at least 16 pixels high.
    GrText(GrPort& port, std::int16_t alignment, std::int16_t colour, std::int16_t cellWidth,
           std::int16_t cellHeight, std::int16_t angle, std::int16_t layer,
           std::int16_t background);
    ~GrText();
    GrText(const GrText&) = delete;
    GrText& operator=(const GrText&) = delete;

    // A background with bit 15 set takes the layer's own (254 in the underlay, else 240), unless
    // the colour is 240 itself.
    void SetColors(std::int16_t colour, std::int16_t background);
    void SetAlign(std::int16_t alignment) { alignment_ = alignment; }
    // Changing the layer carries the default background over to the new layer's.
    void SetMode(std::int16_t layer);
    void SetBox(std::int16_t cellWidth, std::int16_t cellHeight) {
        cellWidth_ = cellWidth;
        cellHeight_ = cellHeight;
    }
    void SetAngle(std::int16_t degrees) { angle_ = degrees; }

    // Nested pairs make and delete the fonts once; a forced release deletes them at once.
    void AcquireFonts();
    void ReleaseFonts(bool force = false);

    // The text's size in the normal font, unrotated (0 by 0 without a display).
    void Measure(const char* text, std::int32_t& width, std::int32_t& height);
    // The box Draw fills for the text at (x, y) with the alignment (0 left, 1 centred, 2 right;
    // 3 centred both ways). The point is not mapped through the port (Draw maps it first).
    GrRect TextBox(const char* text, std::int16_t x, std::int16_t y, std::int16_t alignment);
    void Draw(std::int16_t x, std::int16_t y, std::int16_t alignment, const char* text);

    std::int16_t Style() const { return style_; }
    std::int16_t Layer() const { return layer_; }
    std::int16_t Color() const { return colour_; }
    std::int16_t Background() const { return background_; }
    std::int16_t CellWidth() const { return cellWidth_; }
    std::int16_t CellHeight() const { return cellHeight_; }
    std::int16_t Angle() const { return angle_; }
    std::int16_t Alignment() const { return alignment_; }
    std::int16_t UseCount() const { return useCount_; }
    std::uint32_t Font() const { return font_; }
    std::uint32_t HalfFont() const { return halfFont_; }
    // The angle the display is given: it counts the other way round.
    std::int32_t DisplayAngle() const;

private:
    // One part of a laid-out text: u along the text from its start, v up from its foot.
    struct Piece {
        std::string text;
        bool half = false;
        std::int32_t u = 0, v = 0, width = 0, height = 0;
    };
    struct Layout {
        std::vector<Piece> pieces;
        std::int32_t width = 0, height = 0;
    };

    Layout Lay(const char* text);
    std::int32_t MeasureWith(std::uint32_t font, const std::string& text, std::int32_t* height);
    GrRect BoxOf(const Layout& layout, std::int32_t x, std::int32_t y,
                 std::int16_t alignment) const;
    void DrawPiece(const Piece& piece, const Layout& layout, const GrRect& box,
                   std::int16_t alignment);

    GrPort* port_;
    std::int16_t style_;
    std::int16_t layer_;
    std::int16_t colour_;
    std::int16_t background_;
    std::int16_t cellWidth_;
    std::int16_t cellHeight_;
    std::int16_t angle_;
    std::int16_t alignment_;
    std::int16_t useCount_ = 0;
    std::uint32_t font_ = 0;
    std::uint32_t halfFont_ = 0;
};

// The text as drawn: at most kLineLength characters, "~" and "`" turned into bytes 181 and 179.
std::string GrTextLine(const char* text);
