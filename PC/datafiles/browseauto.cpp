// The browser's "Auto": runs the loaded auto program on the selected files. The engine asks for
// the report's name and note and for the naming of saved data files; the program then begins on
// the first selected file it can start on and runs on that file and every one after it. A run
// the operator stops may be started again from the first selected file.
#include <ctime>
#include <memory>

#include "PC/datafiles/browsescreen.h"
#include "PC/datafiles/offlinedialog.h"
#include "PC/graphics/windows/grmenu.h"
#include "PC/graphics/windows/grwindow.h"
#include "PC/graphics/windows/gwinlist.h"
#include "PC/offline/offline.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"

namespace {

constexpr int kNoteChars = 76;

// "%m%d%H%M.res" of the local time.
void DefaultResultName(char* name, std::size_t size) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (std::strftime(name, size, "%m%d%H%M.res", &local) == 0) name[0] = 0;
}

}  // namespace

void BrowseScreen::AutoOffline() {
    if (selection_.Count() == 0) {
        SayError("There are no selected files");
        return;
    }
    if (selection_.Count() > kMaxAutoFiles) {
        SayError("Can't handle more than %d files", kMaxAutoFiles);
        return;
    }
    auto engine = std::make_unique<Automan>();
    engine->Start();
    if (!engine->PrepareProgram()) {
        SayError("Invalid or no auto program loaded");
        return;
    }
    // The dialog's field takes up to 80 characters, so the buffer is sized for it.
    char resultName[OfflineDialog::kFieldChars + 1] = "";
    DefaultResultName(resultName, sizeof resultName);
    char note[kNoteChars + 1] = "";
    if (!engine->AskOutputFile(resultName, note, kNoteChars)) {
        busy_ = false;
        return;
    }
    busy_ = true;
    engine->AskDataFileNaming();
    ReleaseBrowseDialog();
    const bool ran = RunAuto(*engine, resultName, note);
    engine.reset();
    delete this;
    if (ran) SayMessage("Auto Program", "Auto program complete");
}

void BrowseScreen::ReleaseBrowseDialog() {
    Dialog* dialog = dialog_;
    dialog_ = nullptr;
    if (dialog && guiObject && !dialog->IsClosed()) guiObject->TakeDown(dialog);
}

bool BrowseScreen::RunAuto(Automan& engine, const char* resultName, const char* note) {
    const FileSpec files(selection_);
    bool ran = false;
    for (bool again = true; again;) {
        again = false;
        int first = -1;
        for (int i = 0; i < files.Count() && first < 0; ++i)
            if (engine.ExecuteOnFile(files.NameAt(i), resultName, note, true, nullptr, true, true))
                first = i;
        if (first >= 0) ran = true;
        busy_ = false;
        if (gwinList) {
            if (window_) gwinList->Remove(window_.get(), false);
            if (menu_) gwinList->Remove(menu_.get(), false);
        }
        window_.reset();
        menu_.reset();
        if (first < 0) {
            SayWarning("Unable to run auto on files selected");
            break;
        }
        for (int i = first; i < files.Count(); ++i) {
            engine.SetDataFile(files.NameAt(i));
            engine.ExecuteFile();
            if (engine.Stopped()) {
                again = AskYesNo("Auto Offline", "Want to restart auto offline?");
                break;
            }
        }
        engine.FinishExecute();
        engine.FreeReport();
    }
    return ran;
}
