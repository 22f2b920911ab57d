// The browser without a screen: pages of 24 over the file list, files that cannot be opened take
// no slot, thumbnail colours and names, and the refusals of the commands on the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/datafiles/browsedb.h"
#include "PC/datafiles/browsescreen.h"
#include "PC/datafiles/browsethumb.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/toolkit/messages.h"

using namespace dftest;

namespace {

// A data file with one w x h image whose samples are given.
std::string ImageFile(int w, int h, const std::vector<std::int16_t>& samples,
                      const std::string& more = "") {
    const std::string block = Bytes(samples);
    const std::string lists =
        std::string(kFileList) + kScanList + kScannerList +
        ImageList(w, h,
                  "\\Data offset: 40960\r\n\\Data length: " + std::to_string(block.size()) +
                      "\r\n" + more);
    return HeaderRegion(lists) + block;
}

// The file manager's side over a fixed list of names in c:\data.
class ListedFiles : public BrowseFiles {
public:
    explicit ListedFiles(std::vector<std::string> names) : names_(std::move(names)) {}
    DirName CurrentDir() override { return DirName("c:\\data"); }
    std::vector<FileName> Files() override {
        std::vector<FileName> out;
        for (const std::string& n : names_) out.emplace_back(("c:\\data\\" + n).c_str());
        return out;
    }
    FileName HighlightedFile() override { return Files().front(); }
    std::vector<std::string> names_;
};

class BrowseScreenTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        fs::create_directories(root / "data");
        browseDb.Reset();
    }
    void TearDown() override {
        delete BrowseScreen::Current();
        SetBrowseFiles(nullptr);
        browseDb.Reset();
        DataFileTest::TearDown();
    }
    std::vector<std::string> MakeFiles(int count) {
        std::vector<std::string> names;
        const std::string bytes = ImageFile(8, 8, Samples(0, 64));
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "img.%03d", i);
            Write(root / "data" / name, bytes);
            names.emplace_back(name);
        }
        return names;
    }
};

TEST_F(BrowseScreenTest, FiftyFilesPageAsTwentyFourTwentyFourAndTwo) {
    SetBrowseFiles(std::make_unique<ListedFiles>(MakeFiles(50)));
    auto* screen = new BrowseScreen;
    screen->ShowPage(FileName("c:\\data\\img.000"));
    EXPECT_EQ(screen->PageCount(), 24);
    screen->PageDown();
    EXPECT_EQ(screen->FirstIndex(), 24);
    EXPECT_EQ(screen->PageCount(), 24);
    screen->PageDown();
    EXPECT_EQ(screen->FirstIndex(), 48);
    EXPECT_EQ(screen->PageCount(), 2);
    screen->PageDown();  // nothing after the last page
    EXPECT_EQ(screen->FirstIndex(), 48);
    screen->PageUp();
    EXPECT_EQ(screen->FirstIndex(), 24);
    screen->PageUp();
    screen->PageUp();  // nothing before the first
    EXPECT_EQ(screen->FirstIndex(), 0);
    EXPECT_EQ(screen->PageFiles().front(), "img.000");
}

TEST_F(BrowseScreenTest, AFileThatCannotBeOpenedTakesNoSlot) {
    std::vector<std::string> names = MakeFiles(30);
    names.insert(names.begin() + 3, "gone.dat");  // listed, but not on disk
    SetBrowseFiles(std::make_unique<ListedFiles>(names));
    auto* screen = new BrowseScreen;
    screen->ShowPage(FileName("c:\\data\\img.000"));
    ASSERT_EQ(screen->PageCount(), 24);
    EXPECT_EQ(screen->PageFiles()[3], "img.003");
    EXPECT_EQ(screen->PageFiles()[23], "img.023");
    screen->PageDown();
    // The next page begins at first index + the thumbnails drawn, so the last one comes again.
    EXPECT_EQ(screen->FirstIndex(), 24);
    EXPECT_EQ(screen->PageCount(), 7);
    EXPECT_EQ(screen->PageFiles().front(), "img.023");
    // Each drawn thumbnail is kept in the database.
    EXPECT_TRUE(fs::exists(root / "data" / "browse" / "img.000"));
    EXPECT_FALSE(fs::exists(root / "data" / "browse" / "gone.dat"));
}

TEST_F(BrowseScreenTest, ThumbnailColoursFollowZMagnify) {
    struct Case {
        double zMagnify;
        std::int16_t sample;
        int colour;
    } cases[] = {{2, 32767, 179}, {2, -32768, 60},   {2, 0, 120},     {1, 32767, 239},
                 {1, -32768, 0},  {300, 32767, 120}, {0, 32767, 239}, {-5, -32768, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailColour(c.sample, ThumbnailFactor(c.zMagnify)), c.colour)
            << "Z magnify " << c.zMagnify << " sample " << c.sample;
}

TEST_F(BrowseScreenTest, ThumbnailsUseBothDimensionsAndCheckTheBlock) {
    struct Case {
        const char* what;
        int w, h;
        std::size_t samples;
        int type;
    } cases[] = {{"square", 128, 128, 128 * 128, kBrowseImage},
                 {"wide", 256, 64, 256 * 64, kBrowseImage},
                 {"block shorter than the header says", 256, 256, 256 * 64, kBrowseUnknown}};
    for (const Case& c : cases) {
        std::vector<std::int16_t> samples(c.samples, 16384);
        std::string file = ImageFile(c.w, c.h, samples, "\\@2:Z magnify: C [Sens. Zscan] 2\r\n");
        if (c.samples != static_cast<std::size_t>(c.w) * c.h) {
            // A header that claims more lines than the block holds.
            file = HeaderRegion(std::string(kFileList) + kScanList + kScannerList +
                                ImageList(c.w, c.h,
                                          "\\Data offset: 40960\r\n\\Data length: " +
                                              std::to_string(c.samples * 2) + "\r\n")) +
                   Bytes(samples);
        }
        Write(root / "data" / "t.dat", file);
        filehand handle(FileName("c:\\data\\t.dat"));
        handle.Open();
        std::vector<std::uint8_t> data;
        EXPECT_EQ(MakeThumbnail(handle, 128, data), c.type) << c.what;
        if (c.type == kBrowseImage) {
            ASSERT_EQ(data.size(), 128u * 128u) << c.what;
        } else {
            EXPECT_TRUE(data.empty()) << c.what;
        }
        handle.Close();
    }
}

TEST_F(BrowseScreenTest, LongNamesAreShortened) {
    EXPECT_EQ(ThumbnailLabel("abcdefghij.12"), "abcdefghij.12");
    EXPECT_EQ(ThumbnailLabel("abcdefghijk.12"), "abcdef...k.12");
    EXPECT_EQ(ThumbnailLabel("abcdefghijklmnopqrst"), "abcdef...qrst");
}

TEST_F(BrowseScreenTest, DualWantsExactlyTwoFiles) {
    SetBrowseFiles(std::make_unique<ListedFiles>(MakeFiles(3)));
    auto* screen = new BrowseScreen;
    screen->ShowPage(FileName("c:\\data\\img.000"));
    screen->SelectAll();
    EXPECT_FALSE(screen->DualView());
    EXPECT_EQ(LastSayMessage::Text(), "Select two and only two files");
    screen->SelectNone();
    EXPECT_FALSE(screen->MultiView());
    EXPECT_EQ(LastSayMessage::Text(), "No files have been selected");
}

TEST_F(BrowseScreenTest, InvertSelectsFilesOffThePageToo) {
    SetBrowseFiles(std::make_unique<ListedFiles>(MakeFiles(30)));
    auto* screen = new BrowseScreen;
    screen->ShowPage(FileName("c:\\data\\img.000"));
    screen->ToggleSlot(0);
    screen->SelectInvert();
    EXPECT_EQ(screen->Selection().Count(), 29);
    EXPECT_FALSE(screen->Marked(0));
    EXPECT_TRUE(screen->Marked(1));
}

}  // namespace
