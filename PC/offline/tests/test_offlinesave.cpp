// offline.par over a run: written with its header alone on a first start, read at start-up,
// written when an offline context ends, and a save that fails told to the operator while the
// program goes on with its settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/offline/offline.h"
#include "PC/toolkit/messages.h"
#include "System/tests/instrumentroot.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct OfflineParFixture : ::testing::Test {
    void SetUp() override {
        list = std::make_unique<OfflineParms>();
        list->Init();
        offlineParms = list.get();
        host = list->HostFileOf(OfflineParms::kFileName);
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        previous = SetMessageBoxAnswerHook([this](const MessageBoxRequest& box) {
            boxes.push_back(box.title + ": " + box.text);
            return true;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook(previous);
        list.reset();
    }
    const ScopedInstrumentRoot root{"quill_offlinepar"};
    std::unique_ptr<OfflineParms> list;
    std::string host;
    std::vector<std::string> boxes;
    MessageBoxAnswerHook previous;
};

}  // namespace

TEST_F(OfflineParFixture, FirstStartWritesTheHeaderAlone) {
    ASSERT_FALSE(std::filesystem::exists(host));
    EXPECT_EQ(LoadOfflineParms(*list), 0);
    EXPECT_EQ(ReadFile(host), "\\*Offline list\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OfflineParFixture, StartUpReadsWhatTheLastContextWrote) {
    list->colorTable()->set_value(5, 1, 1);
    list->rMeanMin()->set_value(-2.5f, 1, 1);
    list->importExportTiffSrc()->SetText("c:\\import\\a.tif");
    delete new OfflineContext;
    EXPECT_EQ(ReadFile(host),
              "\\*Offline list\r\n\\Color table: 5\r\n"
              "\\Import/Export tiff src: c:\\import\\a.tif\r\n\\ R Mean min: -2.5\r\n");
    auto next = std::make_unique<OfflineParms>();
    next->Init();
    ASSERT_EQ(LoadOfflineParms(*next), 0);
    EXPECT_EQ(next->colorTable()->get_value(1), 5);
    EXPECT_EQ(next->rMeanMin()->get_value(1), -2.5f);
    EXPECT_STREQ(next->importExportTiffSrc()->GetText(), "c:\\import\\a.tif");
}

TEST_F(OfflineParFixture, AFileThatCannotBeReadFailsTheLoadAndIsKept) {
    const std::string other = "\\*Stage list\r\n\\Color table: 5\r\n";
    std::ofstream(host, std::ios::binary) << other;
    EXPECT_EQ(LoadOfflineParms(*list), 1);
    EXPECT_EQ(ReadFile(host), other);
    EXPECT_EQ(list->colorTable()->get_value(1), 2);
}

TEST_F(OfflineParFixture, AFailedSaveIsToldAndTheProgramGoesOn) {
    list->colorTable()->set_value(5, 1, 1);
    // A directory where the file should be: the file cannot be replaced.
    std::filesystem::create_directory(host);
    EXPECT_NO_THROW(delete new OfflineContext);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error: Error writing offline.par file");
    EXPECT_TRUE(std::filesystem::is_directory(host));
    // The settings are still there and go out with the next context's end.
    std::filesystem::remove(host);
    delete new OfflineContext;
    EXPECT_EQ(ReadFile(host), "\\*Offline list\r\n\\Color table: 5\r\n");
    EXPECT_EQ(boxes.size(), 1u);
}
