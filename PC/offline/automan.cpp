// The auto-program engine's run interface: the program-loaded flag, the begin of a run's output
// on its first file, the run per file, the stop request and the end of the run. What a program
// does to a file belongs to the runner a later layer installs; without it no program is loaded,
// so a run never begins and the callers tell the operator so.
#include <memory>
#include <string>

#include "PC/datafiles/filecommands.h"
#include "PC/offline/offline.h"
#include "PC/params/systemplist.h"
#include "System/debug.h"
#include "System/servicetrace.h"

Automan* automan = nullptr;

namespace {

std::unique_ptr<AutoProgramRunner> installedRunner;
int executingEngines = 0;

// The stem and extension of the data files that runs save, shared by every engine.
FileBase& Stem() {
    static FileBase stem;
    return stem;
}

AutoProgramRunner* Runner() {
    if (!installedRunner)
        ServiceNoteOnce("Automan runner",
                        "Automan: the auto-program reader and interpreter are not built; no "
                        "program is loaded\n");
    return installedRunner.get();
}

// Marks the engine executing while it lives, even when the runner throws.
class ExecutingScope {
public:
    explicit ExecutingScope(bool& flag) : flag_(flag) {
        flag_ = true;
        ++executingEngines;
    }
    ~ExecutingScope() {
        flag_ = false;
        --executingEngines;
    }
    ExecutingScope(const ExecutingScope&) = delete;
    ExecutingScope& operator=(const ExecutingScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

AutoProgramRunner::~AutoProgramRunner() = default;

void SetAutoProgramRunner(std::unique_ptr<AutoProgramRunner> runner) {
    installedRunner = std::move(runner);
}

Automan::Automan() { TraceServiceCall("Automan::Automan"); }

Automan::~Automan() {
    if (automan == this) automan = nullptr;
}

void Automan::Start() {
    TraceServiceCall("Automan::Start");
    started_ = true;
}

bool Automan::PrepareProgram() {
    AutoProgramRunner* runner = Runner();
    programLoaded_ = runner && runner->Prepare(*this);
    return programLoaded_;
}

bool Automan::ExecuteOnFile(const FileName& file, const char* outputName, const char* note,
                            bool firstRun, const char* /*dataText*/, bool /*flag*/, bool pass) {
    outputName_ = std::string(outputName ? outputName : "").substr(0, kNameChars);
    note_ = note ? note : "";
    AutoProgramRunner* runner = Runner();
    if (!programLoaded_ || !runner) {
        Debug("Automan::ExecuteOnFile %s: no auto program is loaded\n", file.FullPath());
        return false;
    }
    const bool ok = runner->BeginOutput(*this, file);
    if (ok && firstRun) ResetCounts(pass);
    outputBegun_ = true;
    return ok;
}

void Automan::SetDataFile(const FileName& file) { dataFile_ = file; }

void Automan::ExecuteFile() {
    AutoProgramRunner* runner = Runner();
    if (!programLoaded_ || !runner || stopped_) return;
    const ExecutingScope executing(executing_);
    runner->Run(*this);
}

void Automan::ResetCounts(bool pass) {
    pass_ = pass;
    stopped_ = false;
}

void Automan::FinishExecute() {
    if (AutoProgramRunner* runner = Runner(); runner && programLoaded_) runner->Finish(*this);
}

void Automan::FreeReport() {}

bool Automan::SavesModifiedData() const {
    AutoProgramRunner* runner = Runner();
    return programLoaded_ && runner && runner->SavesModifiedData(*this);
}

bool Automan::AnyExecuting() { return executingEngines > 0; }

bool Automan::UseRecipeProgram() {
    ServiceNoteOnce("Automan recipe folders",
                    "Automan: the macro loader's recipe folders are not built; the main engine's "
                    "recipe flag decides\n");
    return automan && automan->Recipe();
}

DirName Automan::ResultDir() {
    const char* root = Psystem ? Psystem->auto_analysis_path()->GetText() : nullptr;
    std::string path = root && *root ? root : "C:\\AUTO";
    path += "\\result";
    return DirName(path.c_str());
}

const FileBase& Automan::OutputStem() { return Stem(); }

void Automan::SetOutputName(const char* stem, bool flag) {
    outputFlag_ = flag;
    if (!stem || !*stem) {
        generatedNames_ = true;
        return;
    }
    generatedNames_ = false;
    Stem() = FileBase(stem);
    keepOnce_ = true;
}

int Automan::ProgramFileList() {
    return CommandNotAvailable("Automan::ProgramFileList", "The auto program file list");
}
int Automan::RecipeProgramFileList() {
    return CommandNotAvailable("Automan::RecipeProgramFileList",
                               "The recipe auto program file list");
}
int Automan::ResultFileList() {
    return CommandNotAvailable("Automan::ResultFileList", "The auto result file list");
}
