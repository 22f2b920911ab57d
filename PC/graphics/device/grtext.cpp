#include "PC/graphics/device/grtext.h"

#include <algorithm>
#include <cstring>

#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/grpointer.h"
#include "System/debug.h"

namespace {

constexpr char kExponentMark = '^';
constexpr char kMicroSign = static_cast<char>(181);
constexpr char kSuperscriptThree = static_cast<char>(179);

GrDisplay* Display() { return grDevice ? grDevice->Display() : nullptr; }
NativeHandle Window() { return grDevice ? grDevice->Window() : 0; }

std::int32_t Normalised(std::int32_t degrees) { return ((degrees % 360) + 360) % 360; }

NativeHandle CreateFont(std::int32_t cellWidth, std::int32_t cellHeight, bool fixedPitch) {
    GrDisplay* display = Display();
    if (display == nullptr) return 0;
    FontCreateRecord r;
    r.code = DR_FONT_CREATE;
    r.size = cellWidth;
    r.height = cellHeight;
    r.fixedPitch = fixedPitch ? 1 : 0;
    // The native layer answers these requests in the record only.
    display->Request(&r);
    return r.window;
}

void DeleteFont(NativeHandle font) {
    GrDisplay* display = Display();
    if (display == nullptr || font == 0) return;
    RequestRecord r;
    r.code = DR_FONT_DELETE;
    r.window = font;
    display->Request(&r);
}

}  // namespace

std::string GrTextLine(const char* text) {
    if (text == nullptr) return {};
    const std::size_t length = std::strlen(text);
    std::string line(text, std::min(length, GrText::kLineLength));
    if (length > GrText::kLineLength)
        Debug("GrText: a text of %zu characters is drawn up to its first %zu\n", length,
              GrText::kLineLength);
    std::replace(line.begin(), line.end(), '~', kMicroSign);
    std::replace(line.begin(), line.end(), '`', kSuperscriptThree);
    return line;
}

GrText::GrText(GrPort& port, std::int16_t alignment, std::int16_t colour, std::int16_t cellWidth,
               std::int16_t cellHeight, std::int16_t angle)
    : port_(&port),
      style_(1),
      layer_(0),
      colour_(colour),
      background_(254),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      angle_(angle),
      alignment_(alignment) {}

GrText::GrText(GrPort& port, std::int16_t alignment, std::int16_t colour, std::int16_t cellWidth,
               std::int16_t cellHeight, std::int16_t angle, std::int16_t layer,
               std::int16_t background)
    : port_(&port),
      style_(0),
      layer_(layer),
      colour_(colour),
      background_(background),
      cellWidth_(cellWidth),
      cellHeight_(std::max<std::int16_t>(cellHeight, 16)),
      angle_(angle),
      alignment_(alignment) {}

GrText::~GrText() { ReleaseFonts(true); }

void GrText::SetColors(std::int16_t colour, std::int16_t background) {
    colour_ = colour;
    if (grDevice) grDevice->SetColor(colour);
    if ((background & 0x8000) != 0 && colour != 240) background = layer_ == 1 ? 254 : 240;
    background_ = background;
    if (grDevice) grDevice->SetBackground(background);
}

void GrText::SetMode(std::int16_t layer) {
    if (layer != layer_) {
        if (layer_ == 0 && background_ == 240)
            background_ = 254;
        else if (layer_ != 0 && background_ == 254)
            background_ = 240;
    }
    layer_ = layer;
    if (grDevice) grDevice->SetMode(layer);
}

void GrText::AcquireFonts() {
    if (useCount_-- != 0) return;
    font_ = CreateFont(cellWidth_, cellHeight_, style_ == 0);
    halfFont_ = CreateFont(cellWidth_ / 2, cellHeight_ / 2, style_ == 0);
}

void GrText::ReleaseFonts(bool force) {
    if (force && (font_ != 0 || halfFont_ != 0)) useCount_ = -1;
    // A release without an acquire has nothing to give back.
    if (useCount_ == 0) return;
    if (++useCount_ != 0) return;
    DeleteFont(font_);
    DeleteFont(halfFont_);
    font_ = 0;
    halfFont_ = 0;
}

std::int32_t GrText::DisplayAngle() const { return Normalised(360 - angle_); }

std::int32_t GrText::MeasureWith(std::uint32_t font, const std::string& text,
                                 std::int32_t* height) {
    GrDisplay* display = Display();
    TextExtentRecord r;
    r.code = DR_TEXT_EXTENT;
    r.window = Window();
    r.font = font;
    r.text = text.c_str();
    r.angle = DisplayAngle();
    if (display) display->Request(&r);
    if (height) *height = r.height;
    return r.width;
}

void GrText::Measure(const char* text, std::int32_t& width, std::int32_t& height) {
    AcquireFonts();
    width = MeasureWith(font_, text ? std::string(text) : std::string(), &height);
    ReleaseFonts();
}

// The text cut at the exponent mark: the part before it, the exponent in the half-size font
// raised by half a cell, and the rest after the exponent.
GrText::Layout GrText::Lay(const char* text) {
    const std::string line = GrTextLine(text);
    std::vector<Piece> parts;
    const std::size_t mark = line.find(kExponentMark);
    if (mark == std::string::npos) {
        parts.push_back(Piece{line, false});
    } else {
        std::size_t exponentLength = 1;
        if (mark + 1 < line.size() && (line[mark + 1] == '-' || line[mark + 1] == '+'))
            exponentLength = std::min<std::size_t>(2, line.size() - mark - 1);
        const bool last = mark + 1 == line.size();
        parts.push_back(Piece{line.substr(0, mark), false});
        parts.push_back(
            Piece{last ? std::string("2") : line.substr(mark + 1, exponentLength), true});
        parts.push_back(
            Piece{last ? std::string() : line.substr(mark + 1 + exponentLength), false});
    }
    Layout layout;
    for (Piece& piece : parts) {
        if (piece.text.empty()) continue;
        piece.u = layout.width;
        piece.v = piece.half ? cellHeight_ / 2 : 0;
        piece.width = MeasureWith(piece.half ? halfFont_ : font_, piece.text, &piece.height);
        layout.width += piece.width;
        layout.height = std::max(layout.height, piece.v + piece.height);
        layout.pieces.push_back(piece);
    }
    return layout;
}

GrRect GrText::BoxOf(const Layout& layout, std::int32_t x, std::int32_t y,
                     std::int16_t alignment) const {
    const bool vertical = Normalised(angle_) % 180 == 90;
    const std::int32_t w = vertical ? layout.height : layout.width;
    const std::int32_t h = vertical ? layout.width : layout.height;
    std::int32_t x1 = x, y1 = y, x2 = x + w, y2 = y + h;
    switch (alignment) {
    case 1:
        if (vertical) {
            y1 = y - h / 2;
            y2 = y + h / 2;
        } else {
            x1 = x - w / 2;
            x2 = x + w / 2;
        }
        break;
    case 2:
        x1 = x - w;
        x2 = x;
        break;
    case 3:
        x1 = x - w / 2;
        x2 = x + w / 2;
        y1 = y - h / 2;
        y2 = y + h / 2;
        break;
    default: break;
    }
    return GrRect{x1, y1, x2, y2};
}

GrRect GrText::TextBox(const char* text, std::int16_t x, std::int16_t y, std::int16_t alignment) {
    AcquireFonts();
    const GrRect box = BoxOf(Lay(text), x, y, alignment);
    ReleaseFonts();
    return box;
}

// The display places a text by the foot of its first character and turns it about that point,
// so each quarter turn starts from another corner of the box.
void GrText::DrawPiece(const Piece& piece, const Layout& layout, const GrRect& box,
                       std::int16_t alignment) {
    GrDisplay* display = Display();
    if (display == nullptr) return;
    std::int32_t x = box.x1 + piece.u, y = box.y1 + piece.v;
    switch (Normalised(angle_)) {
    case 90:
        x = box.x1 + layout.height - piece.v;
        y = box.y1 + piece.u;
        break;
    case 180:
        x = box.x1 + layout.width - piece.u;
        y = box.y1 + layout.height - piece.v;
        break;
    case 270:
        x = box.x1 + piece.v;
        y = box.y1 + layout.width - piece.u;
        break;
    default: break;
    }
    ImageTextRecord r;
    r.code = DR_IMAGE_TEXT;
    r.window = Window();
    r.text = piece.text.c_str();
    r.font = piece.half ? halfFont_ : font_;
    r.x = x;
    r.y = y;
    r.textIndex = colour_;
    r.backIndex = background_;
    // The display reads the proportional style as an opaque box and alignment 3 as exclusive or.
    r.opaque = style_;
    r.xorMode = alignment == 3 ? 1 : 0;
    r.angle = DisplayAngle();
    display->Request(&r);
}

void GrText::Draw(std::int16_t x, std::int16_t y, std::int16_t alignment, const char* text) {
    AcquireFonts();
    const Layout layout = Lay(text);
    if (!layout.pieces.empty() && grDevice) {
        const GrRect box = BoxOf(layout, port_->MapX(x), port_->MapY(y), alignment);
        const GrPointerAside aside(box.x1, box.y1, box.x2, box.y2);
        grDevice->SetMode(layer_);
        grDevice->SetColor(colour_);
        grDevice->SetBackground(colour_);
        for (const Piece& piece : layout.pieces) DrawPiece(piece, layout, box, alignment);
        grDevice->Damage(box.x1, box.y1, box.x2, box.y2);
    }
    ReleaseFonts();
}
