#include "Quill/quillapp.h"

#include <sys/sysinfo.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Quill/comserver.h"
#include "Quill/mainframe.h"
#include "Quill/shell.h"
#include "Quill/splash.h"
#include "System/action.h"
#include "PC/core/coremain.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/sysman.h"
#include "PC/automation/automation.h"

namespace {

CQuillApp* theApp = nullptr;

constexpr std::uint32_t kSplashMs = 2500;
constexpr int kSplashTimerMs = 500;
constexpr int kCoreEndLimitMs = 5000;

// The shell's trace: the developer's stream, standard error here.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

std::uint32_t SteadyTicks() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ShowWarningBox(const char* caption, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(caption),
                    QString::fromLatin1(text.c_str()), QMessageBox::Ok);
    box.exec();
}

// Runs the application's per-event and idle work inside Qt's loop. Calls queued to this thread
// wake the loop through the queue's descriptor, so an idle loop sleeps instead of polling.
class LoopHooks : public QObject {
public:
    explicit LoopHooks(CQuillApp& app)
        : app_(app),
          queued_(platform::CallQueueFd(platform::CurrentThread()), QSocketNotifier::Read) {
        qApp->installEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                             [this] { app_.OnIdle(idleCount_++); });
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                             [this] { idleCount_ = 0; });
        }
        QObject::connect(&queued_, &QSocketNotifier::activated, this,
                         [] { platform::RunQueuedCallsOnWake(); });
    }
    ~LoopHooks() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        app_.PreTranslateMessage();
        return false;
    }

private:
    CQuillApp& app_;
    long idleCount_ = 0;
    QSocketNotifier queued_;
};

}  // namespace

CQuillApp* TheQuillApp() { return theApp; }

MemoryStatus ReadMemoryStatus() {
    MemoryStatus status{0, 0};
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        status.totalMb =
            static_cast<int>((static_cast<std::uint64_t>(info.totalram) * info.mem_unit) >> 20);
        status.availableMb =
            static_cast<int>((static_cast<std::uint64_t>(info.freeram) * info.mem_unit) >> 20);
    }
    // What can be had without swapping is the better answer where the kernel gives it.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    while (meminfo >> key >> kb >> unit) {
        if (key == "MemAvailable:") {
            status.availableMb = static_cast<int>(kb >> 10);
            break;
        }
    }
    return status;
}

std::string LowMemoryText(int availableMb, int totalMb) {
    std::ostringstream t;
    t << "The memory available after loading Corvane: " << availableMb << " MB\n"
      << "is less than the recommended amount: " << kRecommendedMemoryMb << " MB.\n"
      << "Your system has memory total: " << totalMb << " MB.\n"
      << "\n"
      << "You can continue, but Corvane may respond very slowly\n"
      << "because it may be using virtual memory.\n"
      << "\n"
      << "We recommend that you determine what is using the memory.\n"
      << "(The Windows Task Manager is a helpful tool.)\n"
      << "\n"
      << "Possibilities include:\n"
      << "* Limited system memory. We recommended a minimum of 128 MB RAM.\n"
      << "* Too many other programs open.\n"
      << "* Corvane debug window Screen Buffer Size is set too big.\n"
      << "  (Right click on debug window and see properties.)\n";
    return t.str();
}

CQuillApp::CQuillApp()
    : tick_(&SteadyTicks), memory_(&ReadMemoryStatus), warningBox_(&ShowWarningBox) {
    Trace("CQuillApp::CQuillApp() called\n");
    m_hMFCThread = platform::CurrentThread();
    if (!m_hMFCThread) {
        Trace("ERROR: Failed to get the app's thread handle. Calling \n");
        std::fflush(stderr);
        std::_Exit(255);
    }
    Trace("CQuillApp: MFC thread id: %u\n", platform::ThreadIdOf(m_hMFCThread));
    SetActiveView(nullptr);
    theApp = this;
    Trace("CQuillApp::CQuillApp() exit\n");
}

CQuillApp::~CQuillApp() {
    Trace("CQuillApp::~CQuillApp() called\n");
    DisconnectCore();
    m_splash.reset();
    m_pMainWnd.reset();
    if (theApp == this) theApp = nullptr;
    Trace("CQuillApp::~CQuillApp() exit\n");
}

void CQuillApp::SetActiveView(QWidget* view) {
    Trace("CQuillApp::SetActiveView called\n");
    m_pActiveView = view;
}

bool CQuillApp::StartComServer(int argc, char** argv) {
    m_bATLInited = true;
    const ServerCommand command = ScanServerCommand(argc, argv);
    if (command != ServerCommand::None) {
        const bool done =
            ApplyServerCommand(command, InstrumentDirForArgs(argc, argv), ProgramPathText());
        exitCode_ = done ? 0 : 1;
        m_bATLInited = false;
        return false;
    }
    // The class objects would be offered to other processes here; this platform has no server
    // object yet.
    return true;
}

bool CQuillApp::CreateWindows(bool withSplash) {
    // The splash belongs to the frame's window: it goes first.
    m_splash.reset();
    m_pMainWnd = std::make_unique<CMainFrame>();
    if (!m_pMainWnd->LoadFrame()) {
        m_pMainWnd.reset();
        return false;
    }
    if (withSplash && !(m_pMainWnd->windowState() & Qt::WindowMinimized)) {
        m_splash = std::make_unique<CSplashWnd>();
        if (m_splash->Create(m_pMainWnd.get())) {
            m_splash->show();
            m_splash->update();
            if (!m_splash->SetTimer(1, kSplashTimerMs)) Debug("ERROR m_splash.SetTimer failed.\n");
        } else {
            Trace("Warning: creation of CSplashWnd dialog failed\n");
            m_splash.reset();
        }
    }
    m_dwSplashTime = tick_();
    return true;
}

bool CQuillApp::InitInstance(int argc, char** argv) {
    if (!StartComServer(argc, argv)) return false;

    templates_ = {
        {129, "\nQuill\nQuill\n\n\nQuill.Document\nQuill Document", "CQuillDoc", "CQuillView"},
        {131, "\nCorvane\nRealTime\n\n\nQuill.Document\nQuill Document", "CRealTimeDoc",
         "CQuillViewManual"},
        {133, "\nCorvane\nRecipe\n\n\nQuill.Document\nQuill Document", "CRecipeDoc",
         "CQuillViewRecipes"},
    };

    // Started to serve other processes only: the core is never started.
    const bool serverOnly = StartedAsServer(argc, argv);
    if (!CreateWindows(!serverOnly)) {
        exitCode_ = 0;
        return false;
    }
    if (serverOnly) return true;

    ConnectCore();
    OnFileNew();

    Trace("calling MainEntryForCv  __argc: %d; __argv: %x\n", argc,
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(argv)));
    MainEntryForCv(argc, argv);
    coreHandedOver_ = true;

    CheckMemory();

    m_bInitialized = true;
    return true;
}

void CQuillApp::CheckMemory() {
    const MemoryStatus status = memory_();
    Trace("Memory total: %d\n", status.totalMb);
    Trace("Memory available: %d\n", status.availableMb);
    Debug("Memory total: %d\n", status.totalMb);
    Debug("Memory available: %d\n", status.availableMb);
    if (status.availableMb < kRecommendedMemoryMb) {
        Debug(
            "Warning: The memory available after loading Corvane: %d MB is less than the recommended amount: %d "
            "MB.\n",
            status.availableMb, kRecommendedMemoryMb);
        warningBox_("Corvane Warning", LowMemoryText(status.availableMb, status.totalMb));
    }
}

void CQuillApp::PreTranslateMessage() { platform::AlertableWait(nullptr, 0); }

bool CQuillApp::SplashUp() const { return m_splash && m_splash->Exists(); }

bool CQuillApp::OnIdle(long /*count*/) {
    platform::AlertableWait(nullptr, 0);
    if (!SplashUp()) return false;
    if (static_cast<std::uint32_t>(tick_() - m_dwSplashTime) > kSplashMs) {
        m_splash->DestroyWindow();
        Trace("CQuillApp::OnIdle: splash window closed\n");
        if (m_pMainWnd) m_pMainWnd->update();
        return false;
    }
    return true;
}

int CQuillApp::Run() {
    LoopHooks hooks(*this);
    return QApplication::exec();
}

void CQuillApp::ConnectCore() {
    // The core's requests to the frame come from its own thread: each runs later on this one.
    const auto onFrame = [](void (*op)(CMainFrame&)) {
        return [op] {
            QMetaObject::invokeMethod(
                qApp,
                [op] {
                    if (CQuillApp* app = TheQuillApp(); app && app->MainFrame())
                        op(*app->MainFrame());
                },
                Qt::QueuedConnection);
        };
    };
    CGuiManager::SetFrontEnd({onFrame([](CMainFrame& f) {
                                  Trace("CQuillApp: the core shows the main frame\n");
                                  f.showNormal();
                              }),
                              onFrame([](CMainFrame& f) { f.showMinimized(); }),
                              onFrame([](CMainFrame& f) { f.hide(); })});
    SetShutdownRequestHandler([](int) { RequestShellClose(); });
    coreConnected_ = true;
}

void CQuillApp::DisconnectCore() {
    if (!coreConnected_) return;
    CGuiManager::ClearFrontEnd();
    SetShutdownRequestHandler(nullptr);
    coreConnected_ = false;
}

int CQuillApp::ExitInstance() {
    Trace("CQuillApp::ExitInstance() called\n");
    Debug("CQuillApp::ExitInstance() called.\n");
    m_bATLInited = false;
    DisconnectCore();
    m_splash.reset();
    // The frame is gone before the core shuts down: nothing there may wait for this thread.
    m_pMainWnd.reset();

    // A core that never got the command line has no shutdown to wait for.
    if (coreHandedOver_) {
        semaphore done(0);
        {
            ArgFnAction shutdown(FnRef(&CoreShutdown), 1, ActionArgs::List(acNone, acPointer));
            ActionCall(&shutdown, &done);
        }
        // The core's shutdown closes the toolkit's windows through this thread: keep serving it.
        while (!done.wait_for(10)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Let the core thread finish ending before the process tears its statics down.
        for (int waited = 0; !CoreThreadEnded() && waited < kCoreEndLimitMs; waited += 5)
            platform::SleepMs(5);
    }
    Trace("CQuillApp::ExitInstance() exit\n");
    return exitCode_;
}

void CQuillApp::OnFileNew() {
    // The start-up's own File New would open an empty document: ignored until initialised.
    if (!m_bInitialized) return;
    Trace("CQuillApp::OnFileNew: no document types are available yet\n");
}

void CQuillApp::OnAppAbout() {
    QDialog about(m_pMainWnd.get());
    about.setWindowTitle(QStringLiteral("About Corvane (Quill)"));
    auto* layout = new QVBoxLayout(&about);
    layout->addWidget(new QLabel(QStringLiteral("Corvane v5.10a. (Quill Version 1.0)")));
    layout->addWidget(new QLabel(QStringLiteral("Corvane 4k points\n(under development)")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
}

void CQuillApp::QuitProgram() { Trace("CQuillApp::QuitProgram() called. Not used yet.\n"); }

void CQuillApp::SimpleMessage(const char*) { Trace("SimpleMessage(char* _string) called\n"); }
