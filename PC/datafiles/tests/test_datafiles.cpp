#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PC/datafiles/datafiles.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/tests/instrumentroot.h"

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

}  // namespace

#include <fstream>
#include <iterator>

#include "PC/datafiles/filehand.h"

namespace {

TEST(FileHand, OpenFlagsErrorsAndTextRoundTrip) {
    const ScopedInstrumentRoot instrument("quill_filehand");
    const std::string root = instrument.String();
    filehand missing(FileName("c:\\none.txt"), filehand::kText);
    missing.Open();
    EXPECT_TRUE(missing.TakeFailed());
    EXPECT_FALSE(missing.Error());

    filehand out(FileName("c:\\a.txt"), filehand::kText);
    out.Clear();
    const char text[] = "abc\0tail";
    out.SetData(text, sizeof text);
    out.Save();
    EXPECT_TRUE(out.TakeError());
    std::ifstream f(root + "/a.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "abc");
    std::ofstream(root + "/a.txt", std::ios::binary) << "one\x1atwo";

    filehand in(FileName("c:\\a.txt"), filehand::kText);
    in.Open();
    EXPECT_TRUE(in.TakeError());
    in.Open();
    EXPECT_TRUE(in.TakeFailed());  // already open
    ASSERT_NE(in.GetData(), nullptr);
    EXPECT_STREQ(static_cast<const char*>(in.GetData()), "one");
    EXPECT_EQ(in.GetPlists(), nullptr);  // no data-file header
}

}  // namespace

#include "PC/datafiles/captureset.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "PC/plists/scan/scanlist.h"

namespace {

TEST(CaptureSetTest, OldRealtimeSettingsReachTheCurrentSetOnly) {
    const ScopedInstrumentRoot instrument("quill_captureset");
    const std::string root = instrument.String();
    std::ofstream(root + "/old.rt", std::ios::binary)
        << "\\*Afm list\r\n\\*Image list\r\n\\*Image list\r\n\\*Image list\r\n";
    const FileName name("c:\\old.rt");
    EXPECT_EQ(PFimage, nullptr);
    EXPECT_FALSE(ReadOldRtSettings(name));

    dadi_scan_plist realtime;
    ListSet set;
    set.Place(&realtime);
    SetCaptureSet(&set);
    EXPECT_EQ(PFimage, &set);
    EXPECT_TRUE(ReadOldRtSettings(name));
    SetCaptureSet(nullptr);
    EXPECT_FALSE(ReadOldRtSettings(name));
}

}  // namespace
