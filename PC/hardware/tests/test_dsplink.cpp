#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "PC/toolkit/messages.h"
#include "System/fatal.h"
#include "platform/dsp/dspdriver.h"
#include "platform/kernel/thread.h"
#include "sim/controller/simcontroller.h"
#include "System/tests/aborttext.h"

namespace {

using Words = std::vector<std::uint32_t>;

using coretest::AbortText;

class DspLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_shared<sim::SimController>(sim::DspBoard::Gen4);
        DspLoSetDriver(sim);
        previousHook = SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return true;
        });
    }
    void TearDown() override {
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
        SetMessageBoxAnswerHook(previousHook);
    }
    // An open link with the dual-port RAM mapped and a 25.6 us sample period.
    void Open() {
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        sim->SetRegisterWord(518, 256 << 8);
        DspResetFeedbackCache();
        sim->ClearRecords();
    }
    // The commands the controller saw, as {number, words...}.
    std::vector<Words> Commands() const { return sim->CommandWords(); }

    std::shared_ptr<sim::SimController> sim;
    std::vector<MessageBoxRequest> boxes;
    MessageBoxAnswerHook previousHook;
};

TEST_F(DspLinkTest, OpenCloseAndTheirFailures) {
    ASSERT_TRUE(DspLoOpen());
    EXPECT_TRUE(sim->IsOpen());
    EXPECT_EQ(AbortText([] { DspLoOpen(); }), "DspLo error");
    DspLoClose();
    EXPECT_EQ(AbortText([] { DspLoClose(); }), "DspLo error");

    sim->SetScenario(sim::DspScenario::NoDevice);
    EXPECT_FALSE(DspLoOpen());
    EXPECT_TRUE(boxes.empty());

    sim->SetScenario(sim::DspScenario::VersionMismatch);
    EXPECT_FALSE(DspLoOpen());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::Ok);
    EXPECT_EQ(boxes[0].title, "OtCv56K.sys");
    EXPECT_EQ(boxes[0].text, "Incorrect version");
    EXPECT_FALSE(DspLoIsOpen());
}

TEST_F(DspLinkTest, RequestsCarryExactByteCounts) {
    Open();
    const Words program = {0x123456, 0xABCDEF};
    DspDownloadWords(program.data(), 2);
    DspSetTimeout(30);
    EXPECT_EQ(sim->Timeout(), 30000u);
    DspSetLine(776, 1);
    EXPECT_EQ(sim->LineValue(8), 1);
    const auto requests = sim->Requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, platform::kDspIoDownload);
    EXPECT_EQ(requests[0].in, program);
    // A reply of another length than asked for is a link failure.
    std::uint32_t reply[2] = {};
    const std::uint32_t sync = 3;
    EXPECT_EQ(AbortText([&] { DspLoCommand(&sync, 1, reply, 2); }), "DspLo error");
}

TEST_F(DspLinkTest, BusTransferAndDualPortMap) {
    Open();
    sim->SetBusByte(0x10, 0xAB);
    DspBusItem items[2] = {{0x10, 0}, {0x80, 0}};
    DspLoBusTransfer(0, 2, items);
    EXPECT_EQ(items[0].data, 0xAB);
    const auto requests = sim->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().code, platform::kDspIoBusTransfer);
    // Count 2, then {operation, data, address low, address high}; 0x80 goes out as 0xFF80.
    EXPECT_EQ(requests.back().in, (Words{2, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x80, 0xFF}));

    sim->SetIdText("Corvane G03 SPM ", 0);
    std::uint32_t address = 0xDEAD;
    EXPECT_FALSE(DspLoMapDualPort(&address));
    EXPECT_NE(address, 0xDEADu);
    sim->SetIdText("Corvane G03 SPM ", 1);
    EXPECT_TRUE(DspLoMapDualPort(&address));
}

TEST_F(DspLinkTest, SyncedReadsAndBusyWait) {
    Open();
    sim->SetRegisterWord(257, 0x123400);
    EXPECT_EQ(DspReadRegisterSynced(257), 0x1234);
    EXPECT_EQ(Commands().front(), Words{7});
    EXPECT_EQ(DspIsBusy(), 0);
    DspCmd12();
    EXPECT_EQ(Commands().back(), Words{12});
    sim->ClearRecords();
    DspSetRegisterSynced(530, 5);
    const auto commands = Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands.front(), Words{3});
    EXPECT_EQ(commands.back()[0], 22u);
}

TEST_F(DspLinkTest, EventArmAndDisarm) {
    Open();
    volatile std::uint32_t* result = DspLoArmEvent(1, true, 5);
    ASSERT_EQ(sim->PendingReads(true), 1u);
    const std::uint32_t word = 0x1234;
    ASSERT_TRUE(sim->CompleteRead(&word, 4, 0, true));
    platform::RunQueuedCalls();
    EXPECT_EQ(*result, 0x1234u);
    // Disarming neither clears nor writes the result word.
    DspLoArmEvent(0, false, 0);
    EXPECT_EQ(*result, 0x1234u);
    const std::uint32_t other = 0x9999;
    ASSERT_TRUE(sim->CompleteRead(&other, 4, 0, true));
    platform::RunQueuedCalls();
    EXPECT_EQ(*result, 0x1234u);
}

TEST_F(DspLinkTest, PacketLimits) {
    Open();
    DspCommand full;
    for (int i = 0; i < DspCommand::kMaxWords; ++i) full.Push(0);
    EXPECT_EQ(AbortText([&] { full.Push(0); }), "DSP failure");
    DspCommand replies;
    replies.SetReplyCount(47);
    EXPECT_EQ(AbortText([&] { replies.SetReplyCount(48); }), "DSP failure");

    // Command 8 answers a busy word and its acknowledgment: the acknowledgment alone is not last.
    DspCommand busy;
    busy.Push(8);
    busy.SetReplyCount(2);
    EXPECT_EQ(AbortText([&] { busy.Expect(0x1400); }), "DSP failure");
    DspCommand sync;
    sync.Push(13);
    sync.Expect(0x2900);
    EXPECT_EQ(sync.LastAck(), 0x2900u);
    EXPECT_EQ(AbortText([&] { sync.Send(); }), "DSP failure");
    EXPECT_EQ(AbortText([&] { sync.ReadReply(); }), "DSP failure");
}

TEST_F(DspLinkTest, LookupTableEndsWithAnEmptyPacket) {
    Open();
    std::vector<std::int32_t> table(kDspLutEntries, 7);
    DspLoadLookupTable(2, table);
    const auto requests = sim->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().code, platform::kDspIoCommand);
    EXPECT_TRUE(requests.back().in.empty());
    EXPECT_EQ(requests.back().out, Words{0x200});
    EXPECT_EQ(sim->LookupTable(2).size(), 16384u);
}

TEST_F(DspLinkTest, WideRegisterWriteSendsTheLsbRegisterFirst) {
    Open();
    DspWriteRegisterSeq(1047, 0x12345678);
    const std::vector<Words> expected = {
        {13},
        {32, 768},
        {34, 768, 1024, 0x500},
        {34, 768, 1048, 0x567800},
        {34, 768, 1047, 0x123456},
        {34, 768, 1024, 0x501},
        {34, 768, 1024, 0x504},
        {33, 768},
        {13},
    };
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(DspReadRegister(1047), 0x12345678);
}

TEST_F(DspLinkTest, SetRegisterIsAMaskedWrite) {
    Open();
    DspSetRegister(1067, -1);
    const std::vector<Words> expected = {
        {13},      {32, 768}, {35, 768, 1067, 0xFFFF00, 0xFFFF00}, {34, 768, 1024, 0x504},
        {33, 768}, {13},
    };
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(DspReadRegister(1067), -1);
    EXPECT_EQ(DspReadRegister(600), 0);
}

TEST_F(DspLinkTest, FeedbackPairIsDeferredToFinish) {
    Open();
    DspSeqBegin(770);
    DspSeqAddWrite(770, kDspRegSPMFbSet, 100);
    DspSeqAddWrite(770, kDspRegSPMFbLut, 3);
    EXPECT_EQ(Commands(), (std::vector<Words>{{32, 770}}));
    DspSeqFinish(770);
    std::vector<Words> expected = {
        {32, 770},
        {39, 100 << 8, 3, 2, 1},
        {34, 770, 1027, 100 << 8},
        {34, 770, 1028, 3 * 256 + 2},
        {34, 770, 1024, 0x504},
    };
    EXPECT_EQ(Commands(), expected);

    // The same pair again: command 39 is skipped.
    sim->ClearRecords();
    DspSeqBegin(770);
    DspSeqAddWrite(770, kDspRegSPMFbSet, 100);
    DspSeqAddWrite(770, kDspRegSPMFbLut, 3);
    DspSeqFinish(770);
    for (const Words& w : Commands()) EXPECT_NE(w[0], 39u);
}

TEST_F(DspLinkTest, FinishClosesOnlyWhatIsOpen) {
    Open();
    DspSeqBegin(771);
    DspSeqAddOp(771, kDspRegCommand, 0x500);
    DspSeqAddOp(771, kDspRegCommand, 0x504);
    sim->ClearRecords();
    DspSeqFinish(771);
    EXPECT_TRUE(Commands().empty());
    DspSeqBegin(771);
    DspSeqAddOp(771, kDspRegCommand, 0x500);
    sim->ClearRecords();
    DspSeqFinish(771);
    EXPECT_EQ(Commands(), (std::vector<Words>{{34, 771, 1024, 0x501}, {34, 771, 1024, 0x504}}));
}

struct FilterCall {
    int sequence, filter;
    std::int32_t frequency, samplePeriodSum;
};
std::vector<FilterCall> filterCalls;

TEST_F(DspLinkTest, FilterChangesReachTheFilterUpdateAtFinish) {
    Open();
    filterCalls.clear();
    SetDspFilterUpdateHook([](int sequence, int filter, std::int32_t f, std::int32_t sum) {
        filterCalls.push_back({sequence, filter, f, sum});
    });
    DspSeqBegin(770);
    DspSeqAddWrite(770, kDspRegFilterFreq0, 1000);
    EXPECT_EQ(DspSequenceRecord(768)->filter0Freq, 1000);
    DspSeqFinish(770);
    ASSERT_EQ(filterCalls.size(), 1u);
    EXPECT_EQ(filterCalls[0].sequence, 770);
    EXPECT_EQ(filterCalls[0].filter, 0);
    EXPECT_EQ(filterCalls[0].frequency, 1000);

    // A sample-period change makes both filters pending.
    filterCalls.clear();
    DspSeqBegin(771);
    DspSeqAddWrite(771, kDspRegSamplePer1, 40);
    EXPECT_EQ(DspSequenceRecord(768)->samplePeriodSum, 40);
    DspSeqFinish(771);
    ASSERT_EQ(filterCalls.size(), 2u);
    EXPECT_EQ(filterCalls[1].filter, 1);
    EXPECT_EQ(filterCalls[1].samplePeriodSum, 40);
    SetDspFilterUpdateHook(nullptr);
}

TEST_F(DspLinkTest, Ramps) {
    Open();
    DspSeqBegin(768);
    sim->ClearRecords();
    DspSeqAddRampDefault(768, 1067, 0, 1000);  // already there
    EXPECT_TRUE(Commands().empty());
    // 100 units at 1000 units/s with 25.6 us samples: 100 steps of 39 samples, 256 a step.
    DspSeqAddRampDefault(768, 1067, 100, 1000);
    EXPECT_EQ(Commands(), (std::vector<Words>{{36, 768, 100, 39, 1067, 0, 256, 0}}));
    // A ramp shorter than half a step still takes one step instead of dividing by zero.
    sim->ClearRecords();
    DspSeqAddRampStepsDefault(768, 1067, 1e-5, 1000);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0][2], 1u);
    EXPECT_EQ(commands[0][3], 39u);
}

TEST_F(DspLinkTest, SequenceStartAndPoll) {
    Open();
    EXPECT_TRUE(DspSeqPoll());
    DspSeqBegin(769);
    DspSeqAddOp(769, kDspRegCommand, 0x504);
    DspSeqStart(769);
    bool done = false;
    for (int i = 0; i < 100 && !done; ++i) done = DspSeqPoll();
    EXPECT_TRUE(done);
    EXPECT_TRUE(DspSeqPoll());
}

struct StartupCase {
    sim::DspBoard board;
    int generation;
    int nameIndex;
};

class DspStartupTest : public DspLinkTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(DspStartupTest, DownloadsChecksAndIdentifies) {
    sim->SetBoard(GetParam().board);
    ASSERT_TRUE(DspStartup());
    EXPECT_TRUE(sim->DownloadMatchesBuiltinImage());
    EXPECT_EQ(sim->Timeout(), 30000u);
    EXPECT_EQ(DspControllerGeneration, GetParam().generation);
    EXPECT_EQ(ControllerClass(), GetParam().generation);
    EXPECT_EQ(DspModelNameIndex(), GetParam().nameIndex);
    EXPECT_STREQ(DspModelName(), DspModelNames[GetParam().nameIndex]);
    EXPECT_EQ(sim->RegisterWord(518), 256u << 8);
    EXPECT_EQ(sim->RegisterAttribute(534), 1);
    EXPECT_EQ(sim->RegisterAttribute(512), 0);
    EXPECT_EQ(sim->LookupTable(5).at(0), 1090226u);
    EXPECT_EQ(sim->LookupTable(3), sim->LookupTable(2));
    // Generation 1 gets the words 10 and 1, each alone, after the identification.
    const auto requests = sim->Requests();
    const std::size_t n = requests.size();
    const bool initSent = n >= 2 && requests[n - 2].in == Words{10} &&
                          requests[n - 1].in == Words{1} && requests[n - 1].out.empty();
    EXPECT_EQ(initSent, GetParam().generation == 1);
}

INSTANTIATE_TEST_SUITE_P(Boards, DspStartupTest,
                         ::testing::Values(StartupCase{sim::DspBoard::Gen1, 1, 0},
                                           StartupCase{sim::DspBoard::Gen2, 2, 2},
                                           StartupCase{sim::DspBoard::Gen3, 3, 1},
                                           StartupCase{sim::DspBoard::Gen3Plus, 3, 3},
                                           StartupCase{sim::DspBoard::Gen4, 4, 4}));

TEST_F(DspLinkTest, StartupFailures) {
    sim->SetScenario(sim::DspScenario::BadFirmwareAnswer);
    EXPECT_FALSE(DspStartup());
    DspLoClose();
    sim->SetScenario(sim::DspScenario::NoDevice);
    EXPECT_FALSE(DspStartup());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
