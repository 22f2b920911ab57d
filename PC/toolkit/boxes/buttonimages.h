// Pictures for buttons: the image record (one colour number 0..15 a byte, rows from the top),
// the eight-state image set that a button picks its picture from, the set read from a BMP file,
// and the BMP reader that maps any palette of 2 to 256 colours onto the display's 16 standard
// colours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// An image: width x height colour numbers, row after row from the top. The record does not own
// its pixels (the program's built-in images are static records over static arrays, made while
// the program loads: hence the constant constructor).
class UI_BITMAP {
public:
    UI_BITMAP() = default;
    constexpr UI_BITMAP(int width_, int height_, std::int8_t* pixels_)
        : width(width_), height(height_), pixels(pixels_) {}

    // Reads the image of that name from the toolkit's storage file (directory "~UI_BITMAP",
    // class 21: width and height as 16-bit values, then the pixels). The pixels read are kept by
    // the record and freed with it. False, with the record left empty, when there is none.
    bool Load(const char* name);

    int Width() const { return width; }
    int Height() const { return height; }
    std::int8_t* Pixels() const { return pixels; }
    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int8_t* pixels = nullptr;

private:
    std::shared_ptr<std::int8_t[]> loaded_;  // the pixels Load read (not set otherwise)
};

// Slot numbers of a button image set.
enum ButtonImageSlot : int {
    BIS_NORMAL = 0,
    BIS_SELECTED = 1,
    BIS_CURRENT = 2,
    BIS_SELECTED_CURRENT = 3,
    BIS_PRESSED = 4,           // pressed while current
    BIS_SELECTED_PRESSED = 5,  // selected, pressed while current
    BIS_DISABLED_SELECTED = 6,
    BIS_DISABLED = 7,
};

// Flags of the Set operations (the lowest bit is the fill flag in each).
constexpr int BIF_FILL = 0x1;
constexpr int BIF_SELECTED = 0x4;                       // Set2: b in the selected slots
constexpr int BIF_CURRENT = 0x8;                        // Set2: b in the current slots
constexpr int BIF_PRESSED = 0x10;                       // Set2: b in the pressed slots
constexpr int BIF_NORMAL_CURRENT_PRESSED = 0x20;        // Set3
constexpr int BIF_UNSELECTED_SELECTED_DISABLED = 0x40;  // Set3
constexpr int BIF_NORMAL_PRESSED_DISABLED = 0x80;       // Set3
constexpr int BIF_FOUR_STATES = 0x100;                  // Set4: normal, current, pressed, disabled

// Eight images, one per button state, and whether a flat button without text fills its
// background before drawing the picture.
class ButtonImages {
public:
    static constexpr int kSlots = 8;

    ButtonImages() = default;
    // One image in all eight slots.
    explicit ButtonImages(const UI_BITMAP* image, int flags = 0);
    virtual ~ButtonImages() = default;

    // See the BIF_ flags; without the flag they name, only the fill flag is set.
    void Set2(const UI_BITMAP* a, const UI_BITMAP* b, int flags);
    void Set3(const UI_BITMAP* a, const UI_BITMAP* b, const UI_BITMAP* c, int flags);
    void Set4(const UI_BITMAP* a, const UI_BITMAP* b, const UI_BITMAP* c, const UI_BITMAP* d,
              int flags);

    // The image for a state: disabled 6/7, pressed and current 5/4, current 3/2, else 1/0
    // (the first of each pair when selected).
    const UI_BITMAP* Pick(bool selected, bool current, bool pressed, bool disabled) const;
    static int PickSlot(bool selected, bool current, bool pressed, bool disabled);

    // Slot 4 differs from slot 2, or 5 from 3.
    bool HasPressedImages() const;
    // Slot 1 differs from slot 0, or 3 from 2.
    bool HasSelectedImages() const;

    bool Fill() const { return fill != 0; }
    // The size of the normal image (0 without one).
    int Width() const { return images[0] ? images[0]->width : 0; }
    int Height() const { return images[0] ? images[0]->height : 0; }
    const UI_BITMAP* Slot(int i) const { return i >= 0 && i < kSlots ? images[i] : nullptr; }

    const UI_BITMAP* images[kSlots] = {};
    std::uint8_t fill = 0;
};

// An image set whose eight slots all show one image read from a BMP file. An unreadable file
// leaves the image empty (a button with it draws no picture).
class FileButtonImages : public ButtonImages {
public:
    FileButtonImages();
    explicit FileButtonImages(const char* fileName);
    ~FileButtonImages() override = default;
    FileButtonImages(const FileButtonImages&) = delete;
    FileButtonImages& operator=(const FileButtonImages&) = delete;

    // Reads the file into the image (replacing what it held); true when an image was read.
    bool Load(const char* fileName);
    const UI_BITMAP& Image() const { return image_; }

private:
    UI_BITMAP image_;
    std::unique_ptr<std::int8_t[]> pixels_;
};

// ---- The BMP reader ---------------------------------------------------------------------------

// The display's start palette as 0xRRGGBB values (each 6-bit component times 4).
std::uint32_t StandardColourRgb(int index);
// The standard colour (0..15) nearest to an RGB value (red in bits 16-23, blue in 0-7); on a tie
// the lower index.
int NearestStandardColour(std::uint32_t rgb);

// A decoded BMP: width x height standard-colour numbers, rows from the top. Empty on failure.
struct BmpImage {
    int width = 0;
    int height = 0;
    std::vector<std::int8_t> pixels;
    bool Empty() const { return pixels.empty(); }
};

// Decodes an uncompressed BMP with a palette of 2..256 colours and 1, 2, 4 or 8 bits a pixel.
// Bottom-up files are read as the format stores them; top-down files (a negative height) are
// read too. Every unreadable, truncated, compressed, true-colour or mis-headed file gives an
// empty image; pixel values beyond the palette become colour 0. Never throws.
BmpImage DecodeBmp(const std::uint8_t* data, std::size_t size);
// Reads and decodes a file (a stored path such as "c:\\bitmaps\\go.bmp", or a host path).
BmpImage ReadBmp(const char* fileName);
// The pixels of a BMP file in a new block owned by the caller (null on failure, with width and
// height 0).
std::unique_ptr<std::int8_t[]> ReadBmpFile(const char* fileName, int& width, int& height);

// Bytes in one stored row of a BMP: ((width x bits + 31) / 32) x 4; -1 when it overflows.
long long BmpRowBytes(long long width, int bitsPerPixel);
