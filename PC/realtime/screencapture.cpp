// The capture engine of the live screens: arming, the end-of-frame processing that takes a
// frame out of the channel displays into a capture file, and the worker thread that writes it.
//
// The frames are copied out of the line stores when they are taken, so the writer owns what it
// writes: a new layout or the next passes cannot change the file. The writer is always joined
// (at the next main-loop pass after it ends, at an abort, at the screen's end), and its result,
// not the start of the write, decides between "Done" and an error box.
#include <algorithm>
#include <array>
#include <cstring>

#include "PC/accessories/accessories.h"
#include "PC/datafiles/diskfreeunits.h"
#include "PC/graphics/dialogs/capturename.h"
#include "PC/graphics/plots/capturedplane.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/params/equipplist.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/params/progversion.h"
#include "PC/params/scanstate.h"
#include "PC/params/systemplist.h"
#include "PC/plists/datalist.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/datafiles/captureset.h"
#include "PC/realtime/datacontext.h"
#include "PC/profiler/profiler.h"
#include "PC/realtime/screenbox.h"
#include "PC/tipx/tipx.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

constexpr std::int64_t kHeaderBytes = 40960;
constexpr std::int32_t kListKindCaptured = 35;
constexpr char kCaptureDrive[] = "!:\\";

// Header items the capture writes.
constexpr std::int32_t kScanCategory = 6;
constexpr std::int32_t kTagCaptureDirection = 0x201f;
constexpr std::int32_t kTagProfilerProfiling = 0x2027;
constexpr std::int32_t kTagHfCurrentCapture = 0x2095;
constexpr std::int32_t kTagScanMrr = 0x209e;
constexpr std::int32_t kTagDoZOffDer = 0x2005;
constexpr std::int32_t kTagFrameDirection = 0x2008;
constexpr std::int32_t kTagPlaneFit = 0x2007;
constexpr std::int32_t kTagOfflinePlanefit = 0x2017;
// "Start context" and "Data type" of a live image, a profile and a tunnelling image.
constexpr std::int32_t kContextImage = 4, kContextProfile = 20;
constexpr std::int32_t kTypeStm = 0, kTypeAfm = 1, kTypeProfile = 13;
// "Offline planefit" that takes the captured plane.
constexpr std::int32_t kPlanefitCaptured = 3;

CaptureServices DefaultServices() {
    CaptureServices s;
    s.nextName = [] { return std::string(captureName.Name().Name()); };
    s.advanceName = [] { AdvanceCaptureFileName(); };
    s.showState = [](const char* state) { ShowCaptureFile(captureName.Name(), state); };
    s.note = [] { return std::string(CaptureNote()); };
    s.unitsFree = [](std::uint64_t bytes) { return DiskFreeUnits(kCaptureDrive, bytes); };
    s.lists = [] { return PFimage; };
    s.profilerPresent = [] { return LookupProfilerMgr() != nullptr; };
    s.basicTipExchanger = [] { return Pequip != nullptr && Pequip->HasTipExchange(); };
    s.tipCaptureEnded = [] { TipX::CaptureEnded(); };
    // The sensor readers sit above this library: the program's start-up installs them.
    s.msmResistance = [](float&) {
        ServiceNoteOnce("capture.msm", "capture: no MSM resistance reader installed; not read\n");
        return false;
    };
    s.hfCurrent = [](float&) {
        ServiceNoteOnce("capture.hf", "capture: no HF current reader installed; not read\n");
        return false;
    };
    return s;
}

CaptureServices& Services() {
    static CaptureServices services = DefaultServices();
    return services;
}

void SetLong(parm* p, std::int32_t value) {
    if (p) p->SetLong(value);
}

// An item of a list by tag; null when the list or the item is missing.
parm* Item(parmlist* list, std::int32_t tag) {
    return list != nullptr ? list->search(tag, false) : nullptr;
}

void SetReal(parm* p, float value) {
    if (auto* real = dynamic_cast<parm_float*>(p)) real->set_value(value, 1, 1);
}

// Whether the signal element behind the list's Z scale asks for the Z-offset derivative
// correction.
bool AppliesZOffDer(data_plist& list) {
    auto* scale = dynamic_cast<DadiParmValue*>(list.ZScaleOrNull());
    DadiIO* element = scale != nullptr ? scale->Element() : nullptr;
    return element != nullptr && element->HasFlag(flagApplyZOffDer);
}

bool ModeSelected(int soft) {
    if (!dadi_mgr.IsLoaded()) return false;
    DadiElt* mode = DadiGetElt(soft);
    return mode != nullptr && mode->IsSelected();
}

bool MainGroupModeSelected(int soft) {
    if (!dadi_mgr.IsLoaded()) return false;
    DadiGroup* group = DadiRequiredGroup(softImageMainGroup);
    DadiElt* mode = group != nullptr ? group->Elt(soft) : nullptr;
    return mode != nullptr && mode->IsSelected();
}

bool Profiling(ListSet& set) {
    parm* profiling = Item(set.ListOfCategory(kScanCategory), kTagProfilerProfiling);
    return profiling != nullptr && profiling->AsLong() == 1;
}

}  // namespace

void SetCaptureServices(CaptureServices services) {
    const CaptureServices defaults = DefaultServices();
    if (!services.nextName) services.nextName = defaults.nextName;
    if (!services.advanceName) services.advanceName = defaults.advanceName;
    if (!services.showState) services.showState = defaults.showState;
    if (!services.note) services.note = defaults.note;
    if (!services.unitsFree) services.unitsFree = defaults.unitsFree;
    if (!services.lists) services.lists = defaults.lists;
    if (!services.profilerPresent) services.profilerPresent = defaults.profilerPresent;
    if (!services.basicTipExchanger) services.basicTipExchanger = defaults.basicTipExchanger;
    if (!services.tipCaptureEnded) services.tipCaptureEnded = defaults.tipCaptureEnded;
    if (!services.msmResistance) services.msmResistance = defaults.msmResistance;
    if (!services.hfCurrent) services.hfCurrent = defaults.hfCurrent;
    Services() = std::move(services);
}

bool IsPlainCaptureName(const char* name) {
    if (!name) return false;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') return false;
    return std::strstr(name, "..") == nullptr;
}

ListSet* screenBox::CaptureLists() { return Services().lists(); }

const CaptureServices& screenBox::CaptureServicesInUse() { return Services(); }

// ---- Sizes and queries ------------------------------------------------------------------------

ChannelDisplay* screenBox::CaptureDisplay(int slot) const {
    ChannelDisplay* d = Display(slot);
    return d && d->Buffer() ? d : nullptr;
}

std::int64_t screenBox::CaptureSize() {
    std::int64_t size = kHeaderBytes;
    ForEachCaptureDisplay([&](int, ChannelDisplay& d) { size += d.DataLength(); });
    return size;
}

int screenBox::CaptureState() {
    const int stat = capStat_.load(std::memory_order_acquire);
    return stat == kCapPending || stat == kCapWriting ? 1 : 0;
}

bool screenBox::PrepareCaptureBuffers() {
    bool any = false;
    ForEachCaptureDisplay([&](int, ChannelDisplay&) { any = true; });
    return any;
}

double screenBox::CaptureRemaining() {
    if (FrameReady()) return 0;
    double remaining = 0;
    ForEachCaptureDisplay([&](int, ChannelDisplay& d) { remaining += d.RemainingTime(); });
    return remaining;
}

bool screenBox::CaptureStarted() {
    bool any = false, all = true;
    ForEachCaptureDisplay([&](int, ChannelDisplay& d) {
        any = true;
        all = all && d.CaptureStarted();
    });
    return any && all;
}

bool screenBox::FrameReady() {
    bool any = false, all = true;
    ForEachCaptureDisplay([&](int, ChannelDisplay& d) {
        any = true;
        all = all && d.FrameComplete();
    });
    return any && all;
}

void screenBox::ShowCaptureState(const char* state) {
    if (hold_) return;
    statusText_ = state;
    Services().showState(state);
}

// ---- Arming -----------------------------------------------------------------------------------

void screenBox::Capture() {
    // A capture's frames stay with it until its writer is done.
    JoinCaptureWriter();
    capStat_.store(kCapIdle, std::memory_order_release);
    if (!PrepareCaptureBuffers()) return;
    const std::int64_t units = Services().unitsFree(static_cast<std::uint64_t>(CaptureSize()));
    if (units < 1) {
        capAbort();
        return;
    }
    const bool started = CaptureStarted();
    capStat_.store(kCapPending, std::memory_order_release);
    if (captureKind_ == 1 && !started) {
        forced_ = true;
        ForEachCaptureDisplay([](int, ChannelDisplay& d) { d.ArmCurrentFrame(); });
    } else {
        captureKind_ = 1;
        ForEachCaptureDisplay([](int, ChannelDisplay& d) { d.ArmNextFrame(); });
    }
    ShowCaptureState(forced_ ? "Forced" : CaptureStarted() ? "On" : "Next");
}

void screenBox::CaptureNow() {
    if (!PrepareCaptureBuffers() || writing_.load(std::memory_order_acquire)) return;
    ForEachCaptureDisplay([](int, ChannelDisplay& d) { d.ArmCurrentFrame(); });
    captureNow_ = true;
}

void screenBox::CaptureMovie() {
    capStat_.store(kCapIdle, std::memory_order_release);
    if (!PrepareCaptureBuffers()) return;
    capStat_.store(kCapPending, std::memory_order_release);
    ForEachCaptureDisplay([](int, ChannelDisplay& d) { d.ArmNextFrame(); });
    captureKind_ = 2;
    ShowCaptureState(CaptureStarted() ? "Movie" : "Next");
}

void screenBox::capAbort() {
    if (writing_.load(std::memory_order_acquire) ||
        capStat_.load(std::memory_order_acquire) == kCapWriting)
        Debug("screenBox::capAbort: capturing=%d; capStat=%d\n",
              writing_.load(std::memory_order_acquire) ? 1 : 0,
              capStat_.load(std::memory_order_acquire));
    // The writer ends before anything it might use is re-armed or released; its result stands.
    const bool wrote = JoinCaptureWriter();
    forced_ = false;
    captureKind_ = 0;
    captureDelay_ = 0;
    captureNow_ = false;
    if (!wrote) capStat_.store(kCapIdle, std::memory_order_release);
    ForEachCaptureDisplay([](int, ChannelDisplay& d) { d.EndCapture(); });
    ShowCaptureState("Off");
}

// ---- End of frame -----------------------------------------------------------------------------

bool screenBox::ProcessCapture() {
    if (reportPending_ && !writing_.load(std::memory_order_acquire)) {
        JoinCaptureWriter();
        return true;
    }
    const bool now = captureNow_;
    if (now) {
        captureNow_ = false;
    } else {
        if (captureKind_ == 0 || writing_.load(std::memory_order_acquire) || !FrameReady())
            return false;
        if (captureDelay_ > 0) {
            --captureDelay_;
            if (!forced_) ForEachCaptureDisplay([](int, ChannelDisplay& d) { d.ArmNextFrame(); });
            return true;
        }
    }
    ListSet* set = Services().lists();
    if (!set) {
        Debug("screenBox::ProcessCapture: no header lists; capture aborted\n");
        capAbort();
        return true;
    }
    int channels = 0;
    if (!TakeFrames(now, channels)) return true;
    capStat_.store(kCapWriting, std::memory_order_release);
    if (auto* date = dynamic_cast<DateParm*>(set->date())) date->SetNow();
    SetStartContext(channels);
    if (!StartWrite(*set)) {
        capAbort();
        return true;
    }
    CaptureDone();
    return true;
}

bool screenBox::TakeFrames(bool now, int& channels) {
    bool whole = true;
    ForEachCaptureDisplay([&](int slot, ChannelDisplay& d) {
        auto& frame = frames_[static_cast<std::size_t>(slot)];
        if (now)
            d.TakeCurrent(frame);
        else
            whole = d.TakeFrame(frame) && whole;
    });
    if (!whole) {
        // The line store moved past the frame before it was copied: wait for the next one.
        ForEachCaptureDisplay([](int, ChannelDisplay& d) { d.ArmNextFrame(); });
        return false;
    }
    ListSet* set = Services().lists();
    ForEachCaptureDisplay([&](int slot, ChannelDisplay& d) {
        WriteHeaderValues(*set, slot, d);
        ++channels;
    });
    return true;
}

void screenBox::WriteHeaderValues(ListSet& set, int slot, ChannelDisplay& display) {
    const int index = ChannelIndex(slot) >= 0 ? ChannelIndex(slot) : slot;
    auto* list = dynamic_cast<data_plist*>(set.DataList(index));
    if (!list) return;
    SetLong(Item(list, kTagDoZOffDer), AppliesZOffDer(*list) ? 1 : 0);
    const std::int32_t down = display.LastCompletedPass() != 0 ? 1 : 0;
    SetLong(Item(list, kTagFrameDirection), down);
    SetLong(Item(set.ListOfCategory(kScanCategory), kTagCaptureDirection), down);
    SetLong(set.search(ListSet::kTagVersion, false), static_cast<std::int32_t>(ProgramVersion()));
    WritePlaneFit(*list, display);
    const bool profiling = Profiling(set);
    SetLong(list->start_context(), profiling ? kContextProfile : kContextImage);
    SetLong(list->data_type(), profiling ? kTypeProfile : IsStmModeFlag() ? kTypeStm : kTypeAfm);
    list->SetKind(kListKindCaptured);
    RecordSensorReadings();
}

void screenBox::WritePlaneFit(parmlist& list, const ChannelDisplay& display) {
    ChannelDisplay::Plane plane;
    if (!display.CapturePlane(plane)) return;
    const CapturedPlane& captured = TheCapturedPlane();
    parm* planefit = Item(&list, kTagOfflinePlanefit);
    if (planefit != nullptr && planefit->AsLong() == kPlanefitCaptured && captured.Valid()) {
        plane.xSlope = captured.XSlope();
        plane.ySlope = captured.YSlope();
        plane.offset = captured.Offset();
    }
    if (auto* fit = dynamic_cast<PlaneFitParm*>(Item(&list, kTagPlaneFit)))
        fit->SetRaw({plane.xSlope, plane.ySlope, plane.offset, 0});
}

void screenBox::RecordSensorReadings() {
    dadi_scan_plist* scan = CurrentScanList();
    if (Pequip == nullptr || scan == nullptr) return;
    float value = 0;
    if (Pequip->HasMSM() && (ModeSelected(softMSMMode) || ModeSelected(softHFMSMMode)) &&
        Services().msmResistance(value))
        SetReal(scan->search(kTagScanMrr, false), value);
    if (Pequip->HasHFMFM() &&
        (MainGroupModeSelected(softHFMFMMode) || MainGroupModeSelected(softHFMSMMode)) &&
        Services().hfCurrent(value))
        SetReal(scan->search(kTagHfCurrentCapture, false), value);
}

void screenBox::SetStartContext(int) {}

bool screenBox::ProfilerCapture(ListSet& set) {
    return Profiling(set) && Services().profilerPresent();
}

bool screenBox::StartWrite(ListSet& set) {
    // A name that reaches out of the capture directory is refused, never trimmed into another.
    const std::string text = Services().nextName();
    const FileBase name(text.c_str());
    if (!text.empty() && (!IsPlainCaptureName(text.c_str()) || !name.IsValid() || name.IsEmpty())) {
        SayError("Capture file name %s is not a file name in the capture directory", text.c_str());
        return false;
    }
    file_ = name.IsEmpty() ? std::make_unique<CaptureFile>() : std::make_unique<CaptureFile>(name);
    CaptureFile& file = *file_;
    file.ResetBlocks().SetHeader(&set);
    std::array<bool, ListSet::kMaxDataLists> stored{};
    ForEachCaptureDisplay([&](int slot, ChannelDisplay&) {
        const auto& frame = frames_[static_cast<std::size_t>(slot)];
        const int index = ChannelIndex(slot) >= 0 ? ChannelIndex(slot) : slot;
        file.SelectList(set.DataList(index))
            .SetBlockTable(BlockList(frame.data(), static_cast<std::uint32_t>(frame.size() * 2)));
        if (index >= 0 && index < ListSet::kMaxDataLists)
            stored[static_cast<std::size_t>(index)] = true;
    });
    if (auto* first = dynamic_cast<data_plist*>(set.DataList(0)))
        if (auto* note = dynamic_cast<parm_string*>(first->note()))
            note->SetText(Services().note().c_str());
    // The header is made here, on the core thread, which owns the lists; the writer only writes.
    // A list without a block in this file stays out of its header: its offset and length would
    // point at nothing (or at the blocks of an earlier capture) and the file would not read.
    std::array<bool, ListSet::kMaxDataLists> inFile{};
    const int lists = std::min(set.DataListCount(), ListSet::kMaxDataLists);
    for (int i = 0; i < lists; ++i) {
        inFile[static_cast<std::size_t>(i)] = set.InFile(set.DataList(i));
        set.SetInFile(set.DataList(i), stored[static_cast<std::size_t>(i)]);
    }
    file.Create().FixHeader();
    for (int i = 0; i < lists; ++i)
        set.SetInFile(set.DataList(i), inFile[static_cast<std::size_t>(i)]);
    if (file.TakeFailed()) {
        file_.reset();
        return false;
    }
    writing_.store(true, std::memory_order_release);
    reportPending_ = true;
    writer_ = std::thread([this] { WriteCapture(); });
    return true;
}

void screenBox::WriteCapture() {
    file_->WriteBlocks().Close();
    const bool failed = file_->TakeFailed();
    capStat_.store(failed ? kCapFailed : kCapWritten, std::memory_order_release);
    writing_.store(false, std::memory_order_release);
}

void screenBox::CaptureDone() {
    ForEachCaptureDisplay([](int, ChannelDisplay& d) { d.EndCapture(); });
    Services().advanceName();
    if (Services().basicTipExchanger()) Services().tipCaptureEnded();
    captureDelay_ = 0;
    forced_ = false;
    RemoveSayBox();
    if (captureKind_ == 2)
        CaptureMovie();
    else
        captureKind_ = 0;
}

bool screenBox::JoinCaptureWriter() {
    if (!writer_.joinable()) return false;
    writer_.join();
    FinishWrite();
    return true;
}

void screenBox::FinishWrite() {
    reportPending_ = false;
    const bool written = capStat_.load(std::memory_order_acquire) == kCapWritten;
    const std::string name = file_ ? file_->Name().File().Name() : std::string();
    file_.reset();
    for (auto& frame : frames_) std::vector<std::int16_t>().swap(frame);
    if (!written) {
        SayError("Capture file %s could not be written", name.c_str());
        return;
    }
    lastCapture_ = kCaptureDrive + name;
    if (Psystem)
        if (parm_text* open = Psystem->open_file()) open->SetText(lastCapture_.c_str());
    if (DataContext::IsOffline()) SayMessage("Off-line Capture", "Capture completed");
    if (captureKind_ != 2)
        ShowCaptureState("Done");
    else
        capStat_.store(kCapPending, std::memory_order_release);  // the movie's next frame
}
