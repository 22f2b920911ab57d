// The capture engine of the live image screen: three 128 x 128 channels stream from the
// virtual controller's blocks into the displays, a capture takes a frame and a worker thread
// writes it into the capture directory; the file is read back through filehand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/graphics/plots/capturedplane.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/progversion.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/params/systemplist.h"
#include "PC/plists/datalist.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/tests/livescreenfixture.h"
#include "PC/toolkit/messages.h"

namespace {

using namespace dftest;

constexpr int kSamples = 128, kLines = 128;
constexpr std::int64_t kFrameBytes = kSamples * kLines * 2;

std::int64_t Number(parmlist* list, std::int32_t tag) {
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    return p != nullptr ? p->AsLong() : -1;
}

class CaptureScreenTest : public LiveScreenTest {
protected:
    void SetUp() override {
        LiveScreenTest::SetUp();
        InstallListKinds();
        fs::create_directories(root / "capture");
        SetCaptureDir(DirName("c:\\capture"));
        ResetCaptureNaming();
        system = std::make_unique<system_plist>();
        system->Init();
        Psystem = system.get();
        set = ReadSet(std::string(kFileList) + kScanList + kScannerList +
                      ImageList(kSamples, kLines) + ImageList(kSamples, kLines) +
                      ImageList(kSamples, kLines));
        ASSERT_NE(set, nullptr);
        CaptureServices s;
        s.nextName = [this] { return name; };
        s.advanceName = [this] { ++advanced; };
        s.showState = [this](const char* state) { shown.push_back(state); };
        s.note = [] { return std::string("captured here"); };
        s.unitsFree = [this](std::uint64_t) { return units; };
        s.lists = [this] { return set; };
        SetCaptureServices(std::move(s));
        source.scan.samples = kSamples;
        source.scan.lines = kLines;
        source.types = {94, 94, 94};
        MakeScreen();
        ASSERT_EQ(screen->DisplayCount(), 3);
        RemoveSayBox();
    }
    void TearDown() override {
        screen.reset();
        SetCaptureServices({});
        FreeSet(set);
        Psystem = nullptr;
        LiveScreenTest::TearDown();
    }

    // One pass of the scan (up or down), each block followed by the main loop's capture step.
    void Pass() {
        sim::SimStreamSource s;
        s.pixels = kSamples;
        s.lines = kLines;
        sim::SimStreamProducer producer(sim, s);
        std::vector<std::uint8_t> block(kDspBlockSize);
        for (int line = 0; line < kLines; ++line, ++passLine)
            for (int direction = 0; direction < 2; ++direction) {
                producer.MakeHalfLineBlock(block.data(), passLine, direction);
                DspLoDispatchRecords(block.data());
                while (screen->Update()) {}
                screen->ProcessCapture();
            }
        if (passLine == 2 * kLines) passLine = 0;
    }
    // The capture files in the capture directory.
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root / "capture"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScopedInstrumentRoot root{"quill_capture"};
    std::unique_ptr<system_plist> system;
    ListSet* set = nullptr;
    std::string name = "frame.001";
    std::int64_t units = 100;
    int advanced = 0;
    int passLine = 0;
    std::vector<std::string> shown;
};

TEST_F(CaptureScreenTest, ACaptureWritesTheNextFrameWithItsHeader) {
    EXPECT_EQ(screen->CaptureSize(), 40960 + 3 * kFrameBytes);
    screen->Capture();
    EXPECT_EQ(screen->CaptureStatusText(), "Next");
    EXPECT_EQ(screen->CaptureState(), 1);
    Pass();
    ASSERT_TRUE(screen->JoinCaptureWriter() || screen->IsCaptureWritten()) << DebugLines::Take();
    EXPECT_TRUE(screen->IsCaptureWritten());
    EXPECT_EQ(screen->CaptureStatusText(), "Done");
    EXPECT_EQ(advanced, 1);
    EXPECT_EQ(screen->CaptureKind(), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"frame.001"});
    EXPECT_EQ(fs::file_size(root / "capture" / "frame.001"),
              std::uintmax_t(40960 + 3 * kFrameBytes));
    ASSERT_NE(Psystem, nullptr);
    EXPECT_STREQ(Psystem->open_file()->GetText(), "!:\\frame.001");

    // The header as the off-line side reads it back.
    filehand h(FileName("!:\\frame.001"));
    ListSet* back = h.Open().GetPlists();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Number(back, ListSet::kTagStartContext), 5);
    for (int i = 0; i < 3; ++i) {
        auto* list = dynamic_cast<data_plist*>(back->DataList(i));
        ASSERT_NE(list, nullptr) << "list " << i;
        EXPECT_EQ(Number(list, 0x2004), 1) << "Data type, list " << i;
        EXPECT_EQ(Number(list, 0x2000), 40960 + i * kFrameBytes) << "list " << i;
        EXPECT_EQ(Number(list, 0x2001), kFrameBytes) << "list " << i;
        // The plane of the frame from the quadrant means of its rows' halves.
        const auto* data = static_cast<const std::int16_t*>(h.ImageBlock(i));
        ASSERT_NE(data, nullptr);
        double q[4] = {};
        for (int y = 0; y < kLines; ++y)
            for (int x = 0; x < kSamples; ++x)
                q[(y < kLines / 2 ? 0 : 2) + (x < kSamples / 2 ? 0 : 1)] +=
                    data[y * kSamples + x] / double(kSamples / 2);
        const auto fit = dynamic_cast<PlaneFitParm*>(list->plane_fit())->Value();
        const double half = kLines / 2;
        EXPECT_NEAR(fit.slopeX, ((q[1] - q[0]) + (q[3] - q[2])) / half, 2.0) << "list " << i;
        EXPECT_NEAR(fit.slopeY, ((q[2] - q[0]) + (q[3] - q[1])) / half, 2.0) << "list " << i;
        EXPECT_NEAR(fit.offset, (q[0] + q[1] + q[2] + q[3]) / 4 / half, 1.0) << "list " << i;
    }
    EXPECT_EQ(set->DataList(0)->Kind(), 35);
    h.Close();
}

// What a capture writes into the header besides its blocks, read back from the file, for each
// kind of scan: the channel lists' data type, context, direction, Z-offset flag and plane, the
// scan list's capture direction, the file list's context and version, and the tip exchanger's
// notice.
TEST_F(CaptureScreenTest, HeaderItemsFollowTheScan) {
    struct Case {
        const char* what;
        int channels;
        bool tunnelling, profiling, profiler, down, capturedPlane, tipExchanger;
        std::int32_t dataType, listContext, fileContext;
    };
    const Case cases[] = {
        {"contact, up", 3, false, false, false, false, false, false, 1, 4, 5},
        {"contact, down", 3, false, false, false, true, false, false, 1, 4, 5},
        {"contact, one channel", 1, false, false, false, false, false, false, 1, 4, 4},
        {"tunnelling", 3, true, false, false, false, false, false, 0, 4, 5},
        {"tunnelling, down", 3, true, false, false, true, false, false, 0, 4, 5},
        // The data lists' own "Start context" names only the first five contexts.
        {"profiling", 3, false, true, true, false, false, false, 13, -1, 20},
        {"profiling, one channel", 1, false, true, true, false, false, false, 13, -1, 20},
        {"profiling set, no profiler manager", 3, false, true, false, false, false, false, 13, -1,
         5},
        {"captured plane", 3, false, false, false, false, true, false, 1, 4, 5},
        {"basic tip exchanger", 3, false, false, false, false, false, true, 1, 4, 5},
    };
    int notices = 0;
    bool profiler = false, exchanger = false;
    CaptureServices s;
    s.nextName = [this] { return name; };
    s.advanceName = [] {};
    s.showState = [](const char*) {};
    s.unitsFree = [](std::uint64_t) { return std::int64_t{100}; };
    s.lists = [this] { return set; };
    s.profilerPresent = [&] { return profiler; };
    s.basicTipExchanger = [&] { return exchanger; };
    s.tipCaptureEnded = [&] { ++notices; };
    SetCaptureServices(s);
    parmlist* scan = set->ListOfCategory(6);
    ASSERT_NE(scan, nullptr);
    ASSERT_NE(scan->search(0x201f, false), nullptr);
    ASSERT_NE(scan->search(0x2027, false), nullptr);

    int number = 0;
    for (const Case& c : cases) {
        name = "items." + std::to_string(1000 + ++number).substr(1);
        if (screen->DisplayCount() != c.channels) {
            screen.reset();
            source.types = c.channels == 1 ? std::vector<std::int32_t>{94, 93, 93}
                                           : std::vector<std::int32_t>{94, 94, 94};
            MakeScreen();
            ASSERT_EQ(screen->DisplayCount(), c.channels) << c.what;
        }
        dadi_mgr.flags = 0;
        if (c.tunnelling) dadi_mgr.SetFlag(flagSTMMode);
        profiler = c.profiler;
        exchanger = c.tipExchanger;
        notices = 0;
        scan->search(0x2027, false)->SetLong(c.profiling ? 1 : 0);
        scan->search(0x201f, false)->SetLong(c.down ? 0 : 1);
        set->search(ListSet::kTagVersion, false)->SetLong(0x04300000);
        TheCapturedPlane().Invalidate();
        if (c.capturedPlane) TheCapturedPlane().Store(0.5, -0.25, 7, PlaneScan{});
        for (int i = 0; i < 3; ++i) {
            parmlist* list = set->DataList(i);
            list->search(0x2005, false)->SetLong(1);
            list->search(0x2017, false)->SetLong(c.capturedPlane ? 3 : 0);
        }
        // The next pass scans up after an even number of passes.
        if ((passLine != 0) != c.down) Pass();
        screen->Capture();
        Pass();
        screen->JoinCaptureWriter();
        ASSERT_TRUE(screen->IsCaptureWritten()) << c.what;

        filehand h(FileName(("!:\\" + name).c_str()));
        ListSet* back = h.Open().GetPlists();
        ASSERT_NE(back, nullptr) << c.what << DebugLines::Take();
        // Only the lists whose channels took part are in the file; the live set keeps them all.
        EXPECT_EQ(back->DataListCount(), c.channels) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(set->InFile(set->DataList(i))) << c.what;
        EXPECT_EQ(Number(back, ListSet::kTagStartContext), c.fileContext) << c.what;
        EXPECT_EQ(Number(back, ListSet::kTagVersion), std::int64_t(ProgramVersion())) << c.what;
        EXPECT_EQ(Number(back->ListOfCategory(6), 0x201f), c.down ? 1 : 0) << c.what;
        for (int i = 0; i < c.channels; ++i) {
            parmlist* list = back->DataList(i);
            ASSERT_NE(list, nullptr) << c.what << ", list " << i;
            EXPECT_EQ(Number(list, 0x2004), c.dataType) << c.what << ", list " << i;
            if (c.listContext >= 0) {
                EXPECT_EQ(Number(list, 0x2003), c.listContext) << c.what << ", list " << i;
            }
            EXPECT_EQ(Number(list, 0x2008), c.down ? 1 : 0) << c.what << ", list " << i;
            EXPECT_EQ(Number(list, 0x2005), 0) << c.what << ", list " << i;
            const auto fit =
                dynamic_cast<PlaneFitParm*>(dynamic_cast<data_plist*>(list)->plane_fit())->Value();
            if (c.capturedPlane) {
                EXPECT_EQ(fit.slopeX, 0.5) << c.what;
                EXPECT_EQ(fit.slopeY, -0.25) << c.what;
                EXPECT_EQ(fit.offset, 7) << c.what;
            } else {
                EXPECT_NE(fit.slopeX, 0.5) << c.what;
            }
        }
        h.Close();
        EXPECT_EQ(notices, c.tipExchanger ? 1 : 0) << c.what;
    }
    dadi_mgr.flags = 0;
    TheCapturedPlane().Invalidate();
}

TEST_F(CaptureScreenTest, ADelayOfTwoSkipsTwoFrames) {
    screen->SetCaptureDelay(2);
    screen->Capture();
    for (int pass = 1; pass <= 2; ++pass) {
        Pass();
        EXPECT_EQ(screen->CapStat(), 1) << "after pass " << pass;
        EXPECT_EQ(screen->GetCaptureDelay(), 2 - pass) << "after pass " << pass;
    }
    EXPECT_TRUE(Files().empty());
    Pass();
    screen->JoinCaptureWriter();
    EXPECT_TRUE(screen->IsCaptureWritten());
    EXPECT_EQ(Files(), std::vector<std::string>{"frame.001"});
}

TEST_F(CaptureScreenTest, AMovieCapturesConsecutiveFramesUntilAborted) {
    int next = 1;
    CaptureServices s;
    s.nextName = [&] {
        const std::string number = std::to_string(1000 + next);
        return "movie." + number.substr(1);
    };
    s.advanceName = [&] { ++next; };
    s.showState = [this](const char* state) { shown.push_back(state); };
    s.unitsFree = [](std::uint64_t) { return std::int64_t{100}; };
    s.lists = [this] { return set; };
    SetCaptureServices(s);
    screen->CaptureMovie();
    EXPECT_EQ(screen->CaptureStatusText(), "Next");
    // Each frame's writer ends before the next frame ends (as it does when writing keeps up).
    for (int pass = 0; pass < 3; ++pass) {
        Pass();
        screen->JoinCaptureWriter();
    }
    screen->capAbort();
    EXPECT_EQ(screen->CaptureStatusText(), "Off");
    EXPECT_EQ(screen->CaptureKind(), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"movie.001", "movie.002", "movie.003"}));
    Pass();
    EXPECT_EQ(Files().size(), 3u);
}

TEST_F(CaptureScreenTest, ArmingAndAbortShowTheirStates) {
    screen->capAbort();
    EXPECT_EQ(screen->CaptureStatusText(), "Off");
    EXPECT_EQ(screen->CapStat(), 0);
    screen->Capture();
    screen->Capture();
    EXPECT_TRUE(screen->Forced());
    EXPECT_EQ(screen->CaptureStatusText(), "Forced");
    screen->capAbort();
    EXPECT_FALSE(screen->Forced());
    EXPECT_EQ(screen->CapStat(), 0);
    Pass();
    EXPECT_TRUE(Files().empty());

    // No room for one capture: aborted at arming.
    units = 0;
    screen->Capture();
    EXPECT_EQ(screen->CapStat(), 0);
    EXPECT_EQ(screen->CaptureStatusText(), "Off");
}

TEST_F(CaptureScreenTest, StartRealtimeCaptureChecksEngagementAndRoom) {
    RealtimeModeServices services;
    services.captureUnitsFree = [this](std::uint64_t) { return units; };
    SetRealtimeModeServices(services);
    SetRtScreen(screen.get());
    SetEngageState(EngageState::withdrawn);
    EXPECT_FALSE(StartRealtimeCapture());
    EXPECT_EQ(LastSayMessage::Text(), "Must be engaged to capture data");
    EXPECT_EQ(screen->CapStat(), 0);

    SetEngageState(EngageState::engaged);
    units = 1;
    EXPECT_TRUE(StartRealtimeCapture());
    EXPECT_EQ(LastSayMessage::Text(), "Capture drive near capacity");
    Pass();
    screen->JoinCaptureWriter();
    EXPECT_TRUE(screen->IsCaptureWritten());
    EXPECT_EQ(Files(), std::vector<std::string>{"frame.001"});
    SetRtScreen(nullptr);
    SetEngageState(EngageState::withdrawn);
    SetRealtimeModeServices({});
}

TEST_F(CaptureScreenTest, AnAbortWaitsForTheWriterAndKeepsItsResult) {
    screen->Capture();
    Pass();
    // The writer may still run: the abort joins it, and a new layout then frees the line stores.
    screen->capAbort();
    EXPECT_TRUE(screen->IsCaptureWritten());
    EXPECT_EQ(screen->CaptureStatusText(), "Off");
    source.types = {94, 93, 93};
    screen->StartData(0);
    EXPECT_EQ(fs::file_size(root / "capture" / "frame.001"),
              std::uintmax_t(40960 + 3 * kFrameBytes));
}

TEST_F(CaptureScreenTest, AFailedWriteIsReportedInsteadOfDone) {
    // Files may not grow past the header: the data blocks fail to write.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit small = saved;
    small.rlim_cur = 40960 + 100;
    setrlimit(RLIMIT_FSIZE, &small);
    Psystem->open_file()->SetText("c:\\before.000");
    screen->Capture();
    Pass();
    screen->JoinCaptureWriter();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(screen->CapStat(), 3);
    EXPECT_NE(screen->CaptureStatusText(), "Done");
    EXPECT_EQ(LastSayMessage::Text(), "Capture file frame.001 could not be written");
    EXPECT_STREQ(Psystem->open_file()->GetText(), "c:\\before.000");
}

TEST_F(CaptureScreenTest, CaptureNamesStayInTheCaptureDirectory) {
    const char* refused[] = {"..\\escape.001", "../escape.001", "c:escape.001", "sub\\x.001",
                             "a..b"};
    for (const char* bad : refused) {
        name = bad;
        screen->Capture();
        Pass();
        screen->JoinCaptureWriter();
        EXPECT_EQ(screen->CapStat(), 0) << bad;
        EXPECT_EQ(screen->CaptureStatusText(), "Off") << bad;
        EXPECT_NE(LastSayMessage::Text().find("is not a file name in the capture directory"),
                  std::string::npos)
            << bad;
    }
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(fs::exists(root / "escape.001"));
}

}  // namespace
