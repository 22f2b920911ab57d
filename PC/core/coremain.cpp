#include "PC/core/coremain.h"
#include "PC/core/servicehooks.h"
#include "PC/core/virtualinstrument.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "PC/accessories/accessories.h"
#include "PC/automation/automation.h"
#include "PC/datafiles/browsedb.h"
#include "PC/datafiles/browsescreen.h"
#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filemgr.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/graphics/graphics.h"
#include "PC/graphics/graphicsstartup.h"
#include "PC/graphics/help/helpsystem.h"
#include "PC/graphics/imagedevice.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/graphics/menus/offlinemenus.h"
#include "PC/graphics/menus/topcontext.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/rs232.h"
#include "PC/offline/imagecontext.h"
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
#include "System/panelstate.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/settingsfile.h"
#include "System/sysdebug/bugreport.h"
#include "System/sysdebug/debugwindow.h"
#include "System/sysdebug/sysdebug.h"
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
    0x0b, 0x2f, 0x33, 0x36, 0x36, 0x7a, 0x09, 0x0a, 0x17, 0x7a, 0x0d,
    0x35, 0x28, 0x31, 0x29, 0x2e, 0x3b, 0x2e, 0x33, 0x35, 0x34,
};
constexpr unsigned char kScrambleKey = 0x5A;
// The system parameter "Main parameter path" when it is not set.
constexpr const char* kDefaultMainParameterPath = "par";

std::string SecondProductText() {
    std::string text;
    for (unsigned char c : kScrambledProduct) text += static_cast<char>(c ^ kScrambleKey);
    return text;
}

bool exiting = false;
bool shuttingDown = false;
// Read from other threads (the shell).
std::atomic<bool> mainLoopRunning{false};

// When this run started: the program's temporary files older than that are leftovers.
timespec startTime{};
// Held for the life of the process; the kernel lets go of it however the process ends.
InstrumentDirLock instrumentLock;
// system.par could not be read and could not be kept aside either: it is not written this run.
bool systemParProtected = false;
// Texts about the settings files for the operator, shown once the gui can show them.
std::vector<std::string> operatorNotes;
int exitStatus = 0;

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
    if (cl.systemParHostPath.empty() && !cl.useCurrentDir &&
        !std::filesystem::is_directory(hostDir, ec)) {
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

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Logged and on standard error at once (a display may never come up), shown as a warning once
// the gui can show it.
void NoteForOperator(const std::string& text) {
    Debug("CoreMain: %s\n", text.c_str());
    std::fprintf(stderr, "Quill: %s\n", text.c_str());
    std::fflush(stderr);
    operatorNotes.push_back(text);
}

std::string FileNameOf(const std::string& hostPath) {
    return std::filesystem::path(hostPath).filename().string();
}

// A settings file that exists but could not be read is moved aside before anything is written,
// so that the defaults written later never replace it. True when it was moved.
bool KeepUnreadableList(parmlist& list, const char* name) {
    const std::string host = list.HostFileOf(name);
    std::error_code ec;
    if (host.empty() || !std::filesystem::is_regular_file(host, ec)) return false;
    const char* why = SettingsFileTooLarge(host) ? "is larger than 4 MiB" : "could not be read";
    const std::string kept = KeepUnreadableFile(host);
    if (kept.empty()) {
        const int error = errno;
        NoteForOperator(Printed("%s %s and could not be kept aside (%s); it is left as it is.",
                                FileNameOf(host).c_str(), why, std::strerror(error)));
        return false;
    }
    NoteForOperator(Printed("%s %s; it is kept as %s and the defaults are used.",
                            FileNameOf(host).c_str(), why, FileNameOf(kept).c_str()));
    return true;
}

// A second plain start on the same instrument directory would save its own copies over the
// first one's: it ends before it has written anything.
void LockInstrumentDirectory() {
    const std::string dir = InstrumentRoot();
    if (instrumentLock.Take(dir, InstanceNumber)) return;
    if (instrumentLock.Holder() < 0) {
        const int error = errno;
        Debug(
            "CoreMain: the instrument directory %s cannot be locked (%s); the run goes on without the lock\n",
            dir.c_str(), std::strerror(error));
        return;
    }
    const std::string holder = instrumentLock.Holder() > 0
                                   ? Printed("process %ld", instrumentLock.Holder())
                                   : std::string("another process");
    const std::string text =
        Printed("The instrument directory %s is in use by another Quill (%s); this start ends.",
                dir.c_str(), holder.c_str());
    Debug("CoreMain: %s\n", text.c_str());
    std::fprintf(stderr, "Quill: %s\n", text.c_str());
    std::fflush(nullptr);
    CoreExit(kExitInstrumentDirInUse);
    std::_Exit(kExitInstrumentDirInUse);
}

// The program's own temporary files that a killed save left behind.
void RemoveStaleTempFilesIn(const std::string& hostDir) {
    // The second of the automated-processing pair may run beside a first one that is saving.
    if (InstanceNumber == 2 || hostDir.empty()) return;
    if (const int removed = RemoveStaleTempFiles(hostDir, startTime))
        Debug("CoreMain: removed %d temporary file(s) of an interrupted save in %s\n", removed,
              hostDir.c_str());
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
    bool locked = false;
    char* dump = TakeLastDump(&locked);
    if (locked) {
        // Start-up goes on; the dump stays in the file for the next start.
        std::fputs(
            "Quill: dump.tab is locked by another process; its crash dump is left for the "
            "next start\n",
            stderr);
        Debug(
            "CoreMain: dump.tab is locked by another process; its crash dump is left for the "
            "next start\n");
    }
    if (!dump) return;
    TraceServiceCall("TakeLastDump");
    // The dialog keeps its own copy of the text.
    ShowAbortBugReport(dump);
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
    if (ImageDevice* device = GuiImageWindowDevice()) device->Enter();
}

void ImageWindowLeave(bool force) {
    if (ImageDevice* device = GuiImageWindowDevice()) device->Leave(force);
}

void ImageWindowSetMode(int mode) {
    if (guiObject) guiObject->SetImageWindowMode(mode);
}

EngageType* GetEngage() { return CurrentEngageType(); }

bool UiLoopEnabled() { return DataContext::UiLoopEnabled(); }

void SetUiLoopEnabled(bool on) { DataContext::SetUiLoopEnabled(on); }

bool DirNameExists(const DirName& dir) { return dir.Exists(); }

void DebugNote(const char* text, bool pause) {
    if (!debugWindowControl.IsOpen()) return;
    if (pause) {
        // Not DebugPause yet: start-up has no one to press the key.
        Debug("%s - Hit a key\n", text);
    } else {
        Debug("%s\n", text);
    }
}

namespace {

// 0 when written (or kept from being written); else the system's error number.
int WriteSystemPar() {
    if (!Psystem) return 0;
    TraceServiceCall("SaveSystemPar");
    if (systemParProtected) {
        Debug("CoreMain: %s could not be read or kept aside; it is not written over\n",
              SystemParFile.FullPath());
        return 0;
    }
    Psystem->SetDirectory(SystemParFile.Dir());
    errno = 0;
    if (Psystem->Save(SystemParFile.File().Name()) == 0) return 0;
    return errno != 0 ? errno : EIO;
}

// At close a failed save is reported and ends the program with its own status; the file on the
// disk is the one from before.
void SaveSystemParAtClose() {
    const int error = WriteSystemPar();
    if (error == 0) return;
    const std::string text = Printed("Error opening %s: %s; the file keeps its earlier settings.",
                                     SystemParFile.FullPath(), std::strerror(error));
    Debug("CoreMain: %s\n", text.c_str());
    std::fprintf(stderr, "Quill: %s\n", text.c_str());
    std::fflush(stderr);
    exitStatus = kExitSettingsNotSaved;
}

}  // namespace

void SaveSystemPar() {
    if (WriteSystemPar() != 0) sys_abortfQuiet("\nError opening %s\n\n", SystemParFile.FullPath());
}

int TrySaveSystemPar() { return WriteSystemPar(); }

int CoreExitStatus() { return exitStatus; }

namespace {

// 1-3: the identity texts; answers the product text that step 18 puts in place.
std::string SetIdentityTexts() {
    clock_gettime(CLOCK_REALTIME, &startTime);
    SetProductName(kProductText);
    SetVersionText(kVersionText);
    SetUserName(std::getenv("USER"));
    SetDebugSettingsAvailable(true);
    return SecondProductText();
}

// 4: the command line.
CommandLine ReadCommandLine(int argc, char** argv) {
    ClearStartupFlags();
    SystemParFile.Clear();
    LogDir.Clear();
    ScriptName.clear();
    CommandLine cl = ParseCommandLine(argc, argv, HostCurrentDir(), DefaultInstrumentHostDir());
    parmlist::SetConversionOverride(ConversionOverride != 0);
    return cl;
}

// A directory without system.par that holds nothing of the operator's (made empty by the
// operator, or left by a first start that was killed) is set up as a new one.
bool IsNewInstrumentDirectory(const CommandLine& cl) {
    if (!cl.systemParHostPath.empty()) return false;
    std::error_code ec;
    if (std::filesystem::exists(SystemParFile.HostPath(), ec) ||
        !HoldsOnlyLeftovers(InstrumentRoot()))
        return false;
    Debug("CoreMain: %s holds nothing yet: set up as a new instrument directory\n",
          InstrumentRoot().c_str());
    return true;
}

// 5-7: the instrument directory and the system file's name, the directory locked for this run
// and tidied. Returns true when the directory is a new one.
bool FindInstrumentDirectory(const CommandLine& cl) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const bool made = SetUpInstrumentDirectory(cl);
    if (SystemParFile.IsEmpty())
        SystemParFile = FileName(driveTable.CurrentDir(), FileBase(system_plist::kFileName));
    LockInstrumentDirectory();
    RemoveStaleTempFilesIn(InstrumentRoot());
    return made || IsNewInstrumentDirectory(cl);
}

// 8-9: the data-file layer, then the system list before any other list.
void LoadSystemList(bool freshInstrumentDir, const CommandLine& cl) {
    DataFileLayerInit();
    Psystem = new (heap::Main()) system_plist();
    Psystem->Init();
    Psystem->SetDirectory(SystemParFile.Dir());
    // A new instrument directory starts from the defaults, written out at once, and with the
    // built-in help file in the help directory they name.
    if (freshInstrumentDir) {
        // The first run is on the virtual instrument unless it is switched off for it.
        if (cl.virtualInstrument.value_or(true)) SetUpVirtualInstrumentDirectory();
        SaveSystemPar();
        InstallBuiltinHelp(HelpDirectory());
    }
    TraceServiceCall("Psystem");
    if (Psystem->Load(SystemParFile.File().Name()) == 0) return;
    SystemParMissing = 1;
    if (KeepUnreadableList(*Psystem, SystemParFile.File().Name())) return;
    std::error_code ec;
    systemParProtected = std::filesystem::exists(SystemParFile.HostPath(), ec);
}

DirName MainParameterDir() {
    DirName mainDir = driveTable.CurrentDir();
    mainDir.Set(TextOf(Psystem->main_parameter_path()));
    return mainDir;
}

// A new or partly set-up instrument directory gets its parameter directory, where the panel
// state, the colour tables and offline.par live. A "Main parameter path" that the file layer
// cannot use (or a directory that cannot be made) would stop every start later: the
// instrument directory's par\ stands in for this run.
void MakeParameterDirectory() {
    const DirName mainDir = MainParameterDir();
    const bool existed = mainDir.IsValid() && mainDir.Exists();
    if (mainDir.IsValid() && (existed || FileMgr::CreateNestedDir(mainDir))) {
        if (!existed) WriteBuiltinColorPar(mainDir);
        RemoveStaleTempFilesIn(mainDir.HostPath());
        return;
    }
    parm_text* path = Psystem->main_parameter_path();
    const std::string bad = TextOf(path);
    path->SetText(kDefaultMainParameterPath);
    path->MarkSet(false);
    const DirName fallback = MainParameterDir();
    if (!fallback.Exists() && FileMgr::CreateNestedDir(fallback)) WriteBuiltinColorPar(fallback);
    NoteForOperator(Printed(
        "The system parameter \"Main parameter path\" (%s) is not a usable directory; %s is "
        "used instead.",
        bad.c_str(), fallback.Str()));
}

// 10-11: panel state, current directories, local program images.
void LoadPanelStateAndDirectories() {
    ResetDefaultProfile();
    TraceServiceCall("ResetDefaultProfile");
    // The panel state refuses such a file and never writes over it.
    if (const std::string pan = HostPathOf(panelState.FilePath().c_str());
        SettingsFileTooLarge(pan))
        NoteForOperator(Printed("%s is larger than 4 MiB; it is not read and is kept as it is.",
                                FileNameOf(pan).c_str()));
    LoadCurrentDirs();
    SetLocalBinFiles(TextOf(Psystem->local_bin_files()));
}

// 12: the capture directory.
void SetUpCaptureDirectory() {
    const DirName capture(TextOf(Psystem->current_capture_path()));
    if (!capture.Exists() && !FileMgr::CreateNestedDir(capture)) {
        sys_abortfQuiet("\nError opening %s\n\n", "capture directory");
    }
    SetCaptureDirectory(capture);
}

const char* HostLogDirectory() {
    static std::string dir;
    dir = LogDir.HostPath();
    return dir.c_str();
}

void BindSysDebugServices() {
    SysDebugServices services;
    services.saveSystemPar = [] {
        SaveSystemPar();
        return true;
    };
    services.logDirectory = &HostLogDirectory;
    SetSysDebugServices(services);
}

// 13: the debug logs; the server is a host process, so it gets the host directory.
void SetUpDebugLogs() {
    LogDir.Set(TextOf(Psystem->log_directory()));
    if (!LogDir.Exists() && !FileMgr::CreateNestedDir(LogDir)) {
        sys_abortfQuiet("\nError opening %s\n\n", "Failed to create log directory");
    }
    const std::string hostLogDir = LogDir.HostPath();
    SetDebugLogFilePath(hostLogDir.c_str(), Psystem->log_files()->StoredValue(),
                        Psystem->log_file_size_kb()->StoredValue());
}

// 14: the colour tables.
void LoadColorTables() { OpenColorTables(FileName(MainParameterDir(), FileBase("color.par"))); }

// 16-17: the offline file manager, then the controller (the virtual instrument unless switched
// off); without one the run is in workstation mode (not saved).
void StartOfflineFilesAndController(const CommandLine& cl) {
    FileMgrServices services;
    services.saveAsDialog = [](const char* title, FileName& path, std::uint32_t flags) {
        return FileSelect(title, path, static_cast<FPBFlags>(flags));
    };
    services.rebindViews = &RebindOfflineViews;
    services.executingOnFile = &Automan::AnyExecuting;
    services.recipeMode = &Automan::UseRecipeProgram;
    SetFileMgrServices(services);
    FileMgr::Initialize();
    ChooseController(cl);
    if (Psystem->workstation_mode()->StoredIndex() == system_plist::kModeWorkstation) return;
    if (!DownloadDspFirmware()) {
        Psystem->workstation_mode()->SetIndexRaw(system_plist::kModeWorkstation);
        Psystem->workstation_mode()->MarkSet(false);
    } else {
        WriteDefaultPiezoValues();
    }
}

// 18-19: the second product text and the named heaps.
void MakeNamedHeaps(const std::string& product2) {
    SetProductName(product2.c_str());
    permHeap = new (heap::Main()) heap("perm");
    conHeap = new (heap::Main()) heap("con");
    capHeap = new (heap::Main()) heap("cap");
}

// 20: the equipment list; an unreadable file is only logged.
void LoadEquipment() {
    Pequip = new equip_plist();
    Pequip->Init();
    TraceServiceCall("Pequip");
    if (const char* equipFile = TextOf(Psystem->equipment_file()); *equipFile) {
        if (Pequip->Load(equipFile) != 0) {
            Debug("Unable to read equip file %s", equipFile);
            KeepUnreadableList(*Pequip, equipFile);
        }
    }
}

// 21-22: serial ports, mail settings.
void SetUpSerialPortsAndMail() {
    serialPorts = new (heap::Main()) RS232Manager();
    const bool mailErrors = Psystem->mail_errors()->StoredIndex() == system_plist::kEnabled;
    MailConfigure(NoneIfEmpty(TextOf(Psystem->mail_errors_mailhost())),
                  mailErrors ? NoneIfEmpty(TextOf(Psystem->mail_errors_to())) : nullptr,
                  NoneIfEmpty(TextOf(Psystem->mail_errors_from_address())),
                  NoneIfEmpty(TextOf(Psystem->mail_errors_from_name())));
}

// 23-24: the user interface.
void StartUserInterface() {
    DisplayRequestRecord init{};
    init.code = kDisplayInitialize;
    if (!DisplayRequest(init)) sys_abort("Gui failied to initialize");
    guiObject = new (heap::Main()) Gui();
    guiObject->SetUp(0);
    OpenDrawingDevice();
    gwinList = new (heap::Main()) GwinList();
    // The bars built from now on offer their Help button when the help directory exists.
    helpSystem.Enable();
    ImageWindowSetMode(1);
    DisplayRequestRecord mainWindow{};
    mainWindow.code = kDisplayMainWindow;
    mainWindow.handle = guiObject->MainWindowHandle();
    DisplayRequest(mainWindow);
}

// 25-27: the automated-processing instance, the debug window, the debug-mode note.
void StartInstanceAndDebugWindow(const CommandLine& cl, int argc, char** argv) {
    if (InstanceNumber != 0) {
        corvInstance = new CorvInstance(guiObject->MainWindowHandle(), InstanceNumber,
                                        DebugMode != 0 || cl.debugWindow, argc > 0 ? argv[0] : "");
    }
    if (cl.debugWindow) {
        debugWindowControl.Show();
        TraceServiceCall("DebugWindowShow");
    }
    if (DebugMode) SayMessage("Debug Mode", "System is in Debug mode,\nStage is disabled.");
}

// The off-line layer's makers build without a heap argument; the switch hands them the id.
std::array<ContextMakerFn, DataContext::kFlagWords> offlineMakers{};

DataContext* MakeOffline(heap*, std::int32_t id) {
    const ContextMakerFn make = offlineMakers[static_cast<std::size_t>(id)];
    return make ? make(id) : nullptr;
}

void SetOfflineMaker(std::int32_t id, ContextMakerFn make) {
    if (id <= DataContext::UNKNOWN || id > DataContext::OLPROF) return;
    offlineMakers[static_cast<std::size_t>(id)] = make;
    ContextSwitcher::SetContextMaker(id, &MakeOffline);
}

// 28-32: the context switcher, the last crash dump, illumination, automation, browsing and the
// offline parameters.
void StartServices() {
    RegisterMainContexts();
    RegisterOfflineContexts(&SetOfflineMaker);
    RegisterOfflineImageContexts(&SetOfflineMaker);
    contextSwitcher = new (heap::Main()) ContextSwitcher();
    OfferLastDump();
    if (Psystem->workstation_mode()->StoredIndex() != system_plist::kModeWorkstation)
        ConfigureIllumination();
    automan = new (heap::Main()) Automan();
    automan->Start();
    BrowseDb::Start();
    InstallBrowser();
    offlineParms = new (heap::Main()) OfflineParms();
    offlineParms->Init();
    // An offline.par that cannot be read is kept aside and the defaults written in its place.
    if (LoadOfflineParms(*offlineParms) != 0 &&
        (!KeepUnreadableList(*offlineParms, OfflineParms::kFileName) ||
         LoadOfflineParms(*offlineParms) != 0)) {
        sys_abort("Error reading offline.par file");
    }
}

// 33: the main loop, in a fiber of its own.
void StartMainLoop() {
    FnAction loop(FnRef(&RunMainLoop), 1, ActionArgs::List(acInt));
    ActionCall(&loop);
    TraceServiceCall("MainLoop");
}

// Start-up questions wait until the gui's main loop can draw them and take the answer; without
// a display they go to the debug log with their default answers.
constexpr int kStartupQuestionTurns = 100000;

// What the operator is told about the settings files, in one box.
void ShowOperatorNotes() {
    if (operatorNotes.empty()) return;
    std::string text;
    for (const std::string& note : operatorNotes) {
        // Again, now that the debug log is set up.
        Debug("CoreMain: %s\n", note.c_str());
        text += (text.empty() ? "" : "\n") + note;
    }
    operatorNotes.clear();
    SayWarning("%s", text.c_str());
}

// 34: a missing system file is asked about once the main loop runs.
void AskAboutMissingSystemPar() {
    AwaitQuestionBoxes(kStartupQuestionTurns);
    ShowOperatorNotes();
    if (!SystemParMissing) return;
    if (!AskNoYes("Warning", "Missing system.par\nContinue with defaults?")) {
        AskOk("Exit", "Program will now exit.");
        RequestExit();
    } else {
        SayWarning(
            "Program will continue, using default 'system.par' settings.\n"
            "Contact support personal to verify setup.");
    }
}

// 35-36: real time when asked for, then the shell's window.
void EnterRealTimeAndShowWindow() {
    if (GoRealTimeAtStart || Psystem->user_interface()->StoredIndex() != 0) {
        while (!UiLoopEnabled()) Yield();
        GoRealTime();
    }
    if (CGuiManager::GetGuiEnabled()) CGuiManager::ShowWindow();
}

// 37-38: the warning on unknown switches, then the start-up script.
void WarnAndRunStartupScript(const CommandLine& cl) {
    if (cl.notRecognised) {
        AskOk("WARNING", "Command line argument(s) not recognized.\n%s%s",
              "Check the argument(s) you used with quill.exe before proceeding.\n",
              kCommandLineUsage);
    }
    if (cl.runScript) {
        Debug("Running script after startup: %s\n", ScriptName.c_str());
        RunScript(ScriptName.c_str());
        if (cl.exitAfterScript) {
            Debug("Exiting after running script after startup.\n");
            RequestExit();
        }
    }
}

}  // namespace

int CoreBoot(int argc, char** argv) {
    const std::string product2 = SetIdentityTexts();
    const CommandLine cl = ReadCommandLine(argc, argv);
    LoadSystemList(FindInstrumentDirectory(cl), cl);
    MakeParameterDirectory();
    LoadPanelStateAndDirectories();
    SetUpCaptureDirectory();
    SetUpDebugLogs();
    LoadColorTables();
    // 15: the in-program debug window's settings and output hook (console output off again).
    BindSysDebugServices();
    debugWindowControl.Init();
    StartOfflineFilesAndController(cl);
    MakeNamedHeaps(product2);
    LoadEquipment();
    SetUpSerialPortsAndMail();
    StartUserInterface();
    StartInstanceAndDebugWindow(cl, argc, argv);
    StartServices();
    StartMainLoop();
    AskAboutMissingSystemPar();
    EnterRealTimeAndShowWindow();
    WarnAndRunStartupScript(cl);
    return 0;
}

int CoreMain(int argc, char** argv) {
    BindParameterLayerServices();
    BindDisplayServices();
    InstallOfflineScreen();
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
    EndClockTicker();
    RecipeLayerStop();
    DataContext::SetUiLoopEnabled(false);
    if (DataContext* context = GetDataContext()) context->StopOnce();
    // Serial managers hold ports and threads of their own: they go before the ports do.
    DeleteDeviceManagers();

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
    FileMgr::Shutdown();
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
    CloseDrawingDevice();
    delete serialPorts;
    serialPorts = nullptr;

    // 17-18.
    SaveCurrentDirs();
    TraceServiceCall("SaveCurrentDirs");
    SaveSystemParAtClose();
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
    exitStatus = 0;
    exiting = false;
    shuttingDown = false;
}
