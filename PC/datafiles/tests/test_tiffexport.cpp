// The TIFF export of the screen: the file of a known screen byte for byte (its header block
// against a golden, its pixels against the picture), the layout rules for descriptions of every
// length, the "Reverse" background, what tiffinfo reads, and the failures that leave no file.
// Regenerating the golden header: QUILL_UPDATE_GOLDEN=1 ./datafiles_pictures_test.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PC/datafiles/tests/picturetest.h"
#include "PC/datafiles/tiffexport.h"

namespace {

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return U16(b, at) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

struct DirEntry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};

std::vector<DirEntry> Directory(const std::vector<std::uint8_t>& file) {
    std::vector<DirEntry> entries;
    const std::uint32_t at = U32(file, 4);
    for (std::uint16_t i = 0; i < U16(file, at); ++i) {
        const std::size_t e = at + 2 + 12u * i;
        entries.push_back({U16(file, e), U16(file, e + 2), U32(file, e + 4), U32(file, e + 8)});
    }
    return entries;
}

DirEntry Find(const std::vector<DirEntry>& entries, std::uint16_t tag) {
    for (const DirEntry& e : entries)
        if (e.tag == tag) return e;
    ADD_FAILURE() << "no tag " << tag;
    return {};
}

bool MatchesGoldenBytes(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    const std::string path = std::string(PICTURES_GOLDEN_DIR) + name;
    if (const char* update = std::getenv("QUILL_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return true;
    }
    return ReadBytes(path) == bytes;
}

class TiffExportTest : public PictureTest {
protected:
    std::vector<std::uint8_t> Export(const std::string& description, bool reverse = false) {
        const std::string host = HostFile(kDestination);
        TiffExport job{FileName(kDestination)};
        job.SetScreen(true);
        job.SetReverse(reverse);
        job.SetDescription(description);
        EXPECT_TRUE(job.Run()) << description;
        return ReadBytes(host);
    }

    static constexpr const char* kDestination = "c:\\export\\screen.tif";
};

TEST_F(TiffExportTest, KnownScreenWithANoteOf15CharactersIsItsGoldenHeaderThenThePicture) {
    const std::vector<std::uint8_t> file = Export("Grating, tip 7.");
    ASSERT_EQ(file.size(), 789108u);
    const std::vector<std::uint8_t> header(file.begin(), file.begin() + 2676);
    EXPECT_TRUE(MatchesGoldenBytes(header, "tiff_screen_header.bin"));
    const std::uint8_t start[] = {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x12, 0x00};
    EXPECT_EQ(std::memcmp(file.data(), start, sizeof start), 0);
    // Row r of the file is device row 767 - r.
    int wrong = 0;
    for (int r = 0; r < 768; ++r)
        for (int x = 0; x < 1024; ++x)
            wrong += file[2676 + static_cast<std::size_t>(r) * 1024 + x] != Pixel(x, 767 - r);
    EXPECT_EQ(wrong, 0);
}

TEST_F(TiffExportTest, DirectoryHolds18EntriesInTagOrderWithStripsAndColourMap) {
    const std::vector<std::uint8_t> file = Export("Grating, tip 7.");
    const std::vector<DirEntry> entries = Directory(file);
    const std::uint16_t tags[] = {254, 256, 257, 258, 259, 262, 270, 271, 272,
                                  273, 277, 278, 279, 282, 283, 284, 296, 320};
    ASSERT_EQ(entries.size(), std::size(tags));
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].tag, tags[i]) << i;
    EXPECT_EQ(U32(file, 10 + 18 * 12), 0u) << "next directory";
    for (std::size_t at = 230; at < 512; ++at) ASSERT_EQ(file[at], 0) << at;

    const std::uint32_t h = 2676;
    const DirEntry offsets = Find(entries, 273), counts = Find(entries, 279);
    ASSERT_EQ(offsets.count, 96u);
    ASSERT_EQ(counts.count, 96u);
    for (std::uint32_t k = 0; k < 96; ++k) {
        EXPECT_EQ(U32(file, offsets.value + 4 * k), h + 8192 * k) << k;
        EXPECT_EQ(U16(file, counts.value + 2 * k), 8192) << k;
    }
    const DirEntry map = Find(entries, 320);
    ASSERT_EQ(map.count, 768u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(U16(file, map.value + 2 * i), palette[i].red * 256) << i;
        EXPECT_EQ(U16(file, map.value + 512 + 2 * i), palette[i].green * 256) << i;
        EXPECT_EQ(U16(file, map.value + 1024 + 2 * i), palette[i].blue * 256) << i;
    }
    const DirEntry make = Find(entries, 271), model = Find(entries, 272);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[make.value])), "Ostrand");
    EXPECT_EQ(make.count, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[model.value])), "Corvane G03");
    EXPECT_EQ(model.count, 12u);
    EXPECT_EQ(U32(file, Find(entries, 282).value), 72u);
    EXPECT_EQ(U32(file, Find(entries, 282).value + 4), 1u);
}

TEST_F(TiffExportTest, ShortDescriptionsStandInTheirEntryLongerOnesArePaddedToEven) {
    struct Case {
        std::string text;
        bool inEntry;
        std::uint32_t headerBytes;
    };
    const Case cases[] = {
        {"", true, 2660},       {"abc", true, 2660},     {"abcd", false, 2666},
        {"abcde", false, 2666}, {"abcdef", false, 2668},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> file = Export(c.text);
        ASSERT_EQ(file.size(), c.headerBytes + 786432u) << c.text;
        const DirEntry d = Find(Directory(file), 270);
        EXPECT_EQ(d.count, c.text.size() + 1) << c.text;
        const std::size_t at = c.inEntry ? 10 + 6 * 12 + 8 : d.value;
        if (!c.inEntry) {
            EXPECT_EQ(d.value, 512u) << c.text;
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at])), c.text);
        EXPECT_EQ(U32(file, Find(Directory(file), 273).value), c.headerBytes) << c.text;
    }
}

TEST_F(TiffExportTest, ReverseComplementsOnlyTheGreyEntriesFrom240On) {
    device.SetPaletteEntry(17, {90, 90, 90});  // a grey below 240 stays
    palette[17] = {90, 90, 90};
    const std::vector<std::uint8_t> file = Export("x", true);
    const std::uint32_t map = Find(Directory(file), 320).value;
    for (int i = 0; i < 256; ++i) {
        RGBColor want = palette[i];
        if (i >= 240 && want.red == want.green && want.green == want.blue)
            want = {want.red ^ 255, want.green ^ 255, want.blue ^ 255};
        const RGBColor got{U16(file, map + 2 * i) / 256, U16(file, map + 512 + 2 * i) / 256,
                           U16(file, map + 1024 + 2 * i) / 256};
        EXPECT_EQ(got, want) << "entry " << i;
    }
    EXPECT_EQ(U16(file, map + 2 * 241) / 256, 255 - 17);
    // The device keeps its own palette.
    EXPECT_EQ(device.GetPaletteEntry(241), palette[241]);
}

TEST_F(TiffExportTest, TiffinfoReadsA1024By768PaletteImageOf8RowsPerStrip) {
    if (!HaveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed (./test installs it)";
    Export("Grating, tip 7.");
    const auto [out, status] = RunTool("tiffinfo '" + FileName(kDestination).HostPath() + "'");
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Image Width: 1024 Image Length: 768"), std::string::npos) << out;
    EXPECT_NE(out.find("Bits/Sample: 8"), std::string::npos) << out;
    EXPECT_NE(out.find("palette color"), std::string::npos) << out;
    EXPECT_NE(out.find("Rows/Strip: 8"), std::string::npos) << out;
    EXPECT_NE(out.find("Grating, tip 7."), std::string::npos) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST_F(TiffExportTest, FailuresAreToldAndLeaveTheOldFileAndNoOther) {
    const std::string host = HostFile(kDestination);
    std::ofstream(host) << "old";

    TiffExport overrun{FileName(kDestination)};
    overrun.SetScreen(true);
    overrun.SetDescription(std::string(40000, 'n'));
    EXPECT_FALSE(overrun.Run());
    EXPECT_EQ(SaidText("Error"), "Buffer overrun in data translation");

    boxes.clear();
    TiffExport nowhere{FileName("c:\\missing\\screen.tif")};
    nowhere.SetScreen(true);
    EXPECT_FALSE(nowhere.Run());
    EXPECT_EQ(SaidText("Error"), "Error opening file");

    // A disk that fills part way through the pixels.
    boxes.clear();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    limit.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &limit);
    TiffExport full{FileName(kDestination)};
    full.SetScreen(true);
    const bool ok = full.Run();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(ok);
    EXPECT_EQ(SaidText("Error"), "I/O error, disk full");

    EXPECT_EQ(ReadBytes(host), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(FilesBeside(host), std::vector<std::string>{"screen.tif"});
}

TEST_F(TiffExportTest, WithoutTheScreenFlagOrAScreenNothingIsWritten) {
    const std::string host = HostFile(kDestination);
    TiffExport job{FileName(kDestination)};
    EXPECT_FALSE(job.Run());
    job.SetScreen(true);
    grDevice = nullptr;
    EXPECT_FALSE(job.Run());
    EXPECT_EQ(SaidText("Error"), "No screen to export");
    EXPECT_FALSE(std::filesystem::exists(host));
}

TEST(TiffDescription, TheDualTextOnlyWhileASecondFileIsOpen) {
    EXPECT_EQ(TiffScreenDescription(false, "Grating"), "Grating");
    EXPECT_EQ(TiffScreenDescription(true, "Grating"), "Corvane dual image screen dump");
}

}  // namespace
