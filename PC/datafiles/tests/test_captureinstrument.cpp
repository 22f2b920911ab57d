// A frame scanned on the virtual instrument and captured: two channels of a 128 x 128 scan
// (the trace and the retrace of the height) stream through the controller link into line
// stores, a worker thread writes them as a capture, and the capture opened through filehand
// holds exactly the streamed samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspscan.h"
#include "PC/hardware/dspstream.h"
#include "PC/params/parm.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

namespace {

using namespace dftest;

constexpr int kPoints = 128;
constexpr int kLines = 128;
constexpr std::size_t kLineBytes = 2 * kPoints;
constexpr std::size_t kFrameBytes = kLineBytes * kLines;

// One channel's frame, a line per record, as a live screen's line store keeps it.
struct FrameStore {
    std::vector<std::int16_t> samples;
    int lines = 0;
    void OnLine(const void* data) {
        if (data == nullptr || lines >= kLines) return;
        samples.resize(std::size_t(kPoints) * kLines);
        std::memcpy(samples.data() + std::size_t(lines) * kPoints, data, kLineBytes);
        ++lines;
    }
};
constexpr DspHandlerFn kLineFn = &DspMemberHandler<FrameStore, &FrameStore::OnLine>;

class CaptureInstrumentTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ResetCaptureNaming();
        SetDataFileClock([] {
            std::tm t{};
            t.tm_year = 2021 - 1900, t.tm_mon = 11, t.tm_mday = 31, t.tm_hour = 23, t.tm_min = 59;
            t.tm_isdst = -1;
            return std::mktime(&t);
        });
        DspLoSetDriver(inst.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        inst.Controller()->SetRegisterWord(518, 256 << 8);  // 25.6 us samples, in 0.1 us
        DspResetFeedbackCache();
        DspScanReset();
        DspLoSetStreamThread(platform::CurrentThread());
    }
    void TearDown() override {
        inst.Stop();
        if (DspLoIsOpen()) DspLoClose();
        platform::RunQueuedCalls();
        DspLoSetStreamThread(nullptr);
        DspLoSetDriver(nullptr);
        SetDataFileClock(nullptr);
        DataFileTest::TearDown();
    }
    static void Pump() {
        while (platform::RunQueuedCalls() > 0) {}
    }
    // A 128 x 128 scan over half the output span, centred, not rotated.
    static void SetUpScan() {
        const DspShapingGroup groups[4] = {{1.0, 0.0, 100.0 * kPoints},
                                           {0.0, 0.0, 400.0},
                                           {0.0, 0.0, 100.0 * kLines},
                                           {1.0, 0.0, 400.0}};
        DspSetupScan(kPoints, kLines, 1, 0, 0.0, 0.0, 0.0, groups);
        DspSetScanGeometry(0x8000, 0, 0x8000, 0);
    }

    sim::SimInstrument inst;
};

std::string FrameLists() {
    return std::string(kFileList) +
           "\\*Dadi scan list\r\n\\Samps/line: 128\r\n\\Lines: 128\r\n\\Scan size: 5000 nm\r\n" +
           kScannerList + ImageList(kPoints, kLines, "\\Note: trace\r\n") +
           ImageList(kPoints, kLines, "\\Note: retrace\r\n");
}

void* HeapCopy(const std::vector<std::int16_t>& samples) {
    void* block = HeapNew(samples.size() * 2, heap::Default());
    std::memcpy(block, samples.data(), samples.size() * 2);
    return block;
}

TEST_F(CaptureInstrumentTest, AStreamedTwoChannelFrameIsCapturedAndOpensWithItsSamples) {
    SetUpScan();
    ASSERT_TRUE(inst.Model()->Engage().engaged);
    // The two channels as a live screen asks for them: trace then retrace of each line.
    FrameStore trace, retrace;
    DspDataRequestList requests;
    requests.Add(&trace, kLineFn, 0x800, kLineBytes);
    requests.Add(&retrace, kLineFn, 0x800 + kLineBytes, kLineBytes);
    DspLoSetRequestList(requests);
    Pump();
    DspStartScan();
    for (int line = 0; line < kLines; ++line) {
        ASSERT_TRUE(inst.Producer().ProduceLine()) << "line " << line;
        Pump();
    }
    ASSERT_EQ(trace.lines, kLines);
    ASSERT_EQ(retrace.lines, kLines);
    // A surface, not a constant; the retrace runs back over the trace's line.
    const auto [lo, hi] = std::minmax_element(trace.samples.begin(), trace.samples.end());
    EXPECT_GT(*hi - *lo, 1000);
    for (int line : {0, 63, 127}) {
        const auto row = trace.samples.begin() + line * kPoints;
        EXPECT_TRUE(
            std::equal(row, row + kPoints,
                       std::make_reverse_iterator(retrace.samples.begin() + (line + 1) * kPoints)))
            << "line " << line;
    }

    // The capture, as the screen makes it, written and closed on a worker thread.
    ListSet* set = ReadSet(FrameLists());
    ASSERT_NE(set, nullptr);
    static_cast<DateParm*>(set->date())->SetNow();
    void* blocks[2] = {HeapCopy(trace.samples), HeapCopy(retrace.samples)};
    CaptureFile capture;
    capture.ResetBlocks().SetHeader(set);
    for (int i = 0; i < 2; ++i) capture.SelectList(set->DataList(i)).AddBlock(blocks[i]);
    capture.Create();
    ASSERT_FALSE(capture.Error()) << DebugLines::Take();
    std::thread([&capture] { capture.WriteBlocks().Close(); }).join();
    ASSERT_TRUE(capture.TakeError()) << DebugLines::Take();
    for (void* b : blocks) HeapFree(b);
    FreeSet(set);

    FileName name;
    ASSERT_TRUE(LastCapturedFile(name));
    EXPECT_TRUE(IsHiddenCapture(name)) << "not opened yet";
    EXPECT_STREQ(name.FullPath(), "!:\\12312359.001");
    filehand file(name);
    ListSet* back = file.Open().GetPlists();
    ASSERT_NE(back, nullptr) << DebugLines::Take();
    ASSERT_EQ(back->Count(), 2);
    EXPECT_FALSE(IsHiddenCapture(name)) << "opened: rewritten with a text header";
    EXPECT_EQ(file.SamplesPerLine(0), kPoints);
    EXPECT_EQ(file.Lines(1), kLines);
    EXPECT_EQ(std::memcmp(file.ImageBlock(0), trace.samples.data(), kFrameBytes), 0);
    EXPECT_EQ(std::memcmp(file.ImageBlock(1), retrace.samples.data(), kFrameBytes), 0);
    EXPECT_EQ(Read(root / "capture" / "12312359.001").size(), 40960 + 2 * kFrameBytes);
}

}  // namespace
