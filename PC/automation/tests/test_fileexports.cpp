// The file exports that call the data-file utilities: the last captured file, reported once, and
// the conversion of the captures not opened yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PC/automation/fileexports.h"
#include "PC/datafiles/capturefile.h"
#include "System/tests/instrumentroot.h"

namespace {

TEST(FileExports, TheLastCapturedFileIsReportedOnce) {
    const ScopedInstrumentRoot root("quill_fileexports");
    std::filesystem::create_directories(root / "capture");
    SetCaptureDir(DirName("c:\\capture"));
    FileName name("c:\\stale");
    LastCapturedFileName(name);
    EXPECT_TRUE(name.IsEmpty()) << "none captured yet";

    CaptureFile capture(FileName("!:\\12312359.001"));
    capture.Create();
    capture.Close();
    ASSERT_TRUE(capture.TakeError());
    LastCapturedFileName(name);
    EXPECT_STREQ(name.FullPath(), "!:\\12312359.001");
    LastCapturedFileName(name);
    EXPECT_TRUE(name.IsEmpty());
}

TEST(FileExports, ConvertFilesLeavesFilesInTextFormAlone) {
    const ScopedInstrumentRoot root("quill_fileexports");
    std::filesystem::create_directories(root / "capture");
    std::ofstream(root / "capture" / "a.001", std::ios::binary) << "\\*File list\r\n";
    ConvertFiles();  // no capture directory: nothing
    SetCaptureDir(DirName("c:\\capture"));
    ConvertFiles();
    std::ifstream in(root / "capture" / "a.001", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\\*File list\r\n");
}

}  // namespace
