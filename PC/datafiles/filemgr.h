// The off-line file manager: the one object that owns the current data file of the off-line
// screens and the "Files" window in which the operator walks directories and opens, saves,
// deletes, moves, copies and renames data files and creates directories.
//
// Everything runs on the core thread; menu commands run in fibers of their own. The operations
// behind the menu entries (DeleteDataFiles, MoveCopyRenameFiles, MakeDirectory) ask only what
// they must (the file being captured, overwriting) and answer false when anything was left
// undone, so the automation exports can trust them.
#pragma once
#include <cstdint>
#include <string>

#include "System/filename.h"
#include "System/filespec.h"

class FilesPanel;
class ListSet;
class PullDownItem;
class StatusBar;
class UI_WINDOW;
class filehand;
class parmlist;

// Sort codes shared with the Files window: 0 none, 1 name, 2 extension, 3 date.
constexpr int kSortNone = 0;
constexpr int kSortName = 1;
constexpr int kSortExtension = 2;
constexpr int kSortDate = 3;
// "None", "Name", "Extension", "Date"; null outside 0..3.
const char* SortName(int code);
// The code of a sort name (exact, case-sensitive); -1 when unknown.
int SortCode(const char* name);

// Operation codes of a move, copy or rename.
constexpr int kOpCopy = 0;
constexpr int kOpMove = 1;
constexpr int kOpRename = 2;
constexpr int kOpRenameSequence = 3;

// What the file manager takes from layers above it; an unset entry does the least and says so
// once in the debug log.
struct FileMgrServices {
    // The "Save As" file selection: true when the operator chose a name (left in path).
    bool (*saveAsDialog)(const char* title, FileName& path, std::uint32_t flags) = nullptr;
    // The file's lists became the program's current lists (all null: none).
    void (*publishLists)(ListSet* set, parmlist* image) = nullptr;
    // The off-line context re-binds its views to the current file's image list.
    void (*rebindViews)() = nullptr;
    // Aborts the capture on the current real-time screen.
    void (*abortCapture)() = nullptr;
    // The auto-program engine runs a program on a file now: a revert asks nothing then.
    bool (*autoExecuting)() = nullptr;
    // The auto-program engine uses the recipe's programs (the teach window names that one).
    bool (*recipeMode)() = nullptr;
};
void SetFileMgrServices(const FileMgrServices& services);
// The file-selection flags the "Save As" question passes (their values in the file selection).
constexpr std::uint32_t kSaveAsCaptureDrive = 8;
constexpr std::uint32_t kSaveAsOverwriteWarn = 16;
constexpr std::uint32_t kSaveAsMustNotExist = 32;

class FileMgr {
public:
    // ---- life cycle ----
    // Core start-up: the current directory from "Current dos path", the second file cleared.
    static void Initialize();
    // Going off-line: opens the remembered file ("Open file") and shows the window (form 1) or
    // the recipe-teach window (form 0).
    static void Start(int form);
    // The form of the last Start (-1 before the first).
    static int StartForm();
    // The switch to real time: closes the current file (asking to save it) and the window.
    static void Close();
    static void Shutdown();
    // Shows the window (nothing when it is up or the menus are locked); a path names the
    // directory or file to show.
    static void ShowWindow(const FileName& initial);
    static void Open(const char* path = nullptr);
    // Stores placement, section and sorts in the panel state and takes the window down.
    static void CloseWindow();

    // ---- the current file ----
    static filehand& CurrentFile();
    static filehand& SecondFile();
    // The current offline list set (null without a current file).
    static ListSet* CurrentListSet();
    // The file switch (does not close the previous file).
    static bool SwitchFile(const FileName& name, bool activate);
    static void FileClose(bool ask, bool resetContext, bool keepOpenName);
    static void CloseFile() { FileClose(false, false, false); }
    static const FileName& LastClosed();
    static void SaveCommand();
    static void SaveAsCommand();
    static void SaveOrRevert();

    // ---- queries and notifications ----
    static void SetOpenFileName(const FileName& name);
    static void SetOpenFileName(const char* path);
    static const char* OpenFileName();
    static void UpdateStatusBar(const char* fileName = nullptr);
    // The text last written into field 0 of the status bar.
    static const char* StatusText();
    static void SelectFile(const FileName& name);
    static void NoteNewFile(const FileName& name);
    static FileName HighlightedFile();
    // True while the second file of the two-file screens is open.
    static bool SecondFileOpen();
    static DirName GetCurrentDir();
    static const DirName& CurrentDirectory();
    static DirName CurrentFileDir();
    static UI_WINDOW* Window();
    static FilesPanel* Panel();
    static void OnFileChosen(const FileName& name);
    // The window's selection (an empty name pattern without window).
    static FileSpec Selection();

    // ---- commands of the "&File" menu ----
    static void OpenCommand();
    static void SortCommand(int code);
    static void SelectAllCommand();
    static void SelectNoneCommand();
    static void SelectInvertCommand();
    static void SelectByNameCommand();
    static void DeleteCommand();
    static void CopyCommand() { MoveCopyRenameCommand(kOpCopy); }
    static void MoveCommand() { MoveCopyRenameCommand(kOpMove); }
    static void RenameCommand() { MoveCopyRenameCommand(kOpRename); }
    static void MoveCopyRenameCommand(int op);
    static void CreateDirectoryCommand();

    // ---- the operations with their questions ----
    static bool DeleteFiles(const FileSpec& spec, bool resetContext);
    static bool MoveCopyRename(const FileSpec& spec, int op, bool reopen);
    // Creates the directory and every missing parent.
    static bool CreateNestedDir(const DirName& dir);

    // The capture directory "!:\".
    static const DirName& CaptureDir();
};

// Closes the current file (asking to save it) and switches to the name; "Not a Corvane file"
// when the switch fails and something of that name exists.
bool OpenDataFile(const FileName& name, bool activate);
// Reads the current file again, or with none current the file closed last.
void FileOpen(bool activate);
// Saves the file (the current one when null) under name in its own directory, or with a null
// name under a name the operator chooses ("Save As").
bool SaveDataFile(filehand* file, bool overwriteWarn, bool setOpenName, const char* name);
// Makes the window re-read its directory.
void FileMgrUpdateFileList();

// Deletes without asking, except for the file being captured; true when everything was deleted.
bool DeleteDataFiles(const FileSpec& spec, bool resetContext);
// Copies, moves or renames; true when every file was handled and the operation ran to its end.
bool MoveCopyRenameFiles(const FileSpec& source, const FileName& dest, int op, bool askOverwrite,
                         bool reopen, bool refreshWindow);

// The file a capture is writing now (empty when none); the capture sets and clears it.
void SetCaptureInProgress(const FileName& name);
const FileName& CaptureInProgress();

// True when something exists for the name pattern: a directory it names, or a matching file or
// directory.
bool FileExistsAt(const FileSpec& spec);
// The name pattern names one existing directory (not several names, no wildcards).
bool SpecNamesDirectory(const FileSpec& spec);
// More than one name, or one name with wildcards.
bool SpecIsSeveral(const FileSpec& spec);

// The names of the recipe-teach window: the recipe last shown in field 0 of the macro status
// bar (empty: "Unknown").
void SetTeachRecipeName(const char* name);
// The recipe-teach window's text.
std::string RecipeTeachText();

// The Multi View panel of the files marked in the window (not built yet: says so).
int OpenMultiView();

// The off-line "&File" pull-down.
PullDownItem* FilePullDown();
