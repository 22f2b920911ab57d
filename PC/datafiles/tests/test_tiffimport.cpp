// The TIFF import: which files the reader takes and refuses, pictures drawn centred with their
// own colour map, and the screen export read back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PC/datafiles/tests/picturetest.h"
#include "PC/datafiles/tests/tifftestfile.h"
#include "PC/datafiles/tiffexport.h"
#include "PC/datafiles/tiffimport.h"
#include "PC/offline/offline.h"

namespace {

std::vector<std::uint8_t> Ramp(std::uint32_t width, std::uint32_t length) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(width) * length);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7 + i / width);
    return p;
}

TiffFileSpec RampFile(std::uint32_t width, std::uint32_t length) {
    TiffFileSpec spec;
    spec.width = width;
    spec.length = length;
    spec.pixels = Ramp(width, length);
    return spec;
}

bool Reads(const std::vector<std::uint8_t>& bytes, TiffPicture& picture, std::string* why) {
    MemoryTiffSource source(bytes.data(), bytes.size());
    return ReadTiff(source, picture, why);
}

TEST(TiffReader, TakesPalettePicturesInStripsOfEitherSideType) {
    struct Case {
        const char* name;
        std::uint32_t width, length, strips;
        bool longSides;
    };
    const Case cases[] = {
        {"one strip", 200, 100, 1, false},
        {"four strips", 64, 64, 4, false},
        {"a strip per row", 30, 20, 20, false},
        {"LONG sides", 300, 200, 8, true},
    };
    for (const Case& c : cases) {
        TiffFileSpec spec = RampFile(c.width, c.length);
        spec.strips = c.strips;
        spec.longSides = c.longSides;
        TiffPicture picture;
        std::string why;
        ASSERT_TRUE(Reads(MakeTiffFile(spec), picture, &why)) << c.name << ": " << why;
        EXPECT_EQ(picture.width, static_cast<std::int32_t>(c.width)) << c.name;
        EXPECT_EQ(picture.length, static_cast<std::int32_t>(c.length)) << c.name;
        EXPECT_EQ(picture.pixels, spec.pixels) << c.name;
        EXPECT_FALSE(picture.marker) << c.name;
        EXPECT_TRUE(picture.header.empty()) << c.name;
        // The colour map's high bytes: entry 7 is (7, 248, 3).
        EXPECT_EQ(picture.palette[7], 7) << c.name;
        EXPECT_EQ(picture.palette[256 + 7], 248) << c.name;
        EXPECT_EQ(picture.palette[512 + 7], 3) << c.name;
    }
}

TEST(TiffReader, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        void (*change)(TiffFileSpec&);
    };
    const Case cases[] = {
        {"big-endian", [](TiffFileSpec& s) { s.bigEndian = true; }},
        {"no width", [](TiffFileSpec& s) { s.omit = {256}; }},
        {"no length", [](TiffFileSpec& s) { s.omit = {257}; }},
        {"no strips", [](TiffFileSpec& s) { s.omit = {273}; }},
        {"no colour map", [](TiffFileSpec& s) { s.omit = {320}; }},
        {"compressed", [](TiffFileSpec& s) { s.compression = 5; }},
        {"marker without header block", [](TiffFileSpec& s) { s.marker = true; }},
        {"more strips than pixels",
         [](TiffFileSpec& s) {
             s.width = s.length = 2;
             s.pixels.resize(4);
             s.strips = 5;
         }},
    };
    for (const Case& c : cases) {
        TiffFileSpec spec = RampFile(16, 16);
        c.change(spec);
        TiffPicture picture;
        std::string why;
        EXPECT_FALSE(Reads(MakeTiffFile(spec), picture, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // Tags that are not required may be missing.
    TiffFileSpec spec = RampFile(16, 16);
    spec.omit = {258, 259, 262, 277, 279};
    TiffPicture picture;
    EXPECT_TRUE(Reads(MakeTiffFile(spec), picture, nullptr));
}

TEST(TiffReader, EveryCutOfAFileIsRefused) {
    TiffFileSpec spec = RampFile(16, 16);
    spec.strips = 4;
    spec.marker = true;
    spec.header = "\\*File list\r\n";
    const std::vector<std::uint8_t> whole = MakeTiffFile(spec);
    TiffPicture picture;
    ASSERT_TRUE(Reads(whole, picture, nullptr));
    EXPECT_TRUE(picture.marker);
    ASSERT_EQ(picture.header.size(), 40960u);
    EXPECT_EQ(std::string(picture.header.data()), "\\*File list\r\n");
    for (std::size_t size = 0; size < whole.size(); size += 97) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
        EXPECT_FALSE(Reads(cut, picture, nullptr)) << size;
    }
}

TEST(TiffReader, ThePixelsMustFitInTheFileBeforeTheyAreMade) {
    TiffFileSpec spec = RampFile(16, 16);
    const std::vector<std::uint8_t> small = MakeTiffFile(spec);
    // The same directory claiming 3000 x 3000 pixels.
    std::vector<std::uint8_t> claims = small;
    for (std::size_t e = 10; e < 10 + 12 * 2; e += 12) {
        claims[e + 8] = 3000 & 0xff;
        claims[e + 9] = 3000 >> 8;
    }
    TiffPicture picture;
    std::string why;
    EXPECT_FALSE(Reads(claims, picture, &why));
    EXPECT_NE(why.find("pixels in a file of"), std::string::npos) << why;
    EXPECT_TRUE(picture.pixels.empty());
}

TEST(TiffPlacementTest, PicturesAreCentredWithTheirFirstRowOnTop) {
    struct Case {
        std::int32_t width, length, x, firstRow;
    };
    const Case cases[] = {
        {200, 100, 412, 433}, {300, 200, 362, 483}, {1024, 768, 0, 767},
        {1, 1, 511, 384},     {201, 101, 411, 434},
    };
    for (const Case& c : cases) {
        const TiffPlacement at = CentredPlacement(c.width, c.length);
        EXPECT_EQ(at.x, c.x) << c.width << " x " << c.length;
        EXPECT_EQ(at.firstRow, c.firstRow) << c.width << " x " << c.length;
    }
}

class TiffImportTest : public PictureTest {
protected:
    // Writes the file and runs the import on it.
    bool Import(const TiffFileSpec& spec, const char* stored = "c:\\import\\picture.tif") {
        const std::vector<std::uint8_t> bytes = MakeTiffFile(spec);
        std::ofstream(HostFile(stored), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        job = std::make_unique<TiffImport>(FileName(stored));
        return job->Run();
    }

    std::unique_ptr<TiffImport> job;
};

TEST_F(TiffImportTest, APictureIsDrawnCentredWithItsOwnColours) {
    OfflineContext context(DataContext::OL);
    const TiffFileSpec spec = RampFile(200, 100);
    ASSERT_TRUE(Import(spec));
    EXPECT_TRUE(Boxes().empty());
    int wrong = 0;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 200; ++c)
            wrong += display.Pixel(412 + c, 433 - r) != spec.pixels[r * 200 + c];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Pixel(411, 433), Before(411, 433));
    EXPECT_EQ(Pixel(612, 433), Before(612, 433));
    EXPECT_EQ(Pixel(412, 434), Before(412, 434));
    EXPECT_EQ(Pixel(412, 333), Before(412, 333));
    EXPECT_EQ(device.GetPaletteEntry(7), (RGBColor{7, 248, 3}));
    EXPECT_EQ(device.GetPaletteEntry(255), (RGBColor{255, 0, 127}));
    EXPECT_EQ(context.currentCommand(), 57);
}

TEST_F(TiffImportTest, ASquarePictureWithoutTheMarkerIsShownNotConverted) {
    ASSERT_TRUE(Import(RampFile(64, 64)));
    EXPECT_TRUE(job->Destination().IsEmpty());
    EXPECT_EQ(Pixel(480, 767 - 352), job->Picture().pixels[0]);
}

TEST_F(TiffImportTest, UnreadableFilesAndPicturesTooBigAreTold) {
    TiffFileSpec big = RampFile(16, 16);
    big.bigEndian = true;
    EXPECT_FALSE(Import(big));
    EXPECT_EQ(SaidText("Warning"), "Error reading tiff file");

    boxes.clear();
    EXPECT_FALSE(TiffImport(FileName("c:\\import\\missing.tif")).Run());
    EXPECT_EQ(SaidText("Warning"), "Error reading tiff file");

    boxes.clear();
    EXPECT_TRUE(Import(RampFile(1100, 10)));
    EXPECT_EQ(SaidText("Warning"), "Image too big to display");
    EXPECT_EQ(Changed(), 0);
}

TEST_F(TiffImportTest, TheScreenExportReadsBackAsTheScreen) {
    TiffExport out{FileName("c:\\export\\screen.tif")};
    HostFile("c:\\export\\screen.tif");
    out.SetScreen(true);
    out.SetDescription("round trip");
    ASSERT_TRUE(out.Run());
    TiffImport in{FileName("c:\\export\\screen.tif")};
    ASSERT_TRUE(in.ReadFile());
    const TiffPicture& p = in.Picture();
    ASSERT_EQ(p.width, 1024);
    ASSERT_EQ(p.length, 768);
    int wrong = 0;
    for (int r = 0; r < 768; ++r)
        for (int x = 0; x < 1024; ++x) wrong += p.pixels[r * 1024 + x] != Pixel(x, 767 - r);
    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(p.palette[i], palette[i].red) << i;
        EXPECT_EQ(p.palette[512 + i], palette[i].blue) << i;
    }
    // Shown again: the picture does not move.
    in.Show(device);
    EXPECT_EQ(Changed(), 0);
}

}  // namespace
