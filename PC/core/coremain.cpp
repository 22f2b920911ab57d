#include "PC/core/coremain.h"
#include "PC/core/servicehooks.h"
#include "PC/core/virtualinstrument.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "PC/accessories/accessories.h"
#include "PC/automation/automation.h"
#include "PC/datafiles/datafiles.h"
#include "PC/graphics/graphics.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/rs232.h"
#include "PC/offline/offline.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/profiler/profiler.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/engage.h"
#include "PC/realtime/rtscreen.h"
#include "PC/recipes/recipes.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "PC/tune/tune.h"
#include "System/action.h"
#include "System/binfile.h"
#include "PC/core/cmdline.h"
#include "System/debserver.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/lastdump.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/sysman.h"
#include "System/sysutil.h"

std::uint8_t AutomationStartup = 0;
std::int32_t DebugMode = 0;
std::int32_t CheckParFiles = 0;
std::uint8_t PowerFailOverride = 0;
std::uint8_t ConversionOverride = 0;
std::uint8_t GoRealTimeAtStart = 0;
std::int32_t InstanceNumber = 0;
std::uint8_t SystemParMissing = 0;
FileName SystemParFile;
DirName LogDir;
std::string ScriptName;

namespace {

constexpr const char* kProductText = "Quill";
constexpr const char* kVersionText = "1.0";
// The product text from step 3 on, kept scrambled in the image (each byte xor 0x5A).
constexpr unsigned char kScrambledProduct[] = {
    0x0b, 0x2f, 0x33, 0x36, 0x36, 0x7a, 0x09, 0x0a, 0x17, 0x7a, 0x0d, 0x35, 0x28, 0x31,
    0x29, 0x2e, 0x3b, 0x2e, 0x33, 0x35, 0x34,
};
constexpr unsigned char kScrambleKey = 0x5A;

std::string SecondProductText() {
    std::string text;
    for (unsigned char c : kScrambledProduct) text += static_cast<char>(c ^ kScrambleKey);
    return text;
}

bool exiting = false;
bool shuttingDown = false;
// Read from other threads (the shell).
std::atomic<bool> mainLoopRunning{false};
// The in-program debug window (asked for with -d or -db).
bool debugWindowOpen = false;
int imageWindowNesting = 0;

heap* permHeap = nullptr;
heap* conHeap = nullptr;
heap* capHeap = nullptr;
RS232Manager* serialPorts = nullptr;
ContextSwitcher* contextSwitcher = nullptr;

const char* TextOf(parm_string* p) { return p ? p->GetText() : ""; }
// An empty text counts as none.
const char* NoneIfEmpty(const char* text) { return text && *text ? text : nullptr; }

std::string HostCurrentDir() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

int RunMainLoop() {
    mainLoopRunning = true;
    const int result = contextSwitcher ? contextSwitcher->MainLoop() : 0;
    mainLoopRunning = false;
    return result;
}

// Makes the instrument directory the root of every drive and the current directory.
// Returns true when it had to be made.
bool SetUpInstrumentDirectory(const CommandLine& cl) {
    std::string hostDir;
    std::string fileName;
    if (!cl.systemParHostPath.empty()) {
        const std::filesystem::path p(cl.systemParHostPath);
        hostDir = p.parent_path().string();
        fileName = p.filename().string();
    } else if (cl.useCurrentDir) {
        hostDir = HostCurrentDir();
    } else {
        hostDir = DefaultInstrumentHostDir();
    }
    bool made = false;
    std::error_code ec;
    // Only the default place is made on demand; a directory named on the command line must exist.
    if (cl.systemParHostPath.empty() && !cl.useCurrentDir && !std::filesystem::is_directory(hostDir, ec)) {
        made = std::filesystem::create_directories(hostDir, ec);
        if (made) Debug("CoreMain: made the instrument directory %s\n", hostDir.c_str());
    }
    SetInstrumentRoot(hostDir);
    // The instrument directory is the root of drive c.
    const DirName root("c:\\");
    if (!fileName.empty()) SystemParFile = FileName(root, FileBase(fileName.c_str()));
    if (SystemParFile.IsValid()) {
        driveTable.SetCurrent(SystemParFile.Dir());
    } else {
        driveTable.SetCurrent(root);
    }
    ChangeDir(driveTable.CurrentDir().Str());
    ChangeDrive(driveTable.CurrentDir().Drive());
    return made;
}

void WriteDefaultPiezoValues() {
    sys_piezo_parm* piezo = Psystem->default_piezo_values();
    DspWriteRegister(512, 0);
    DspWriteRegister(534, 0);
    DspWriteRegister(533, piezo->value(2));
    DspWriteRegister(513, 0);
    DspWriteRegister(530, 0);
    DspWriteRegister(528, piezo->value(0));
    DspWriteRegister(514, 0);
    DspWriteRegister(531, 0);
    DspWriteRegister(529, piezo->value(1));
}

void OfferLastDump() {
    char* dump = TakeLastDump();
    if (!dump) return;
    TraceServiceCall("TakeLastDump");
    ServiceNoteOnce("coremain.bugreport",
                    "CoreMain: a crash dump of the last run was found; the bug report dialog that offers "
                    "it does not exist yet, so it is dropped.\n");
    HeapFree(dump);
}

}  // namespace

std::string DefaultInstrumentHostDir() {
    if (const char* root = std::getenv("QUILL_ROOT"); root && *root) return root;
    const char* home = std::getenv("HOME");
    const std::string base = home && *home ? home : HostCurrentDir();
    return base + "/.local/share/quill";
}

void DspWriteRegister(int reg, std::int32_t value) { DspWriteRegisterSeq(reg, value); }

void ImageWindowEnter() {
    // Nested entries tell the image window only once; there is no image window to tell yet.
    ++imageWindowNesting;
}

void ImageWindowSetMode(int mode) {
    if (guiObject) guiObject->SetImageWindowMode(mode);
}

EngageType* GetEngage() { return CurrentEngageType(); }

bool UiLoopEnabled() {
    DataContext* context = GetDataContext();
    return context && context->UiLoopEnabled();
}

void SetUiLoopEnabled(bool on) {
    if (DataContext* context = GetDataContext()) context->SetUiLoopEnabled(on);
}

bool DirNameExists(const DirName& dir) { return dir.Exists(); }

void DebugNote(const char* text, bool pause) {
    if (!debugWindowOpen) return;
    // The window's key wait does not exist yet: the note goes on at once.
    if (pause) {
        Debug("%s - Hit a key\n", text);
    } else {
        Debug("%s\n", text);
    }
}

void SaveSystemPar() {
    if (!Psystem) return;
    TraceServiceCall("SaveSystemPar");
    Psystem->SetDirectory(SystemParFile.Dir());
    if (Psystem->Save(SystemParFile.File().Name()) != 0) {
        sys_abortfQuiet("\nError opening %s\n\n", SystemParFile.FullPath());
    }
}

int CoreBoot(int argc, char** argv) {
    // 1-3: identity texts.
    SetProductName(kProductText);
    SetVersionText(kVersionText);
    SetUserName(std::getenv("USER"));
    SetDebugSettingsAvailable(true);
    const std::string product2 = SecondProductText();

    // 4: command line.
    ClearStartupFlags();
    SystemParFile.Clear();
    LogDir.Clear();
    ScriptName.clear();
    const CommandLine cl = ParseCommandLine(argc, argv, HostCurrentDir(), DefaultInstrumentHostDir());
    parmlist::SetConversionOverride(ConversionOverride != 0);

    // 5-7: instrument directory and system file.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const bool freshInstrumentDir = SetUpInstrumentDirectory(cl);
    if (SystemParFile.IsEmpty()) SystemParFile = FileName(driveTable.CurrentDir(), FileBase(system_plist::kFileName));

    // 8-9: the data-file layer, then the system list before any other list.
    DataFileLayerInit();
    Psystem = new (heap::Main()) system_plist();
    Psystem->Init();
    Psystem->SetDirectory(SystemParFile.Dir());
    // A new instrument directory starts from the defaults, written out at once.
    if (freshInstrumentDir) SaveSystemPar();
    TraceServiceCall("Psystem");
    if (Psystem->Load(SystemParFile.File().Name()) != 0) SystemParMissing = 1;

    // A new or partly set-up instrument directory gets its parameter directory, where the
    // panel state, the colour tables and offline.par live.
    {
        DirName mainDir = driveTable.CurrentDir();
        mainDir.Set(TextOf(Psystem->main_parameter_path()));
        if (mainDir.IsValid() && !mainDir.Exists()) MakeDirectory(mainDir);
    }

    // 10-11: panel state, current directories, local program images.
    ResetDefaultProfile();
    TraceServiceCall("ResetDefaultProfile");
    LoadCurrentDirs();
    SetLocalBinFiles(TextOf(Psystem->local_bin_files()));

    // 12: capture directory.
    {
        const DirName capture(TextOf(Psystem->current_capture_path()));
        if (!capture.Exists() && !MakeDirectory(capture)) {
            sys_abortfQuiet("\nError opening %s\n\n", "capture directory");
        }
        SetCaptureDirectory(capture);
    }

    // 13: debug logs; the server is a host process, so it gets the host directory.
    LogDir.Set(TextOf(Psystem->log_directory()));
    if (!LogDir.Exists() && !MakeDirectory(LogDir)) {
        sys_abortfQuiet("\nError opening %s\n\n", "Failed to create log directory");
    }
    {
        const std::string hostLogDir = LogDir.HostPath();
        SetDebugLogFilePath(hostLogDir.c_str(), Psystem->log_files()->StoredValue(),
                            Psystem->log_file_size_kb()->StoredValue());
    }

    // 14: colour tables.
    {
        DirName mainDir = driveTable.CurrentDir();
        mainDir.Set(TextOf(Psystem->main_parameter_path()));
        const FileName colorFile(mainDir, FileBase("color.par"));
        colorTables = new (heap::Main()) ColorTables(colorFile);
        if (colorTables->Error()) sys_abortfQuiet("\nError opening %s\n\n", colorFile.FullPath());
    }

    // 15: debug settings (the in-program debug window itself does not exist yet).
    DebugSettings(true);

    // 16-17: offline file manager, controller.
    OfflineFileMgr::Initialize();
    ChooseController(cl);
    if (Psystem->workstation_mode()->StoredIndex() != system_plist::kModeWorkstation) {
        if (!DownloadDspFirmware()) {
            Psystem->workstation_mode()->SetIndexRaw(system_plist::kModeWorkstation);
            Psystem->workstation_mode()->MarkSet(false);
        } else {
            WriteDefaultPiezoValues();
        }
    }

    // 18-19.
    SetProductName(product2.c_str());
    permHeap = new (heap::Main()) heap("perm");
    conHeap = new (heap::Main()) heap("con");
    capHeap = new (heap::Main()) heap("cap");

    // 20: equipment.
    Pequip = new equip_plist();
    Pequip->Init();
    TraceServiceCall("Pequip");
    if (const char* equipFile = TextOf(Psystem->equipment_file()); *equipFile) {
        if (Pequip->Load(equipFile) != 0) Debug("Unable to read equip file %s", equipFile);
    }

    // 21-22: serial ports, mail settings.
    serialPorts = new (heap::Main()) RS232Manager();
    {
        const bool mailErrors = Psystem->mail_errors()->StoredIndex() == system_plist::kEnabled;
        MailConfigure(NoneIfEmpty(TextOf(Psystem->mail_errors_mailhost())),
                      mailErrors ? NoneIfEmpty(TextOf(Psystem->mail_errors_to())) : nullptr,
                      NoneIfEmpty(TextOf(Psystem->mail_errors_from_address())),
                      NoneIfEmpty(TextOf(Psystem->mail_errors_from_name())));
    }

    // 23-24: the user interface.
    {
        DisplayRequestRecord init{};
        init.code = kDisplayInitialize;
        if (!DisplayRequest(init)) sys_abort("Gui failied to initialize");
    }
    guiObject = new (heap::Main()) Gui();
    guiObject->SetUp(0);
    grDevice = new GrDevice();
    grDevice->Open();
    mouseCursor = new (heap::Main()) MouseCursor();
    ImageWindowSetMode(1);
    {
        DisplayRequestRecord mainWindow{};
        mainWindow.code = kDisplayMainWindow;
        mainWindow.handle = guiObject->MainWindowHandle();
        DisplayRequest(mainWindow);
    }

    // 25-27.
    if (InstanceNumber != 0) {
        corvInstance = new CorvInstance(guiObject->MainWindowHandle(), InstanceNumber,
                                        DebugMode != 0 || cl.debugWindow, argc > 0 ? argv[0] : "");
    }
    if (cl.debugWindow) {
        debugWindowOpen = true;
        TraceServiceCall("DebugWindowShow");
    }
    if (DebugMode) SayMessage("Debug Mode", "System is in Debug mode,\nStage is disabled.");

    // 28-32.
    contextSwitcher = new (heap::Main()) ContextSwitcher();
    OfferLastDump();
    if (Psystem->workstation_mode()->StoredIndex() != system_plist::kModeWorkstation) ConfigureIllumination();
    automan = new (heap::Main()) Automan();
    automan->Start();
    BrowseDbInit();
    offlineParms = new (heap::Main()) OfflineParms();
    offlineParms->Init();
    if (LoadOfflineParms(*offlineParms) != 0) sys_abort("Error reading offline.par file");

    // 33: the main loop, in a fiber of its own.
    {
        FnAction loop(FnRef(&RunMainLoop), 1, ActionArgs::List(acInt));
        ActionCall(&loop);
        TraceServiceCall("MainLoop");
    }

    // 34-38.
    if (SystemParMissing) {
        if (!AskNoYes("Warning", "Missing system.par\nContinue with defaults?")) {
            AskOk("Exit", "Program will now exit.");
            RequestExit();
        } else {
            SayWarning("Program will continue, using default 'system.par' settings.\n"
                       "Contact support personal to verify setup.");
        }
    }
    if (GoRealTimeAtStart || Psystem->user_interface()->StoredIndex() != 0) {
        while (!UiLoopEnabled()) Yield();
        GoRealTime();
    }
    if (CGuiManager::GetGuiEnabled()) CGuiManager::ShowWindow();
    if (cl.notRecognised) {
        AskOk("WARNING", "Command line argument(s) not recognized.\n%s%s",
              "Check the argument(s) you used with quill.exe before proceeding.\n", kCommandLineUsage);
    }
    if (cl.runScript) {
        Debug("Running script after startup: %s\n", ScriptName.c_str());
        RunScript(ScriptName.c_str());
        if (cl.exitAfterScript) {
            Debug("Exiting after running script after startup.\n");
            RequestExit();
        }
    }
    return 0;
}

int CoreMain(int argc, char** argv) {
    BindParameterLayerServices();
    BindDisplayServices();
    CoreBoot(argc, argv);
    // 39: the boot fiber ends itself; the main loop goes on.
    ProcessManager::Current()->Kill();
    return 0;
}

void RequestExit() {
    if (exiting) return;
    rtScreen* screen = GetRtScreen();
    const int capture = screen ? screen->CaptureState() : 0;
    if (capture == 1 || capture == 2) {
        if (!AskOkCancel("Warning", "Capture in progress.  Abort, withdraw, and exit?")) return;
    } else if (!GetEngage()->TipIsWithdrawn()) {
        if (!AskOkCancel("Warning", "Microscope is engaged.  Withdraw and exit?")) return;
    }
    exiting = true;
    NotifyMFCToStartShutdown(0);
}

bool CoreExiting() { return exiting; }

namespace {

void CoreShutdownSteps() {
    // 1-4.
    ImageWindowEnter();
    // The main loop ends before the objects it serves are taken down.
    if (contextSwitcher) contextSwitcher->RequestStop();
    if (ProfilerMgr* profiler = GetProfilerMgr()) profiler->DisableProfilingOnExit();
    if (rtScreen* screen = GetRtScreen()) screen->StopCapture();
    if (!GetEngage()->TipIsWithdrawn()) GetEngage()->Withdraw(1);

    // 5-8.
    StopQControl();
    Secsshutdown();
    if (gem) {
        delete gem;
        gem = nullptr;
    }
    RecipeLayerStop();
    if (DataContext* context = GetDataContext()) {
        context->SetUiLoopEnabled(false);
        context->Leave();
    }

    // 9-11.
    if (IllumMgr* illum = GetIllumMgr()) {
        if (illum->HasSecondIlluminator()) {
            illum->SetIllumType(1);
            illum->SetIllum(0);
        }
        illum->SetIllumType(0);
        illum->SetIllum(0);
        illum->Close();
    }
    if (xmasTree) {
        delete xmasTree;
        xmasTree = nullptr;
    }
    OfflineFileMgr::Shutdown();
    ConvertDataFiles();
    delete colorTables;
    colorTables = nullptr;

    // 12-14: back to a plain data context, then none.
    ReplaceDataContext();
    if (DataContext* plain = GetDataContext()) {
        SetDataContext(nullptr);
        delete plain;
    }
    delete corvInstance;
    corvInstance = nullptr;

    // 15-16.
    if (guiObject) {
        guiObject->TakeDownScreen();
        for (int i = 0; i < ScreenSet::kCount; ++i) GetScreenSet(i).DeleteWindows();
        delete guiObject;
        guiObject = nullptr;
    }
    if (grDevice) grDevice->Close();
    delete serialPorts;
    serialPorts = nullptr;

    // 17-18.
    SaveCurrentDirs();
    TraceServiceCall("SaveCurrentDirs");
    SaveSystemPar();
    DataFileLayerClose();
    DebugSettings(false);
    TraceServiceCall("DebugSettings");
}

}  // namespace

void CoreShutdown(semaphore* done) {
    if (shuttingDown) return;
    shuttingDown = true;
    Debug("CoreShutdown called.\n");
    CoreShutdownSteps();
    // 19-20: the debug server is told to exit, then the shell may go on.
    TraceServiceCall("CoreExit");
    CoreExit(0);
    TraceServiceCall("ReleaseSemaphore");
    if (done) done->release();
    ExitCoreThread();
}

bool CoreShuttingDown() { return shuttingDown; }

bool CoreMainLoopRunning() { return mainLoopRunning.load(); }

void ResetCoreMainForTest() {
    exiting = false;
    shuttingDown = false;
    debugWindowOpen = false;
}
