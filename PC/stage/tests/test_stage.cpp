// The stage object's stage list: made and published with the stage, loaded from the stage file
// at start-up (empty axis formats filled), written back at shutdown unless positions are not to
// be saved, and the fatal ends of an unreadable or unwritable stage file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "PC/params/equipplist.h"
#include "PC/params/parmlist.h"
#include "PC/plists/stage.h"
#include "PC/stage/stage.h"
#include "System/fatal.h"
#include "System/tests/instrumentroot.h"

namespace {

std::string FatalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return {};
}

// A stage in a scratch instrument directory whose list directory is c:\par.
class StageObject : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_ / "par");
        parmlist::SetMainParameterPathSource([] { return "c:\\par"; });
        equip_.InitParms();
        Pequip = &equip_;
    }
    void TearDown() override {
        parmlist::SetMainParameterPathSource(nullptr);
        Pequip = savedEquip_;
    }
    void WriteStageFile(const std::string& text, const char* name = "stage.par") const {
        std::ofstream(root_ / "par" / name, std::ios::binary) << text;
    }
    std::string StageFile(const char* name = "stage.par") const {
        std::ifstream in(root_ / "par" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Has(const std::string& text, const std::string& line) {
        return text.find(line) != std::string::npos;
    }

    ScopedInstrumentRoot root_{"stage_test"};
    equip_plist equip_;

private:
    equip_plist* savedEquip_ = Pequip;
};

TEST_F(StageObject, TheStageMakesPublishesAndDeletesTheOneStageList) {
    ASSERT_EQ(Pstage, nullptr);
    const struct {
        int microscope;
        int entries;
    } cases[] = {{12, 303}, {15, 372}};
    for (const auto& c : cases) {
        equip_.microscope()->set_value(c.microscope);
        {
            Stage stage;
            ASSERT_NE(stage.List(), nullptr);
            EXPECT_EQ(Pstage, stage.List());
            EXPECT_EQ(stage.List()->ItemCount(), c.entries);
            EXPECT_EQ(stage.StageFile(), "stage.par");
        }
        EXPECT_EQ(Pstage, nullptr);
    }
}

TEST_F(StageObject, StartupLoadsTheStageFileAndFillsEmptyAxisFormats) {
    const struct {
        int microscope;
        const char* file;
        const char* x;
        const char* y;
    } cases[] = {
        {11, "", "%.3hf", "%.1hf"},  // the polar stage shows X to the thousandth
        {12, "", "%.1hf", "%.1hf"},
        {11, "\\X format: %.2f\r\n\\Y format: %.0f\r\n", "%.2f", "%.0f"},
    };
    for (const auto& c : cases) {
        equip_.microscope()->set_value(c.microscope);
        WriteStageFile(std::string("\\*Stage list\r\n\\Stage center Y origin: -500\r\n") + c.file);
        Stage stage;
        stage.startup();
        stage_plist& list = *stage.List();
        EXPECT_STREQ(list.x_format()->GetText(), c.x) << c.microscope << " " << c.file;
        EXPECT_STREQ(list.y_format()->GetText(), c.y) << c.microscope << " " << c.file;
        EXPECT_STREQ(list.optics_format()->GetText(), "%.1hf");
        EXPECT_STREQ(list.spm_format()->GetText(), "%.1hf");
        EXPECT_STREQ(list.aux_format()->GetText(), "");
        EXPECT_EQ(list.stage_center_y_origin()->get_value(1), -500);
    }
}

TEST_F(StageObject, AStageFileThatCannotBeReadIsFatalAtStartup) {
    const struct {
        const char* file;    // null: none
        const char* chosen;  // the stage's file name
        const char* message;
    } cases[] = {
        {nullptr, "stage.par", "Error reading stage.par"},
        {"\\*Robot list\r\n\\Move retries: 3\r\n", "stage.par", "Error reading stage.par"},
        {"\\*Stage list\r\n", "wren.par", "Error reading wren.par"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(root_ / "par" / "stage.par");
        if (c.file != nullptr) WriteStageFile(c.file);
        Stage stage;
        stage.SetStageFile(c.chosen);
        EXPECT_EQ(FatalOf([&] { stage.startup(); }), c.message) << c.chosen;
    }
}

TEST_F(StageObject, ShutdownWritesTheStageFileUnlessPositionsAreNotSaved) {
    equip_.microscope()->set_value(12);
    WriteStageFile("\\*Stage list\r\n\\Stage center Y origin: -500\r\n");
    Stage stage;
    stage.startup();
    stage_plist& list = *stage.List();
    EXPECT_EQ(list.stage_y_origin()->get_value(1), -500);
    list.tip_x_count()->set_value(12.5f, 1, 1);

    EXPECT_EQ(stage.SetMode(6), 0);
    stage.shutdown();
    EXPECT_EQ(StageFile(), "\\*Stage list\r\n\\Stage center Y origin: -500\r\n");

    EXPECT_EQ(stage.SetMode(5), 0);
    stage.shutdown();
    const std::string saved = StageFile();
    EXPECT_TRUE(Has(saved, "\\Stage center Y origin: -500\r\n")) << saved;
    EXPECT_TRUE(Has(saved, "\\Stage Y origin: -500\r\n")) << saved;  // read once: now its own
    EXPECT_TRUE(Has(saved, "\\Tip X count: 12.5\r\n")) << saved;
    EXPECT_TRUE(Has(saved, "\\X format: %.1hf\r\n")) << saved;
    EXPECT_TRUE(Has(saved, "\\Controller address: 210\r\n")) << saved;

    // Read again, the saved file gives the same list.
    Stage again;
    again.startup();
    EXPECT_EQ(again.List()->TextForm(), list.TextForm());
}

TEST_F(StageObject, AStageFileThatCannotBeWrittenIsFatalAtShutdown) {
    WriteStageFile("\\*Stage list\r\n");
    Stage stage;
    stage.startup();
    stage.SetStageFile("gone\\stage.par");  // a directory that does not exist
    EXPECT_EQ(FatalOf([&] { stage.shutdown(); }), "Error writing gone\\stage.par");
    EXPECT_TRUE(stage.SavePositions(-3, false));
}

TEST_F(StageObject, ModesTheStageDoesNotHandleGoToALinkWithoutController) {
    Stage stage;
    EXPECT_EQ(stage.SetMode(3), -71);  // "Unknown stage error"
    EXPECT_EQ(stage.SetMode(24), -71);
    EXPECT_EQ(stage.SetMode(6), 0);
}

// Analog inputs: a link without a controller reads nothing; a link with a source reads it, and
// the stage's first axis link is that link once it is put in slot 0.
TEST_F(StageObject, AnalogReadsComeFromTheLinkInSlotZero) {
    Stage stage;
    std::uint8_t value = 7;
    EXPECT_EQ(stage.GetAxisLink(0)->ReadAnalog(3, value), 1);
    EXPECT_EQ(value, 0);
    AnalogSourceLink link([](int channel) { return static_cast<std::uint8_t>(channel * 50); });
    stage.SetAxisLink(0, &link);
    EXPECT_EQ(stage.GetAxisLink(0)->ReadAnalog(3, value), 0);
    EXPECT_EQ(value, 150);
    EXPECT_EQ(stage.GetAxisLink(0)->ReadAnalog(4, value), 0);
    EXPECT_EQ(value, 200);
    AnalogSourceLink empty({});
    EXPECT_EQ(empty.ReadAnalog(3, value), 1);
}

}  // namespace
