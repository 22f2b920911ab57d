// Button image sets, the nearest standard colour and the BMP reader (built files in memory and on
// disk, every bit depth, and the headers a reader must refuse).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PC/toolkit/boxes/buttonimages.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/storage.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP with the palette (0xRRGGBB entries) and the pixel indices given row by row from the
// top; stored bottom-up unless topDown. colourCount 0 writes 0 in the header's colour count.
struct BmpPlan {
    int width = 0;
    int height = 0;
    int bits = 8;
    std::vector<std::uint32_t> palette;
    std::vector<std::vector<int>> rows;  // top first
    bool topDown = false;
    int colourCountField = -1;  // -1: the palette's size
    std::size_t infoSize = 40;  // the information header's size
    std::size_t gap = 0;        // bytes between the palette and the rows
};

Bytes MakeBmp(const BmpPlan& plan) {
    const std::size_t rowBytes = static_cast<std::size_t>(((plan.width * plan.bits + 31) / 32) * 4);
    const std::size_t paletteBytes = plan.palette.size() * 4;
    const std::size_t paletteAt = 14 + plan.infoSize;
    const std::size_t dataAt = paletteAt + paletteBytes + plan.gap;
    Bytes b(dataAt + rowBytes * static_cast<std::size_t>(plan.height), 0xA5);
    std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(paletteAt), 0);
    std::fill(b.begin() + static_cast<std::ptrdiff_t>(dataAt), b.end(), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(dataAt));
    Put32(b, 14, static_cast<std::uint32_t>(plan.infoSize));
    Put32(b, 18, static_cast<std::uint32_t>(plan.width));
    Put32(b, 22, static_cast<std::uint32_t>(plan.topDown ? -plan.height : plan.height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(plan.bits));
    Put32(b, 46,
          static_cast<std::uint32_t>(plan.colourCountField >= 0
                                         ? plan.colourCountField
                                         : static_cast<int>(plan.palette.size())));
    for (std::size_t i = 0; i < plan.palette.size(); ++i) {
        const std::uint32_t c = plan.palette[i];
        b[paletteAt + 4 * i] = static_cast<std::uint8_t>(c);
        b[paletteAt + 4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
        b[paletteAt + 4 * i + 2] = static_cast<std::uint8_t>(c >> 16);
        b[paletteAt + 4 * i + 3] = 0xEE;  // never read
    }
    for (int y = 0; y < plan.height; ++y) {
        const int fileRow = plan.topDown ? y : plan.height - 1 - y;
        std::uint8_t* row = b.data() + dataAt + rowBytes * static_cast<std::size_t>(fileRow);
        for (int x = 0; x < plan.width; ++x) {
            const int bit = x * plan.bits;
            const int shift = 8 - plan.bits - bit % 8;
            row[bit / 8] = static_cast<std::uint8_t>(
                row[bit / 8] |
                (plan.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] << shift));
        }
    }
    return b;
}

// The standard-colour numbers of a decoded image, row by row.
std::vector<std::vector<int>> Rows(const BmpImage& image) {
    std::vector<std::vector<int>> out;
    for (int y = 0; y < image.height; ++y) {
        std::vector<int> row;
        for (int x = 0; x < image.width; ++x)
            row.push_back(image.pixels[static_cast<std::size_t>(y * image.width + x)]);
        out.push_back(row);
    }
    return out;
}

BmpImage Decode(const Bytes& b) { return DecodeBmp(b.data(), b.size()); }

// A small palette whose entries map to known standard colours.
const std::vector<std::uint32_t> kFour = {0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080};  // 0, 15, 7, 8

}  // namespace

// ---- Nearest standard colour ---------------------------------------------------------------------

TEST(BoxesImagesColour, NearestStandardColourMatchesTheStartPalette) {
    struct Case {
        std::uint32_t rgb;
        int expected;
    };
    const Case cases[] = {
        {0xFFFFFF, 15},
        {0xC0C0C0, 7},
        {0x808080, 8},
        {0x000000, 0},
        {0x0000A8, 1},
        {0xFC5454, 12},
        {0xFCFC54, 14},
        {0x0000FF, 1},
        // Equally far from black and from blue: the lower index wins.
        {0x000054, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestStandardColour(c.rgb), c.expected) << std::hex << c.rgb;
    // Every standard colour finds itself.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(NearestStandardColour(StandardColourRgb(i)), i) << i;
    EXPECT_EQ(StandardColourRgb(7), 0xC0C0C0u);
    EXPECT_EQ(StandardColourRgb(15), 0xFCFCFCu);
}

TEST(BoxesImagesBmp, RowsArePaddedToWholeFourByteWords) {
    EXPECT_EQ(BmpRowBytes(3, 4), 4);
    EXPECT_EQ(BmpRowBytes(33, 1), 8);
    EXPECT_EQ(BmpRowBytes(32, 1), 4);
    EXPECT_EQ(BmpRowBytes(5, 8), 8);
    EXPECT_EQ(BmpRowBytes(9, 2), 4);
    EXPECT_EQ(BmpRowBytes(0, 8), -1);
    EXPECT_EQ(BmpRowBytes(-4, 8), -1);
}

// ---- Decoding --------------------------------------------------------------------------------------

TEST(BoxesImagesBmp, EveryBitDepthReadsBottomUpRowsMostSignificantBitsFirst) {
    struct Case {
        int bits;
        int width;
        std::vector<std::uint32_t> palette;
    };
    const Case cases[] = {
        {1, 33, {0x000000, 0xFFFFFF}},
        {2, 7, kFour},
        {4,
         3,
         {0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x0000A8, 0x00A800, 0xA80000, 0x00A8A8, 0xA800A8,
          0xA85400, 0x5454FC, 0x54FC54, 0x54FCFC, 0xFC5454, 0xFC54FC, 0xFCFC54}},
        {8, 5, kFour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BmpPlan plan;
        plan.bits = c.bits;
        plan.width = c.width;
        plan.height = 3;
        plan.palette = c.palette;
        std::vector<std::vector<int>> expected;
        for (int y = 0; y < plan.height; ++y) {
            std::vector<int> row, mapped;
            for (int x = 0; x < plan.width; ++x) {
                const int index = (x * 3 + y * 5) % static_cast<int>(c.palette.size());
                row.push_back(index);
                mapped.push_back(NearestStandardColour(c.palette[static_cast<std::size_t>(index)]));
            }
            plan.rows.push_back(row);
            expected.push_back(mapped);
        }
        const Bytes file = MakeBmp(plan);
        // Header, palette and exactly height rows of the padded length: nothing more is needed.
        EXPECT_EQ(file.size(), 54 + c.palette.size() * 4 +
                                   3 * static_cast<std::size_t>(BmpRowBytes(c.width, c.bits)));
        const BmpImage image = Decode(file);
        ASSERT_FALSE(image.Empty());
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(Rows(image), expected);
        // One byte short of the last row: refused.
        const Bytes cut(file.begin(), file.end() - 1);
        EXPECT_TRUE(Decode(cut).Empty());
    }
}

TEST(BoxesImagesBmp, TheFirstRowInTheFileIsTheBottomRowUnlessTheHeightIsNegative) {
    BmpPlan plan;
    plan.bits = 8;
    plan.width = 2;
    plan.height = 2;
    plan.palette = kFour;
    plan.rows = {{1, 1}, {2, 3}};  // white on top
    Bytes file = MakeBmp(plan);
    EXPECT_EQ(file[54 + 16], 2);  // the bottom row comes first
    EXPECT_EQ(Rows(Decode(file)), (std::vector<std::vector<int>>{{15, 15}, {7, 8}}));

    plan.topDown = true;
    file = MakeBmp(plan);
    EXPECT_EQ(file[54 + 16], 1);
    EXPECT_EQ(Rows(Decode(file)), (std::vector<std::vector<int>>{{15, 15}, {7, 8}}));
}

TEST(BoxesImagesBmp, AZeroColourCountMeansTheFullPaletteOfTheBitCount) {
    BmpPlan plan;
    plan.bits = 2;
    plan.width = 4;
    plan.height = 1;
    plan.palette = kFour;
    plan.colourCountField = 0;
    plan.rows = {{3, 2, 1, 0}};
    EXPECT_EQ(Rows(Decode(MakeBmp(plan))), (std::vector<std::vector<int>>{{8, 7, 15, 0}}));
}

TEST(BoxesImagesBmp, PixelValuesBeyondThePaletteBecomeColourZero) {
    BmpPlan plan;
    plan.bits = 8;
    plan.width = 4;
    plan.height = 1;
    plan.palette = {0xFFFFFF, 0xC0C0C0};
    plan.rows = {{1, 2, 200, 255}};
    EXPECT_EQ(Rows(Decode(MakeBmp(plan))), (std::vector<std::vector<int>>{{7, 0, 0, 0}}));
}

TEST(BoxesImagesBmp, MisheadedFilesGiveAnEmptyImage) {
    BmpPlan good;
    good.bits = 4;
    good.width = 3;
    good.height = 2;
    good.palette = kFour;
    good.rows = {{0, 1, 2}, {3, 2, 1}};
    const Bytes base = MakeBmp(good);
    ASSERT_FALSE(Decode(base).Empty());

    struct Case {
        const char* name;
        std::size_t at;
        int size;  // 2 or 4
        std::uint32_t value;
    };
    const Case cases[] = {
        {"not BM", 0, 2, 0x4142},
        {"information header too short", 14, 4, 12},
        {"compressed", 30, 4, 2},
        {"24 bits a pixel", 28, 2, 24},
        {"3 bits a pixel", 28, 2, 3},
        {"16 bits a pixel", 28, 2, 16},
        {"one colour", 46, 4, 1},
        {"300 colours", 46, 4, 300},
        {"palette past the end", 46, 4, 256},
        {"width 0", 18, 4, 0},
        {"negative width", 18, 4, static_cast<std::uint32_t>(-3)},
        {"height 0", 22, 4, 0},
        {"width times height overflows", 18, 4, 0x7FFFFFFF},
        {"rows past the end", 22, 4, 50},
        {"overflowing negative height", 22, 4, 0x80000000u},
    };
    for (const Case& c : cases) {
        Bytes b = base;
        if (c.size == 2)
            Put16(b, c.at, c.value);
        else
            Put32(b, c.at, c.value);
        EXPECT_TRUE(Decode(b).Empty()) << c.name;
    }
    // Shorter than the two headers, and nothing at all.
    EXPECT_TRUE(Decode(Bytes(base.begin(), base.begin() + 53)).Empty());
    EXPECT_TRUE(DecodeBmp(nullptr, 0).Empty());
}

// ---- Files -----------------------------------------------------------------------------------------

class BoxesImagesFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quill-bmp-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Write(const char* name, const Bytes& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    fs::path dir_;
};

TEST_F(BoxesImagesFile, AFileSetShowsTheFileInEverySlotAndAnUnreadableOneIsEmpty) {
    BmpPlan plan;
    plan.bits = 1;
    plan.width = 2;
    plan.height = 2;
    plan.palette = {0x000000, 0xFFFFFF};
    plan.rows = {{1, 0}, {0, 1}};
    const std::string path = Write("go.bmp", MakeBmp(plan));

    int w = -1, h = -1;
    auto pixels = ReadBmpFile(path.c_str(), w, h);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(pixels[0], 15);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[3], 15);

    FileButtonImages set(path.c_str());
    EXPECT_EQ(set.Width(), 2);
    EXPECT_EQ(set.Height(), 2);
    for (int i = 0; i < ButtonImages::kSlots; ++i) EXPECT_EQ(set.Slot(i), &set.Image()) << i;
    EXPECT_FALSE(set.HasPressedImages());
    EXPECT_FALSE(set.HasSelectedImages());
    EXPECT_EQ(set.Image().Pixels()[3], 15);

    // A missing file and a text file: empty pictures, no exception.
    w = h = -1;
    EXPECT_FALSE(ReadBmpFile((dir_ / "none.bmp").string().c_str(), w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    const std::string text = Write("text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
    FileButtonImages bad(text.c_str());
    EXPECT_TRUE(bad.Image().Empty());
    EXPECT_EQ(bad.Width(), 0);
    EXPECT_FALSE(bad.Load(nullptr));
    // Loading again replaces the picture.
    EXPECT_TRUE(bad.Load(path.c_str()));
    EXPECT_EQ(bad.Width(), 2);
}

TEST(BoxesImagesBmp, RowsStartAtTheStoredPixelOffsetAndThePaletteFollowsTheInformationHeader) {
    BmpPlan plan;
    plan.bits = 4;
    plan.width = 3;
    plan.height = 2;
    plan.palette = kFour;
    plan.rows = {{0, 1, 2}, {3, 2, 1}};
    const std::vector<std::vector<int>> expected = {{0, 15, 7}, {8, 7, 15}};
    const struct {
        const char* name;
        std::size_t infoSize;
        std::size_t gap;
    } layouts[] = {
        {"rows after a gap", 40, 8}, {"a larger information header", 108, 0}, {"both", 124, 3}};
    for (const auto& layout : layouts) {
        plan.infoSize = layout.infoSize;
        plan.gap = layout.gap;
        EXPECT_EQ(Rows(Decode(MakeBmp(plan))), expected) << layout.name;
    }

    // An offset into the headers or the palette, or past the end, is refused.
    plan.infoSize = 40;
    plan.gap = 0;
    const Bytes base = MakeBmp(plan);
    for (std::uint32_t offset :
         {0u, 53u, 54u + 15u, static_cast<std::uint32_t>(base.size()) + 1, 0xFFFFFFFFu}) {
        Bytes b = base;
        Put32(b, 10, offset);
        EXPECT_TRUE(Decode(b).Empty()) << offset;
    }
    // An information header that runs past the end.
    Bytes b = base;
    Put32(b, 14, static_cast<std::uint32_t>(b.size()));
    EXPECT_TRUE(Decode(b).Empty());
}

TEST_F(BoxesImagesFile, AnImageLoadsFromTheStorageFilesBitmapDirectory) {
    const std::string path = (dir_ / "ui.dat").string();
    {
        UI_STORAGE s(path.c_str(), UIS_READWRITE | UIS_CREATE);
        ASSERT_EQ(s.MkDir("UI_BITMAP"), 0);
        StorageObject o(&s, "~UI_BITMAP~arrow", ID_BITMAP_IMAGE, UIS_CREATE);
        ASSERT_TRUE(o.IsOpen());
        ASSERT_TRUE(o.Write(std::uint16_t{3}));
        ASSERT_TRUE(o.Write(std::uint16_t{2}));
        const std::int8_t bytes[6] = {1, 2, 3, 4, 5, 6};
        ASSERT_EQ(o.Write(bytes, 6), 6);
        o.Close();
        ASSERT_EQ(s.Save(), 0);
    }
    UI_STORAGE s(path.c_str(), UIS_READ);
    ASSERT_TRUE(s.IsOpen());
    UI_STORAGE* saved = uiStorage;
    uiStorage = &s;
    UI_BITMAP image;
    EXPECT_TRUE(image.Load("arrow"));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    ASSERT_NE(image.Pixels(), nullptr);
    EXPECT_EQ(image.Pixels()[5], 6);
    UI_BITMAP missing;
    EXPECT_FALSE(missing.Load("none"));
    EXPECT_TRUE(missing.Empty());
    uiStorage = saved;
}

TEST_F(BoxesImagesFile, AStoredImageLargerThanItsObjectIsRefusedBeforeAllocating) {
    const std::string path = (dir_ / "ui.dat").string();
    const struct {
        const char* name;
        std::uint16_t width;
        std::uint16_t height;
    } rows[] = {{"fits", 3, 2}, {"one pixel short", 7, 1}, {"65535 x 65535", 65535, 65535}};
    {
        UI_STORAGE s(path.c_str(), UIS_READWRITE | UIS_CREATE);
        ASSERT_EQ(s.MkDir("UI_BITMAP"), 0);
        for (const auto& row : rows) {
            StorageObject o(&s, (std::string("~UI_BITMAP~") + row.name).c_str(), ID_BITMAP_IMAGE,
                            UIS_CREATE);
            ASSERT_TRUE(o.Write(row.width));
            ASSERT_TRUE(o.Write(row.height));
            const std::int8_t bytes[6] = {1, 2, 3, 4, 5, 6};
            ASSERT_EQ(o.Write(bytes, 6), 6);
        }
        ASSERT_EQ(s.Save(), 0);
    }
    UI_STORAGE s(path.c_str(), UIS_READ);
    UI_STORAGE* saved = uiStorage;
    uiStorage = &s;
    for (const auto& row : rows) {
        UI_BITMAP image;
        const bool fits = row.width == 3;
        EXPECT_EQ(image.Load(row.name), fits) << row.name;
        EXPECT_EQ(image.Empty(), !fits) << row.name;
    }
    uiStorage = saved;
}

// ---- Image sets ------------------------------------------------------------------------------------

namespace {

// Which of the candidate images each slot shows ('a', 'b', ... or '-').
std::string SlotMap(const ButtonImages& set, const std::vector<const UI_BITMAP*>& images) {
    std::string out;
    for (int i = 0; i < ButtonImages::kSlots; ++i) {
        char c = '-';
        for (std::size_t k = 0; k < images.size(); ++k)
            if (set.Slot(i) == images[k]) c = static_cast<char>('a' + k);
        out += c;
    }
    return out;
}

}  // namespace

TEST(BoxesImagesSet, TheSetOperationsFillTheSlotsTheirFlagNames) {
    std::int8_t px[4] = {};
    UI_BITMAP a(1, 1, px), b(1, 1, px), c(1, 1, px), d(2, 3, px), z(1, 1, px);
    const std::vector<const UI_BITMAP*> all = {&a, &b, &c, &d, &z};
    struct Case {
        int kind;  // 2, 3 or 4 images
        int flags;
        const char* slots;  // slots 0..7
    };
    const Case cases[] = {
        {2, 0x04, "abababba"},        {2, 0x08, "aabbbbaa"}, {2, 0x10, "aaaabbaa"},
        {2, 0x04 | 0x08, "abababba"},  // the first flag set decides
        {3, 0x20, "aabbccaa"},        {3, 0x40, "abababcc"}, {3, 0x80, "aaaabbcc"},
        {4, 0x100, "aabbccdd"},       {2, 0x20, "eeeeeeee"}, {3, 0x01, "eeeeeeee"},
        {4, 0x80, "eeeeeeee"},  // no flag of theirs: untouched
    };
    for (const Case& k : cases) {
        ButtonImages set(&z, 0);
        if (k.kind == 2) set.Set2(&a, &b, k.flags);
        if (k.kind == 3) set.Set3(&a, &b, &c, k.flags);
        if (k.kind == 4) set.Set4(&a, &b, &c, &d, k.flags | 1);
        EXPECT_EQ(SlotMap(set, all), k.slots) << k.kind << " " << k.flags;
        EXPECT_EQ(set.Fill(), k.kind == 4 || (k.flags & 1) != 0);
    }
    ButtonImages four;
    four.Set4(&a, &b, &c, &d, 0x100);
    EXPECT_EQ(four.Width(), 1);
    EXPECT_FALSE(four.Fill());
    ButtonImages one(&d, 1);
    EXPECT_EQ(one.Width(), 2);
    EXPECT_EQ(one.Height(), 3);
    EXPECT_TRUE(one.Fill());
    EXPECT_EQ(ButtonImages().Width(), 0);
}

TEST(BoxesImagesSet, PickFollowsDisabledThenPressedThenCurrentThenSelected) {
    for (int bits = 0; bits < 16; ++bits) {
        const bool selected = bits & 1, current = bits & 2, pressed = bits & 4, disabled = bits & 8;
        int expected;
        if (disabled)
            expected = selected ? 6 : 7;
        else if (pressed && current)
            expected = selected ? 5 : 4;
        else if (current)
            expected = selected ? 3 : 2;
        else
            expected = selected ? 1 : 0;
        EXPECT_EQ(ButtonImages::PickSlot(selected, current, pressed, disabled), expected) << bits;
    }
    std::int8_t px[1] = {};
    UI_BITMAP a(1, 1, px), b(1, 1, px);
    ButtonImages set;
    set.Set2(&a, &b, 4);
    EXPECT_EQ(set.Pick(true, false, false, false), &b);
    EXPECT_EQ(set.Pick(false, true, true, false), &a);
    EXPECT_TRUE(set.HasSelectedImages());
    EXPECT_FALSE(set.HasPressedImages());
    set.Set2(&a, &b, 0x10);
    EXPECT_TRUE(set.HasPressedImages());
    EXPECT_FALSE(set.HasSelectedImages());
    set.Set2(&a, &b, 8);
    EXPECT_FALSE(set.HasPressedImages());
    EXPECT_FALSE(set.HasSelectedImages());
}
