// A whole session on the virtual instrument, in process and time-scaled: engage through the
// engage object, scan a 512 x 128 frame (aspect 4:1) into the live image screen over the
// controller's real data stream, compare the Height lines of the line store with the model's
// surface at the positions the scanner recorded, stop the data and withdraw.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/plots/linebuffer.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspstream.h"
#include "PC/params/dynparm.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/plists/datalist.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scannerxy.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtimagescreen.h"
#include "PC/realtime/scansetup.h"
#include "PC/realtime/tests/simharness.h"
#include "PC/stage/steppermotor.h"
#include "PC/toolkit/messages.h"
#include "System/processman.h"
#include "System/panelstate.h"
#include "System/tests/coretest.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

namespace {

namespace sx = scanner_xy;

constexpr std::int32_t kSamples = 512;
constexpr std::int32_t kLines = 128;
constexpr std::int32_t kAspect4To1 = 2;

// The live screen reads the scan list in use; one "Height" channel, the others off.
class ScanListSource : public LiveImageSource {
public:
    explicit ScanListSource(dadi_scan_plist& scan) : scan_(scan) {}
    Scan ReadScan() override {
        Scan s;
        s.samples = scan_.samps_line()->get_value(1);
        s.lines = scan_.lines()->get_value(1);
        s.bidirectional = scan_.bidirectional_scan()->get_value() != 0;
        s.aspect = scan_.aspect_ratio()->get_value();
        return s;
    }
    std::int32_t ChannelType(int i) override { return i == 0 ? 94 : i < 3 ? 93 : -1; }
    ChannelSetup ReadChannel(int i) override {
        const Scan s = ReadScan();
        ChannelSetup c;
        c.samples = s.samples;
        c.lines = s.lines;
        c.bidirectional = s.bidirectional;
        c.aspect = s.aspect;
        c.softId = ChannelType(i);
        c.zScale = 8000;
        c.address = 0x2000 + static_cast<std::uint32_t>(i) * 0x2000;
        return c;
    }

private:
    dadi_scan_plist& scan_;
};

// The line store of the Height display, keeping a copy of every line the I/O thread stores:
// what the display draws from.
class RecordingLineBuffer : public LineBuffer {
public:
    RecordingLineBuffer() : LineBuffer(kLiveImageBytes) {}

    std::uint8_t* BeginLine(std::int32_t lineBytes, std::int32_t lines, std::int32_t line,
                            std::int32_t type, std::int32_t direction,
                            std::int32_t frameId) override {
        if (stopped.load()) ++afterStop;
        place_ = LineBuffer::BeginLine(lineBytes, lines, line, type, direction, frameId);
        bytes_ = lineBytes;
        line_ = line;
        pass_ = direction;
        return place_;
    }
    std::int32_t EndLine(std::int32_t tag, std::int32_t value) override {
        if (place_ && pass_ == 0 && line_ >= 0 && line_ < kLines && bytes_ == 2 * kSamples) {
            std::lock_guard g(lock);
            std::vector<std::int16_t>& row = rows[static_cast<std::size_t>(line_)];
            row.resize(kSamples);
            std::memcpy(row.data(), place_, static_cast<std::size_t>(bytes_));
            // A whole upward pass: line 0 first, every line after it up to the last.
            if (line_ == 0)
                next = 1;
            else if (line_ == next)
                ++next;
            if (next == kLines) complete = true;
        }
        return LineBuffer::EndLine(tag, value);
    }

    std::mutex lock;
    std::vector<std::vector<std::int16_t>> rows{kLines};
    std::int32_t next = -1;
    bool complete = false;
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};

private:
    std::uint8_t* place_ = nullptr;
    std::int32_t bytes_ = 0, line_ = 0, pass_ = 0;
};

struct SilentBox : EngageStatusBox {
    void Open() override {}
    void SetText(const char*) override {}
    void Close() override {}
};

using Image = std::vector<std::vector<double>>;

// Removes the least-squares plane a + b x + c y.
void LevelPlane(Image& image) {
    double n = 0, sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, sxz = 0, syz = 0;
    for (std::size_t y = 0; y < image.size(); ++y)
        for (std::size_t x = 0; x < image[y].size(); ++x) {
            const double z = image[y][x];
            n += 1, sx += double(x), sy += double(y), sz += z;
            sxx += double(x) * double(x), syy += double(y) * double(y);
            sxz += double(x) * z, syz += double(y) * z;
        }
    // The pixel grid is regular, so x and y are uncorrelated about their means.
    const double mx = sx / n, my = sy / n, mz = sz / n;
    const double b = (sxz - n * mx * mz) / (sxx - n * mx * mx);
    const double c = (syz - n * my * mz) / (syy - n * my * my);
    for (std::size_t y = 0; y < image.size(); ++y)
        for (std::size_t x = 0; x < image[y].size(); ++x)
            image[y][x] -= mz + b * (double(x) - mx) + c * (double(y) - my);
}

// The grating's period along the rows in pixels: the peak of the rows' mean power spectrum,
// refined between its neighbours.
double RowPeriod(const Image& image) {
    const std::size_t n = image.front().size();
    std::vector<double> cosine(n), sine(n);
    for (std::size_t j = 0; j < n; ++j) {
        cosine[j] = std::cos(2 * M_PI * double(j) / double(n));
        sine[j] = std::sin(2 * M_PI * double(j) / double(n));
    }
    std::vector<double> power(n / 2, 0.0);
    for (const auto& row : image)
        for (std::size_t k = 1; k < n / 2; ++k) {
            double re = 0, im = 0;
            for (std::size_t x = 0, j = 0; x < n; ++x, j = (j + k) % n) {
                re += row[x] * cosine[j];
                im -= row[x] * sine[j];
            }
            power[k] += re * re + im * im;
        }
    std::size_t peak = 1;
    for (std::size_t k = 2; k + 1 < n / 2; ++k)
        if (power[k] > power[peak]) peak = k;
    double shift = 0;
    if (peak > 1 && peak + 1 < n / 2) {
        const double a = power[peak - 1], b = power[peak], c = power[peak + 1];
        shift = 0.5 * (a - c) / (a - 2 * b + c);
    }
    return double(n) / (double(peak) + shift);
}

class ScanEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "endtoend.pan");
        StepperMotor::ResetDrive();
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        inst_.Controller()->SetRegisterWord(518, 199 << 8);
        savedEquip_ = Pequip;
        equip_.InitParms();
        Pequip = &equip_;
        DadiSelection s;
        s.controller = 2;
        s.microscope = 2;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string());
        scanner_.InitParms();
        scanner_.motor_direction()->set_value(1);  // "Forward"
        for (std::int32_t tag :
             {sx::kXSensitivity, sx::kYSensitivity, sx::kXSlowSensitivity, sx::kYFastSensitivity})
            dynamic_cast<parm_float*>(scanner_.search(tag, true))->SetValueRaw(381.3f);
        SetCurrentScannerList(&scanner_);
        scan_.InitParmsRealtime();
        scan_.samps_line()->SetValueRaw(kSamples);
        scan_.lines()->SetValueRaw(kLines);
        scan_.aspect_ratio()->SetIndexRaw(kAspect4To1);
        scan_.bidirectional_scan()->set_value(0);
        scan_.scan_size()->SetValueRaw(40000);  // nm
        scan_.scan_rate()->SetValueRaw(2);      // Hz
        SetCurrentScanList(&scan_);
        InstallScanSetup();
        list_.InitParms();
        Pengage = &list_;
        motor_ = std::make_unique<StepperMotor>();
        Cmotor = motor_.get();
        SetEngageState(EngageState::withdrawn);
        SetEngageStatusBoxFactory([] { return std::make_unique<SilentBox>(); });
        SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return true; });
        DadiForceUpdateModes();
        // The lever presses with 1 V of deflection, as an operator sets it.
        auto* setpoint = dynamic_cast<DadiIO*>(DadiGetElt(softDeflectionSetpoint));
        ASSERT_NE(setpoint, nullptr);
        setpoint->SetValue(1.0);
        SelectEngageType();
        device_.Open();
        grDevice = &device_;
        DspLoSetStreamDriver(inst_.Controller());
        platform::SetTimeScale(1000);
    }
    void TearDown() override {
        platform::SetTimeScale(1);
        inst_.Stop();
        screen_.reset();
        grDevice = nullptr;
        DspLoSetStreamDriver(nullptr);
        simharness::ResetRealtimeWorld(savedEquip_);
    }

    // Runs `body` on the core thread beside a fiber that ticks the controller's clock whenever
    // the body yields (the engage's own waits).
    void OnCore(const std::function<void()>& body) { simharness::RunTicking(inst_, body); }

    // The live screen over the real stream; the Height display's line store is the recording one.
    void MakeScreen() {
        rtImageScreen::Link link;
        link.stopData = [] { DspLoStopData(); };
        link.sendRequests = [this](const DspDataRequestList& list) {
            if (!recorder_) {
                auto owned = std::make_unique<RecordingLineBuffer>();
                recorder_ = owned.get();
                screen_->Display(0)->SetLineBuffer(std::move(owned));
            }
            DspLoSetRequestList(list);
        };
        screen_ = std::make_unique<rtImageScreen>(std::make_unique<ScanListSource>(scan_), link);
        screen_->SetZLimitApplier([] {});
        screen_->StartData(0);
    }

    bool FrameComplete() {
        std::lock_guard g(recorder_->lock);
        return recorder_->complete;
    }

    // The Height rows of the upward pass in nm, and the model's surface where the scanner was.
    void Frames(Image& measured, Image& model) {
        auto& m = *inst_.Model();
        const double countsPerNm = m.Area().countsPerNm;
        std::lock_guard g(recorder_->lock);
        for (std::int32_t line = 0; line < kLines; ++line) {
            const auto& row = recorder_->rows[static_cast<std::size_t>(line)];
            const auto place = m.Placed(line, 0);
            ASSERT_TRUE(place.has_value()) << "line " << line;
            std::vector<double> got, want;
            for (std::int32_t x = 0; x < kSamples; ++x) {
                got.push_back(row[static_cast<std::size_t>(x)] / countsPerNm);
                const double t = double(x) / double(kSamples - 1);
                want.push_back(m.Surface().Height(place->x0 + t * (place->x1 - place->x0),
                                                  place->y0 + t * (place->y1 - place->y0)));
            }
            measured.push_back(std::move(got));
            model.push_back(std::move(want));
        }
    }

    // Captures the next frame of the live screen into a private capture directory and reads its
    // first block back in nm: samples x the Z scale's V/LSB x its nm per V.
    Image CaptureFrame() {
        namespace fs = std::filesystem;
        dftest::InstallListKinds();
        ScopedInstrumentRoot root{"quill_endtoend"};
        fs::create_directories(root / "capture");
        SetCaptureDir(DirName("c:\\capture"));
        // The header's Z scale is the instrument's: volts per count of the model, 18.46 nm/V.
        const double sens = 18.46;
        const double voltsPerCount = 1.0 / (inst_.Model()->Area().countsPerNm * sens);
        char scanner[96], zscale[256];
        std::snprintf(scanner, sizeof scanner, "\\*Scanner list\r\n\\@Sens. Zscan: V %g nm/V\r\n",
                      sens);
        std::snprintf(zscale, sizeof zscale,
                      "\\*Dadi image list\r\n\\Bytes/pixel: 2\r\n\\Samps/line: %d\r\n"
                      "\\Number of lines: %d\r\n\\@2:Z scale: V [Sens. Zscan] (%.9g V/LSB) 8 V\r\n",
                      kSamples, kLines, voltsPerCount);
        ListSet* set =
            dftest::ReadSet(std::string(dftest::kFileList) + dftest::kScanList + scanner + zscale);
        EXPECT_NE(set, nullptr);
        if (!set) return {};
        CaptureServices services;
        services.nextName = [] { return std::string("endtoend.001"); };
        services.advanceName = [] {};
        services.showState = [](const char*) {};
        services.unitsFree = [](std::uint64_t) { return std::int64_t{100}; };
        services.lists = [set] { return set; };
        SetCaptureServices(services);
        coretest::RunOnCore([&] {
            screen_->Capture();
            while (screen_->CapStat() == 1) {
                screen_->Update();
                screen_->ProcessCapture();
                platform::SleepMs(1);
            }
            screen_->JoinCaptureWriter();
        });
        SetCaptureServices({});
        Image image;
        EXPECT_TRUE(screen_->IsCaptureWritten());
        filehand h(FileName("!:\\endtoend.001"));
        ListSet* back = h.Open().GetPlists();
        auto* list = back ? dynamic_cast<data_plist*>(back->DataList(0)) : nullptr;
        auto* scale = list ? dynamic_cast<ParmValue*>(list->ZScaleOrNull()) : nullptr;
        const auto* data = static_cast<const std::int16_t*>(h.ImageBlock(0));
        EXPECT_TRUE(scale && data);
        Meas volts, nm;
        bool okVolts = false, okNm = false;
        if (scale) {
            scale->TryReadScaled(volts, okVolts, 1);
            scale->TryReadScaled(nm, okNm, 2);
        }
        EXPECT_TRUE(okVolts && okNm && scale->HasHardScale());
        if (scale && data && okVolts && okNm && volts.Value() != 0) {
            const double nmPerCount =
                scale->HardNumber() * nm.ValueIn(Units("nm")) / volts.ValueIn(Units("V"));
            for (std::int32_t y = 0; y < kLines; ++y) {
                std::vector<double> row;
                for (std::int32_t x = 0; x < kSamples; ++x)
                    row.push_back(data[y * kSamples + x] * nmPerCount);
                image.push_back(std::move(row));
            }
        }
        h.Close();
        dftest::FreeSet(set);
        return image;
    }

    // The controller's transcript runs forward in time; every ramp took its steps at its rate
    // (the sample period register 518 held, as the transcript's writes set it); the session
    // ends with the windings released.
    void CheckTranscript() {
        using Kind = sim::SimTranscriptEntry::Kind;
        const auto transcript = inst_.Controller()->Transcript();
        double sample = 199 * 1e-7;
        double last = 0;
        int ramps = 0;
        std::optional<sim::SimTranscriptEntry> ramp;
        std::vector<std::uint32_t> motor;
        for (const sim::SimTranscriptEntry& e : transcript) {
            EXPECT_GE(e.time, last) << sim::SimTranscriptLine(e);
            last = e.time;
            if (e.kind == Kind::Register && e.number == 518) sample = (e.words[0] >> 8) * 1e-7;
            if (e.kind == Kind::Ramp) ramp = e;
            if (e.kind == Kind::RampDone) {
                ASSERT_TRUE(ramp) << sim::SimTranscriptLine(e);
                const double steps = ramp->words[2], samples = ramp->words[3];
                EXPECT_NEAR(e.time - ramp->time, steps * samples * sample, 1e-9)
                    << sim::SimTranscriptLine(*ramp);
                EXPECT_EQ(e.words[0], ramp->words[1]) << sim::SimTranscriptLine(*ramp);
                ++ramps;
                ramp.reset();
            }
            if (e.kind == Kind::Motor) motor.push_back(e.words[0]);
        }
        EXPECT_GT(ramps, 0);
        ASSERT_FALSE(motor.empty());
        EXPECT_EQ(motor.back(), 0u);
    }

    sim::SimInstrument inst_;
    equip_plist equip_;
    equip_plist* savedEquip_ = nullptr;
    scanner_plist scanner_;
    dadi_scan_plist scan_;
    engage_plist list_;
    std::unique_ptr<StepperMotor> motor_;
    MemoryDisplay display_;
    GrScreenDevice device_{display_};
    std::unique_ptr<rtImageScreen> screen_;
    RecordingLineBuffer* recorder_ = nullptr;
};

TEST_F(ScanEndToEnd, EngageScanAFrameAndWithdraw) {
    int engaged = -1;
    OnCore([&] { engaged = EngageWithObject(false, false); });
    ASSERT_EQ(engaged, 0);
    ASSERT_TRUE(TipIsEngaged());
    ASSERT_TRUE(inst_.Model()->RasterLoaded());

    // The controller's own thread paces the lines from here on.
    inst_.Start();
    coretest::RunOnCore([&] {
        MakeScreen();
        ASSERT_NE(recorder_, nullptr);
        while (!FrameComplete()) {
            screen_->Update();
            platform::SleepMs(1);
        }
        while (screen_->Update()) {}
    });

    Image measured, model;
    Frames(measured, model);
    ASSERT_EQ(measured.size(), std::size_t(kLines));
    // The frame lies where the scan list puts it: 40 um wide, a quarter of that high.
    const auto first = inst_.Model()->Placed(0, 0), last = inst_.Model()->Placed(kLines - 1, 0);
    EXPECT_NEAR(first->x1 - first->x0, 40.0, 0.4);
    EXPECT_NEAR(last->y0 - first->y0, 10.0, 0.2);
    LevelPlane(measured);
    LevelPlane(model);
    double low = 0, high = 0, sum = 0;
    for (std::size_t y = 0; y < model.size(); ++y)
        for (std::size_t x = 0; x < model[y].size(); ++x) {
            low = std::min(low, model[y][x]);
            high = std::max(high, model[y][x]);
            const double d = measured[y][x] - model[y][x];
            sum += d * d;
        }
    const double rms = std::sqrt(sum / double(kLines * kSamples));
    const double peakToValley = high - low;
    EXPECT_GT(peakToValley, 10.0);  // the grating is in the frame
    EXPECT_LE(rms, 0.03 * peakToValley) << "rms " << rms << " nm of " << peakToValley << " nm";
    const double period = RowPeriod(measured), modelPeriod = RowPeriod(model);
    EXPECT_NEAR(period, modelPeriod, 1.0);
    RecordProperty("rms_nm", std::to_string(rms));
    RecordProperty("peak_to_valley_nm", std::to_string(peakToValley));
    RecordProperty("period_px", std::to_string(period) + " / " + std::to_string(modelPeriod));

    // Capture: the next frame written to a data file; its Height block, read back and turned
    // into nm through the file's own Z scale, is the model's surface.
    Image captured = CaptureFrame();
    ASSERT_EQ(captured.size(), std::size_t(kLines));
    LevelPlane(captured);
    double capturedSum = 0;
    for (std::size_t y = 0; y < model.size(); ++y)
        for (std::size_t x = 0; x < model[y].size(); ++x) {
            const double d = captured[y][x] - model[y][x];
            capturedSum += d * d;
        }
    const double capturedRms = std::sqrt(capturedSum / double(kLines * kSamples));
    EXPECT_LE(capturedRms, 0.03 * peakToValley) << "captured rms " << capturedRms << " nm";
    RecordProperty("captured_rms_nm", std::to_string(capturedRms));

    // Stopping the data: no handler runs after it, though the controller goes on scanning.
    coretest::RunOnCore([&] {
        DspLoStopData();
        recorder_->stopped = true;
    });
    inst_.Stop();
    const std::uint64_t lines = inst_.Producer().Lines();
    EXPECT_FALSE(inst_.Producer().ProduceLine());
    EXPECT_EQ(inst_.Producer().Lines(), lines);
    platform::RunQueuedCalls();
    EXPECT_EQ(recorder_->afterStop.load(), 0);

    OnCore([&] { WithdrawWithObject(); });
    EXPECT_TRUE(TipIsWithdrawn());
    inst_.Producer().Tick();  // the last motor steps reach the head
    EXPECT_FALSE(inst_.Model()->Motor().Engaged());
    EXPECT_TRUE(inst_.Model()->Motor().Released());
    CheckTranscript();
}

}  // namespace
