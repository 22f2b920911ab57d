#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PC/hardware/secsportfile.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A driver file in a fresh temporary directory; the shared baud text starts empty.
class SecsPortFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/secsportfile_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/sdrcnfnt.cfg";
        ClearSecsBaudText();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        ClearSecsBaudText();
    }
    void Put(const std::string& bytes) { WriteBytes(path_, bytes); }
    std::string Get() const { return ReadBytes(path_); }
    const char* Path() const { return path_.c_str(); }

    std::string dir_;
    std::string path_;
};

TEST_F(SecsPortFileTest, WorkedExampleByteForByte) {
    const std::string before = ReadBytes(SECS_GOLDEN_DIR "secs_sdrcnfnt_before.cfg");
    const std::string after = ReadBytes(SECS_GOLDEN_DIR "secs_sdrcnfnt_after.cfg");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    Put(before);

    EXPECT_EQ(ReadSecsPort(Path()), 1);
    EXPECT_STREQ(ReadSecsBaud(Path()), "9600");
    EXPECT_TRUE(WriteSecsConfig(Path(), 3, "19200"));
    EXPECT_EQ(Get(), after);
    EXPECT_EQ(ReadSecsPort(Path()), 2);
    EXPECT_STREQ(ReadSecsBaud(Path()), "19200");
}

struct PortCase {
    const char* text;
    int port;
};

TEST_F(SecsPortFileTest, PortReader) {
    const PortCase cases[] = {
        {"COM 4\r\n", 3},
        {"COM\t 12\r\n", 11},
        {"Port=COM7 extra\r\n", 6},
        {"COM1", 0},
        {"COMX\r\n", -1},
        {"COM0\r\n", -1},
        {"COM-2\r\n", -1},
        {"COM\r\n5\r\n", -1},  // the number must stand on the token's line
        {"COM99999999999\r\n", -1},
        {"no token here\r\n", -1},
        {"com3\r\n", -1},               // the token is upper case
        {"COMMENT 5\r\nCOM2\r\n", -1},  // the first "COM" counts, whatever follows it
        {"COM2\r\nCOM5\r\n", 1},
    };
    for (const PortCase& c : cases) {
        Put(c.text);
        EXPECT_EQ(ReadSecsPort(Path()), c.port) << c.text;
    }
}

TEST_F(SecsPortFileTest, PortReaderWithoutFile) {
    EXPECT_EQ(ReadSecsPort(Path()), -1);
    Put("");
    EXPECT_EQ(ReadSecsPort(Path()), -1);
    EXPECT_EQ(ReadSecsPort(nullptr), -1);
    EXPECT_EQ(ReadSecsPort(dir_.c_str()), -1);  // a directory is no file
}

struct BaudCase {
    const char* text;
    const char* baud;
};

TEST_F(SecsPortFileTest, BaudReader) {
    const BaudCase cases[] = {
        {"COM1\r\nBAUD 9600\r\n", "9600"},
        {"COM1\r\nBAUD=38400\r\n", "38400"},
        {"BAUD:  19200 bps\r\n", "19200"},  // one separator, then blanks skipped
        {"BAUD 57600", "57600"},
        {"BAUD 4800\nX\n", "4800"},
        {"BAUD 1200\tx\r\n", "1200"},
        {"BAUD 123456789012345678\r\n", "123456789012345"},
        {"BAUD 9600\r\nCOM1\r\nBAUD 110\r\n", "9600"},  // the first BAUD of the file
        {"BAUD \r\n", ""},
    };
    for (const BaudCase& c : cases) {
        Put(c.text);
        EXPECT_STREQ(ReadSecsBaud(Path()), c.baud) << c.text;
        EXPECT_STREQ(SecsBaudText(), c.baud);
    }
}

TEST_F(SecsPortFileTest, BaudReaderKeepsLastTextWhenNothingToRead) {
    Put("BAUD 9600\r\n");
    const char* shared = ReadSecsBaud(Path());
    ASSERT_STREQ(shared, "9600");
    const char* const unreadable[] = {"", "COM2\r\nbaud 110\r\n", "COM2\r\nBAUD"};
    for (const char* text : unreadable) {
        Put(text);
        EXPECT_EQ(ReadSecsBaud(Path()), shared) << text;
        EXPECT_STREQ(shared, "9600") << text;
    }
    fs::remove(path_);
    EXPECT_STREQ(ReadSecsBaud(Path()), "9600");
}

struct RewriteCase {
    const char* name;
    std::string before;
    int com;
    const char* baud;
    std::string after;
};

TEST_F(SecsPortFileTest, Rewrite) {
    const RewriteCase cases[] = {
        {"equals sign kept", "COM1\r\nBAUD=9600\r\n", 2, "38400", "COM2\r\nBAUD=38400\r\n"},
        {"text in front kept, text behind dropped, other lines byte for byte",
         "# cfg\r\nPort: COM2 (main)\r\nx\0y\r\n  BAUD 9600 bps\r\ntail\r\nend"s, 5, "19200",
         "# cfg\r\nPort: COM5\r\nx\0y\r\n  BAUD 19200\r\ntail\r\nend"s},
        {"zero port", "COM2\r\nBAUD 9600\r\n", 0, "9600", "COM0\r\nBAUD 9600\r\n"},
        {"last line without line end", "COM1\r\nBAUD 9600", 3, "19200", "COM3\r\nBAUD 19200\r\n"},
        {"LF file stays LF", "COM1\nBAUD 9600\nrest\n", 2, "19200", "COM2\nBAUD 19200\nrest\n"},
        {"BAUD on the port line is not the baud token", "COM1 BAUD 300\r\nBAUD 600\r\n", 4, "1200",
         "COM4\r\nBAUD 1200\r\n"},
        {"first BAUD after the port line", "BAUD 1\r\nCOM1\r\nA\r\nBAUD 2\r\nBAUD 3\r\n", 2, "4800",
         "BAUD 1\r\nCOM2\r\nA\r\nBAUD 4800\r\nBAUD 3\r\n"},
        {"no baud text keeps the baud line", "COM1\r\nBAUD 14400 x\r\n", 4, nullptr,
         "COM4\r\nBAUD 14400 x\r\n"},
        {"no baud text needs no baud token", "COM1\r\nrest\r\n", 2, nullptr, "COM2\r\nrest\r\n"},
    };
    for (const RewriteCase& c : cases) {
        Put(c.before);
        EXPECT_TRUE(WriteSecsConfig(Path(), c.com, c.baud)) << c.name;
        EXPECT_EQ(Get(), c.after) << c.name;
    }
}

TEST_F(SecsPortFileTest, ZeroPortReadsBackAsNoPort) {
    Put("COM2\r\nBAUD 9600\r\n");
    ASSERT_TRUE(WriteSecsConfig(Path(), 0, "9600"));
    EXPECT_EQ(ReadSecsPort(Path()), -1);
}

TEST_F(SecsPortFileTest, RewriteRefusedLeavesFileUnchanged) {
    const RewriteCase cases[] = {
        {"BAUD only before the port line", "BAUD 9600\r\nCOM2\r\nend\r\n", 3, "19200", ""},
        {"no line end after the port token", "BAUD 9600 COM2", 3, "19200", ""},
        {"no port token", "BAUD 9600\r\n", 3, "19200", ""},
        {"BAUD without separator", "COM1\r\nBAUD\r\n", 3, "19200", ""},
        {"BAUD at the end of the file", "COM1\r\nBAUD", 3, "19200", ""},
        {"negative port", "COM1\r\nBAUD 9600\r\n", -1, "19200", ""},
        {"empty baud text", "COM1\r\nBAUD 9600\r\n", 2, "", ""},
        {"baud text with a line break", "COM1\r\nBAUD 9600\r\n", 2, "9600\r\nCOM9", ""},
        {"baud text with a blank", "COM1\r\nBAUD 9600\r\n", 2, "96 00", ""},
        {"baud text too long", "COM1\r\nBAUD 9600\r\n", 2, "1234567890123456", ""},
    };
    for (const RewriteCase& c : cases) {
        Put(c.before);
        EXPECT_FALSE(WriteSecsConfig(Path(), c.com, c.baud)) << c.name;
        EXPECT_EQ(Get(), c.before) << c.name;
    }
}

TEST_F(SecsPortFileTest, RewriteOfMissingOrEmptyFileWritesNothing) {
    EXPECT_FALSE(WriteSecsConfig(Path(), 2, "9600"));
    EXPECT_FALSE(fs::exists(path_));
    Put("");
    EXPECT_FALSE(WriteSecsConfig(Path(), 2, "9600"));
    EXPECT_EQ(fs::file_size(path_), 0u);
    EXPECT_FALSE(WriteSecsConfig(nullptr, 2, "9600"));
}

// A write cut short (here by a file-size limit, which binds root too) leaves the old file whole.
TEST_F(SecsPortFileTest, FailedWriteKeepsOldFile) {
    const std::string before = "COM1\r\nBAUD 9600\r\n";
    Put(before);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteSecsConfig(Path(), 2, "19200");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(Get(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST(SecsPortFileBaud, Choices) {
    EXPECT_EQ(SecsBaudChoice("110"), 0);
    EXPECT_EQ(SecsBaudChoice("1200"), 4);
    EXPECT_EQ(SecsBaudChoice("115200"), 11);
    EXPECT_EQ(SecsBaudChoice("14400"), -1);
    EXPECT_EQ(SecsBaudChoice("9600 "), -1);
    EXPECT_EQ(SecsBaudChoice(""), -1);
    EXPECT_EQ(SecsBaudChoice(nullptr), -1);
}

struct ToWriteCase {
    const char* fileBaud;
    const char* shown;
    const char* chosen;
    const char* result;  // null: keep the file's rate
};

TEST(SecsPortFileBaud, RateToWrite) {
    const ToWriteCase cases[] = {
        {"9600", "9600", "9600", "9600"},   {"9600", "9600", "19200", "19200"},
        {"9600", "9600", "110", "110"},    // a real choice of 110 is written
        {"14400", "110", "110", nullptr},  // 110 only stood in for a rate it cannot show
        {"14400", "110", "19200", "19200"}, {"", "110", "110", nullptr},  // never read
        {nullptr, nullptr, "110", nullptr},
    };
    for (const ToWriteCase& c : cases) {
        const char* result = SecsBaudToWrite(c.fileBaud, c.shown, c.chosen);
        if (c.result == nullptr) {
            EXPECT_EQ(result, nullptr) << (c.fileBaud ? c.fileBaud : "(null)");
        } else {
            EXPECT_STREQ(result, c.result) << c.fileBaud;
        }
    }
}

// Accepting the SECS port unchanged when the file's rate is none of the twelve keeps that rate.
TEST_F(SecsPortFileTest, UnrepresentableRateIsNotRewrittenAs110) {
    Put("COM2\r\nBAUD 14400\r\n");
    const char* fileBaud = ReadSecsBaud(Path());
    ASSERT_STREQ(fileBaud, "14400");
    ASSERT_EQ(SecsBaudChoice(fileBaud), -1);
    const char* shown = "110";  // the choice list's first item stands in for it
    EXPECT_TRUE(WriteSecsConfig(Path(), 2, SecsBaudToWrite(fileBaud, shown, shown)));
    EXPECT_EQ(Get(), "COM2\r\nBAUD 14400\r\n");
    EXPECT_TRUE(WriteSecsConfig(Path(), 2, SecsBaudToWrite(fileBaud, shown, "38400")));
    EXPECT_EQ(Get(), "COM2\r\nBAUD 38400\r\n");
}

// The stored name resolves under the instrument directory, in any case on disk.
TEST_F(SecsPortFileTest, StoredNameUnderInstrumentDirectory) {
    const ScopedInstrumentRoot instrument("secsportfile_root");
    const std::string root = instrument.String();
    fs::create_directories(root + "/SDR");
    WriteBytes(root + "/SDR/SdrCnfNt.CFG", "COM6\r\nBAUD 2400\r\n");

    FileName name;
    SecsConfigFileName(name);
    EXPECT_TRUE(name.IsValid());
    EXPECT_EQ(name.HostPath(), root + "/SDR/SdrCnfNt.CFG");
    EXPECT_EQ(ReadSecsPort(name.FullPath()), 5);
    EXPECT_STREQ(ReadSecsBaud(name.FullPath()), "2400");
    EXPECT_TRUE(WriteSecsConfig(name.FullPath(), 7, "4800"));
    EXPECT_EQ(ReadBytes(root + "/SDR/SdrCnfNt.CFG"), "COM7\r\nBAUD 4800\r\n");
}

}  // namespace
