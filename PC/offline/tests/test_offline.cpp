#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PC/offline/offline.h"
#include "System/filename.h"

namespace {

TEST(OfflineServices, MissingOfflineParIsWrittenWithDefaultsThenRead) {
    char pattern[] = "/tmp/quill_offline_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    SetInstrumentRoot(root);
    ResetDriveTableForTest();
    auto* list = new OfflineParms;
    list->InitParms();
    EXPECT_EQ(list->Kind(), 64);
    EXPECT_EQ(LoadOfflineParms(*list), 0);
    DirName dir;
    list->Directory(dir);
    const std::string host = FileName(dir, FileBase("offline.par")).HostPath();
    EXPECT_TRUE(std::filesystem::exists(host)) << host;
    // Read again from the file now present.
    EXPECT_EQ(LoadOfflineParms(*list), 0);
    // A file of another list kind is a failure.
    std::ofstream(host, std::ios::binary) << "\\*Equipment list\r\n";
    EXPECT_EQ(LoadOfflineParms(*list), 1);
    delete list;
    std::filesystem::remove_all(root);
    ResetDriveTableForTest();
}

TEST(OfflineServices, AutomanStarts) {
    Automan engine;
    EXPECT_FALSE(engine.Started());
    engine.Start();
    EXPECT_TRUE(engine.Started());
}

}  // namespace
