#include "PC/realtime/profilerdisplay.h"

#include <cstdint>

#include "PC/datafiles/captureset.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/params/equipplist.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/profiler/profiler.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/servicetrace.h"
#include "platform/kernel/dynlib.h"

namespace {

// "Profiler profiling" of the scan list.
constexpr std::uint16_t kTagProfiling = 0x2027;

constexpr const char* kEntryNames[] = {
    "ProfInitThread", "ProfKillThread", "ProfInitProfile",  "ProfBeginProfile",
    "ProfEndProfile", "ProfGetWindow",  "ProfSetWindowPos", "ProfGetImageWinMetrics",
};

template <class Signature>
std::unique_ptr<Win32CFunction> BindOne(const std::string& library, const char* entry) {
    return std::unique_ptr<Win32CFunction>(
        NewWin32CFunctionOf<Signature>(nullptr, library.c_str(), entry, 0, acInt, kActionTagList));
}

}  // namespace

ProfilerDisplay::ProfilerDisplay(Services services) : services_(std::move(services)) {
    if (!services_.managerExists)
        services_.managerExists = [] { return LookupProfilerMgr() != nullptr; };
    if (!services_.allowed)
        services_.allowed = [] {
            ProfilerMgr* m = LookupProfilerMgr();
            return m != nullptr && m->RealtimeDisplayAllowed();
        };
    if (!services_.microscope)
        services_.microscope = [] { return Pequip != nullptr ? Pequip->GetMicroscope() : 0; };
    if (!services_.window)
        services_.window = []() -> void* {
            // The engine takes the window as a number, as the device keeps it.
            return grDevice != nullptr
                       ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(grDevice->Window()))
                       : nullptr;
        };
    if (!services_.frameUp)
        services_.frameUp = [] {
            ServiceNoteOnce("FrameUpCore", "FrameUpCore: the frame is not restarted upward yet\n");
        };
}

ProfilerDisplay::~ProfilerDisplay() { Stop(); }

bool ProfilerDisplay::Busy() const {
    return std::atomic_ref<const std::uint8_t>(busy_).load(std::memory_order_acquire) != 0;
}

void ProfilerDisplay::Bind() {
    // Only the program's own directory is searched; the log says which file that is.
    const std::string& given = services_.library;
    const std::string library = given.empty() ? kProfilerLibrary : given;
    const std::string path = given.empty() ? platform::ResolveLibraryName(kProfilerLibrary) : given;
    Debug("Profiler library: %s\n", path.empty() ? "(none beside the program)" : path.c_str());
    entries_[kInitThread] = BindOne<int(int, void*, int, int, int)>(library, kEntryNames[0]);
    entries_[kKillThread] = BindOne<int()>(library, kEntryNames[1]);
    entries_[kInitProfile] = BindOne<int(const void*, std::uint8_t*)>(library, kEntryNames[2]);
    entries_[kBeginProfile] = BindOne<int(int)>(library, kEntryNames[3]);
    entries_[kEndProfile] = BindOne<int()>(library, kEntryNames[4]);
    entries_[kGetWindow] = BindOne<void*()>(library, kEntryNames[5]);
    entries_[kSetWindowPos] = BindOne<int(Placement*)>(library, kEntryNames[6]);
    entries_[kGetImageWinMetrics] = BindOne<int(std::int32_t*)>(library, kEntryNames[7]);
}

void ProfilerDisplay::Unbind() {
    // The library goes with the last entry bound to it.
    for (auto& e : entries_) e.reset();
}

void ProfilerDisplay::SetWindowPos(std::int32_t flags) {
    placement_.flags = flags;
    if (Win32CFunction* f = Entry(kSetWindowPos)) ActionCall(f, &placement_);
}

void ProfilerDisplay::EndProfile() {
    if (Win32CFunction* f = Entry(kEndProfile)) ActionCall(f);
}

void ProfilerDisplay::Start() {
    if (active_) return;
    if (!services_.managerExists()) {
        Debug(dtProfiler, "Cprofiler doesn't exist; StartupProfilerDisplay()\n");
        return;
    }
    Bind();
    if (Win32CFunction* f = Entry(kInitThread)) {
        const int mode = services_.microscope() == 18 || services_.microscope() == 19 ? 2 : 1;
        ActionCall(f, mode, services_.window(), 1, mode == 2 ? 1 : 0, 0);
    }
    lastData_ = nullptr;
    lastLines_ = kNoLines;
    active_ = true;
    counting_ = true;
    captured_ = false;
    std::int32_t xy[2] = {0, 0};
    if (Win32CFunction* f = Entry(kGetImageWinMetrics)) ActionCall(f, &xy[0]);
    placement_ = Placement{xy[0], xy[1], 600, 768, kPlaceFlags};
    SetWindowPos(kPlaceFlags);
    services_.frameUp();
}

void ProfilerDisplay::Show() {
    if (!active_ || !hidden_) return;
    SetWindowPos(kShowFlags);
    hidden_ = false;
}

void ProfilerDisplay::Hide() {
    if (!active_ || hidden_) return;
    SetWindowPos(kHideFlags);
    hidden_ = true;
}

void ProfilerDisplay::Stop() {
    if (!active_) return;
    captured_ = false;
    EndProfile();
    if (Win32CFunction* f = Entry(kKillThread)) ActionCall(f);
    Unbind();
    active_ = false;
    hidden_ = true;
}

void ProfilerDisplay::ProfileEnded() {
    Debug(dtProfiler, "rtImageScreen::ProfilerDisplayStop() called\n");
    if (Entry(kEndProfile)) {
        captured_ = false;
        EndProfile();
    }
    allowedNow_ = false;
}

bool ProfilerDisplay::DataStart() {
    const bool allowed = services_.allowed();
    if (allowed == allowedNow_) return false;
    allowedNow_ = allowed;
    if (allowed)
        Start();
    else
        Stop();
    return true;
}

void ProfilerDisplay::ScreenShown() {
    // Without a profiler there is nothing to hand over or shut down.
    if (!services_.managerExists()) return;
    allowedNow_ = services_.allowed();
    if (allowedNow_) {
        Debug(dtProfiler, "realtime display allowed!\n");
        Start();
        Show();
    } else {
        Debug(dtProfiler, "shutting down profiler!\n");
        Stop();
    }
}

void ProfilerDisplay::ScreenHidden() {
    if (allowedNow_)
        Hide();
    else
        Stop();
}

void ProfilerDisplay::BeginUncaptured() {
    if (Win32CFunction* f = Entry(kBeginProfile)) ActionCall(f, 0);
}

void ProfilerDisplay::Feed(const ProfileData& profile, std::int32_t samples,
                           std::int32_t frameLines) {
    if (!active_) return;
    std::atomic_ref<std::uint8_t> busy(busy_);
    busy.store(1, std::memory_order_release);
    if (profile.data != nullptr) {
        if (profile.data != lastData_) {
            EndProfile();
            lastData_ = profile.data;
        }
        if (profile.lines != lastLines_) {
            if (counting_) counter_ = samples * profile.lines;
            // Only a drop in the line count is a new frame.
            if (profile.lines < lastLines_) {
                counter_ = 0;
                directionUp_ = profile.direction == 0;
                expected_ = samples * frameLines;
                if (Win32CFunction* f = Entry(kInitProfile)) ActionCall(f, profile.data, &busy_);
                if (Win32CFunction* f = Entry(kBeginProfile)) ActionCall(f, captured_ ? 1 : 0);
                counting_ = true;
            }
            lastLines_ = profile.lines;
        }
    }
    busy.store(0, std::memory_order_release);
}

void InstallProfilingQuery() {
    ProfilerMgr::SetProfilingQuery([] {
        ListSet* set = PFimage;
        parm* p = set != nullptr ? set->search(kTagProfiling, false) : nullptr;
        if (p == nullptr) return false;
        std::int32_t on = 0;
        p->GetLong(on);
        return on != 0;
    });
}
