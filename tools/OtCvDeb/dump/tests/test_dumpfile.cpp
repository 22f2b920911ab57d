#include "tools/OtCvDeb/dump/dumpfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class DumpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("dumpfile_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        program = (dir / "Quill").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Contents() const {
        std::ifstream in(dir / "dump.tab", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::string SizeLine(std::size_t n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\r\n@DumpSize: %08X\r\n", static_cast<unsigned>(n));
        return buf;
    }

    fs::path dir;
    std::string program;
    std::string reported;
    DumpFile file{[this](std::string_view t) { reported += t; }};
};

TEST_F(DumpFileTest, PathIsBesideTheProgram) {
    EXPECT_EQ(DumpFile::DumpPathFor("/opt/quill/Quill"), "/opt/quill/dump.tab");
    EXPECT_EQ(DumpFile::DumpPathFor("C:\\quill\\quill.exe"), "C:\\quill\\dump.tab");
    EXPECT_EQ(DumpFile::DumpPathFor("Quill"), "");
    EXPECT_FALSE(file.AppendDump("Quill", "text"));
    EXPECT_EQ(file.DumpCount(), 0);
}

TEST_F(DumpFileTest, FirstAndSecondDumpOfARun) {
    const std::string first = "FATAL ERROR: one\r\nRunning 00:00:01\r\n";
    ASSERT_TRUE(file.AppendDump(program, first));
    EXPECT_EQ(Contents(), first + SizeLine(first.size() + 2));

    const std::string second = "Running 00:00:09\r\n  body\r\n";
    ASSERT_TRUE(file.AppendDump(program, second));
    const std::string before =
        first + SizeLine(first.size() + 2) + "Dump continues below (2):\r\n" + second;
    EXPECT_EQ(Contents(), before + SizeLine(before.size() + 2));
    EXPECT_EQ(file.DumpCount(), 2);
    EXPECT_EQ(file.CharsWritten(), Contents().size());
    EXPECT_EQ(reported, "");
}

TEST_F(DumpFileTest, SizeLineCountsBackToTheStartOfThisRun) {
    // An earlier run's output (its size line already taken) stays in front.
    { std::ofstream(dir / "dump.tab", std::ios::binary) << "old run\r\n"; }
    ASSERT_TRUE(file.AppendDump(program, "A"));
    ASSERT_TRUE(file.AppendDump(program, "B"));
    ASSERT_TRUE(file.AppendDump(program, "C"));
    const std::string all = Contents();
    // The file ends with one 21-character line.
    ASSERT_GE(all.size(), 23u);
    const std::string last = all.substr(all.size() - DumpFile::kSizeLineLength);
    EXPECT_EQ(last.substr(0, 11), "@DumpSize: ");
    EXPECT_EQ(last.substr(19), "\r\n");
    EXPECT_EQ(all.substr(all.size() - 23, 2), "\r\n");
    const std::size_t size = std::stoul(last.substr(11, 8), nullptr, 16);
    const std::string run = all.substr(all.size() - DumpFile::kSizeLineLength - size, size);
    EXPECT_EQ(all.substr(0, all.size() - DumpFile::kSizeLineLength - size), "old run\r\n");
    EXPECT_EQ(run.rfind("A\r\n@DumpSize: 00000003\r\nDump continues below (2):\r\nB", 0), 0u)
        << run;
    EXPECT_NE(run.find("Dump continues below (3):\r\nC\r\n"), std::string::npos);
}

TEST_F(DumpFileTest, ANewRunStartsItsCountsAfresh) {
    ASSERT_TRUE(file.AppendDump(program, "A"));
    file.Reset();
    ASSERT_TRUE(file.AppendDump(program, "B"));
    EXPECT_EQ(Contents(), "A" + SizeLine(3) + "B" + SizeLine(3));
}

TEST_F(DumpFileTest, AFileThatCannotBeOpenedWritesNothing) {
    EXPECT_FALSE(file.AppendDumpTo((dir / "missing" / "dump.tab").string(), "text"));
    EXPECT_EQ(file.DumpCount(), 0);
    EXPECT_EQ(reported, "");
}

TEST_F(DumpFileTest, FailedWritesAreReportedWithTheErrorNumber) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(file.AppendDumpTo("/dev/full", "text"));
    EXPECT_EQ(reported, "Error in AppendDump SetFilePointer #3. Closing file. Error code: 28\n");
    reported.clear();
    EXPECT_FALSE(file.AppendDumpTo("/dev/full", "text"));
    EXPECT_EQ(reported, "Error in AppendDump SetFilePointer #2. Closing file. Error code: 28\n");
    reported.clear();
    EXPECT_FALSE(file.AppendDumpTo("/dev/full", ""));  // nothing to write but the size line
    file.Reset();
    reported.clear();
    EXPECT_FALSE(file.AppendDumpTo("/dev/full", ""));
    EXPECT_EQ(reported, "Error in AppendDump Writing DumpSize str. Closing file. Error code: 28\n");
}

TEST(DumpFileServer, OneFilePerProcess) { EXPECT_EQ(&ServerDumpFile(), &ServerDumpFile()); }

}  // namespace
