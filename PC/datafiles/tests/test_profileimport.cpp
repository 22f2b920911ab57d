// The profile import: a set of scan-line files becomes a 512 x 512 image whose header reads back
// with consistent sizes; the description files' forms; sets that are missing files, too short or
// too large are refused with a box and write nothing; corrupted sets never crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "PC/datafiles/profileimport.h"
#include "PC/datafiles/tests/asciifixture.h"
#include "PC/params/listkinds.h"
#include "PC/params/listset.h"
#include "PC/plists/ibmlists.h"

namespace {

using namespace asciitest;

std::string TopText(int lines, const std::string& size, const std::string& notes) {
    std::string text = "profile\r\n " + std::to_string(lines) + "\r\n " + size + "\r\n";
    for (int i = 4; i <= 13; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text + notes;
}

std::int16_t Sample(int row, int i) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(row * 1000 + i));
}

std::string LineFile(int samples, int row, int stored) {
    std::string bytes = "header.";
    bytes += static_cast<char>(samples & 0xff);
    bytes += static_cast<char>(samples >> 8);
    for (int i = 0; i < stored; ++i) {
        const auto v = static_cast<std::uint16_t>(Sample(row, i));
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>(v >> 8);
    }
    return bytes;
}

class ProfileImportTest : public AsciiTest {
protected:
    // Writes d\scan.top, d\scan.mbd and d\scan1.dat .. d\scanN.dat.
    void WriteSet(int lines, int samples, const std::string& mbd = "4000\r\n",
                  const std::string& notes = "\"x\"\r\n\"y\"\r\n\"z\"\r\n") {
        std::filesystem::create_directories(
            FileName("c:\\d\\x.x")
                .HostPath()
                .substr(0, FileName("c:\\d\\x.x").HostPath().size() - 4));
        Write(FileName("c:\\d\\scan.top").HostPath(), TopText(lines, "1.5", notes));
        Write(FileName("c:\\d\\scan.mbd").HostPath(), mbd);
        for (int k = 1; k <= lines; ++k)
            Write(FileName(("c:\\d\\scan" + std::to_string(k) + ".dat").c_str()).HostPath(),
                  LineFile(samples, k, samples));
    }
    bool Import() {
        ProfileImport job{FileName("c:\\d\\scan.dat"), FileName("c:\\out.dat")};
        return job.Run();
    }
    bool OutputExists() { return std::filesystem::exists(FileName("c:\\out.dat").HostPath()); }
};

TEST_F(ProfileImportTest, ScanLinesBecomeA512SquareImage) {
    WriteSet(100, 400);
    ASSERT_TRUE(Import()) << boxes.All();
    auto file = OpenFile("c:\\out.dat");
    ListSet* set = file->GetPlists();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Kind(), file_ibm_plist::kKind);
    EXPECT_EQ(set->start_context()->AsLong(), 4);
    EXPECT_EQ(std::string(ListKindName(26)), "IBM image list");
    EXPECT_NE(Read(FileName("c:\\out.dat").HostPath()).find("\\*IBM image list\r\n"),
              std::string::npos);
    ASSERT_EQ(set->DataListCount(), 1);
    auto* image = dynamic_cast<ibm_image_plist*>(set->DataList(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->samps_line()->AsLong(), 512);
    EXPECT_EQ(image->number_of_lines()->AsLong(), 512);
    EXPECT_EQ(image->data_length()->AsLong(), 524288);
    EXPECT_EQ(image->bytes_pixel()->AsLong(), 2);
    EXPECT_FLOAT_EQ(image->z_scale()->AsFloat(), 32768);
    EXPECT_FLOAT_EQ(image->scan_size()->AsFloat(), 1500);
    char* note = nullptr;
    image->note()->GetString(note);
    EXPECT_STREQ(note, "xyz");
    std::string why;
    EXPECT_TRUE(CheckImportSizes(*set, &why)) << why;
    file->SelectList(image);
    ASSERT_EQ(file->DataSize(), 524288u);
    const auto* pixels = static_cast<const std::int16_t*>(file->GetData());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], Sample(1, 0));
    EXPECT_EQ(pixels[511 * 512 + 511], Sample(100, 399));
}

TEST_F(ProfileImportTest, DescriptionTextsGiveLinesSizeAndNote) {
    const std::string longLine(45, 'q');
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::int64_t lines;
        std::string note;
    } cases[] = {
        {"quoted", TopText(3, "2", "\"a\"\r\n\"b\"\r\n\"c\"\r\n"), true, 3, "abc"},
        {"no closing quote", TopText(3, "2", "\"a\r\nb\"c\"\r\n\"c\"\"\r\n"), true, 3, "acc"},
        {"no quote", TopText(3, "2", "ab\ncd\nef\n"), true, 3, "abcdef"},
        {"LF only", "p\n 7\n 1\n", true, 7, ""},
        {"a long line counts twice", "p\n" + longLine + "\n 1\n", false, 0, ""},
        {"zero lines", TopText(0, "1", ""), false, 0, ""},
        {"too many lines", TopText(70000, "1", ""), false, 0, ""},
        {"no number", "p\nxx\n", false, 0, ""},
        {"empty", "", false, 0, ""},
    };
    for (const auto& c : cases) {
        ProfileTop top;
        std::string why;
        EXPECT_EQ(ParseProfileTop(c.text, top, &why), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(top.lines, c.lines) << c.name;
        EXPECT_EQ(top.note, c.note) << c.name;
    }
    double z = 0;
    EXPECT_TRUE(ParseProfileMbd("8000\r\n", z, nullptr));
    EXPECT_DOUBLE_EQ(z, 65536);
    EXPECT_FALSE(ParseProfileMbd("none\r\n", z, nullptr));
}

TEST_F(ProfileImportTest, BrokenSetsAreRefusedWithABoxAndWriteNothing) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* box;
    } cases[] = {
        {"no .top", [] { std::filesystem::remove(FileName("c:\\d\\scan.top").HostPath()); },
         "Error opening file"},
        {"no .mbd", [] { std::filesystem::remove(FileName("c:\\d\\scan.mbd").HostPath()); },
         "Error opening file"},
        {"no line 7", [] { std::filesystem::remove(FileName("c:\\d\\scan7.dat").HostPath()); },
         "Error opening file"},
        {"short line 5",
         [] { Write(FileName("c:\\d\\scan5.dat").HostPath(), LineFile(16, 5, 15)); },
         "Scan line 5 holds fewer than 16 samples"},
        {"zero samples", [] { Write(FileName("c:\\d\\scan1.dat").HostPath(), LineFile(0, 1, 0)); },
         "The first scan-line file gives 0 samples per line"},
        {"no Z count", [] { Write(FileName("c:\\d\\scan.mbd").HostPath(), "?\r\n"); },
         "The profile's .mbd file gives no Z count"},
    };
    for (const auto& c : cases) {
        WriteSet(8, 16);
        c.spoil();
        boxes.texts.clear();
        EXPECT_FALSE(Import()) << c.name;
        EXPECT_EQ(boxes.All(), std::string(c.box) + "\n") << c.name;
        EXPECT_FALSE(OutputExists()) << c.name;
    }
}

// Sizes are bounded before anything is allocated: the largest count of lines and samples.
TEST_F(ProfileImportTest, HugeSetsAreRefusedBeforeAllocating) {
    class Files : public ProfileFiles {
    public:
        bool Top(std::string& b) override { return (b = TopText(65535, "1", ""), true); }
        bool Mbd(std::string& b) override { return (b = "1\n", true); }
        bool Line(std::int64_t, std::string& b) override {
            return (b = LineFile(65535, 1, 0), true);
        }
    } files;
    ProfileSet set;
    std::string why;
    EXPECT_FALSE(ReadProfileSet(files, set, &why));
    EXPECT_EQ(why, "The profile is too large to import");
    EXPECT_TRUE(set.values.empty());
}

TEST_F(ProfileImportTest, CorruptedSetsFailWithABoxOrImport) {
    std::mt19937 random(29);
    for (int round = 0; round < 30; ++round) {
        WriteSet(4, 12);
        const char* names[] = {"c:\\d\\scan.top", "c:\\d\\scan.mbd", "c:\\d\\scan1.dat",
                               "c:\\d\\scan3.dat"};
        const std::string path = FileName(names[random() % 4]).HostPath();
        std::string bytes = Read(path);
        if (round % 2 == 0) {
            bytes.resize(bytes.empty() ? 0 : random() % bytes.size());
        } else {
            for (int k = 0; k < 6 && !bytes.empty(); ++k)
                bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        }
        Write(path, bytes);
        boxes.texts.clear();
        std::filesystem::remove(FileName("c:\\out.dat").HostPath());
        if (Import()) {
            auto file = OpenFile("c:\\out.dat");
            std::string why;
            EXPECT_TRUE(CheckImportSizes(*file->GetPlists(), &why)) << "round " << round;
        } else {
            EXPECT_FALSE(boxes.texts.empty()) << "round " << round << " failed silently";
            EXPECT_FALSE(OutputExists()) << "round " << round;
        }
        DebugLines::Take();
    }
}

}  // namespace
