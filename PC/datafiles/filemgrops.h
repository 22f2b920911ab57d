// Pieces shared by the file manager's operations: the entry dialogs of delete, move, copy,
// rename and create directory, the wait box of a long operation, and name tests.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "System/filename.h"
#include "System/filespec.h"

class WaitBox;

// ---- entry dialogs ----
enum class EntryCheck { Accept, Retry };

// What an entry dialog shows and what the operator typed: labels above the fields, one text per
// field, an optional check box.
struct EntryRequest {
    std::string title;
    std::vector<std::string> labels;  // shown above the fields, in order
    std::vector<std::string> fieldLabels;
    std::vector<std::string> fields;  // the texts, edited by the operator
    std::string checkText;            // empty: no check box
    bool checked = false;
    int focus = 0;  // the field that has the focus at first
};

// Shows the dialog modally; "&Ok" runs check, which either accepts (the dialog goes away, true)
// or reports the problem itself and keeps the dialog open. "&Cancel" answers false.
bool RunEntryDialog(EntryRequest& request,
                    const std::function<EntryCheck(const EntryRequest&)>& check);
// Tests: the hook plays the operator. It edits the request and answers true for "&Ok" or false
// for "&Cancel"; it is asked again while the check keeps the dialog open. An empty function
// removes it; the previous hook is returned.
using EntryDialogHook = std::function<bool(EntryRequest&)>;
EntryDialogHook SetEntryDialogHook(EntryDialogHook hook);

// ---- the wait box of an operation on several files ----
class OperationBox {
public:
    // A wait box with "&Abort" (none without a gui).
    static std::unique_ptr<OperationBox> Make(const char* title);
    ~OperationBox();
    OperationBox(const OperationBox&) = delete;
    OperationBox& operator=(const OperationBox&) = delete;
    void Show(const char* text);
    // Lets the gui process pending events once; true once "&Abort" was pressed.
    bool Cancelled();
    // Tests: asked after each file in place of the box's button (an empty function removes it).
    static void SetCancelProbe(std::function<bool()> probe);

private:
    OperationBox() = default;
    WaitBox* box_ = nullptr;
    bool cancelled_ = false;
};

// ---- names ----
// A root directory ("c:\") with no names.
bool IsRootOnly(const FileSpec& spec);
// The name's full path is a root directory.
bool IsRootDir(const FileName& name);
// The delete dialog's check of its entry, resolved against start into target; "" when fine.
std::string CheckDeleteTarget(const DirName& start, const char* text, FileName& target);

// The move, copy and rename dialog's check: resolves the texts into source, destination and the
// operation (3 for a rename with sequential extensions); "" when fine, else the message.
std::string CheckMoveCopyRename(const FileSpec& selection, bool several, int op,
                                const char* fromText, const char* toText, bool sequential,
                                FileSpec& source, FileName& dest, int& opOut);
// The confirmation text of a resolved move, copy or rename.
std::string MoveCopyRenameQuestion(const FileSpec& source, const FileName& dest, int op);
// The create-directory dialog's check: the directory named by text on start; "" when fine.
std::string CheckCreateDir(const DirName& start, const char* text, DirName& result);
