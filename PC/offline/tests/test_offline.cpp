#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "PC/offline/offline.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"

namespace {

// The host path of the list's "offline.par".
std::string OfflineParPath(OfflineParms& list) {
    DirName dir;
    list.Directory(dir);
    return FileName(dir, FileBase(OfflineParms::kFileName)).HostPath();
}

TEST(OfflineServices, MissingOfflineParIsWrittenWithDefaultsThenRead) {
    const ScopedInstrumentRoot instrument("quill_offline");
    auto list = std::make_unique<OfflineParms>();
    list->InitParms();
    EXPECT_EQ(list->Kind(), 64);
    EXPECT_EQ(LoadOfflineParms(*list), 0);
    const std::string host = OfflineParPath(*list);
    EXPECT_TRUE(std::filesystem::exists(host)) << host;
    // Read again from the file now present.
    EXPECT_EQ(LoadOfflineParms(*list), 0);
    // A file of another list kind is a failure.
    std::ofstream(host, std::ios::binary) << "\\*Equipment list\r\n";
    EXPECT_EQ(LoadOfflineParms(*list), 1);
}

TEST(OfflineServices, LeavingTheOfflineContextSavesTheList) {
    const ScopedInstrumentRoot instrument("quill_offline");
    auto list = std::make_unique<OfflineParms>();
    list->InitParms();
    offlineParms = list.get();
    const std::string host = OfflineParPath(*list);
    ASSERT_FALSE(std::filesystem::exists(host));
    delete new OfflineContext;
    EXPECT_TRUE(std::filesystem::exists(host)) << host;
    EXPECT_EQ(LoadOfflineParms(*list), 0);  // what it wrote reads back as this list's kind
    // Without the list there is nothing to save.
    std::filesystem::remove(host);
    list.reset();
    EXPECT_EQ(offlineParms, nullptr);  // the list took itself out of the global
    delete new OfflineContext;
    EXPECT_FALSE(std::filesystem::exists(host));
}

TEST(OfflineServices, DeletingTheEngineClearsTheGlobalOnlyWhenItIsThatOne) {
    automan = new Automan;
    Automan other;
    other.Start();
    EXPECT_TRUE(other.Started());
    EXPECT_FALSE(automan->Started());  // starting one engine leaves the other alone
    delete automan;
    EXPECT_EQ(automan, nullptr);
    Automan* const kept = automan = new Automan;
    { Automan local; }
    EXPECT_EQ(automan, kept);
    delete automan;
}

}  // namespace
