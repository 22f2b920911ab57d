// The Browse panel: the data files of the file manager's current directory as pages of up to 24
// thumbnails (six columns by four rows of 128 x 128 pixels) on the analysis screen, with a menu
// bar (File, Select, View, Auto, Page Up, Page Down), selection by clicks and commands, and a
// small "Browse" dialog whose Quit closes it. Every thumbnail is made when its page is shown and
// kept in the browse database. One browse screen at a time; core thread only.
//
// What the panel needs of the file manager (its directory, its file list in the Files window's
// order, the file it highlights, opening, closing and the file operations) goes through
// BrowseFiles. The plain one asks the file manager: the Files window's file pane while it is up,
// else the directory of the open file listed by name.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/device/pixelsave.h"
#include "System/filename.h"
#include "System/filespec.h"
#include "System/timer.h"

class GrMenuWin;
class GrWindow;
class Dialog;
class WaitBox;

class BrowseFiles {
public:
    virtual ~BrowseFiles();
    virtual DirName CurrentDir();
    // The directory's data files, in the order the Files window lists them.
    virtual std::vector<FileName> Files();
    virtual FileName HighlightedFile();
    // Closes the current file before browsing (asking to save it) and returns to it afterwards.
    virtual void CloseCurrent();
    virtual void ReopenCurrent();
    // Makes the file the current data file.
    virtual void SelectFile(const FileName& file);
    // The file manager's copy (0), move (1), rename (2) and deletion of the set; true when done.
    virtual bool MoveCopyRename(const FileSpec& files, int operation);
    virtual bool DeleteFiles(const FileSpec& files);
    // Makes the two files the current and second file and opens the two-image view.
    virtual void OpenDual(const FileName& first, const FileName& second);
};
// Installs the file manager's side (taken); null puts the plain one back.
void SetBrowseFiles(std::unique_ptr<BrowseFiles> files);
BrowseFiles& GetBrowseFiles();

class BrowseScreen {
public:
    static constexpr int kSlots = 24;
    static constexpr int kColumns = 6;
    // The thumbnail window's rectangle on the drawing device (the area of the 24 slots).
    static constexpr std::int16_t kLeft = 53, kBottom = 68, kRight = 971, kTop = 700;

    BrowseScreen();
    ~BrowseScreen();
    BrowseScreen(const BrowseScreen&) = delete;
    BrowseScreen& operator=(const BrowseScreen&) = delete;

    static BrowseScreen* Current();

    // Fills the page that begins at the file (the first of the list when it is not listed). A
    // wait box with "&Abort" is up meanwhile; an abort ends the fill after the step that runs,
    // and what was drawn stays.
    void ShowPage(const FileName& first);
    void ShowPageAt(int index);
    void PageUp();
    void PageDown();
    void Refresh();

    // ---- selection ----
    void SelectAll();
    void SelectNone();
    void SelectPage();
    // Selects the files whose stem.ext matches the pattern; false (and the error box) for none.
    bool SelectByName(const char* pattern);
    // "Name": asks for the pattern (busy meanwhile), then as SelectByName.
    void AskSelectByName();
    void SelectInvert();
    void ToggleSlot(int slot);
    // A click at a point of the thumbnail window (its own coordinates) at a time of the
    // microsecond clock: a second click on the same slot within 0.5 s is a double click.
    void OnClick(std::int32_t x, std::int32_t y) { OnClick(x, y, timer_us_large_int()); }
    void OnClick(std::int32_t x, std::int32_t y, std::uint64_t nowUs);

    // ---- commands on the selection ----
    void FileOperation(int operation);
    void DeleteSelected();
    // False when it refused (the message told) and the browser stays.
    bool DualView();
    bool MultiView();
    // "Auto": the loaded auto program on the selected files (at most kMaxAutoFiles), from the
    // first on which it can start; ends the browser once the operator named the report.
    static constexpr int kMaxAutoFiles = 1000;
    void AutoOffline();

    // The thumbnail window and menu bar on the analysis screen, and the "Browse" dialog.
    void BuildWindows();
    void SetDialog(Dialog* dialog) { dialog_ = dialog; }
    // The "Browse" dialog while the screen holds it (an auto run takes it down first).
    Dialog* BrowseDialog() const { return dialog_; }
    // The "Browse Channel Pref" changed: the page again from the highlighted file.
    void ChannelChanged();

    // Takes the screen down and returns to the file current before it.
    void Close();

    // ---- inspection ----
    const std::vector<std::string>& PageFiles() const { return pageFiles_; }
    int PageCount() const { return static_cast<int>(pageFiles_.size()); }
    int FirstIndex() const { return firstIndex_; }
    bool Marked(int slot) const { return marked_[static_cast<std::size_t>(slot)]; }
    const FileSpec& Selection() const { return selection_; }
    bool Busy() const { return busy_; }
    // The wait box of the running page fill (null otherwise).
    static WaitBox* PageWaitBox();
    // The device origin (lower-left corner) of a slot's square.
    static std::int32_t SlotX(int slot) { return 53 + 158 * (slot % kColumns); }
    static std::int32_t SlotY(int slot) { return 68 + 168 * (3 - slot / kColumns); }
    // Draws one thumbnail: its frame, its name and its image or label.
    static void DrawThumbnail(int type, const std::uint8_t* data, std::size_t bytes,
                              const std::string& name, int size, std::int32_t x, std::int32_t y);

    // Requests an abort of the running page fill (the wait box's "&Abort").
    void RequestAbort() { abort_ = true; }

private:
    bool Aborted();
    // One file of a page fill; false when the fill is to stop.
    bool FillSlot(const FileName& file);
    // The file's thumbnail made anew (and kept in the browse database); kBrowseNone when the
    // file cannot be opened or the fill was aborted.
    int ComputeBrowseData(const FileName& file, std::vector<std::uint8_t>& data);
    void ClearScreen();
    void ClearMarks();
    void MarkSlot(int slot);
    void UnmarkSlot(int slot);
    void DrawMark(int slot, bool on);
    void SelectFile(const FileName& file);
    int SlotOf(const std::string& name) const;
    void CheckEmpty();
    // The auto run's walk from step 5 on; true when a program ran.
    bool RunAuto(class Automan& engine, const char* resultName, const char* note);
    void ReleaseBrowseDialog();

    std::vector<FileName> files_;  // the file list while a page is filled
    std::vector<std::string> pageFiles_;
    DirName pageDir_;
    int firstIndex_ = 0;
    std::array<bool, kSlots> marked_{};
    // The two diagonals of each slot, keeping the pixels they cover so that unmarking puts the
    // thumbnail back as it was.
    std::array<std::array<GrLineSave, 2>, kSlots> marks_;
    FileSpec selection_;
    bool busy_ = false;
    bool abort_ = false;
    int lastSlot_ = -1;
    std::uint64_t clickExpiry_ = 0;  // microseconds; 0 before the first click
    std::unique_ptr<GrWindow> window_;
    std::unique_ptr<GrMenuWin> menu_;
    Dialog* dialog_ = nullptr;  // the gui's
    bool closing_ = false;
};

// The Browse command: says "Empty directory, nothing to browse" for an empty directory, else
// builds the browse screen and keeps it up until it is closed.
int OpenBrowser();
// Makes the Browse command of the menus open the browser.
void InstallBrowser();
