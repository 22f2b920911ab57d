#include "System/lastdump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "System/heap.h"

namespace fs = std::filesystem;

namespace {

class LastDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lastdump_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "dump.tab").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& contents) const {
        std::ofstream out(path, std::ios::binary);
        out << contents;
    }
    std::string Contents() const {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Takes the dump and frees the heap text; "<null>" for none.
    std::string Take() const {
        char* text = TakeLastDumpFrom(path);
        if (!text) return "<null>";
        std::string s(text);
        HeapFree(text);
        return s;
    }

    fs::path dir;
    std::string path;
};

TEST_F(LastDumpTest, ReturnsTheLastRunAndCutsTheSizeLine) {
    // An older run in front; the last run wrote two dumps (its first size line stays inside).
    const std::string older = "older run\r\n";
    const std::string run = "A\r\n@DumpSize: 00000003\r\nDump continues below (2):\r\nB\r\n";
    Write(older + run + "@DumpSize: 00000036\r\n");
    ASSERT_EQ(run.size(), 0x36u);
    EXPECT_EQ(Take(), run);
    EXPECT_EQ(Contents(), older + run);
    // Offered once only.
    EXPECT_EQ(Take(), "<null>");
    EXPECT_EQ(Contents(), older + run);
}

TEST_F(LastDumpTest, AcceptsShortHexadecimalSizes) {
    Write("xxabc\r\n@DumpSize: 5\r\n\r\n\r\n\r\n\n");  // 21 characters from the @
    EXPECT_EQ(Take(), "abc\r\n");
    EXPECT_EQ(Contents(), "xxabc\r\n");
}

TEST_F(LastDumpTest, AnythingWrongLeavesTheFileAsItWas) {
    const std::string cases[] = {
        "",                                         // empty
        "@DumpSize: 00000003\r",                    // shorter than the size line
        "abc\r\n@DumpSize: 00000003\r\nmore text",  // not at the end
        "abc\r\n@DumpSize: 00000010\r\n",           // more than the file holds
        "abc\r\n@DumpSizes 00000003\r\n",           // wrong key
        "abc\r\n@DumpSize: 0000000G\r\n",           // not hexadecimal
        "abc\r\n@DumpSize: \r\n\r\n\r\n\r\n\r\n",   // no digits
        "abc\r\n@DumpSize: 00000003xy",             // rubbish after the digits
    };
    for (const std::string& c : cases) {
        Write(c);
        EXPECT_EQ(Take(), "<null>") << c;
        EXPECT_EQ(Contents(), c);
    }
}

TEST_F(LastDumpTest, NoFileIsNoDump) {
    EXPECT_EQ(Take(), "<null>");
    EXPECT_FALSE(fs::exists(path));
}

// Another process's lock on the file (here an open file description of the test's own, which
// flock treats alike) is not waited out: no dump now, the file as it was, and the dump is
// taken at the next chance once the lock has gone.
TEST_F(LastDumpTest, ALockHeldElsewhereIsNotWaitedOutAndTheDumpStaysForLater) {
    const std::string run = "a dump\r\n";
    const std::string whole = "older\r\n" + run + "@DumpSize: 00000008\r\n";
    Write(whole);
    const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    bool locked = false;
    EXPECT_EQ(TakeLastDumpFrom(path, &locked), nullptr);
    EXPECT_TRUE(locked);
    EXPECT_EQ(Contents(), whole);

    ::close(holder);
    char* text = TakeLastDumpFrom(path, &locked);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(locked);
    EXPECT_EQ(std::string(text), run);
    HeapFree(text);
    EXPECT_EQ(Contents(), "older\r\n" + run);
}

TEST_F(LastDumpTest, NoFileIsNotALock) {
    bool locked = true;
    EXPECT_EQ(TakeLastDumpFrom(path, &locked), nullptr);
    EXPECT_FALSE(locked);
}

TEST_F(LastDumpTest, TheProgramsOwnDumpFileIsBesideIt) {
    // The test program has no dump of its own: none is offered, nothing is created.
    EXPECT_EQ(TakeLastDump(), nullptr);
}

}  // namespace
