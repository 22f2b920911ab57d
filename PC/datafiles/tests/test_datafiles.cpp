#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PC/datafiles/datafiles.h"
#include "System/filename.h"
#include "System/heap.h"

namespace {

TEST(DataFiles, LayerMakesAndClosesTheFileHeap) {
    DataFileLayerInit();
    heap* h = FileHeap();
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->Name(), "file");
    DataFileLayerInit();
    EXPECT_EQ(FileHeap(), h);
    DataFileLayerClose();
    EXPECT_EQ(FileHeap(), nullptr);
}

TEST(DataFiles, MakeDirectoryCreatesNestedDirectories) {
    char pattern[] = "/tmp/quill_datafiles_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    SetInstrumentRoot(root);
    DirName dir("c:\\capture\\day1");
    ASSERT_TRUE(dir.IsValid());
    EXPECT_FALSE(dir.Exists());
    EXPECT_TRUE(MakeDirectory(dir));
    EXPECT_TRUE(dir.Exists());
    EXPECT_TRUE(MakeDirectory(dir));
    // A file in the way: the directory cannot be made.
    std::FILE* f = std::fopen((root + "/blocker").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_FALSE(MakeDirectory(DirName("c:\\blocker\\sub")));
    std::filesystem::remove_all(root);
    ResetDriveTableForTest();
}

TEST(DataFiles, OfflineFileManagerStartsAndStops) {
    OfflineFileMgr::Initialize();
    EXPECT_TRUE(OfflineFileMgr::IsInitialized());
    OfflineFileMgr::Shutdown();
    EXPECT_FALSE(OfflineFileMgr::IsInitialized());
}

}  // namespace
