// The picture commands once their dialog is answered: where they keep the names chosen, what
// they write, and what they tell when there is nothing to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PC/datafiles/picturecommands.h"
#include "PC/datafiles/tests/picturetest.h"
#include "PC/offline/offline.h"
#include "PC/params/parm.h"
#include "PC/params/systemplist.h"

namespace {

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

}  // namespace
