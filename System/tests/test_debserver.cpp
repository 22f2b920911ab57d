#include "System/debserver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "System/debug.h"

namespace {

using ::testing::HasSubstr;

class DebServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugFilterInit();
        DebugSink::SetEcho(false);
        DebugSink::Clear();
    }
    void TearDown() override {
        DebugFilterInit();
        DebugSink::SetEcho(false);
        DebugSink::Clear();
        SetCoreRunning(false);
    }

    static DebugSink::Sent LastRecord() {
        const auto records = DebugSink::Records();
        return records.empty() ? DebugSink::Sent{} : records.back();
    }
};

TEST_F(DebServerTest, RecordsAndTextsAreKeptAndAnsweredUnchanged) {
    DebRecord record;
    for (int i = 0; i < 16; ++i) record.w[i] = 1000u + static_cast<std::uint32_t>(i);
    record.w[0] = Deb_Header;
    const DebRecord sent = record;
    DebugServerSend(&record, "identity");
    EXPECT_EQ(std::memcmp(&record, &sent, sizeof record), 0);

    DebRecord bare;
    bare.w[0] = 999;  // a kind nobody knows is still answered
    DebugServerSend(&bare, nullptr);
    EXPECT_EQ(bare.w[0], 999u);

    const auto records = DebugSink::Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::memcmp(&records[0].record, &sent, sizeof sent), 0);
    EXPECT_TRUE(records[0].hasText);
    EXPECT_EQ(records[0].text, "identity");
    EXPECT_FALSE(records[1].hasText);
    EXPECT_EQ(records[1].record.w[0], 999u);
}

TEST_F(DebServerTest, ConsoleSetIsAnsweredByLaterQueries) {
    DebRecord set;
    set.w[0] = Deb_Console;
    set.w[1] = 1;
    set.w[2] = 0x10084;  // used as 16-bit: 132
    set.w[3] = 300;
    set.w[4] = static_cast<std::uint32_t>(-8);
    set.w[5] = 16;
    set.w[6] = 800;
    set.w[7] = 600;
    DebugServerSend(&set, nullptr);

    DebRecord query;
    query.w[0] = Deb_Console;
    query.w[1] = 0;
    DebugServerSend(&query, nullptr);
    const std::vector<std::uint32_t> got(query.w + 1, query.w + 8);
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 132, 300, static_cast<std::uint32_t>(-8), 16, 800,
                                               600}));
}

// In a fresh process, where nothing has set the console yet.
TEST(DebServerDeathTest, ConsoleQueryDefaultsTo80By50) {
    EXPECT_EXIT(
        {
            DebRecord query;
            query.w[0] = Deb_Console;
            DebugServerSend(&query, nullptr);
            std::exit(query.w[2] == 80 && query.w[3] == 50 && query.w[4] == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DebServerDeathTest, TheMissingServerIsNotedOnceInTheLog) {
    EXPECT_EXIT(
        {
            DebugFilterSet(dtLogAllChecked, true);
            DebRecord r;
            r.w[0] = Deb_Header;
            for (int i = 0; i < 3; ++i) DebugServerSend(&r, "x");
            std::fputs(DebugSink::LogText().c_str(), stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^No debug server is running yet: its records are kept in memory\n$");
}

TEST_F(DebServerTest, TextPipesKeepTheirOwnText) {
    WriteConsolePipe("console ");
    WriteConsoleText("text");
    WriteLogPipe("log text");
    WriteLogPipe(nullptr);
    WriteConsolePipe("");
    FlushDebugPipes();
    EXPECT_EQ(DebugSink::ConsoleText(), "console text");
    EXPECT_EQ(DebugSink::LogText(), "log text");
    EXPECT_TRUE(DebugSink::Records().empty());
    DebugSink::Clear();
    EXPECT_EQ(DebugSink::ConsoleText(), "");
    EXPECT_EQ(DebugSink::LogText(), "");
}

TEST_F(DebServerTest, EchoCopiesPipeTextToStderr) {
    ::testing::internal::CaptureStderr();
    DebugSink::SetEcho(true);
    WriteConsolePipe("echo me");
    WriteLogPipe(" too");
    FlushDebugPipes();
    DebugSink::SetEcho(false);
    WriteConsolePipe("not me");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "echo me too");
}

TEST_F(DebServerTest, TextIsBoundedAndKeepsTheNewest) {
    const std::string chunk(64 * 1024, 'c');
    for (int i = 0; i < 80; ++i) {  // 5 MiB
        WriteLogPipe(chunk.c_str());
        WriteLogPipe(("<" + std::to_string(i) + ">").c_str());
    }
    const std::string log = DebugSink::LogText();
    EXPECT_LE(log.size(), DebugSink::kMaxTextBytes);
    EXPECT_GE(log.size(), DebugSink::kMaxTextBytes / 2);
    EXPECT_THAT(log, ::testing::EndsWith("<79>"));
    EXPECT_EQ(log.find("<0>"), std::string::npos);

    const std::string huge(DebugSink::kMaxTextBytes + 10, 'h');
    WriteConsolePipe(huge.c_str());
    EXPECT_LE(DebugSink::ConsoleText().size(), DebugSink::kMaxTextBytes);
}

TEST_F(DebServerTest, RecordsAreBoundedAndKeepTheNewest) {
    for (std::uint32_t i = 0; i < DebugSink::kMaxRecords + 100; ++i) {
        DebRecord r;
        r.w[0] = Deb_Header;
        r.w[3] = i;
        DebugServerSend(&r, "t");
    }
    const auto records = DebugSink::Records();
    EXPECT_EQ(records.size(), DebugSink::kMaxRecords);
    EXPECT_EQ(records.back().record.w[3], DebugSink::kMaxRecords + 99);
}

TEST_F(DebServerTest, ThreadsNeverInterleaveWithinAMessage) {
    constexpr int kThreads = 8;
    constexpr int kMessages = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kMessages; ++i) {
                const std::string line =
                    "thread " + std::to_string(t) + " message " + std::to_string(i) + "\n";
                WriteConsolePipe(line.c_str());
                DebRecord r;
                r.w[0] = Deb_Console;
                DebugServerSend(&r, nullptr);
            }
        });
    }
    for (auto& th : threads) th.join();
    std::istringstream in(DebugSink::ConsoleText());
    std::vector<int> next(kThreads, 0);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d message %d", &t, &i), 2) << line;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(i, next[t]++);  // each thread's lines in its own order, none lost
        ++lines;
    }
    EXPECT_EQ(lines, kThreads * kMessages);
    EXPECT_EQ(DebugSink::Records().size(), static_cast<std::size_t>(kThreads * kMessages));
}

TEST_F(DebServerTest, CoreRunningFlag) {
    SetCoreRunning(true);
    EXPECT_TRUE(CoreIsRunning());
    SetCoreRunning(false);
    EXPECT_FALSE(CoreIsRunning());
}

TEST_F(DebServerTest, DebugLogPathRecord) {
    SetDebugLogFilePath("C:\\logs\\", 12, 512);
    const auto sent = LastRecord();
    ASSERT_TRUE(sent.hasText);
    EXPECT_EQ(sent.text, "C:\\logs\\");
    EXPECT_EQ(sent.record.w[0], static_cast<std::uint32_t>(Deb_DebugLog));
    EXPECT_EQ(sent.record.w[2], 8u);    // pathLength
    EXPECT_EQ(sent.record.w[3], 512u);  // fileSizeKB
    EXPECT_EQ(sent.record.w[4], 12u);   // numFiles
}

TEST_F(DebServerTest, DebugLogPathNullIsAProgramError) {
    DebugFilterSet(dtLogAllChecked, true);
    SetDebugLogFilePath(nullptr, 12, 512);
    EXPECT_TRUE(DebugSink::Records().empty());
    EXPECT_EQ(DebugSink::LogText(), "Program Error in SetDebugLogFilePath(). _logDir is invalid\n");
}

// --- Mail records ----------------------------------------------------------------------------

TEST_F(DebServerTest, MailJoinsSixFieldsWithLineFeeds) {
    MailRecord("mail.host", "to@x", "from@x", "Sender", "Subject", "Body\nline two");
    const auto sent = LastRecord();
    EXPECT_EQ(sent.record.w[0], static_cast<std::uint32_t>(Deb_Mail));
    EXPECT_EQ(sent.text, "mail.host\nto@x\nfrom@x\nSender\nSubject\nBody\nline two");
    EXPECT_EQ(sent.record.w[2], sent.text.size());
}

TEST_F(DebServerTest, MailShorthandsPutTheirFieldsInPlace) {
    MailConfigure("h", nullptr, "a", "n");
    EXPECT_EQ(LastRecord().text, "h\n\na\nn\n\n");
    MailSend("s", "b");
    EXPECT_EQ(LastRecord().text, "\n\n\n\ns\nb");
    MailSendTo("r", nullptr, "b");
    EXPECT_EQ(LastRecord().text, "\nr\n\n\n\nb");
}

struct DotCase {
    const char* name;
    const char* body;
    const char* sent;
};

class MailBody : public ::testing::TestWithParam<DotCase> {};

TEST_P(MailBody, ALoneFullStopLineBecomesABlank) {
    const std::string text =
        MailRecordText(nullptr, nullptr, nullptr, nullptr, "S", GetParam().body);
    EXPECT_EQ(text, std::string("\n\n\n\nS\n") + GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MailBody,
    ::testing::Values(DotCase{"First", ".\nrest", " \nrest"},
                      DotCase{"Middle", "a\n.\nb", "a\n \nb"},
                      DotCase{"Adjacent", "a\n.\n.\nb", "a\n \n \nb"},
                      DotCase{"Last", "a\n.", "a\n "}, DotCase{"Only", ".", " "},
                      DotCase{"NotAlone", "..\n. \n.x", "..\n. \n.x"},
                      DotCase{"EndOfText", "end.\n", "end.\n"}, DotCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<DotCase>& info) { return std::string(info.param.name); });

TEST(MailRecordText, LineFeedsInsideHeadingFieldsCannotShiftTheFields) {
    EXPECT_EQ(MailRecordText("h", "r", "a", "n", "two\nlines", "."), "h\nr\na\nn\ntwo lines\n ");
}

}  // namespace
