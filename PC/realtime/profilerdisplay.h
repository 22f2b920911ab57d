// The profiler display of the image screen: on long-range profiler instruments, while the
// profiler manager allows it, the live screen hands its image area to the profiler engine (an
// outside library, libprofiler.so beside the program) and feeds it the first channel's profile
// line by line. The engine draws in a window of its own over the image area and runs its own
// display thread; the screen shares with it only the profile data and the busy byte.
//
// The library is looked up only in the program's own directory, by absolute path, and the path
// is written to the debug log. Core thread only.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Win32CFunction;

// The library as the program names it.
inline constexpr const char* kProfilerLibrary = "profiler.dll";

// The first channel's profile as its display hands it over.
struct ProfileData {
    const void* data = nullptr;  // null: no data yet
    std::int32_t lines = 0;      // lines in the store so far
    std::int32_t direction = 0;  // frame direction (0: up)
};

class ProfilerDisplay {
public:
    // What the display reads and does outside itself (unset members: the program's own).
    struct Services {
        // A profiler manager exists.
        std::function<bool()> managerExists;
        // The manager allows the real-time display now.
        std::function<bool()> allowed;
        // The equipment's "Microscope" value.
        std::function<int()> microscope;
        // The drawing device's window.
        std::function<void*()> window;
        // Restarts the scan frame upward from its start.
        std::function<void()> frameUp;
        // The library: a name looked up beside the program, or an absolute path.
        std::string library;
    };
    // The window placement record the engine takes (one per program).
    struct Placement {
        std::int32_t x = 0, y = 0, width = 600, height = 768, flags = 0;
    };
    static constexpr std::int32_t kPlaceFlags = 4, kShowFlags = 0x40, kHideFlags = 0x80;
    static constexpr std::int32_t kNoLines = 0xFFFF;

    explicit ProfilerDisplay(Services services = {});
    ~ProfilerDisplay();
    ProfilerDisplay(const ProfilerDisplay&) = delete;
    ProfilerDisplay& operator=(const ProfilerDisplay&) = delete;

    // Binds the engine, starts its display thread and places its window over the image area;
    // nothing when already active or without a profiler manager.
    void Start();
    void Show();
    void Hide();
    // Ends the profile, stops the display thread and unbinds the engine.
    void Stop();
    // The manager's notice that profiling ended: the current profile ends, the display stays
    // bound until the next Stop.
    void ProfileEnded();
    // One turn of the screen's update: hands the profile to the engine; a new profile begins
    // only when the line count drops (a new frame). `samples` is the samples per line.
    void Feed(const ProfileData& profile, std::int32_t samples, std::int32_t frameLines);
    // A data start of the screen asks the manager again; true when the answer changed (the
    // screen then lays out anew: no channel displays while the profiler has the image area).
    // The display starts when it became allowed and stops when it no longer is.
    bool DataStart();
    bool AllowedNow() const { return allowedNow_; }
    // The screen was shown or hidden: the window follows while allowed, else the display stops.
    void ScreenShown();
    void ScreenHidden();
    // A movie capture starts: the engine begins a profile that is not captured.
    void BeginUncaptured();

    bool Active() const { return active_; }
    bool Hidden() const { return hidden_; }
    bool Captured() const { return captured_; }
    void SetCaptured(bool on) { captured_ = on; }
    const Placement& WindowPlacement() const { return placement_; }
    std::int32_t ExpectedSamples() const { return expected_; }
    std::int32_t SampleCounter() const { return counter_; }
    bool DirectionUp() const { return directionUp_; }
    // True while the screen hands over data (the engine reads it through its address).
    bool Busy() const;

private:
    enum Entry {
        kInitThread,
        kKillThread,
        kInitProfile,
        kBeginProfile,
        kEndProfile,
        kGetWindow,
        kSetWindowPos,
        kGetImageWinMetrics,
        kEntries
    };
    void Bind();
    void Unbind();
    Win32CFunction* Entry(enum Entry e) const { return entries_[e].get(); }
    void SetWindowPos(std::int32_t flags);
    void EndProfile();

    Services services_;
    std::array<std::unique_ptr<Win32CFunction>, kEntries> entries_;
    Placement placement_;
    bool active_ = false;
    bool hidden_ = true;
    bool captured_ = false;
    bool allowedNow_ = false;
    bool counting_ = false;
    bool directionUp_ = false;
    // Handed to the engine by address; its own thread reads it.
    alignas(std::atomic_ref<std::uint8_t>::required_alignment) std::uint8_t busy_ = 0;
    const void* lastData_ = nullptr;
    std::int32_t lastLines_ = kNoLines;
    std::int32_t counter_ = 0;
    std::int32_t expected_ = 0;
};

// How the profiler manager reads "Profiler profiling" of the capture set's scan list; the image
// screen installs it when it is made.
void InstallProfilingQuery();
