// The picture commands once their dialog is answered: where they keep the names chosen, what
// they write, and what they tell when there is nothing to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/datafiles/jpegexport.h"
#include "PC/datafiles/picturecommands.h"
#include "PC/datafiles/tests/picturetest.h"
#include "PC/offline/fileset.h"
#include "PC/offline/offline.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "PC/plists/install.h"
#include "System/heap.h"

namespace {

// A data file held in memory as the current off-line file: one image of samples of one value
// under an image list with a note and "Z magnify" 2.
class CurrentImageFile : public FileContext {
public:
    CurrentImageFile(std::int32_t columns, std::int32_t rows, std::int16_t value)
        : debug_(), handle_(std::make_unique<filehand>(FileName("c:\\capture\\sample.001"))) {
        dftest::InstallListKinds();
        const std::string section =
            "\\*Image list\r\n\\Bytes/pixel: 2\r\n\\Note: Grating sample, tip 7\r\n"
            "\\Samps/line: " +
            std::to_string(columns) + "\r\n\\Number of lines: " + std::to_string(rows) +
            "\r\n\\Scan size: 10 10 ~m\r\n\\Line direction: Retrace\r\n"
            "\\Image data: Height\r\n\\Z magnify image: 2\r\n\\Z scale: 2000 nm (65535)\r\n";
        std::string header = std::string(dftest::kFileList) + dftest::kScanList +
                             dftest::kScannerList + section + dftest::kEndLine + '\x1a';
        header.resize(kDataFileHeaderSize, '\0');
        heap* h = new (heap::Default()) heap("picture test", heap::Growable);
        char* cursor = header.data();
        ListSet* set = ReadFileHeader(h, cursor, header.data(), header.data() + header.size());
        if (set == nullptr) {
            delete h;
            ADD_FAILURE() << "the test header does not read: " << dftest::DebugLines::Take();
            return;
        }
        handle_->Clear().SetPlists(set).SelectList(set->DataList(0));
        const std::vector<std::int16_t> samples(static_cast<std::size_t>(columns) * rows, value);
        handle_->SetData(samples.data(), samples.size() * sizeof(std::int16_t));
        FileSet::SetCurrent(this);
    }
    ~CurrentImageFile() override { FileSet::SetCurrent(nullptr); }

    bool IsOpen() const override { return true; }
    filehand* Handle() const override { return handle_.get(); }

private:
    dftest::DebugLines debug_;
    std::unique_ptr<filehand> handle_;
};

class PictureCommandTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        system = std::make_unique<system_plist>();
        system->Init();
        Psystem = system.get();
        offline = std::make_unique<OfflineParms>();
        offline->InitParms();
        // The list's own entries of the picture commands.
        for (const int tag : {kTagTiffSource, kTagTiffDestination, kTagTiffExport, kTagJpegExport})
            dynamic_cast<parm_string*>(offline->search(tag, true))->SetText(".");
        offlineParms = offline.get();
    }
    void TearDown() override {
        offlineParms = nullptr;
        Psystem = nullptr;
        PictureTest::TearDown();
    }

    std::string Entry(int tag) const {
        return dynamic_cast<parm_string*>(offline->search(tag, false))->GetText();
    }
    std::string DestinationDir() const {
        return dynamic_cast<parm_string*>(
                   system->search(system_plist::kCurrentDestinationDosPath, false))
            ->GetText();
    }

    std::unique_ptr<system_plist> system;
    std::unique_ptr<OfflineParms> offline;
};

TEST_F(PictureCommandTest, AnExportKeepsItsDestinationAndItsDirectoryWhenThatExists) {
    const std::string host = HostFile("c:\\shots\\one.tif");
    PictureExportChoice choice;
    choice.destination = FileName("c:\\shots\\one.tif");
    ASSERT_TRUE(RunTiffExport(choice));
    EXPECT_EQ(ReadBytes(host).size(), 2660u + 786432u);  // no note without a current image
    EXPECT_EQ(Entry(kTagTiffExport), "c:\\shots\\one.tif");
    EXPECT_EQ(DestinationDir(), "c:\\shots");

    // A directory that does not exist is kept in the export's entry only.
    choice.destination = FileName("c:\\none\\two.jpg");
    EXPECT_FALSE(RunJpegExport(choice));
    EXPECT_EQ(SaidText("Error"), "Error opening file");
    EXPECT_EQ(Entry(kTagJpegExport), "c:\\none\\two.jpg");
    EXPECT_EQ(DestinationDir(), "c:\\shots");
    EXPECT_EQ(Entry(kTagTiffExport), "c:\\shots\\one.tif");
}

TEST_F(PictureCommandTest, TheJpegOfTheCurrentImageNeedsOne) {
    const std::string host = HostFile("c:\\shots\\image.jpg");
    PictureExportChoice choice;
    choice.destination = FileName("c:\\shots\\image.jpg");
    choice.screen = false;
    EXPECT_FALSE(RunJpegExport(choice));
    EXPECT_EQ(SaidText("Error"), "No image to export");
    EXPECT_FALSE(std::filesystem::exists(host));
}

TEST_F(PictureCommandTest, TheScreenJpegTakesTheBackgroundChoice) {
    const std::string host = HostFile("c:\\shots\\screen.jpg");
    PictureExportChoice choice;
    choice.destination = FileName("c:\\shots\\screen.jpg");
    choice.reverse = true;
    ASSERT_TRUE(RunJpegExport(choice));
    EXPECT_GT(ReadBytes(host).size(), 1000u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PictureCommandTest, TheScreenTiffCarriesTheCurrentImagesNoteWithoutASecondFile) {
    const CurrentImageFile file(64, 64, 0);
    const std::string host = HostFile("c:\\shots\\noted.tif");
    PictureExportChoice choice;
    choice.destination = FileName("c:\\shots\\noted.tif");
    ASSERT_TRUE(RunTiffExport(choice));
    const std::vector<std::uint8_t> bytes = ReadBytes(host);
    const std::string note = "Grating sample, tip 7";
    ASSERT_EQ(bytes.size(), 512 + 22 + 2148 + 786432u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[512])), note);
}

TEST_F(PictureCommandTest, TheCurrentImageIsReadWithItsSizeBlockAndMagnification) {
    const CurrentImageFile file(300, 200, 16384);
    JpegImage image;
    ASSERT_TRUE(CurrentJpegImage(image));
    EXPECT_EQ(image.width, 300);
    EXPECT_EQ(image.height, 200);
    EXPECT_GE(image.bytes, 300u * 200u * 2u);
    EXPECT_DOUBLE_EQ(image.zMagnify, 2);
    EXPECT_EQ(JpegColourIndex(image.samples[0], JpegColourFactor(image.zMagnify)), 150);

    if (!HaveTool("djpeg")) GTEST_SKIP() << "djpeg is not installed (./test installs it)";
    const std::string host = HostFile("c:\\shots\\image.jpg");
    PictureExportChoice choice;
    choice.destination = FileName("c:\\shots\\image.jpg");
    choice.screen = false;
    ASSERT_TRUE(RunJpegExport(choice));
    const auto [out, status] = RunTool("djpeg -pnm '" + host + "' | head -c 15");
    EXPECT_EQ(out.substr(0, 11), "P6\n300 200\n") << out;
}

}  // namespace
