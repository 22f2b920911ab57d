#include "sim/controller/simcontroller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "System/binfile.h"

namespace {

using namespace platform;
using sim::DspBoard;
using sim::DspScenario;
using sim::SimController;

// Host-side helpers speaking the driver's byte layouts.
struct Link {
    SimController dsp;
    Link() { EXPECT_EQ(dsp.Open(kDspDevicePath), kDspErrorNone); }

    // One command exchange; returns the reply words that came back.
    std::vector<std::uint32_t> Exchange(const std::vector<std::uint32_t>& words, std::size_t m) {
        std::vector<std::uint8_t> in(words.size() * 4), out(m * 4);
        for (std::size_t i = 0; i < words.size(); ++i) std::memcpy(&in[4 * i], &words[i], 4);
        std::size_t got = 99;
        EXPECT_TRUE(dsp.Request(kDspIoCommand, in.data(), in.size(), out.data(), out.size(), got));
        std::vector<std::uint32_t> r(got / 4);
        if (got) std::memcpy(r.data(), out.data(), got);
        return r;
    }
    bool Plain(std::uint32_t code, const std::vector<std::uint8_t>& in, std::size_t outLen,
               std::vector<std::uint8_t>* out = nullptr) {
        std::vector<std::uint8_t> o(outLen);
        std::size_t got = 0;
        bool ok = dsp.Request(code, in.data(), in.size(), o.data(), o.size(), got);
        o.resize(got);
        if (out) *out = o;
        return ok;
    }
};

TEST(SimControllerOpen, Scenarios) {
    struct Case {
        DspScenario scenario;
        const char* path;
        std::uint32_t error;
    } cases[] = {
        {DspScenario::Normal, kDspDevicePath, kDspErrorNone},
        {DspScenario::Normal, "\\\\.\\OtCv56K\\6", kDspErrorNoDevice},
        {DspScenario::NoDevice, kDspDevicePath, kDspErrorNoDevice},
        {DspScenario::VersionMismatch, kDspDevicePath, kDspErrorRevisionMismatch},
        {DspScenario::BadFirmwareAnswer, kDspDevicePath, kDspErrorNone},
    };
    for (const auto& c : cases) {
        SimController dsp;
        dsp.SetScenario(c.scenario);
        EXPECT_EQ(dsp.Open(c.path), c.error);
        EXPECT_EQ(dsp.IsOpen(), c.error == kDspErrorNone);
        if (c.error) {
            EXPECT_EQ(dsp.LastError(), c.error);
        }
    }
}

TEST(SimControllerOpen, SecondOpenFailsAndRequestsNeedAnOpenDevice) {
    SimController dsp;
    std::uint32_t ms = 1000;
    std::size_t got = 0;
    EXPECT_FALSE(dsp.Request(kDspIoSetTimeout, &ms, 4, nullptr, 0, got));
    EXPECT_EQ(dsp.LastError(), kDspErrorNotOpen);
    ASSERT_EQ(dsp.Open(kDspDevicePath), 0u);
    EXPECT_NE(dsp.Open(kDspDevicePath), 0u);
    EXPECT_TRUE(dsp.Request(kDspIoSetTimeout, &ms, 4, nullptr, 0, got));
    EXPECT_EQ(dsp.Timeout(), 1000u);
    EXPECT_FALSE(dsp.Request(0xD5912024, nullptr, 0, nullptr, 0, got));  // unused function
    EXPECT_EQ(dsp.LastError(), kDspErrorInvalidFunction);
}

TEST(SimControllerFirmware, BuiltinImageObeysTheRules) {
    std::size_t size = 0;
    const std::uint8_t* image = sim::BuiltinDspImage(&size);
    EXPECT_EQ(size, 38700u);
    EXPECT_EQ(sim::CheckDspImage(image, size), sim::DspImageCheck::Ok);
    const BuiltinFile* file = FindBuiltinFile("DSP.BIN");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, size);
    EXPECT_EQ(std::memcmp(file->data, image, size), 0);
}

TEST(SimControllerFirmware, CheckRules) {
    using sim::CheckDspImage;
    using sim::DspImageCheck;
    const std::uint8_t zero[3] = {0, 0, 0};
    EXPECT_EQ(CheckDspImage(zero, 3), DspImageCheck::Ok);  // only a check word
    std::uint8_t img[9] = {0x12, 0x34, 0x56, 0x01, 0x00, 0x80, 0x13, 0x34, 0xD6};
    EXPECT_EQ(CheckDspImage(img, 9), DspImageCheck::Ok);
    EXPECT_EQ(CheckDspImage(img, 7), DspImageCheck::BadLength);
    EXPECT_EQ(CheckDspImage(img, 8), DspImageCheck::BadLength);
    for (int bit = 0; bit < 24; ++bit) {
        std::uint8_t bad[9];
        std::memcpy(bad, img, 9);
        bad[6 + bit / 8] ^= std::uint8_t(1 << (bit % 8));
        EXPECT_EQ(CheckDspImage(bad, 9), DspImageCheck::BadCheckWord) << bit;
    }
}

TEST(SimControllerFirmware, DownloadIsAnswered) {
    for (auto scenario : {DspScenario::Normal, DspScenario::BadFirmwareAnswer}) {
        Link l;
        l.dsp.SetScenario(scenario);
        std::size_t size = 0;
        const std::uint8_t* image = sim::BuiltinDspImage(&size);
        std::vector<std::uint8_t> words(image, image + size - 3);
        EXPECT_TRUE(l.Plain(kDspIoDownload, words, 0));
        EXPECT_TRUE(l.dsp.DownloadMatchesBuiltinImage());
        auto reply = l.Exchange({}, 1);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0] == 0xAA0000, scenario == DspScenario::Normal);
        EXPECT_FALSE(l.Plain(kDspIoDownload, {1, 2, 3, 4}, 0));  // not 3 bytes a word
        EXPECT_EQ(l.dsp.Requests().at(0).in.size(), size / 3 - 1);
    }
}

TEST(SimControllerIdentity, BoardsWriteTextAndFlag) {
    struct Case {
        DspBoard board;
        const char* text;
        std::uint32_t flag;
    } cases[] = {
        {DspBoard::Gen1, "Corvane G03 SPM virtual controller", 0},
        {DspBoard::Gen2, "Corvane G03 SPM virtual controller", 1},
        {DspBoard::Gen3, "Corvane G03 SPMa virtual controller", 1},
        {DspBoard::Gen3Plus, "Corvane G03 SPM3+ virtual controller", 1},
        {DspBoard::Gen4, "Corvane G03 SPM4 virtual controller", 1},
    };
    for (const auto& c : cases) {
        Link l;
        l.dsp.SetBoard(c.board);
        auto* ram = const_cast<const std::uint16_t*>(l.dsp.DualPort());
        EXPECT_STREQ(reinterpret_cast<const char*>(ram), c.text);
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(l.Plain(kDspIoMapDualPort, {}, 8, &out));
        ASSERT_EQ(out.size(), 8u);
        std::uint32_t words[2];
        std::memcpy(words, out.data(), 8);
        EXPECT_EQ(words[1], c.flag);
    }
}

// Minimal words after the number so that each command completes.
std::vector<std::uint32_t> ArgsOf(std::uint32_t n) {
    switch (n) {
    case 0: return std::vector<std::uint32_t>(21, 0);  // turnaround count 0, then D
    case 1: return std::vector<std::uint32_t>(16385, 0);
    case 17: return {0, 0};
    case 25: return {0};
    case 27: return {0};
    case 40: return {0, 0};
    }
    static const int fixed[] = {0, 0, 2, 0, 0, 1, 3, 0,  0, 0, 1, 29, 0,  0, 0, 0,
                                3, 0, 0, 3, 1, 2, 1, 14, 5, 0, 1, 0,  17, 1, 3, 2,
                                1, 1, 3, 4, 7, 2, 0, 4,  0, 4, 5, 1,  7,  0, 2};
    return std::vector<std::uint32_t>(std::size_t(fixed[n]), 768);
}

TEST(SimControllerCommands, EveryCommandAnswersWithItsCountAndAck) {
    const std::uint32_t acks[] = {0x100,  0x200,  0x300,  0,      0,      0x700,  0x1000, 0x1900,
                                  0x1400, 0x2000, 0,      0x2300, 0x2400, 0x2900, 0x3000, 0x3100,
                                  0x4000, 0x4100, 0x4200, 0x4300, 0x6000, 0x3600, 0x3203, 0x8100,
                                  0x3700, 0x7200, 0x7201, 0x3800, 0x3900, 0x8000, 0x4400, 0x3920,
                                  0x3921, 0x3922, 0x3923, 0x3924, 0x3925, 0x180,  0x181,  0x1181,
                                  0x118A, 0x118F, 0x1334, 0x13D8, 0x31EA, 0x3200, 0x3300};
    int dataReplies[47] = {};
    dataReplies[3] = dataReplies[8] = dataReplies[15] = 1;
    dataReplies[38] = 4;
    dataReplies[46] = 2;
    Link l;
    for (std::uint32_t n = 0; n <= 46; ++n) {
        if (n == 4) continue;
        std::vector<std::uint32_t> words{n};
        auto args = ArgsOf(n);
        words.insert(words.end(), args.begin(), args.end());
        bool hasAck = n != 3 && n != 10;
        std::size_t expect = std::size_t(dataReplies[n]) + (hasAck ? 1 : 0);
        auto reply = l.Exchange(words, expect + 1);  // one more than due: nothing extra comes
        ASSERT_EQ(reply.size(), expect) << "command " << n;
        if (hasAck) {
            EXPECT_EQ(reply.back(), acks[n]) << "command " << n;
        }
        auto info = sim::DspCommandReplies(n);
        EXPECT_EQ(info.dataReplies, dataReplies[n]);
        EXPECT_EQ(info.hasAck, hasAck);
    }
    EXPECT_EQ(l.dsp.Commands().size(), 46u);
}

TEST(SimControllerCommands, UnknownCommandIsRecordedAndNeverAnswered) {
    Link l;
    for (std::uint32_t n : {4u, 47u, 0x123u}) EXPECT_TRUE(l.Exchange({n}, 1).empty());
    auto cmds = l.dsp.Commands();
    ASSERT_EQ(cmds.size(), 3u);
    for (const auto& c : cmds) EXPECT_FALSE(c.known);
}

TEST(SimControllerCommands, LongTransfersAssemble) {
    Link l;
    // Look-up table: number and index singly, the entries in one exchange, ack by empty packet.
    EXPECT_TRUE(l.Exchange({1}, 0).empty());
    EXPECT_TRUE(l.Exchange({5}, 0).empty());
    std::vector<std::uint32_t> table(16384);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::uint32_t(i * 7) & 0xFFFFFF;
    EXPECT_TRUE(l.Exchange(table, 0).empty());
    EXPECT_EQ(l.Exchange({}, 1), std::vector<std::uint32_t>{0x200});
    EXPECT_EQ(l.dsp.LookupTable(5), table);

    // Extender bytes: 25 and the count, then the bytes as raw data.
    l.Exchange({25}, 0);
    l.Exchange({3}, 0);
    EXPECT_TRUE(l.Exchange({}, 1).empty());  // not complete yet
    EXPECT_TRUE(l.Plain(kDspIoWriteBytes, {9, 8, 7}, 0));
    EXPECT_EQ(l.Exchange({}, 1), std::vector<std::uint32_t>{0x7200});
    EXPECT_EQ(l.dsp.Commands().back().bytes, (std::vector<std::uint8_t>{9, 8, 7}));

    // Closed loop on takes 14 words.
    std::vector<std::uint32_t> cl{27, 1};
    cl.resize(15, 0x7FFFFF);
    EXPECT_EQ(l.Exchange(cl, 1), std::vector<std::uint32_t>{0x3800});
}

TEST(SimControllerCommands, ScanSetupWithTurnaroundTables) {
    Link l;
    std::vector<std::uint32_t> words(21, 0);
    words[20] = 4;  // turnaround count
    auto r = l.Exchange(words, 8);
    EXPECT_EQ(r.size(), 8u);
    l.Exchange(std::vector<std::uint32_t>(8, 1), 0);
    l.Exchange(std::vector<std::uint32_t>(8, 2), 0);
    EXPECT_EQ(l.Exchange({0x123}, 1), std::vector<std::uint32_t>{0x100});  // D alone
    EXPECT_EQ(l.dsp.Commands().back().words.size(), 20u + 16u + 1u);
}

TEST(SimControllerRegisters, SequencesWriteTheRegisterFileAndRam) {
    Link l;
    auto ram = [&](std::size_t byteOffset) { return l.dsp.DualPort()[byteOffset / 2]; };
    l.dsp.SetRegisterWord(518, 0x123456);
    EXPECT_EQ(l.Exchange({32, 768}, 1), std::vector<std::uint32_t>{0x3921});
    EXPECT_EQ(l.Exchange({35, 768, 518, 0x00FF00, 0x00FF00}, 1),
              std::vector<std::uint32_t>{0x3924});
    EXPECT_EQ(l.Exchange({34, 768, 1034, 0x567800}, 1), std::vector<std::uint32_t>{0x3923});
    EXPECT_EQ(l.Exchange({34, 768, 1033, 0xABCDEF}, 1), std::vector<std::uint32_t>{0x3923});
    EXPECT_EQ(l.Exchange({34, 768, 700, 0x111111}, 1), std::vector<std::uint32_t>{0x3923});
    EXPECT_EQ(l.dsp.RegisterWord(1033), 0u);  // nothing happens before the run
    EXPECT_EQ(l.Exchange({33, 768}, 1), std::vector<std::uint32_t>{0x3922});
    EXPECT_EQ(l.dsp.RegisterWord(518), 0x12FF56u);
    EXPECT_EQ(ram(0x1F80 + 2 * 6), 0x12FF);
    EXPECT_EQ(ram(0x1E00 + 2 * 9), 0xABCD);
    EXPECT_EQ(ram(0x1E00 + 2 * 10), 0x5678);
    EXPECT_EQ(l.dsp.RegisterWord(700), 0u);  // unknown registers read 0

    // Command 38 reports the scan-start registers.
    l.dsp.SetRegisterWord(513, 0x10F);
    l.dsp.SetRegisterWord(514, 0xFFFF00);
    l.dsp.SetRegisterWord(1039, 0x000200);
    auto r = l.Exchange({38}, 5);
    EXPECT_EQ(r, (std::vector<std::uint32_t>{0x10F, 0xFFFF00, 0x000200, 0, 0x181}));

    EXPECT_EQ(l.Exchange({31, 530, 1}, 1), std::vector<std::uint32_t>{0x3920});
    EXPECT_EQ(l.dsp.RegisterAttribute(530), 1);
    EXPECT_EQ(l.Exchange({39, 0x100, 0x300, 0, 1}, 1), std::vector<std::uint32_t>{0x1181});
    EXPECT_EQ(l.dsp.FeedbackPair(), (std::vector<std::uint32_t>{0x100, 0x300, 0, 1}));
}

// A controller on a clock the test moves: sequences run only as far as it says.
struct ClockedLink : Link {
    std::atomic<double> now{0};
    ClockedLink() {
        dsp.SetClock([this] { return now.load(); });
        dsp.SetRegisterWord(518, 100 << 8);  // 10 us a sample
    }
    void At(double seconds) {
        now = seconds;
        dsp.Advance();
    }
    bool SequenceDone() {
        std::vector<std::uint8_t> out;
        return Plain(kDspIoReadLine, {2, 0}, 1, &out) && !out.empty() && (out[0] & 1);
    }
};

using Kind = sim::SimTranscriptEntry::Kind;

TEST(SimControllerSequences, RampAdvancesOnTheClock) {
    ClockedLink l;
    // A ramp of 10 steps of 1.5 from 0x100 (7 samples, 70 us a step), then the target written.
    l.Exchange({32, 768}, 1);
    l.Exchange({36, 768, 10, 7, 513, 0x100, 1, 0x800000}, 1);
    l.Exchange({35, 768, 513, 0x10F00, 0xFFFF00}, 1);
    EXPECT_TRUE(l.Exchange({33, 768}, 0).empty());  // started; the ack waits for the end
    EXPECT_TRUE(l.dsp.SequenceRunning());
    EXPECT_FALSE(l.SequenceDone());
    const struct {
        double at;
        std::uint32_t word;
    } progress[] = {{0, 0x100}, {69e-6, 0x100}, {71e-6, 0x102}, {351e-6, 0x108}, {699e-6, 0x10E}};
    for (const auto& p : progress) {
        l.At(p.at);
        EXPECT_EQ(l.dsp.RegisterWord(513), p.word) << "at " << p.at;
        EXPECT_TRUE(l.dsp.SequenceRunning()) << "at " << p.at;
    }
    l.At(701e-6);
    EXPECT_FALSE(l.dsp.SequenceRunning());
    EXPECT_TRUE(l.SequenceDone());
    EXPECT_EQ(l.dsp.RegisterWord(513), 0x10F0Fu);  // the mask keeps the low byte
    EXPECT_EQ(l.dsp.DualPort()[(0x1F80 + 2) / 2], 0x010F);
    EXPECT_EQ(l.Exchange({}, 1), std::vector<std::uint32_t>{0x3922});
    EXPECT_EQ(l.dsp.Commands().back().replies, std::vector<std::uint32_t>{0x3922});

    const auto t = l.dsp.Transcript();
    ASSERT_EQ(t.size(), 7u);
    const struct {
        Kind kind;
        std::uint32_t number;
        double time;
    } expected[] = {{Kind::Command, 32, 0},       {Kind::Command, 36, 0},
                    {Kind::Command, 35, 0},       {Kind::Ramp, 513, 0},
                    {Kind::Command, 33, 0},       {Kind::RampDone, 513, 700e-6},
                    {Kind::Register, 513, 700e-6}};
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].kind, expected[i].kind) << "entry " << i;
        EXPECT_EQ(t[i].number, expected[i].number) << "entry " << i;
        EXPECT_NEAR(t[i].time, expected[i].time, 1e-9) << "entry " << i;
    }
    EXPECT_EQ(t[3].words, (std::vector<std::uint32_t>{0x100, 0x10F, 10, 7}));
    EXPECT_EQ(sim::SimTranscriptLine(t[3]), "       0.0 ramp 513 0x000100 -> 0x00010F 10 x 7");
    EXPECT_EQ(sim::SimTranscriptLine(t[5]), "     700.0 ramped 513 0x00010F");
}

// A ramp starts from its start word read as the register holds it (unsigned for the scan sizes
// and the Z scale) and ends on start + steps x increment, kept inside the register's range.
TEST(SimControllerSequences, RampsEndOnTheirTargetInTheRegistersRange) {
    const struct {
        const char* name;
        int reg;
        std::uint32_t steps, start, whole, fraction;
        std::uint32_t end;
    } cases[] = {
        {"Z scale from half range to 0x745D", 534, 195, 0x800000, 0xFFF0B9, 1806777, 0x745D00},
        {"Z scale from half range up past its top", 534, 2863, 0x800000, 2930, 105480, 0xFFFFFF},
        {"Z scale down past 0", 534, 4, 0x000100, 0xFFFF00, 0, 0x000000},
        {"X size above half range", 530, 16, 0x900000, 0x10, 0, 0x900100},
        {"Z offset below 0", 533, 16, 0xFF0000, 0x100, 0, 0xFF1000},
        {"X position up past its top", 513, 4, 0x7FFF00, 0x100, 0, 0x7FFFFF},
    };
    for (const auto& c : cases) {
        ClockedLink l;
        l.Exchange({32, 768}, 1);
        l.Exchange({36, 768, c.steps, 7, std::uint32_t(c.reg), c.start, c.whole, c.fraction}, 1);
        l.Exchange({33, 768}, 0);
        l.At(double(c.steps) * 70e-6 + 1e-3);
        ASSERT_TRUE(l.SequenceDone()) << c.name;
        EXPECT_EQ(l.dsp.RegisterWord(c.reg), c.end) << c.name;
        std::vector<std::string> ramps;
        for (const auto& e : l.dsp.Transcript())
            if (e.kind == Kind::Ramp || e.kind == Kind::RampDone)
                ramps.push_back(sim::SimTranscriptLine(e).substr(11));
        char text[2][64];
        std::snprintf(text[0], sizeof text[0], "ramp %d 0x%06X -> 0x%06X %u x 7", c.reg,
                      unsigned(c.start), unsigned(c.end), unsigned(c.steps));
        std::snprintf(text[1], sizeof text[1], "ramped %d 0x%06X", c.reg, unsigned(c.end));
        EXPECT_EQ(ramps, (std::vector<std::string>{text[0], text[1]})) << c.name;
    }
}

TEST(SimControllerSequences, WaitRegisterHoldsTheSequence) {
    ClockedLink l;
    l.Exchange({32, 768}, 1);
    l.Exchange({34, 768, 1025, 250}, 1);  // 250 samples: 2.5 ms
    l.Exchange({34, 768, 1034, 0x123400}, 1);
    l.Exchange({33, 768}, 0);
    l.At(2.4e-3);
    EXPECT_EQ(l.dsp.RegisterWord(1034), 0u);
    l.At(2.6e-3);
    EXPECT_EQ(l.dsp.RegisterWord(1034), 0x123400u);
    EXPECT_TRUE(l.SequenceDone());
    const auto t = l.dsp.Transcript();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back().kind, Kind::Register);
    EXPECT_NEAR(t.back().time, 2.5e-3, 1e-9);
}

TEST(SimControllerSequences, RunWaitsForItsSequenceUpToTheDriverTimeout) {
    ClockedLink l;
    std::atomic<bool> done{false};
    // The clock runs on in another thread, as time does.
    std::thread clock([&] {
        while (!done) {
            l.now = l.now + 1e-4;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    l.Exchange({32, 768}, 1);
    l.Exchange({36, 768, 10, 7, 513, 0x100, 1, 0}, 1);
    EXPECT_EQ(l.Exchange({33, 768}, 1), std::vector<std::uint32_t>{0x3922});
    EXPECT_GE(l.now.load(), 700e-6);
    EXPECT_EQ(l.dsp.RegisterWord(513), 0x10Au);

    // A ramp longer than the driver's wait: the exchange fails as the driver's does.
    std::uint32_t ms = 5;
    ASSERT_TRUE(l.Plain(kDspIoSetTimeout, {std::uint8_t(ms), 0, 0, 0}, 0));
    l.Exchange({32, 768}, 1);
    l.Exchange({36, 768, 100000, 7, 513, 0x100, 1, 0}, 1);
    std::vector<std::uint8_t> in(8), out(4);
    const std::uint32_t run[2] = {33, 768};
    std::memcpy(in.data(), run, 8);
    std::size_t got = 0;
    EXPECT_FALSE(l.dsp.Request(kDspIoCommand, in.data(), in.size(), out.data(), 4, got));
    EXPECT_EQ(l.dsp.LastError(), 121u);
    EXPECT_EQ(got, 0u);
    done = true;
    clock.join();
}

TEST(SimControllerSequences, MotorOutputChangesAreInTheTranscript) {
    ClockedLink l;
    // Half-step patterns on bits 11-14 of register 0x204; the same pattern twice is one entry.
    for (std::uint32_t bits : {1u, 3u, 3u, 2u, 0u}) {
        l.Exchange({32, 768}, 1);
        l.Exchange({35, 768, 0x204, bits << 19, 0x7800 << 8}, 1);
        l.Exchange({33, 768}, 1);
    }
    std::vector<std::uint32_t> motor;
    for (const auto& e : l.dsp.Transcript())
        if (e.kind == Kind::Motor) motor.push_back(e.words.at(0));
    EXPECT_EQ(motor, (std::vector<std::uint32_t>{1, 3, 2, 0}));
    l.dsp.ClearRecords();
    EXPECT_TRUE(l.dsp.Transcript().empty());
}

TEST(SimControllerRecords, ExactWordListsPerRequest) {
    Link l;
    std::vector<std::uint32_t> words{34, 768, 1027, 0x7FFFFF};
    l.Exchange(words, 1);
    l.Plain(kDspIoSetLine, {8, 0, 1}, 0);
    auto recs = l.dsp.Requests();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].code, kDspIoCommand);
    EXPECT_EQ(recs[0].in, words);
    EXPECT_EQ(recs[0].out, std::vector<std::uint32_t>{0x3923});
    EXPECT_EQ(recs[1].code, kDspIoSetLine);
    EXPECT_EQ(recs[1].in, (std::vector<std::uint32_t>{8, 0, 1}));
    EXPECT_EQ(l.dsp.LineValue(8), 1);
    l.dsp.ClearRecords();
    EXPECT_TRUE(l.dsp.Requests().empty());
}

TEST(SimControllerLines, ResetDropsPendingRepliesAndSequenceLineIsSet) {
    Link l;
    l.Exchange({13}, 0);  // ack left unread
    l.Plain(kDspIoSetLine, {8, 0, 1}, 0);
    l.Plain(kDspIoSetLine, {8, 0, 0}, 0);
    EXPECT_TRUE(l.Exchange({}, 1).empty());
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(l.Plain(kDspIoReadLine, {2, 0}, 1, &out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0] & 1, 1);
    EXPECT_FALSE(l.Plain(kDspIoReadLine, {2}, 1));
}

TEST(SimControllerBus, TransferBlocks) {
    Link l;
    // Write 0x5A to address -128 (0xFF80), then read it back.
    std::vector<std::uint8_t> write{1, 0, 0, 0, 1, 0x5A, 0x80, 0xFF};
    ASSERT_TRUE(l.Plain(kDspIoBusTransfer, write, write.size()));
    EXPECT_EQ(l.dsp.BusByte(-128), 0x5A);
    std::vector<std::uint8_t> read{2, 0, 0, 0, 0, 0, 0x80, 0xFF, 0, 0, 0x01, 0x00}, out;
    ASSERT_TRUE(l.Plain(kDspIoBusTransfer, read, read.size(), &out));
    EXPECT_EQ(out.size(), 12u);
    EXPECT_EQ(out[5], 0x5A);
    EXPECT_EQ(out[9], 0);
    EXPECT_FALSE(l.Plain(kDspIoBusTransfer, read, read.size() - 4));  // short output
    read[0] = 3;
    EXPECT_FALSE(l.Plain(kDspIoBusTransfer, read, read.size()));  // count beyond the block
}

TEST(SimControllerReads, CompleteAndCancelOnTheGivenThread) {
    Link l;
    auto self = CurrentThread();
    std::uint8_t block[16] = {};
    std::uint32_t eventWord = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> done;
    auto record = [&](std::uint32_t e, std::size_t n) { done.emplace_back(e, n); };
    ASSERT_TRUE(l.dsp.PostRead(block, sizeof block, 0, self, record));
    ASSERT_TRUE(
        l.dsp.PostRead(&eventWord, 4, (std::uint64_t(1) << 32) | 0x80000003u, self, record));
    EXPECT_EQ(l.dsp.PendingReads(false), 1u);
    EXPECT_EQ(l.dsp.PendingReads(true), 1u);

    const std::uint8_t data[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    ASSERT_TRUE(l.dsp.CompleteRead(data, sizeof data));
    EXPECT_TRUE(done.empty());  // runs only as a queued call
    EXPECT_EQ(RunQueuedCalls(), 1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], std::make_pair(0u, std::size_t(16)));
    EXPECT_EQ(block[15], 16);

    EXPECT_FALSE(l.dsp.CompleteRead(data, 4));  // no stream read pending
    l.dsp.CancelReads();
    EXPECT_EQ(RunQueuedCalls(), 1);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].first, kDspErrorOperationAborted);
    EXPECT_EQ(eventWord, 0u);
}

TEST(SimControllerInstall, BecomesTheBackendInUse) {
    auto controller = sim::InstallSimController(DspBoard::Gen1);
    EXPECT_EQ(&GetDspDriver(), controller.get());
    SetDspDriverBackend(nullptr);
    EXPECT_NE(&GetDspDriver(), controller.get());
}

TEST(SimControllerStream, ControlRequests) {
    Link l;
    EXPECT_TRUE(l.Plain(kDspIoAttach, {0, 0, 0, 0, 18, 0, 0, 0}, 0));
    EXPECT_TRUE(l.dsp.Attached());
    EXPECT_TRUE(l.Plain(kDspIoStartStream, {}, 0));
    EXPECT_TRUE(l.dsp.Streaming());
    EXPECT_TRUE(l.Plain(kDspIoRequestList, {1, 2, 0, 0, 0, 0}, 0));
    EXPECT_EQ(l.dsp.RequestList(), (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 0}));
    EXPECT_TRUE(l.Plain(kDspIoStopStream, {}, 0));
    EXPECT_FALSE(l.dsp.Streaming());
    EXPECT_TRUE(l.Plain(kDspIoReadBlock, std::vector<std::uint8_t>(8192), 64));
    EXPECT_FALSE(l.Plain(kDspIoReadBlock, std::vector<std::uint8_t>(100), 64));
}

}  // namespace
