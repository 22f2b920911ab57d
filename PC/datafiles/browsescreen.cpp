#include "PC/datafiles/browsescreen.h"

#include <algorithm>
#include <cstring>

#include "PC/datafiles/browsedb.h"
#include "PC/datafiles/browsethumb.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filespanel.h"
#include "PC/datafiles/multiview.h"
#include "PC/datafiles/offlinedialog.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grpointer.h"
#include "PC/graphics/device/grtext.h"
#include "PC/graphics/windows/grmenu.h"
#include "PC/graphics/windows/grwindow.h"
#include "PC/graphics/windows/gwinlist.h"
#include "PC/offline/offline.h"
#include "PC/offline/offlinerender.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/plists/offline.h"
#include "PC/profiler/longscan.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

BrowseScreen* current = nullptr;
WaitBox* pageWaitBox = nullptr;
std::unique_ptr<BrowseFiles> installedFiles;

constexpr int kSize = kThumbnailSize;
constexpr int kContextOL = 4;
// The Browse dialog's paging keys as the keyboard device makes them.
constexpr int kPageUpKey = 0x49E0;
constexpr int kPageDownKey = 0x51E0;
// Two clicks on one slot within this time open its file.
constexpr std::uint64_t kDoubleClickUs = 500000;

// In the profiler context the long-scan display gives the screen to the browser (0) and takes
// it back (1).
void RunLongScanDisplay(std::int32_t argument) {
    DataContext* context = GetDataContext();
    if (context == nullptr || context->Id() != DataContext::OLPROF) return;
    if (AnLongScan == nullptr || AnLongScan->displayAction == nullptr) {
        ServiceNoteOnce("AnLongScan", "Browse: there is no long-scan analysis to redraw\n");
        return;
    }
    ActionCall(AnLongScan->displayAction, argument);
}

bool Contains(const FileSpec& spec, const std::string& name) {
    return spec.IndexOf(FileBase(name.c_str())) >= 0;
}

int StartContext(filehand& file) {
    ListSet* lists = file.GetPlists();
    if (!lists || lists->DataListCount() < 1) return -1;
    auto* select = dynamic_cast<parm_select*>(lists->start_context());
    return select ? select->get_value() : -1;
}

// ---- the menu bar --------------------------------------------------------------------------------

template <void (BrowseScreen::*Command)()>
int OnScreen() {
    BrowseScreen* screen = BrowseScreen::Current();
    if (screen && !screen->Busy()) (screen->*Command)();
    return 0;
}
int OnCopy() {
    if (BrowseScreen* s = BrowseScreen::Current(); s && !s->Busy()) s->FileOperation(0);
    return 0;
}
int OnMove() {
    if (BrowseScreen* s = BrowseScreen::Current(); s && !s->Busy()) s->FileOperation(1);
    return 0;
}
int OnRename() {
    if (BrowseScreen* s = BrowseScreen::Current(); s && !s->Busy()) s->FileOperation(2);
    return 0;
}
int OnDual() {
    if (BrowseScreen* s = BrowseScreen::Current(); s && !s->Busy()) s->DualView();
    return 0;
}
int OnMulti() {
    if (BrowseScreen* s = BrowseScreen::Current(); s && !s->Busy()) s->MultiView();
    return 0;
}
int OnName() {
    if (BrowseScreen* s = BrowseScreen::Current(); s && !s->Busy()) s->AskSelectByName();
    return 0;
}
int OnAuto() {
    BrowseScreen* s = BrowseScreen::Current();
    if (!s || s->Busy()) return 0;
    s->AutoOffline();
    return 0;
}

constexpr std::uint16_t kInk = 243;
GrMenuItemData fileItem{"File", nullptr, kInk}, selectItem{"Select", nullptr, kInk},
    viewItem{"View", nullptr, kInk}, autoItem{"Auto", &OnAuto, kInk},
    pageUpItem{"Page Up", &OnScreen<&BrowseScreen::PageUp>, kInk},
    pageDownItem{"Page Down", &OnScreen<&BrowseScreen::PageDown>, kInk},
    moveItem{"Move", &OnMove, kInk}, copyItem{"Copy", &OnCopy, kInk},
    deleteItem{"Delete", &OnScreen<&BrowseScreen::DeleteSelected>, kInk},
    renameItem{"Rename", &OnRename, kInk},
    allItem{"All", &OnScreen<&BrowseScreen::SelectAll>, kInk},
    noneItem{"None", &OnScreen<&BrowseScreen::SelectNone>, kInk},
    pageItem{"Page", &OnScreen<&BrowseScreen::SelectPage>, kInk}, nameItem{"Name", &OnName, kInk},
    invertItem{"Invert", &OnScreen<&BrowseScreen::SelectInvert>, kInk},
    dualItem{"Dual", &OnDual, kInk}, multiItem{"Multi", &OnMulti, kInk};

GrMenuEntry Header(std::int32_t kind, std::int32_t root = 0) {
    return GrMenuEntry{kind, root, nullptr, 0, nullptr};
}
GrMenuEntry Item(GrMenuItemData& d, std::int32_t subKind = 0) {
    return GrMenuEntry{kGrEntryItem, 0, nullptr, subKind, &d};
}

GrMenuEntry* MenuTable() {
    static GrMenuEntry table[] = {Header(kGrEntryBar, 2),
                                  Item(fileItem, kGrEntryList),
                                  Item(selectItem, kGrEntryList),
                                  Item(viewItem, kGrEntryList),
                                  Item(autoItem),
                                  Item(pageUpItem),
                                  Item(pageDownItem),
                                  Header(kGrEntryList),
                                  Item(moveItem),
                                  Item(copyItem),
                                  Item(deleteItem),
                                  Item(renameItem),
                                  Header(kGrEntryList),
                                  Item(allItem),
                                  Item(noneItem),
                                  Item(pageItem),
                                  Item(nameItem),
                                  Item(invertItem),
                                  Header(kGrEntryList),
                                  Item(dualItem),
                                  Item(multiItem),
                                  Header(kGrEntryEnd)};
    static const bool paired = (PairMenuEntries(table), true);
    (void)paired;
    return table;
}
constexpr std::int16_t kMenuRect[4] = {0, 746, 1022, 766};

int ClickAt(std::int32_t x, std::int32_t y) {
    if (BrowseScreen* screen = BrowseScreen::Current(); screen && !screen->Busy())
        screen->OnClick(x, y);
    return 0;
}

// The thumbnail window: a left click goes to the screen in a fiber of its own.
class ThumbnailWindow : public GrWindow {
public:
    ThumbnailWindow()
        : GrWindow(BrowseScreen::kLeft, BrowseScreen::kBottom, BrowseScreen::kRight,
                   BrowseScreen::kTop, 243, 240) {}
    void Draw() override {}
    int HandleEvent() override {
        if (!PointerInRegion()) return GrNotMine;
        if (LeftClick()) {
            BrowseScreen* screen = BrowseScreen::Current();
            if (!screen) {
                SayError("internal: browse doesn't exist");
            } else {
                // A double click opens a file, which may ask questions: a fiber of its own.
                FnAction click(FnRef(&ClickAt), 1, ActionArgs::List(acInt, acInt));
                ActionCall(&click, std::int32_t{GrEventState.x - BrowseScreen::kLeft},
                           std::int32_t{GrEventState.y - BrowseScreen::kBottom});
            }
        }
        return GrKeep;
    }
};

int QuitBrowser() {
    // An auto run takes the dialog down itself and ends the screen when it is done.
    BrowseScreen* screen = BrowseScreen::Current();
    if (screen && screen->BrowseDialog()) screen->Close();
    return 0;
}

// The wait box's "&Abort": latches the abort of the screen's page fill.
class AbortFillAction : public Action {
public:
    void Do(const std::byte*, ActionValue& result) override {
        if (BrowseScreen* screen = BrowseScreen::Current()) screen->RequestAbort();
        result.SetType(acInt);
        result.SetInt(0);
    }
};

void ShowDatabaseStatus(const char* text) {
    if (pageWaitBox) pageWaitBox->SetField(text, 0);
}

// "Processing files" with "&Abort" while a page is filled; the browse database writes its
// cleaning message into it. Nothing without a gui.
class FillWaitBox {
public:
    FillWaitBox() {
        if (guiObject == nullptr) return;
        box_ = new (ToolkitHeap()) WaitBox(nullptr, "Processing files", 25, 1,
                                           new (ToolkitHeap()) AbortFillAction, "&Abort");
        guiObject->PutUp(box_);
        pageWaitBox = box_;
        browseDb.SetStatusHook(&ShowDatabaseStatus);
    }
    ~FillWaitBox() {
        if (box_ == nullptr) return;
        browseDb.SetStatusHook(nullptr);
        pageWaitBox = nullptr;
        if (guiObject == nullptr) return;
        if (guiObject->IsShown(box_)) guiObject->TakeDown(box_);
        // A box the take-down deleted has left the gui's list.
        if (guiObject->IsKnownWindow(box_)) delete box_;
    }
    FillWaitBox(const FillWaitBox&) = delete;
    FillWaitBox& operator=(const FillWaitBox&) = delete;

private:
    WaitBox* box_ = nullptr;
};

}  // namespace

// ---- the file manager's side ---------------------------------------------------------------------

BrowseFiles::~BrowseFiles() = default;

namespace {

// The directory listed by the Files window; empty without the window.
DirName PanelDir() {
    FilesPanel* panel = FileMgr::Panel();
    return panel ? panel->ListedDirectory() : DirName();
}

}  // namespace

DirName BrowseFiles::CurrentDir() {
    const DirName listed = PanelDir();
    if (listed.IsValid() && !listed.IsEmpty()) return listed;
    const char* open = FileMgr::OpenFileName();
    if (open && *open) return FileName(open).Dir();
    return driveTable.CurrentDir();
}

std::vector<FileName> BrowseFiles::Files() {
    std::vector<FileName> out;
    const DirName listed = PanelDir();
    if (listed.IsValid() && !listed.IsEmpty()) {
        // The file pane's order (its sort).
        for (const std::string& name : FileMgr::Panel()->Names())
            out.emplace_back(listed, FileBase(name.c_str()));
        return out;
    }
    FileSpec spec(CurrentDir(), FileBase("*.*"));
    for (file_iter it(spec, FileAttrHidden); it.Next().IsValid();)
        if (!it.IsDirectory()) out.push_back(it.Current());
    std::sort(out.begin(), out.end(), [](const FileName& a, const FileName& b) {
        return std::strcmp(a.File().Name(), b.File().Name()) < 0;
    });
    return out;
}

FileName BrowseFiles::HighlightedFile() {
    const FileName highlighted = FileMgr::HighlightedFile();
    if (highlighted.IsValid() && !highlighted.IsEmpty()) return highlighted;
    const char* open = FileMgr::OpenFileName();
    if (open && *open) return FileName(open);
    const std::vector<FileName> files = Files();
    return files.empty() ? FileName() : files.front();
}

void BrowseFiles::CloseCurrent() { FileMgr::FileClose(true, false, true); }

void BrowseFiles::ReopenCurrent() {
    if (FileMgr::LastClosed().IsValid() && !FileMgr::LastClosed().IsEmpty()) FileOpen(true);
}

void BrowseFiles::SelectFile(const FileName& file) {
    FileMgr::SelectFile(file);
    OpenDataFile(file, true);
}

bool BrowseFiles::MoveCopyRename(const FileSpec& files, int operation) {
    return FileMgr::MoveCopyRename(files, operation, false);
}

bool BrowseFiles::DeleteFiles(const FileSpec& files) { return FileMgr::DeleteFiles(files, false); }

void BrowseFiles::OpenDual(const FileName& first, const FileName& second) {
    FileMgr::SetOpenFileName(first);
    FileMgr::SecondFile().SetFileName(second);
    if (ContextSwitcher* switcher = GetContextSwitcher()) switcher->Request(DataContext::OL2);
}

void SetBrowseFiles(std::unique_ptr<BrowseFiles> files) { installedFiles = std::move(files); }

BrowseFiles& GetBrowseFiles() {
    if (!installedFiles) installedFiles = std::make_unique<BrowseFiles>();
    return *installedFiles;
}

// ---- the screen ----------------------------------------------------------------------------------

BrowseScreen* BrowseScreen::Current() { return current; }

BrowseScreen::BrowseScreen() {
    if (current) SayError("internal: browse already exists");
    current = this;
    for (int i = 0; i < kSlots; ++i) {
        const std::int32_t x = SlotX(i), y = SlotY(i);
        auto& pair = marks_[static_cast<std::size_t>(i)];
        pair[0].Set(x, y, x + kSize, y + kSize, 0);
        pair[1].Set(x + kSize, y, x, y + kSize, 0);
        for (GrLineSave& line : pair) line.SetColor(kInk);
    }
    selection_.SetDir(GetBrowseFiles().CurrentDir());
}

WaitBox* BrowseScreen::PageWaitBox() { return pageWaitBox; }

BrowseScreen::~BrowseScreen() {
    browseDb.Flush();
    browseDb.SetStatusHook(nullptr);
    if (gwinList) {
        if (window_) gwinList->Remove(window_.get(), false);
        if (menu_) gwinList->Remove(menu_.get(), false);
    }
    if (current == this) current = nullptr;
}

void BrowseScreen::BuildWindows() {
    window_ = std::make_unique<ThumbnailWindow>();
    menu_ = std::make_unique<GrMenuWin>(kMenuRect, MenuTable());
    if (gwinList) {
        gwinList->Add(menu_.get());
        gwinList->Add(window_.get());
    } else {
        menu_->Draw();
    }
}

bool BrowseScreen::Aborted() {
    if (!abort_ && guiObject && guiObject->Run(true)) abort_ = true;
    return abort_;
}

void BrowseScreen::ClearScreen() {
    ClearMarks();
    if (grDevice == nullptr) return;
    const GrPointerAside aside;
    grDevice->Clear(-1);
}

void BrowseScreen::ShowPage(const FileName& first) {
    files_ = GetBrowseFiles().Files();
    int index = 0;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].Compare(first)) index = static_cast<int>(i);
    ShowPageAt(index);
}

void BrowseScreen::ShowPageAt(int index) {
    const bool wasBusy = busy_;
    busy_ = true;
    if (files_.empty()) files_ = GetBrowseFiles().Files();
    pageFiles_.clear();
    pageDir_ = GetBrowseFiles().CurrentDir();
    ClearScreen();
    if (menu_ && gwinList) gwinList->Add(menu_.get());
    firstIndex_ = std::clamp(index, 0, std::max(0, static_cast<int>(files_.size()) - 1));
    abort_ = false;
    {
        const FillWaitBox box;
        for (std::size_t i = static_cast<std::size_t>(firstIndex_);
             i < files_.size() && pageFiles_.size() < kSlots; ++i)
            if (!FillSlot(files_[i])) break;
    }
    files_.clear();
    busy_ = wasBusy;
}

bool BrowseScreen::FillSlot(const FileName& file) {
    browseDb.Select(file);
    if (Aborted()) return false;
    const void* stored = nullptr;
    browseDb.Get(stored);
    if (Aborted()) return false;
    // Every thumbnail is made again when its page is shown, and kept.
    std::vector<std::uint8_t> data;
    const int type = ComputeBrowseData(file, data);
    if (Aborted()) return false;
    if (type != kBrowseNone) {
        const int slot = static_cast<int>(pageFiles_.size());
        pageFiles_.emplace_back(file.File().Name());
        DrawThumbnail(type, data.data(), data.size(), pageFiles_.back(), kSize, SlotX(slot),
                      SlotY(slot));
        if (Contains(selection_, pageFiles_.back())) MarkSlot(slot);
    }
    return !Aborted();
}

int BrowseScreen::ComputeBrowseData(const FileName& file, std::vector<std::uint8_t>& data) {
    data.clear();
    filehand handle(file);
    handle.Open();
    if (handle.TakeFailed()) return kBrowseNone;
    int type = kBrowseNone;
    if (!Aborted()) type = MakeThumbnail(handle, kSize, data, [this] { return Aborted(); });
    if (!Aborted() && type != kBrowseNone)
        browseDb.Set(type, data.empty() ? nullptr : data.data(), data.size());
    handle.Close();
    return type;
}

namespace {

// The writer of the names and labels: proportional, in the overlay, centred on its point.
constexpr std::int16_t kLabelColour = 255;
constexpr std::int16_t kCentred = 1, kCentredBothWays = 3;

// The frame one pixel outside the image, and the stacked outline of a two-image file.
void DrawFrame(int type, int size, GrPort& port) {
    GrPen pen(port, 253);
    pen.Rectangle(-1, -1, static_cast<std::int16_t>(size), static_cast<std::int16_t>(size));
    if (type != kBrowseImageOL2) return;
    const std::int16_t xs[] = {static_cast<std::int16_t>(size), static_cast<std::int16_t>(size + 5),
                               static_cast<std::int16_t>(size + 5), 4, 4};
    const std::int16_t ys[] = {static_cast<std::int16_t>(size - 5),
                               static_cast<std::int16_t>(size - 5), -6, -6, -1};
    pen.PolylineXY(xs, ys, 0, 0, 5);
}

void DrawImage(const std::uint8_t* data, std::size_t bytes, int size, std::int32_t x,
               std::int32_t y) {
    grDevice->SetColor(1);
    const std::size_t need = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (data == nullptr || bytes < need) {
        Debug("draw: bad browse data %x %d\n",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(data)),
              static_cast<int>(bytes));
        return;
    }
    for (int r = 0; r < size; ++r)
        grDevice->WriteRowRaw(x, y + r, data + static_cast<std::size_t>(r) * size, size);
}

}  // namespace

void BrowseScreen::DrawThumbnail(int type, const std::uint8_t* data, std::size_t bytes,
                                 const std::string& name, int size, std::int32_t x,
                                 std::int32_t y) {
    if (!grDevice || type == kBrowseNone) return;
    const GrPointerAside aside;
    GrPort port(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    GrText writer(port, 0, kLabelColour, 8, 16, 0);
    const std::string label = ThumbnailLabel(name, size);
    writer.Draw(static_cast<std::int16_t>(size / 2), static_cast<std::int16_t>(size + 8), kCentred,
                label.c_str());
    DrawFrame(type, size, port);
    if (type == kBrowseImage || type == kBrowseImageOL2) {
        DrawImage(data, bytes, size, x, y);
        return;
    }
    writer.Draw(static_cast<std::int16_t>(size / 2), static_cast<std::int16_t>(size / 2),
                kCentredBothWays, BrowseTypeLabel(type));
}

void BrowseScreen::PageUp() {
    if (firstIndex_ > 0) ShowPageAt(std::max(firstIndex_ - kSlots, 0));
}

void BrowseScreen::PageDown() {
    if (PageCount() == 0) return;
    const int next = firstIndex_ + PageCount();
    files_ = GetBrowseFiles().Files();
    if (next < static_cast<int>(files_.size()))
        ShowPageAt(next);
    else
        files_.clear();
}

void BrowseScreen::Refresh() {
    files_ = GetBrowseFiles().Files();
    const int count = static_cast<int>(files_.size());
    if (count == 0) {
        files_.clear();
        return;
    }
    int at = std::min(firstIndex_, count - 1);
    if (!pageFiles_.empty())
        for (int i = 0; i < count; ++i)
            if (pageFiles_.front() == files_[static_cast<std::size_t>(i)].File().Name()) at = i;
    if (count - at < kSlots && at > 0) at = std::max(0, count - kSlots);
    ShowPageAt(at);
}

// ---- selection -----------------------------------------------------------------------------------

int BrowseScreen::SlotOf(const std::string& name) const {
    for (std::size_t i = 0; i < pageFiles_.size(); ++i)
        if (pageFiles_[i] == name) return static_cast<int>(i);
    return -1;
}

void BrowseScreen::DrawMark(int slot, bool on) {
    if (!grDevice) return;
    auto& pair = marks_[static_cast<std::size_t>(slot)];
    const std::int32_t x = SlotX(slot), y = SlotY(slot);
    const GrPointerAside aside(x, y, x + kSize, y + kSize);
    if (on) {
        for (GrLineSave& line : pair) {
            line.ComputeSize();
            line.Save();
            line.Draw();
        }
        return;
    }
    // Back in the other order: the second diagonal saved the first one's pixel where they cross.
    pair[1].Restore();
    pair[0].Restore();
}

void BrowseScreen::MarkSlot(int slot) {
    if (!marked_[static_cast<std::size_t>(slot)]) DrawMark(slot, true);
    marked_[static_cast<std::size_t>(slot)] = true;
    const FileBase name(pageFiles_[static_cast<std::size_t>(slot)].c_str());
    if (selection_.IndexOf(name) < 0) selection_.AddName(name);
}

void BrowseScreen::UnmarkSlot(int slot) {
    if (marked_[static_cast<std::size_t>(slot)]) DrawMark(slot, false);
    marked_[static_cast<std::size_t>(slot)] = false;
    selection_.RemoveName(FileBase(pageFiles_[static_cast<std::size_t>(slot)].c_str()));
}

void BrowseScreen::ClearMarks() {
    for (int i = 0; i < kSlots; ++i)
        if (marked_[static_cast<std::size_t>(i)]) DrawMark(i, false);
    marked_.fill(false);
}

void BrowseScreen::SelectFile(const FileName& file) {
    const int slot = SlotOf(file.File().Name());
    if (slot >= 0)
        MarkSlot(slot);
    else if (selection_.IndexOf(file.File()) < 0)
        selection_.AddName(file.File());
}

void BrowseScreen::SelectAll() {
    for (int i = 0; i < PageCount(); ++i) MarkSlot(i);
    selection_.ClearNames();
    for (const FileName& f : GetBrowseFiles().Files()) selection_.AddName(f.File());
}

void BrowseScreen::SelectNone() {
    ClearMarks();
    selection_.ClearNames();
}

void BrowseScreen::SelectPage() {
    for (int i = 0; i < PageCount(); ++i) MarkSlot(i);
}

bool BrowseScreen::SelectByName(const char* text) {
    const FileBase pattern(text);
    bool any = false;
    for (const FileName& f : GetBrowseFiles().Files())
        if (pattern.Matches(f.File())) {
            SelectFile(f);
            any = true;
        }
    if (!any) SayError("No files matching '%s'", pattern.Name());
    return any;
}

void BrowseScreen::AskSelectByName() {
    char pattern[33] = "";
    busy_ = true;
    const bool ok = AskStringOkCancel("Select By Name", "Files:", pattern, 32);
    busy_ = false;
    if (ok) SelectByName(pattern);
}

void BrowseScreen::SelectInvert() {
    const FileSpec before = selection_;
    SelectNone();
    for (const FileName& f : GetBrowseFiles().Files())
        if (before.IndexOf(f.File()) < 0) SelectFile(f);
}

void BrowseScreen::ToggleSlot(int slot) {
    if (slot < 0 || slot >= PageCount()) return;
    if (marked_[static_cast<std::size_t>(slot)])
        UnmarkSlot(slot);
    else
        MarkSlot(slot);
}

void BrowseScreen::OnClick(std::int32_t x, std::int32_t y, std::uint64_t nowUs) {
    int slot = -1;
    for (int i = 0; i < PageCount(); ++i) {
        const std::int32_t sx = 158 * (i % kColumns), sy = 168 * (3 - i / kColumns);
        if (sx < x && x < sx + kSize && sy < y && y < sy + kSize) slot = i;
    }
    if (slot < 0) return;
    const bool twice = slot == lastSlot_ && clickExpiry_ != 0 && nowUs <= clickExpiry_;
    lastSlot_ = twice ? -1 : slot;
    clickExpiry_ = nowUs + kDoubleClickUs;
    const std::string name = pageFiles_[static_cast<std::size_t>(slot)];
    const bool alone = selection_.Count() == 0 ||
                       (selection_.Count() == 1 && marked_[static_cast<std::size_t>(slot)]);
    if (twice && alone) {
        const FileName file(pageDir_, FileBase(name.c_str()));
        closing_ = true;
        Close();
        GetBrowseFiles().SelectFile(file);
        return;
    }
    ToggleSlot(slot);
}

// ---- commands on the selection -------------------------------------------------------------------

void BrowseScreen::CheckEmpty() {
    if (!GetBrowseFiles().Files().empty()) return;
    SayMessage("Browse", "No files left in directory");
    Close();
}

void BrowseScreen::FileOperation(int operation) {
    busy_ = true;
    if (GetBrowseFiles().MoveCopyRename(FileSpec(selection_), operation)) {
        SelectNone();
        Refresh();
    }
    busy_ = false;
    CheckEmpty();
}

void BrowseScreen::DeleteSelected() {
    busy_ = true;
    if (GetBrowseFiles().DeleteFiles(FileSpec(selection_))) {
        SelectNone();
        Refresh();
    }
    busy_ = false;
    CheckEmpty();
}

bool BrowseScreen::DualView() {
    if (selection_.Count() != 2) {
        SayError("Select two and only two files");
        return false;
    }
    const FileName first = selection_.NameAt(0), second = selection_.NameAt(1);
    filehand a(first), b(second);
    a.Open();
    b.Open();
    const bool images = !a.TakeFailed() && !b.TakeFailed() && StartContext(a) == kContextOL &&
                        StartContext(b) == kContextOL;
    a.Close();
    b.Close();
    if (!images) {
        SayWarning("Select image files only");
        return false;
    }
    Close();
    GetBrowseFiles().OpenDual(first, second);
    return true;
}

bool BrowseScreen::MultiView() {
    if (selection_.Count() == 0) {
        SayError("No files have been selected");
        return false;
    }
    const FileSpec selection = selection_;
    Close();
    return ShowMultiView(selection, true);
}

void BrowseScreen::Close() {
    if (this != current) return;
    if (menu_ && gwinList) gwinList->Remove(menu_.get(), true);
    ClearScreen();
    Dialog* dialog = dialog_;
    dialog_ = nullptr;
    const bool back = !closing_;
    delete this;
    if (dialog && guiObject && !dialog->IsClosed()) guiObject->TakeDown(dialog);
    RunLongScanDisplay(1);
    if (back) GetBrowseFiles().ReopenCurrent();
}

// ---- the "Browse" dialog -------------------------------------------------------------------------

namespace {

int ColoursChanged() {
    ApplyOfflineColors();
    return 1;
}

int ChannelChanged() {
    if (BrowseScreen* screen = BrowseScreen::Current(); screen && !screen->Busy())
        screen->ChannelChanged();
    return 1;
}

// The display settings of the thumbnails over the offline list, and "&Quit"; closing it, by
// "&Quit" or otherwise, closes the browser. Page Up and Page Down page the browser.
Dialog* MakeBrowseDialog() {
    auto* dialog = new (ToolkitHeap()) Dialog("Browse");
    if (offlineParms) {
        auto* row = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
        row->Add(new (ToolkitHeap()) ParmControl(offlineParms->colorTable(), &ColoursChanged));
        row->Add(new (ToolkitHeap()) ParmControl(offlineParms->colorContrast(), &ColoursChanged));
        row->Add(new (ToolkitHeap()) ParmControl(offlineParms->colorOffset(), &ColoursChanged));
        row->Add(new (ToolkitHeap())
                     ParmControl(offlineParms->browseChannelPref(), &ChannelChanged));
        dialog->Add(row);
    }
    auto* buttons = new (ToolkitHeap()) SpacedLayout(LP_CENTRE_X, LP_BELOW, LS_FIT, LS_FIT, 0);
    dialog->AddToLayout(buttons);
    buttons->Add(new (ToolkitHeap()) PushButton(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT),
                                                "&Quit", nullptr, 0, uibClose));
    dialog->AddCloseAction(new (ToolkitHeap())
                               FnAction(FnRef(&QuitBrowser), 0, ActionArgs::List(acInt)));
    // A page fill waits in the gui's loop (its wait box), so the keys start it in a fiber.
    EventBindingList* keys = BindingsOf(dialog);
    keys->AddHotKey(kPageUpKey,
                    new (ToolkitHeap()) FnAction(FnRef(&OnScreen<&BrowseScreen::PageUp>), 1,
                                                 ActionArgs::List(acNone)));
    keys->AddHotKey(kPageDownKey,
                    new (ToolkitHeap()) FnAction(FnRef(&OnScreen<&BrowseScreen::PageDown>), 1,
                                                 ActionArgs::List(acNone)));
    return dialog;
}

}  // namespace

void BrowseScreen::ChannelChanged() { ShowPage(GetBrowseFiles().HighlightedFile()); }

// ---- the command ---------------------------------------------------------------------------------

int OpenBrowser() {
    TraceServiceCall("OpenBrowser");
    RunLongScanDisplay(0);
    if (GetBrowseFiles().Files().empty()) {
        SayError("Empty directory, nothing to browse");
        return 0;
    }
    if (guiObject) guiObject->RequestStatusUpdate();
    auto* screen = new BrowseScreen;
    DeletePendingOfflineDialog();
    GetBrowseFiles().CloseCurrent();
    if (grDevice) screen->BuildWindows();
    if (auto* context = dynamic_cast<OfflineContext*>(GetDataContext()))
        context->setCurrentCommand(1);
    ApplyOfflineColors();
    screen->ShowPage(GetBrowseFiles().HighlightedFile());
    if (BrowseScreen::Current() != screen) return 0;
    if (!guiObject) return 0;
    Dialog* dialog = MakeBrowseDialog();
    screen->SetDialog(dialog);
    dialog->Show();
    return 0;
}

void InstallBrowser() {
    SetBrowseCommand(&OpenBrowser);
    InstallMultiView();
}
