// Real time on a new instrument directory, in process and time-scaled: the virtual instrument's
// own equipment and scanner files and its default profile's real-time parameter file, the real
// start-up building the lists and reading that file into them, an engage through the engage
// object, and the image screen the engage opens drawing the model's surface with nothing set up
// by hand; the capture key writes the next frame. Leaving real time writes the lists back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>
#include <string>

#include "PC/datafiles/captureset.h"
#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspstream.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/plists/datalist.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtcontext.h"
#include "PC/realtime/rtimagescreen.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/rtstartup.h"
#include "PC/realtime/screenbox.h"
#include "PC/realtime/tests/simharness.h"
#include "PC/stage/steppermotor.h"
#include "PC/toolkit/messages.h"
#include "System/tests/coretest.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "resources/instrumentresources.h"
#include "sim/controller/siminstrument.h"

namespace {

struct SilentBox : EngageStatusBox {
    void Open() override {}
    void SetText(const char*) override {}
    void Close() override {}
};

constexpr int kHeight = 94;
constexpr int kImageOff = 93;

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteInstrumentFiles();
        system_.InitParms();
        system_.equipment_parameter_path()->SetText("c:\\equip");
        system_.main_parameter_path()->SetText("c:\\par");
        savedSystem_ = Psystem;
        Psystem = &system_;
        savedEquip_ = Pequip;
        equip_.InitParms();
        ASSERT_EQ(equip_.Load("c:\\equip\\virtual.eqp"), 0);
        Pequip = &equip_;
        // The default profile, as the real-time command activates it: its real-time parameter
        // file copied from the equipment directory's master.
        savedProfileHooks_ = GetProfileServiceHooks();
        ProfileServiceHooks profile = savedProfileHooks_;
        profile.profileLists = &RealtimeParameterLists;
        SetProfileServiceHooks(profile);
        ActivateProfile();
        ASSERT_NE(ActiveBagFile(), nullptr);

        StepperMotor::ResetDrive();
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        DspLoSetStreamDriver(inst_.Controller());
        DadiSelection s;
        s.controller = equip_.GetController();
        s.microscope = equip_.GetMicroscope();
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());

        // What the program's start-up layer gives real time: the head motor and the engage
        // object as the managers' creation makes them, the image screen over the capture set.
        RealtimeStartupServices startup;
        startup.createManagers = [this] {
            motor_ = std::make_unique<StepperMotor>();
            Cmotor = motor_.get();
            SelectEngageType();
        };
        InstallRealtimeStartup(std::move(startup));
        RealtimeModeServices modes;
        modes.makeImageScreen = []() -> std::unique_ptr<rtScreen> { return NewRtImageScreen(); };
        modes.makeBlankScreen = [] { return std::make_unique<screenBox>(); };
        modes.engage = &EngageWithObject;
        modes.engageRunning = &IsEngaging;
        SetRealtimeModeServices(std::move(modes));
        InstallEngagers();
        EngageServices engage;
        engage.showImageScreen = &ShowImageScreen;
        SetEngageServices(std::move(engage));
        SetEngageStatusBoxFactory([] { return std::make_unique<SilentBox>(); });
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            said_.push_back(r.text);
            return r.defaultAnswer;
        });
        device_.Open();
        grDevice = &device_;
        colors_ = std::make_unique<ColorTables>(FileName("c:\\par\\color.par"));
        colorTables = colors_.get();
        platform::SetTimeScale(1000);
    }
    void TearDown() override {
        platform::SetTimeScale(1);
        inst_.Stop();
        InstallRtScreen(nullptr);
        colorTables = nullptr;
        colors_.reset();
        grDevice = nullptr;
        SetEngageServices({});
        SetRealtimeModeServices({});
        SetRealtimeStartupServices({});
        DropRealtimeLists();
        DspLoSetStreamDriver(nullptr);
        ReleaseProfile();
        SetProfileServiceHooks(savedProfileHooks_);
        simharness::ResetRealtimeWorld(savedEquip_);
        Psystem = savedSystem_;
    }

    // The virtual instrument's files in the equipment directory, as a new instrument directory
    // gets them.
    void WriteInstrumentFiles() {
        std::filesystem::create_directories(root_ / "equip");
        std::filesystem::create_directories(root_ / "par");
        for (int i = 0; i < InstrumentBuiltinFileCount(); ++i) {
            const BuiltinFile* file = InstrumentBuiltinFile(i);
            std::string name = file->name;
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::ofstream(root_ / "equip" / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(file->data),
                       static_cast<std::streamsize>(file->size));
        }
    }

    void OnCore(const std::function<void()>& body) { simharness::RunTicking(inst_, body); }

    // The scan list's text form, one line per item.
    static std::string ScanListText() { return CaptureScanList()->FileForm(); }
    static std::string BagText() {
        std::ifstream in(ActiveBagFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // How bright palette entry i shows.
    int Brightness(int i) {
        const platform::ui::BgrxEntry& e = display_.Palette()[i];
        return e.red + e.green + e.blue;
    }

    // The display's rows inside its frame (the first and last rows are never drawn over).
    std::vector<std::vector<std::uint8_t>> Rows(const ChannelDisplay& d) {
        std::vector<std::vector<std::uint8_t>> rows;
        for (int row = 1; row < d.Height() - 1; ++row) {
            std::vector<std::uint8_t>& r = rows.emplace_back();
            for (int x = 1; x < d.Width() - 1; ++x)
                r.push_back(display_.Pixel(d.Left() + x, 767 - (d.Top() + row)));
        }
        return rows;
    }

    ScopedInstrumentRoot root_{"firstrun"};
    sim::SimInstrument inst_;
    system_plist system_;
    equip_plist equip_;
    system_plist* savedSystem_ = nullptr;
    equip_plist* savedEquip_ = nullptr;
    std::unique_ptr<StepperMotor> motor_;
    MemoryDisplay display_;
    GrScreenDevice device_{display_};
    std::unique_ptr<ColorTables> colors_;
    std::vector<std::string> said_;
    ProfileServiceHooks savedProfileHooks_;
};

TEST_F(FirstRun, TheModelsSurfaceDrawsAfterEngage) {
    RealtimeContext context;
    OnCore([&] { RealtimeStart(context); });
    ASSERT_TRUE(context.Started()) << (said_.empty() ? "" : said_.front());
    ASSERT_TRUE(TipIsWithdrawn());

    // The default profile's scan: a frame of 256 lines at 4 Hz over 20 µm.
    const std::string scan = ScanListText();
    for (const char* line : {"\\Scan size: 20000 nm\r\n", "\\Samps/line: 256\r\n",
                             "\\Lines: 256\r\n", "\\Scan rate: 4\r\n"})
        EXPECT_NE(scan.find(line), std::string::npos) << line << scan;

    // The start-up's defaults: Height on the first channel, the others off.
    ASSERT_NE(dynamic_cast<dadi_scan_plist*>(CaptureScanList()), nullptr);
    const int expected[3] = {kHeight, kImageOff, kImageOff};
    for (int i = 0; i < 3; ++i) {
        auto* list = CaptureDataList(i);
        ASSERT_NE(list, nullptr) << i;
        auto* channel = dynamic_cast<parm_select*>(list->search(data_plist::kTagImageData, false));
        ASSERT_NE(channel, nullptr) << "channel " << i;
        EXPECT_EQ(channel->get_value(), expected[i]) << "channel " << i;
    }

    int engaged = -1;
    OnCore([&] { engaged = EngageWithObject(false, false); });
    ASSERT_EQ(engaged, 0);
    ASSERT_TRUE(TipIsEngaged());
    auto* screen = dynamic_cast<rtImageScreen*>(GetRtScreen());
    ASSERT_NE(screen, nullptr) << "the engage opens the image screen";
    ASSERT_EQ(screen->DisplayCount(), 1) << "one channel is on";
    ASSERT_EQ(screen->DisplayWidth(), 512);
    const ChannelDisplay* height = screen->Display(0);
    ASSERT_NE(height, nullptr);
    const auto before = Rows(*height);
    // The scan list's colour table is in the palette: the mid-scale entry shows.
    EXPECT_GT(Brightness(120), 0) << "colour table " << colors_->Table();

    // The controller's own thread paces the lines; the context's poll draws them. 256 samples on
    // 512 pixels: each line fills two rows.
    inst_.Start();
    constexpr int kRows = 8;
    int changed = 0;
    coretest::RunOnCore([&] {
        while (changed < kRows && inst_.Producer().Lines() < 4 * 512) {
            if (!context.Poll()) {
                platform::SleepMs(1);
                continue;
            }
            const auto after = Rows(*height);
            changed = 0;
            for (std::size_t r = 0; r < after.size(); ++r) changed += after[r] != before[r];
        }
    });
    EXPECT_GE(changed, kRows) << "rows of the Height display drawn from "
                              << inst_.Producer().Lines() << " lines streamed";
    // A drawn row shows on the screen: its colours are not the background's.
    const auto after = Rows(*height);
    for (std::size_t r = 0; r < after.size(); ++r) {
        if (after[r] == before[r]) continue;
        EXPECT_NE(Brightness(after[r][0]), Brightness(before[r][0])) << "row " << r + 1;
        break;
    }

    // Ctrl+C: the next frame goes into the capture directory, the status bar showing its way.
    std::filesystem::create_directories(root_ / "capture");
    SetCaptureDir(DirName("c:\\capture"));
    std::vector<std::string> states;
    CaptureServices services;
    services.showState = [&states](const char* state) {
        if (states.empty() || states.back() != state) states.push_back(state);
    };
    SetCaptureServices(services);
    bool started = false;
    coretest::RunOnCore([&] {
        started = StartRealtimeCapture();
        const std::uint64_t limit = inst_.Producer().Lines() + 6 * 512;
        while (started && screen->CapStat() == screenBox::kCapPending &&
               inst_.Producer().Lines() < limit) {
            if (!context.ServiceCapture() && !context.Poll()) platform::SleepMs(1);
        }
        screen->JoinCaptureWriter();
        context.ServiceCapture();  // the writer's result reaches the status bar
    });
    SetCaptureServices({});
    ASSERT_TRUE(started) << (said_.empty() ? "" : said_.back());
    EXPECT_TRUE(screen->IsCaptureWritten()) << "capStat " << screen->CapStat();
    EXPECT_EQ(states, (std::vector<std::string>{"Next", "On", "Done"}));
    std::vector<std::uintmax_t> sizes;
    for (const auto& e : std::filesystem::directory_iterator(root_ / "capture"))
        sizes.push_back(e.file_size());
    EXPECT_EQ(sizes, std::vector<std::uintmax_t>{40960 + 256 * 256 * 2}) << "one Height frame";
}

// A second channel shows its own input: the selection gives each signal a dual-port buffer whose
// selector names the input, the displays ask for their buffers, which carry different lines.
TEST_F(FirstRun, EachChannelDrawsTheInputItsSignalIsOn) {
    constexpr int kDeflection = 95;
    RealtimeContext context;
    OnCore([&] { RealtimeStart(context); });
    ASSERT_TRUE(context.Started()) << (said_.empty() ? "" : said_.front());
    auto* second =
        dynamic_cast<parm_select*>(CaptureDataList(1)->search(data_plist::kTagImageData, false));
    ASSERT_NE(second, nullptr);
    OnCore([&] {
        second->set_value(kDeflection);
        DadiForceUpdateModes();
    });
    ASSERT_EQ(second->get_value(), kDeflection);
    DadiIO* height = DadiMainIO(kHeight);
    DadiIO* deflection = DadiMainIO(kDeflection);
    ASSERT_NE(height, nullptr);
    ASSERT_NE(deflection, nullptr);
    ASSERT_GE(height->DualPortChannel(), 0);
    ASSERT_GE(deflection->DualPortChannel(), 0);
    EXPECT_NE(height->DPBufferOffset(), deflection->DPBufferOffset());
    auto source = NewCaptureSetSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ReadChannel(0).address, std::uint32_t(height->DPBufferOffset()));
    EXPECT_EQ(source->ReadChannel(1).address, std::uint32_t(deflection->DPBufferOffset()));
    // Each buffer's selector names its signal's input (a 16-bit register: bits 8 to 23).
    for (DadiIO* io : {height, deflection}) {
        const std::uint32_t word = inst_.Controller()->RegisterWord(1035 + io->DualPortChannel());
        EXPECT_EQ(int((word >> 8) & 0xFFFF), io->DspReg()) << io->DualPortChannel();
    }

    // Scanning, the two displays draw different lines: the Deflection rows are not the height.
    int engaged = -1;
    OnCore([&] { engaged = EngageWithObject(false, false); });
    ASSERT_EQ(engaged, 0);
    auto* screen = dynamic_cast<rtImageScreen*>(GetRtScreen());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->DisplayCount(), 2);
    const ChannelDisplay* shown[2] = {screen->Display(0), screen->Display(1)};
    ASSERT_NE(shown[0], nullptr);
    ASSERT_NE(shown[1], nullptr);
    const auto before0 = Rows(*shown[0]);
    const auto before1 = Rows(*shown[1]);
    inst_.Start();
    int drawn = 0;
    coretest::RunOnCore([&] {
        while (drawn < 8 && inst_.Producer().Lines() < 4 * 512) {
            if (!context.Poll()) {
                platform::SleepMs(1);
                continue;
            }
            const auto a0 = Rows(*shown[0]);
            const auto a1 = Rows(*shown[1]);
            drawn = 0;
            for (std::size_t r = 0; r < a0.size() && r < a1.size(); ++r)
                drawn += a0[r] != before0[r] && a1[r] != before1[r];
        }
    });
    ASSERT_GE(drawn, 8) << inst_.Producer().Lines() << " lines streamed";
    // Both channels draw in the full Z range, where the relief is one colour: compare the data
    // the controller sends for the two requests of a trace instead.
    std::vector<std::uint8_t> block(8192);
    inst_.Producer().MakeHalfLineBlock(block.data(), 5, 0);
    std::vector<std::vector<std::uint8_t>> traces;
    for (std::size_t at = 0; at + 20 <= block.size();) {
        std::uint32_t length = 0, count = 0;
        std::memcpy(&length, &block[at], 4);
        std::memcpy(&count, &block[at + 16], 4);
        if (length < 20 || at + length > block.size()) break;
        if (count == 256 * 2)
            traces.emplace_back(block.begin() + long(at + 20),
                                block.begin() + long(at + 20 + count));
        at += length;
    }
    ASSERT_EQ(traces.size(), 2u) << "one trace record per channel";
    EXPECT_NE(traces[0], traces[1]) << "the Deflection buffer is not the height line";
}

// What the operator changes in real time is in the real-time parameter file when real time ends,
// and a start that builds the lists anew reads it back.
TEST_F(FirstRun, AChangedScanSizeSurvivesLeavingRealTime) {
    RealtimeContext context;
    OnCore([&] { RealtimeStart(context); });
    ASSERT_TRUE(context.Started()) << (said_.empty() ? "" : said_.front());
    parm* size = CaptureScanList()->find("Scan size", 0);
    ASSERT_NE(size, nullptr);
    const char* entry = "5000 nm";
    size->ReadValue(entry);
    const std::string changed = "\\Scan size: 5000 nm\r\n";
    ASSERT_NE(ScanListText().find(changed), std::string::npos) << ScanListText();
    ASSERT_EQ(BagText().find(changed), std::string::npos) << "not written before real time ends";

    OnCore([&] { RealtimeStop(context); });
    EXPECT_NE(BagText().find(changed), std::string::npos) << BagText();

    // Built anew (as after an equipment change or in the next run): the file gives the size.
    DropRealtimeLists();
    RealtimeContext again;
    OnCore([&] { RealtimeStart(again); });
    ASSERT_TRUE(again.Started()) << (said_.empty() ? "" : said_.back());
    EXPECT_NE(ScanListText().find(changed), std::string::npos) << ScanListText();
    EXPECT_NE(ScanListText().find("\\Lines: 256\r\n"), std::string::npos);
}

}  // namespace
