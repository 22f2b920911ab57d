// The offline analysis framework as the core main uses it: the offline parameter list, the
// auto-program engine and the offline data context, whose views the file manager re-binds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "PC/params/parmlist.h"
#include "PC/plists/offline.h"
#include "PC/realtime/datacontext.h"
#include "System/filename.h"
#include "System/heap.h"

// Loads "offline.par"; when it does not exist yet it is first written (a fresh list writes its
// header line alone). 1 on failure, like parmlist::Load.
int LoadOfflineParms(OfflineParms& list);

class Automan;

// What runs an auto program on the engine's behalf: the program reader and interpreter, which a
// later layer installs. Without one no program is ever loaded and no run begins.
class AutoProgramRunner {
public:
    virtual ~AutoProgramRunner();
    // Prepares the engine's loaded program; true when a program is loaded and valid.
    virtual bool Prepare(Automan& engine) = 0;
    // Begins the output of a run on its first file; true when the program could start on it.
    virtual bool BeginOutput(Automan& engine, const FileName& file) = 0;
    // Runs the program on the engine's data file.
    virtual void Run(Automan& engine) = 0;
    // Ends the run: statistics, report, release of the outputs.
    virtual void Finish(Automan& engine) = 0;
    // Some command of the program saves modified data files.
    virtual bool SavesModifiedData(const Automan& engine) = 0;
};
// Installs the runner (taken); null removes it.
void SetAutoProgramRunner(std::unique_ptr<AutoProgramRunner> runner);

// The auto-program engine. The core main makes the main engine (the global `automan`) and
// starts it; the file browser and the automation interface make engines of their own for a run
// over a set of data files:
//   Start, PrepareProgram (false: no program loaded), ExecuteOnFile on the first file that
//   the program can start on, then per file SetDataFile and ExecuteFile, and FinishExecute and
//   FreeReport at the end.
class Automan : public HeapAllocated {
public:
    static constexpr int kNameChars = 80;
    enum ReportFormat : std::int32_t { kReportNone = -1, kReportAscii = 0, kReportCustom = 1 };

    Automan();
    virtual ~Automan();
    Automan(const Automan&) = delete;
    Automan& operator=(const Automan&) = delete;
    void Start();
    bool Started() const { return started_; }

    // Lets the runner prepare the loaded program; sets and answers the program-loaded flag.
    bool PrepareProgram();
    bool ProgramLoaded() const { return programLoaded_; }

    // Begins the output of a run: true when the program could start on the file. The output
    // name (at most 80 characters; null: none) and the note are kept; with firstRun the counters
    // are reset (with the pass flag). dataText and flag are taken for the callers' sake and not
    // used.
    bool ExecuteOnFile(const FileName& file, const char* outputName, const char* note,
                       bool firstRun, const char* dataText, bool flag, bool pass);
    // The file the next ExecuteFile works on.
    void SetDataFile(const FileName& file);
    const FileName& DataFile() const { return dataFile_; }
    // Runs the program on the data file (nothing without a program, or once stopped).
    void ExecuteFile();
    // The operator stopped the run ("&Abort"); later ExecuteFile calls do nothing until the
    // counters are reset.
    bool Stopped() const { return stopped_; }
    void RequestStop() { stopped_ = true; }
    void ResetCounts(bool pass);
    void FinishExecute();
    // Releases the report record (none is ever held: nothing changes).
    void FreeReport();
    // True while this engine runs its program on a file.
    bool Executing() const { return executing_; }
    // True while any engine runs a program on a file.
    static bool AnyExecuting();

    // The recipe flag: set while the recipe's program list is used.
    void SetRecipe(bool on) { recipe_ = on; }
    bool Recipe() const { return recipe_; }
    // Programs are those of the recipe: the main engine's recipe flag is set.
    static bool UseRecipeProgram();

    ReportFormat Format() const { return format_; }
    void SetReportFormat(ReportFormat format) { format_ = format; }
    const char* OutputName() const { return outputName_.c_str(); }
    const char* Note() const { return note_.c_str(); }
    bool OutputBegun() const { return outputBegun_; }
    bool Pass() const { return pass_; }
    // The directory of result files: "Auto analysis path" (default "C:\AUTO") and "\result".
    static DirName ResultDir();

    // The "Auto Output File" question: the report's format and file name (a buffer of at least
    // 81 bytes) and the note; false when the operator cancelled.
    bool AskOutputFile(char* name, char* note, int noteLength);
    // Some command of the loaded program saves modified data files.
    bool SavesModifiedData() const;
    // The "Auto File Save" question of how saved data files are named; asked only when the
    // program saves modified data.
    void AskDataFileNaming();
    // How data files that a run saves are named: generated from the date and time (an empty or
    // null stem), or the stem with numbered extensions.
    void SetOutputName(const char* stem, bool flag);
    bool GeneratedNames() const { return generatedNames_; }
    static const FileBase& OutputStem();

    // The commands of the Utility entries (menu commands, each in a fiber of its own): the
    // "Auto Program File List" window, its recipe form and the "Auto Result File List" window.
    // Not built yet: each says so and opens nothing.
    int ProgramFileList();
    int RecipeProgramFileList();
    int ResultFileList();

private:
    bool started_ = false;
    bool programLoaded_ = false;
    bool recipe_ = false;
    bool stopped_ = false;
    bool executing_ = false;
    bool outputBegun_ = false;
    bool pass_ = false;
    bool generatedNames_ = false;
    bool keepOnce_ = false;
    bool outputFlag_ = false;
    ReportFormat format_ = kReportAscii;
    std::string outputName_;
    std::string note_;
    FileName dataFile_;
};
extern Automan* automan;

class PullDownItem;

// What the off-line contexts need of the graphics layer, which this library does not link: the
// program's start-up installs them (null members do nothing but say so once in the debug log).
struct OfflineScreenHooks {
    // Rebuilds the off-line menus and tool bar and switches to the off-line screen.
    void (*buildScreen)() = nullptr;
    // Clears the graphics window to a palette colour.
    void (*clearGraphics)(int colour) = nullptr;
};
void SetOfflineScreenHooks(const OfflineScreenHooks& hooks);
const OfflineScreenHooks& GetOfflineScreenHooks();

// The offline data context: deleting it saves "offline.par" (when the list exists); a save that
// fails is told to the operator ("Error writing offline.par file") and the program goes on.
class OfflineContext : public DataContext {
public:
    explicit OfflineContext(std::int32_t id = NOOL);
    ~OfflineContext() override;

    // Entering the context: builds the off-line screen (menus, tool bar, file manager window).
    virtual void Start();
    // The current file of the off-line file set has changed (the argument is always 0).
    virtual void OpenCurrentFile(int);
    // A file that starts this same context became current: the views take up its image list
    // (the context's refresh draws it).
    virtual void RebindViews();
    // The image list the views show (null before the first binding or without a file).
    parmlist* BoundImage() const { return boundImage_; }

    // The view's own pull-down that the off-line menus made for it (OL2's Image, FOL2's Plot).
    void SetViewPullDown(PullDownItem* pullDown) { viewPullDown_ = pullDown; }
    PullDownItem* ViewPullDown() const { return viewPullDown_; }

    // The off-line command now running (the colour bar editor is 55); 0 before the first.
    void setCurrentCommand(int index) { currentCommand_ = index; }
    int currentCommand() const { return currentCommand_; }

private:
    PullDownItem* viewPullDown_ = nullptr;
    int currentCommand_ = 0;
    parmlist* boundImage_ = nullptr;
};

// The file manager's re-bind: the current off-line context (when there is one) re-binds its
// views to the current file's image list. The core start-up installs it in the file manager.
void RebindOfflineViews();

// The off-line context of a capture in progress and of no open file (NOOL). With no current
// file (the only case while the off-line file set is not built) it shows the image window
// cleared.
class OfflineCaptureContext : public OfflineContext {
public:
    enum View : std::int32_t {
        kNoView = 0,
        kOtherFile = 1,    // a file other than the capture file is current
        kNoFile = 2,       // no file is current
        kCaptureView = 3,  // the capture view is shown
        kCaptureTold = 4,  // "Capture finished" has been told
    };
    static constexpr int kClearColour = 254;

    OfflineCaptureContext();
    ~OfflineCaptureContext() override;
    void Start() override;
    void OpenCurrentFile(int) override;
    std::int32_t ViewState() const { return viewState_; }

private:
    std::int32_t viewState_ = kNoView;
};

// The makers of the off-line contexts, one per id that the context switch builds off-line:
// NOOL makes an OfflineCaptureContext, the other off-line ids (OL ... OLPROF, not OL_CITS or
// OLLINE, which the switch refuses) a plain OfflineContext with that id. Null for other ids.
DataContext* MakeOfflineContext(std::int32_t id);
// Hands every off-line id with its maker to the context switch's registration.
using ContextMakerFn = DataContext* (*)(std::int32_t id);
void RegisterOfflineContexts(void (*setMaker)(std::int32_t id, ContextMakerFn make));
