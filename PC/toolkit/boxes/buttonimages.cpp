#include "PC/toolkit/boxes/buttonimages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/storage.h"
#include "System/debug.h"
#include "System/filename.h"

// ---- UI_BITMAP ------------------------------------------------------------------------------

bool UI_BITMAP::Load(const char* name) {
    width = height = 0;
    pixels = nullptr;
    loaded_.reset();
    if (!name || !*name || !uiStorage || !uiStorage->IsOpen()) return false;
    const std::string path = std::string("~UI_BITMAP~") + name;
    StorageObject object;
    if (object.Open(uiStorage, path.c_str(), static_cast<std::uint16_t>(ID_BITMAP_IMAGE),
                    UIS_READ) != 0)
        return false;
    std::uint16_t w = 0, h = 0;
    if (!object.Read(w) || !object.Read(h) || w == 0 || h == 0) return false;
    // In 64 bits: 65535 x 65535 does not fit an int. The pixels must be in the object before
    // anything is allocated for them.
    const std::uint64_t count = std::uint64_t{w} * h;
    const std::uint64_t stored = object.Size() > 4 ? object.Size() - 4 : 0;
    if (count > stored) {
        Debug("UI_BITMAP: \"%s\" is %u x %u pixels, but only %llu bytes are stored\n", name,
              unsigned{w}, unsigned{h}, static_cast<unsigned long long>(stored));
        return false;
    }
    std::shared_ptr<std::int8_t[]> block(new std::int8_t[count]());
    if (object.Read(block.get(), static_cast<int>(count)) != static_cast<int>(count)) return false;
    loaded_ = std::move(block);
    width = w;
    height = h;
    pixels = loaded_.get();
    return true;
}

// ---- ButtonImages ---------------------------------------------------------------------------

ButtonImages::ButtonImages(const UI_BITMAP* image, int flags) {
    for (const UI_BITMAP*& slot : images) slot = image;
    fill = static_cast<std::uint8_t>(flags & BIF_FILL);
}

namespace {

// Puts `image` in the slots listed.
void Put(const UI_BITMAP* (&images)[ButtonImages::kSlots], const UI_BITMAP* image,
         std::initializer_list<int> slots) {
    for (int slot : slots) images[slot] = image;
}

}  // namespace

void ButtonImages::Set2(const UI_BITMAP* a, const UI_BITMAP* b, int flags) {
    fill = static_cast<std::uint8_t>(flags & BIF_FILL);
    if (flags & BIF_SELECTED) {
        Put(images, b, {1, 3, 5, 6});
        Put(images, a, {0, 2, 4, 7});
    } else if (flags & BIF_CURRENT) {
        Put(images, b, {2, 3, 4, 5});
        Put(images, a, {0, 1, 6, 7});
    } else if (flags & BIF_PRESSED) {
        Put(images, b, {4, 5});
        Put(images, a, {0, 1, 2, 3, 6, 7});
    }
}

void ButtonImages::Set3(const UI_BITMAP* a, const UI_BITMAP* b, const UI_BITMAP* c, int flags) {
    fill = static_cast<std::uint8_t>(flags & BIF_FILL);
    if (flags & BIF_NORMAL_CURRENT_PRESSED) {
        Put(images, a, {0, 1, 6, 7});
        Put(images, b, {2, 3});
        Put(images, c, {4, 5});
    } else if (flags & BIF_UNSELECTED_SELECTED_DISABLED) {
        Put(images, a, {0, 2, 4});
        Put(images, b, {1, 3, 5});
        Put(images, c, {6, 7});
    } else if (flags & BIF_NORMAL_PRESSED_DISABLED) {
        Put(images, a, {0, 1, 2, 3});
        Put(images, b, {4, 5});
        Put(images, c, {6, 7});
    }
}

void ButtonImages::Set4(const UI_BITMAP* a, const UI_BITMAP* b, const UI_BITMAP* c,
                        const UI_BITMAP* d, int flags) {
    fill = static_cast<std::uint8_t>(flags & BIF_FILL);
    if (flags & BIF_FOUR_STATES) {
        Put(images, a, {0, 1});
        Put(images, b, {2, 3});
        Put(images, c, {4, 5});
        Put(images, d, {6, 7});
    }
}

int ButtonImages::PickSlot(bool selected, bool current, bool pressed, bool disabled) {
    if (disabled) return selected ? BIS_DISABLED_SELECTED : BIS_DISABLED;
    if (pressed && current) return selected ? BIS_SELECTED_PRESSED : BIS_PRESSED;
    if (current) return selected ? BIS_SELECTED_CURRENT : BIS_CURRENT;
    return selected ? BIS_SELECTED : BIS_NORMAL;
}

const UI_BITMAP* ButtonImages::Pick(bool selected, bool current, bool pressed,
                                    bool disabled) const {
    return images[PickSlot(selected, current, pressed, disabled)];
}

bool ButtonImages::HasPressedImages() const {
    return images[4] != images[2] || images[5] != images[3];
}

bool ButtonImages::HasSelectedImages() const {
    return images[1] != images[0] || images[3] != images[2];
}

// ---- FileButtonImages -----------------------------------------------------------------------

FileButtonImages::FileButtonImages() {
    for (const UI_BITMAP*& slot : images) slot = &image_;
}

FileButtonImages::FileButtonImages(const char* fileName) : FileButtonImages() { Load(fileName); }

bool FileButtonImages::Load(const char* fileName) {
    int w = 0, h = 0;
    std::unique_ptr<std::int8_t[]> read = ReadBmpFile(fileName, w, h);
    pixels_ = std::move(read);
    image_ = UI_BITMAP(w, h, pixels_.get());
    return pixels_ != nullptr;
}

// ---- The BMP reader -------------------------------------------------------------------------

std::uint32_t StandardColourRgb(int index) {
    if (index < 0 || index > 15) return 0;
    const std::uint8_t* c = startPalette + 3 * index;
    return (static_cast<std::uint32_t>(c[0]) * 4 << 16) |
           (static_cast<std::uint32_t>(c[1]) * 4 << 8) | static_cast<std::uint32_t>(c[2]) * 4;
}

int NearestStandardColour(std::uint32_t rgb) {
    const int red = static_cast<int>((rgb >> 16) & 0xFF);
    const int green = static_cast<int>((rgb >> 8) & 0xFF);
    const int blue = static_cast<int>(rgb & 0xFF);
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < 16; ++i) {
        const int dr = red - 4 * startPalette[3 * i];
        const int dg = green - 4 * startPalette[3 * i + 1];
        const int db = blue - 4 * startPalette[3 * i + 2];
        const long distance =
            static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

long long BmpRowBytes(long long width, int bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0) return -1;
    if (width > (std::numeric_limits<long long>::max() - 31) / bitsPerPixel) return -1;
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// An image beyond this many pixels is refused (no button picture comes near it).
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

BmpImage DecodeBmp(const std::uint8_t* data, std::size_t size) {
    BmpImage out;
    if (!data || size < kFileHeaderSize + kInfoHeaderSize) return out;
    if (data[0] != 'B' || data[1] != 'M') return out;
    const std::uint32_t pixelOffset = U32(data + 10);
    const std::uint8_t* info = data + kFileHeaderSize;
    const std::uint32_t infoSize = U32(info);
    const long long width = static_cast<std::int32_t>(U32(info + 4));
    const long long rawHeight = static_cast<std::int32_t>(U32(info + 8));
    const int bits = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    std::uint32_t colours = U32(info + 32);

    if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) return out;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return out;
    if (colours == 0) colours = 1u << bits;
    if (compression != 0 || colours < 2 || colours > 256) return out;
    if (width <= 0 || rawHeight == 0) return out;
    const bool topDown = rawHeight < 0;
    const long long height = topDown ? -rawHeight : rawHeight;
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) return out;
    const long long rowBytes = BmpRowBytes(width, bits);
    if (rowBytes < 0) return out;

    // The palette follows the information header (of whatever size it gives) and must be there
    // whole.
    const std::size_t paletteAt = kFileHeaderSize + infoSize;
    const std::size_t paletteBytes = static_cast<std::size_t>(colours) * 4;
    if (size - paletteAt < paletteBytes) return out;
    std::int8_t map[256] = {};  // indices beyond the palette stay colour 0
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint8_t* e = data + paletteAt + 4 * i;
        const std::uint32_t rgb = (static_cast<std::uint32_t>(e[2]) << 16) |
                                  (static_cast<std::uint32_t>(e[1]) << 8) | e[0];
        map[i] = static_cast<std::int8_t>(NearestStandardColour(rgb));
    }

    // The rows start where the file header says, never inside the headers or the palette.
    const std::size_t rowsAt = pixelOffset;
    if (rowsAt < paletteAt + paletteBytes || rowsAt > size) return out;
    const long long available = static_cast<long long>(size - rowsAt);
    if (rowBytes > available || height > available / rowBytes) return out;

    std::vector<std::int8_t> pixels(static_cast<std::size_t>(width * height));
    const unsigned mask = (1u << bits) - 1;
    for (long long fileRow = 0; fileRow < height; ++fileRow) {
        const std::uint8_t* row = data + rowsAt + static_cast<std::size_t>(fileRow * rowBytes);
        const long long outRow = topDown ? fileRow : height - 1 - fileRow;
        std::int8_t* dest = pixels.data() + static_cast<std::size_t>(outRow * width);
        long long bit = 0;
        for (long long x = 0; x < width; ++x, bit += bits) {
            const std::uint8_t byte = row[bit / 8];
            const int shift = 8 - bits - static_cast<int>(bit % 8);
            const unsigned index = (byte >> shift) & mask;
            dest[x] = index < colours ? map[index] : 0;
        }
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels = std::move(pixels);
    return out;
}

namespace {

// The whole file, or nothing (a missing, unreadable or oversized file).
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              st.st_size <= 256LL * 1024 * 1024;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return ok;
}

std::string HostPathOfImage(const char* fileName) {
    if (!fileName || !*fileName) return {};
    if (fileName[0] == '/') return fileName;
    return HostPathOf(fileName);
}

}  // namespace

BmpImage ReadBmp(const char* fileName) {
    const std::string path = HostPathOfImage(fileName);
    std::vector<std::uint8_t> bytes;
    if (path.empty() || !ReadWholeFile(path, bytes)) {
        Debug("file doesn't exist\n");
        return {};
    }
    return DecodeBmp(bytes.data(), bytes.size());
}

std::unique_ptr<std::int8_t[]> ReadBmpFile(const char* fileName, int& width, int& height) {
    width = height = 0;
    BmpImage image = ReadBmp(fileName);
    if (image.Empty()) return nullptr;
    auto pixels = std::make_unique<std::int8_t[]>(image.pixels.size());
    std::memcpy(pixels.get(), image.pixels.data(), image.pixels.size());
    width = image.width;
    height = image.height;
    return pixels;
}
