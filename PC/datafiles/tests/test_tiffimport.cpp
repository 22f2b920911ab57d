// The TIFF import: which files the reader takes and refuses, pictures drawn centred with their
// own colour map, the screen export read back, and square pictures with the private marker and
// header block made data files again.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/datafiles/tests/picturetest.h"
#include "PC/datafiles/tests/tifftestfile.h"
#include "PC/datafiles/tiffexport.h"
#include "PC/datafiles/tiffimport.h"
#include "PC/offline/offline.h"
#include "PC/params/listset.h"

namespace {

using namespace dftest;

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
        std::uint32_t rowsPerStrip = 0;
    };
    const Case cases[] = {
        {"one strip", 200, 100, 1, false},
        {"four strips", 64, 64, 4, false},
        {"a strip per row", 30, 20, 20, false},
        {"LONG sides", 300, 200, 8, true},
        {"ten rows in strips of four, the last one short", 30, 10, 0, false, 4},
    };
    for (const Case& c : cases) {
        TiffFileSpec spec = RampFile(c.width, c.length);
        spec.strips = c.strips;
        spec.longSides = c.longSides;
        spec.rowsPerStrip = c.rowsPerStrip;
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

TEST(TiffReader, CorruptedFilesReadOrAreRefusedWithAReason) {
    TiffFileSpec spec = RampFile(24, 24);
    spec.strips = 3;
    const std::vector<std::uint8_t> whole = MakeTiffFile(spec);
    std::mt19937 random(29);
    int refused = 0;
    for (int run = 0; run < 500; ++run) {
        std::vector<std::uint8_t> bytes = whole;
        // A few bytes of the header and directory, where a change matters, set at random.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c)
            bytes[random() % 240] = static_cast<std::uint8_t>(random());
        TiffPicture picture;
        std::string why;
        if (Reads(bytes, picture, &why)) {
            EXPECT_EQ(picture.pixels.size(),
                      static_cast<std::size_t>(picture.width) * picture.length)
                << run;
        } else {
            EXPECT_FALSE(why.empty()) << run;
            ++refused;
        }
    }
    EXPECT_GT(refused, 50);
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

// ---- square pictures with the private header become data files ----------------------------------

// A 64 x 64 picture whose header block holds the lists given (after the file list).
TiffFileSpec MarkedFile(const std::string& lists) {
    TiffFileSpec spec = RampFile(64, 64);
    spec.strips = 8;
    spec.marker = true;
    spec.header = HeaderRegion(std::string(kFileList) + kScanList + kScannerList + lists);
    return spec;
}

std::string Image64(const std::string& more = "") {
    return ImageList(64, 64, "\\Data length: 8192\r\n\\Note: from a picture\r\n" + more);
}

class TiffDataFileTest : public DataFileTest {
protected:
    // Reads the described file and writes the data file c:\out.001; its handle when it was written.
    bool Convert(const TiffFileSpec& spec) {
        const std::vector<std::uint8_t> bytes = MakeTiffFile(spec);
        MemoryTiffSource source(bytes.data(), bytes.size());
        picture = TiffPicture{};
        std::string why;
        if (!ReadTiff(source, picture, &why)) {
            ADD_FAILURE() << why;
            return false;
        }
        Write(root / "in.tif", std::string(bytes.begin(), bytes.end()));
        TiffImport job{FileName("c:\\in.tif")};
        return job.ReadFile() && job.WriteDataFile(FileName("c:\\out.001"));
    }

    TiffPicture picture;
};

TEST_F(TiffDataFileTest, APictureBecomesItsImageListsDataLastRowFirst) {
    TiffFileSpec spec = MarkedFile(Image64());
    spec.pixels[63 * 64 + 0] = 64;  // the last row's first pixel
    spec.pixels[63 * 64 + 1] = 200;
    spec.pixels[0] = 128;  // the first row's first pixel
    spec.pixels[1] = 0;
    spec.pixels[2] = 255;
    ASSERT_TRUE(Convert(spec)) << DebugLines::Take();

    filehand in(FileName("c:\\out.001"));
    ListSet* set = in.Open().GetPlists();
    ASSERT_NE(set, nullptr) << DebugLines::Take();
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(in.SamplesPerLine(0), 64);
    EXPECT_EQ(in.Lines(0), 64);
    const auto* data = static_cast<const std::int16_t*>(in.ImageBlock(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], -16384);
    EXPECT_EQ(data[1], 18432);
    EXPECT_EQ(data[63 * 64 + 0], 0);
    EXPECT_EQ(data[63 * 64 + 1], -32768);
    EXPECT_EQ(data[63 * 64 + 2], 32512);
    for (int r = 1; r < 63; ++r)
        ASSERT_EQ(data[r * 64 + 5], (spec.pixels[(63 - r) * 64 + 5] - 128) * 256) << r;
    EXPECT_NE(Read(root / "out.001").find("\\Note: from a picture\r\n"), std::string::npos);
    EXPECT_EQ(fs::file_size(root / "out.001"), 40960u + 8192u);
}

TEST_F(TiffDataFileTest, AHeaderThatDoesNotDescribeThePictureWritesNothing) {
    struct Case {
        const char* name;
        std::string lists;
    };
    const Case cases[] = {
        {"other width", ImageList(32, 64, "\\Data length: 4096\r\n")},
        {"other length", ImageList(64, 32, "\\Data length: 4096\r\n")},
        {"four bytes a pixel",
         "\\*Dadi image list\r\n\\Bytes/pixel: 4\r\n\\Samps/line: 64\r\n\\Number of lines: "
         "64\r\n\\Data length: 16384\r\n"},
        {"data length too short", ImageList(64, 64, "\\Data length: 8000\r\n")},
        {"data length too long", ImageList(64, 64, "\\Data length: 9000\r\n")},
        {"no image list", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Convert(MarkedFile(c.lists))) << c.name;
        EXPECT_FALSE(fs::exists(root / "out.001")) << c.name;
        EXPECT_NE(DebugLines::Take().find("out.001 not written"), std::string::npos) << c.name;
    }
    TiffFileSpec garbage = MarkedFile(Image64());
    garbage.header = "not a header";
    EXPECT_FALSE(Convert(garbage));
    EXPECT_FALSE(fs::exists(root / "out.001"));
}

TEST_F(TiffDataFileTest, OtherDataListsOfTheHeaderAreLeftOut) {
    ASSERT_TRUE(Convert(MarkedFile(Image64() + ImageList(128, 128, "\\Note: second\r\n"))))
        << DebugLines::Take();
    filehand in(FileName("c:\\out.001"));
    ListSet* set = in.Open().GetPlists();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Count(), 1);
    EXPECT_EQ(Read(root / "out.001").find("\\Note: second"), std::string::npos);
}

TEST_F(TiffImportTest, CancellingTheOutputNameFailsTheImport) {
    // Without an operator the file selection answers Cancel.
    EXPECT_FALSE(Import(MarkedFile(Image64())));
    EXPECT_EQ(SaidText("Error"), "TIFF import failed");
    EXPECT_EQ(Changed(), 0) << "a marked picture is not shown";
}

}  // namespace
