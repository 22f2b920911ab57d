// The application object: builds the shell's windows on the process's first thread, hands the
// command line to the core, runs the calls the core queues to this thread, and at the end waits
// for the core's shutdown.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/thread.h"

class QWidget;
class CMainFrame;
class CSplashWnd;

// One kind of document the shell can open: its resource id and its description string.
struct CDocTemplate {
    int resourceId;
    const char* docString;
    const char* documentClass;
    const char* viewClass;
};

// Memory of the machine in MB.
struct MemoryStatus {
    int totalMb;
    int availableMb;
};
MemoryStatus ReadMemoryStatus();
// Below this many MB available the operator is warned.
inline constexpr int kRecommendedMemoryMb = 5;
// The warning box's text for the given amounts.
std::string LowMemoryText(int availableMb, int totalMb);

class CQuillApp {
public:
    CQuillApp();
    ~CQuillApp();
    CQuillApp(const CQuillApp&) = delete;
    CQuillApp& operator=(const CQuillApp&) = delete;

    // Needs the Qt application to exist. False ends the program (see ExitCode).
    bool InitInstance(int argc, char** argv);
    // Runs the message loop; returns when the main frame was closed.
    int Run();
    // The shutdown hand-shake with the core; returns the process exit code.
    int ExitInstance();
    // The exit code when InitInstance returned false.
    int ExitCode() const { return exitCode_; }

    void SetActiveView(QWidget* view);
    QWidget* GetActiveView() const { return m_pActiveView; }
    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    const std::vector<CDocTemplate>& DocTemplates() const { return templates_; }

    bool StartComServer(int argc, char** argv);
    void CheckMemory();
    void OnFileNew();
    void OnAppAbout();
    void QuitProgram();
    void SimpleMessage(const char* text);

    // Idle work: runs queued calls and takes the splash down once it has been up for 2.5 s.
    // True while the splash is still up (the caller keeps calling).
    bool OnIdle(long count);
    // Before every event: runs the calls queued to this thread.
    void PreTranslateMessage();

    bool SplashUp() const;
    bool Initialized() const { return m_bInitialized; }
    bool CoreHandedOver() const { return coreHandedOver_; }

    // Test seams: the tick source, the memory reading and the warning box.
    using TickSource = std::uint32_t (*)();
    using MemorySource = MemoryStatus (*)();
    using WarningBox = void (*)(const char* caption, const std::string& text);
    void SetTickSource(TickSource source) { tick_ = source; }
    void SetMemorySource(MemorySource source) { memory_ = source; }
    void SetWarningBox(WarningBox box) { warningBox_ = box; }
    // Builds the frame and the splash without starting the core (for tests).
    bool CreateWindows(bool withSplash);

private:
    // Lets the core show, minimise and hide the frame and ask for the program's close.
    void ConnectCore();
    void DisconnectCore();

    bool m_bInitialized = false;
    bool coreConnected_ = false;
    bool m_bATLInited = false;
    bool coreHandedOver_ = false;
    int exitCode_ = 0;
    platform::ThreadRef m_hMFCThread;
    QWidget* m_pActiveView = nullptr;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CSplashWnd> m_splash;
    std::uint32_t m_dwSplashTime = 0;
    std::vector<CDocTemplate> templates_;
    TickSource tick_;
    MemorySource memory_;
    WarningBox warningBox_;
};

// The one application object while it exists (null before and after).
CQuillApp* TheQuillApp();
