#include "PC/graphics/coloredit/colorbareditor.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/offlinedialog.h"
#include "PC/graphics/coloredit/colorbarview.h"
#include "PC/graphics/device/grtext.h"
#include "PC/graphics/windows/grcursortrack.h"
#include "PC/graphics/windows/grmenu.h"
#include "PC/graphics/windows/grresults.h"
#include "PC/graphics/windows/grshared.h"
#include "PC/graphics/windows/gwinlist.h"
#include "PC/offline/cursors/boxcursors.h"
#include "PC/offline/fileset.h"
#include "PC/offline/offline.h"
#include "PC/offline/squareimage.h"
#include "PC/toolkit/core/uiregion.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"

using namespace coloredit;

namespace {

ColorBarEditor* current = nullptr;

constexpr int kCursorHalf = 4;
constexpr std::int16_t kCanvasRight = kCanvasLeft + kCanvasWidth - 1;
constexpr std::int16_t kCanvasTop = kCanvasBottom + kCanvasHeight - 1;
// The preview of the open file's image.
constexpr int kPreviewX = 760, kPreviewY = 256, kPreviewSize = 256;
// The menu bar along the top of the screen and the status box below it on the right.
constexpr std::int16_t kMenuRect[4] = {0, 746, 1022, 766};
constexpr std::int16_t kStatusRect[4] = {630, 704, 1022, 728};
constexpr std::int16_t kStatusFields = 2;

const char* const kModeTexts[] = {"Mode: move", "Mode: add", "Mode: delete"};
const char* const kChannelTexts[] = {"Color: red", "Color: green", "Color: blue", "Color: gray"};
const char* const kTableTexts[] = {"Table 4",  "Table 5",  "Table 6",  "Table 7",  "Table 8",
                                   "Table 9",  "Table 10", "Table 11", "Table 12", "Table 13",
                                   "Table 14", "Table 15", "Table 16", "Table 17", "Table 18",
                                   "Table 19", "Table 20", "Table 21", nullptr};

// ---- The menu ----------------------------------------------------------------------------------

template <void (*Command)(ColorBarEditor&)>
int OnEditor() {
    if (ColorBarEditor* editor = ColorBarEditor::Current()) Command(*editor);
    return 0;
}
template <EditMode M>
void ModeCommand(ColorBarEditor& e) {
    e.SetMode(M);
}
template <int C>
void SelectCommand(ColorBarEditor& e) {
    e.SelectColor(C);
}
template <int C>
void RestoreCommand(ColorBarEditor& e) {
    e.RestoreColor(C);
}

constexpr std::uint16_t kMenuInk = 243;
GrMenuItemData editMode{"Edit Mode", nullptr, kMenuInk},
    colorSelect{"Color Select", nullptr, kMenuInk},
    colorRestore{"Color Restore", nullptr, kMenuInk},
    move{"Move", &OnEditor<&ModeCommand<EditMode::Move>>, kMenuInk},
    add{"Add", &OnEditor<&ModeCommand<EditMode::Add>>, kMenuInk},
    del{"Delete", &OnEditor<&ModeCommand<EditMode::Delete>>, kMenuInk},
    selectRed{"Red", &OnEditor<&SelectCommand<0>>, kMenuInk},
    selectGreen{"Green", &OnEditor<&SelectCommand<1>>, kMenuInk},
    selectBlue{"Blue", &OnEditor<&SelectCommand<2>>, kMenuInk},
    selectGray{"Gray", &OnEditor<&SelectCommand<kGreyRow>>, kMenuInk},
    restoreRed{"Red", &OnEditor<&RestoreCommand<0>>, kMenuInk},
    restoreGreen{"Green", &OnEditor<&RestoreCommand<1>>, kMenuInk},
    restoreBlue{"Blue", &OnEditor<&RestoreCommand<2>>, kMenuInk};

GrMenuEntry Header(std::int32_t kind, std::int32_t root = 0) {
    return GrMenuEntry{kind, root, nullptr, 0, nullptr};
}
GrMenuEntry Item(GrMenuItemData& d, std::int32_t subKind = 0) {
    return GrMenuEntry{kGrEntryItem, 0, nullptr, subKind, &d};
}

GrMenuEntry* MenuTable() {
    static GrMenuEntry table[] = {Header(kGrEntryBar, 2),
                                  Item(editMode, kGrEntryList),
                                  Item(colorSelect, kGrEntryList),
                                  Item(colorRestore, kGrEntryList),
                                  Header(kGrEntryList),
                                  Item(move),
                                  Item(add),
                                  Item(del),
                                  Header(kGrEntryList),
                                  Item(selectRed),
                                  Item(selectGreen),
                                  Item(selectBlue),
                                  Item(selectGray),
                                  Header(kGrEntryList),
                                  Item(restoreRed),
                                  Item(restoreGreen),
                                  Item(restoreBlue),
                                  Header(kGrEntryEnd)};
    static const bool paired = (PairMenuEntries(table), true);
    (void)paired;
    return table;
}

// ---- The dialog's call-backs (each in a fiber of its own: they may ask) ------------------------

int ChooseTable(int index) {
    if (ColorBarEditor* editor = ColorBarEditor::Current()) editor->SwitchTable(index);
    return 0;
}
int SaveTables() {
    if (ColorBarEditor* editor = ColorBarEditor::Current()) editor->Save();
    return 0;
}
int QuitEditor() {
    if (ColorBarEditor* editor = ColorBarEditor::Current()) editor->Quit();
    return 0;
}

bool ConfirmZeroTable() {
    return AskYesNo("Table Save",
                    "Warning: Cannot fit line through cursors with same X value.\nDo you want to "
                    "save 0-valued table?");
}

// ---- The canvas --------------------------------------------------------------------------------

// The canvas takes the pointer while it is inside, or while it carries an edit point.
class CanvasWindow : public GrWindow {
public:
    explicit CanvasWindow(ColorBarEditor& editor)
        : GrWindow(kCanvasLeft, kCanvasBottom, kCanvasRight, kCanvasTop, 243, 2), editor_(editor) {}
    void Draw() override {}
    int HandleEvent() override {
        if (!PointerInRegion() && !ActiveChild() && !editor_.HeldCursor()) return GrNotMine;
        editor_.HandleMouse();
        return GrKeep;
    }

private:
    ColorBarEditor& editor_;
};

EditPoint ToCanvas(std::int32_t x, std::int32_t y) {
    return {static_cast<std::int16_t>(x - kCanvasLeft),
            static_cast<std::int16_t>(y - kCanvasBottom)};
}

heap* FindHeap(heap* h, const char* name) {
    for (; h; h = h->NextSibling()) {
        if (std::strcmp(h->Name(), name) == 0) return h;
        if (heap* found = FindHeap(h->FirstChild(), name)) return found;
    }
    return nullptr;
}

ColorFileTables FileTablesOf(const ColorTables* tables) {
    return tables ? tables->FileTables() : ColorFileTables{};
}

}  // namespace

// ---- Opening and closing -----------------------------------------------------------------------

ColorBarEditor* ColorBarEditor::Current() { return current; }

ColorBarEditor::ColorBarEditor()
    : heap_(new (heap::Main()) heap(kHeapName, kHeapLimit, 0)), model_(FileTablesOf(colorTables)) {}

void ColorBarEditor::Open() {
    if (current) return;
    if (!colorTables || !grDevice) {
        SayError("The colour tables or the graphic screen are not available");
        return;
    }
    if (auto* context = dynamic_cast<OfflineContext*>(GetDataContext()))
        context->setCurrentCommand(kCommandNumber);
    heap* con = FindHeap(heap::Main(), "con");
    current = con ? new (con) ColorBarEditor : new ColorBarEditor;
    current->BuildScreen();
    if (!current->LoadTable(kFirstFileTable)) SayError("Not enough edit points");
    current->BuildDialog();
    // Parks this command's fiber until the dialog goes away; Quit runs as the dialog closes.
    if (current && current->dialog_) current->dialog_->Show();
}

void ColorBarEditor::BuildScreen() {
    GrPort origin(0, 0);
    GrText caption(origin, 0, 255, 8, 16, 0);
    caption.Draw(720, 672, 0, "Color Bar Editor");

    menu_ = std::make_unique<GrMenuWin>(kMenuRect, MenuTable());
    canvas_ = std::make_unique<CanvasWindow>(*this);
    status_ = std::make_unique<GrStatusBox>(kStatusRect, kGrStatusBoxEntry, kStatusFields);
    if (gwinList) {
        gwinList->Add(menu_.get());
        gwinList->Add(canvas_.get());
        gwinList->Add(status_.get());
    } else {
        menu_->Draw();
        status_->Draw();
    }
    ShowMode();
    status_->SetEntry(1, kChannelTexts[0]);
    DrawPreviewImage();
}

void ColorBarEditor::DrawPreviewImage() {
    FileContext* file = FileSet::Current();
    if (!file || !file->IsOpen() || !file->Handle()) return;
    filehand& handle = *file->Handle();
    const auto* samples = static_cast<const std::int16_t*>(handle.ImageBlock(0));
    const std::int32_t n = handle.SamplesPerLine(0);
    if (!samples || n < 1 || handle.Lines(0) != n) return;
    if (std::uint64_t{static_cast<std::uint32_t>(n)} * static_cast<std::uint32_t>(n) *
            sizeof(std::int16_t) >
        handle.ImageBlockSize(0))
        return;  // the header claims more samples than the block holds
    if (n == kPreviewSize) {
        GrPlot::drawScaleBar(samples, kPreviewSize, kPreviewX, kPreviewY, 0);
        return;
    }
    heap* files = FileHeap();
    if (!files) return;
    constexpr std::size_t kBytes = std::size_t{kPreviewSize} * kPreviewSize * sizeof(std::int16_t);
    auto* buffer = static_cast<std::int16_t*>(files->Alloc(kBytes));
    ResizeSquareImage(buffer, samples, kPreviewSize, n);
    GrPlot::drawScaleBar(buffer, kPreviewSize, kPreviewX, kPreviewY, 0);
    files->deallocator(buffer);
}

void ColorBarEditor::BuildDialog() {
    auto* choose =
        new (ToolkitHeap()) ArgFnAction(FnRef(&ChooseTable), 1, ActionArgs::List(acInt, acInt));
    dialog_ =
        new (ToolkitHeap()) OfflineChoiceDialog("Color Table", kTableTexts, 0, 10, 9, 1, choose);
    dialog_->AddChoice("Save",
                       new (ToolkitHeap()) FnAction(FnRef(&SaveTables), 1, ActionArgs::List(acInt)),
                       0, uibNone);
    dialog_->AddChoice("Quit", nullptr, 1, uibClose);
    dialog_->AddCloseAction(new (ToolkitHeap())
                                FnAction(FnRef(&QuitEditor), 0, ActionArgs::List(acInt)));
}

void ColorBarEditor::Quit() {
    if (quitting_) return;
    quitting_ = true;
    DropHeld();
    RemoveCursors();
    if (gwinList) {
        gwinList->Remove(menu_.get(), false);
        gwinList->Remove(canvas_.get(), false);
        gwinList->Remove(status_.get(), false);
    }
    // Closing the dialog runs Quit again (its close action): the flag above ends that call.
    if (dialog_ && guiObject && !dialog_->IsClosed()) guiObject->TakeDown(dialog_);
    dialog_ = nullptr;
    if (colorTables) colorTables->Reselect();
    current = nullptr;
    delete this;
}

ColorBarEditor::~ColorBarEditor() {
    for (auto& row : slots_)
        for (Slot& s : row) s.cursor.reset();
    menu_.reset();
    canvas_.reset();
    status_.reset();
    delete heap_;
    if (current == this) current = nullptr;
}

// ---- Tables --------------------------------------------------------------------------------------

bool ColorBarEditor::LoadTable(int table) {
    RemoveCursors();
    DrawCanvas(*grDevice);
    if (!model_.Load(table)) return false;
    for (int row = 0; row < 4; ++row)
        if (RowShown(row)) BuildCursors(row);
    DrawCurves();
    DrawCursors();
    DrawBar(*grDevice);
    ShowChannel();
    UpdatePreview();
    return true;
}

bool ColorBarEditor::Store() { return model_.Store(&ConfirmZeroTable); }

void ColorBarEditor::SwitchTable(int index) {
    if (index < 0 || index >= kFileTableCount) return;
    if (model_.Ready()) {
        DropHeld();
        RemoveCursors();
        Store();
    }
    if (!LoadTable(kFirstFileTable + index)) SayError("Not enough edit points");
}

bool ColorBarEditor::Save() { return colorTables && model_.Save(*colorTables, &ConfirmZeroTable); }

// ---- The menu's commands -------------------------------------------------------------------------

void ColorBarEditor::SetMode(EditMode mode) {
    DropHeld();
    mode_ = mode;
    ShowMode();
    canvas_->CentrePointer();
}

void ColorBarEditor::SelectColor(int channel) {
    if (!model_.Ready() || channel < 0 || channel > kGreyRow) return;
    if (channel == kGreyRow && model_.Channel() == kGreyRow) return;
    const bool rowsChange = channel == kGreyRow || model_.Channel() == kGreyRow;
    if (rowsChange) {
        Rebuild([&] { model_.SelectChannel(channel); });
    } else {
        model_.SelectChannel(channel);
    }
    ShowChannel();
    canvas_->CentrePointer();
}

void ColorBarEditor::RestoreColor(int component) {
    if (!model_.Ready() || component < 0 || component > 2) return;
    restoreChannel_ = component;
    Rebuild([&] { model_.Restore(component); });
    ShowChannel();
    canvas_->CentrePointer();
}

template <class F>
void ColorBarEditor::Rebuild(F change) {
    DropHeld();
    EraseCursors();
    DrawCurves();  // a second drawing takes the curves off
    RemoveCursors();
    change();
    for (int row = 0; row < 4; ++row)
        if (RowShown(row)) BuildCursors(row);
    DrawCurves();
    DrawCursors();
    UpdatePreview();
}

// ---- Cursors and curves --------------------------------------------------------------------------

bool ColorBarEditor::RowShown(int row) const {
    return model_.Channel() == kGreyRow ? row == kGreyRow : row != kGreyRow;
}

void ColorBarEditor::DrawCurves() {
    for (int row = 0; row < 4; ++row)
        if (RowShown(row)) DrawCurve(*grDevice, model_.Row(row), RowColorCode(row));
}

void ColorBarEditor::EraseCursors() {
    for (int row = 3; row >= 0; --row)
        for (int s = kMaxEditPoints - 1; s >= 0; --s)
            if (auto& c = slots_[row][s].cursor) c->Erase();
}

void ColorBarEditor::DrawCursors() {
    for (auto& row : slots_)
        for (Slot& s : row)
            if (s.cursor) s.cursor->Show();
}

void ColorBarEditor::RemoveCursors() {
    EraseCursors();
    for (auto& row : slots_)
        for (Slot& s : row) {
            if (s.cursor) canvas_->RemoveChild(s.cursor.get());
            s.cursor.reset();
            s.point = -1;
        }
}

void ColorBarEditor::BuildCursors(int row) {
    const auto& points = model_.Row(row).points;
    for (int i = 0; i < static_cast<int>(points.size()) && i < kMaxEditPoints; ++i) {
        std::unique_ptr<GrCursor> square(new (heap_) GrSquareCursor(
            kCursorHalf, static_cast<std::int16_t>(CodeColor(RowColorCode(row))), kCanvasLeft,
            kCanvasBottom, kCanvasRight, kCanvasTop));
        Slot& slot = slots_[row][i];
        slot.cursor = std::make_unique<GrCursorTrack>(std::move(square));
        slot.point = i;
        slot.cursor->Erase();
        slot.cursor->MoveTo(kCanvasLeft + points[i].x, kCanvasBottom + points[i].y);
        canvas_->AddChild(slot.cursor.get());
    }
}

GrTrackable* ColorBarEditor::PointCursor(int row, int index) const {
    for (const Slot& s : slots_[row])
        if (s.cursor && s.point == index) return s.cursor.get();
    return nullptr;
}

int ColorBarEditor::CursorCount(int row) const {
    int n = 0;
    for (const Slot& s : slots_[row])
        if (s.cursor) ++n;
    return n;
}

bool ColorBarEditor::FindSlot(const GrTrackable* cursor, int& row, int& slot) const {
    for (row = 0; row < 4; ++row)
        for (slot = 0; slot < kMaxEditPoints; ++slot)
            if (cursor && slots_[row][slot].cursor.get() == cursor) return true;
    row = slot = -1;
    return false;
}

GrTrackable* ColorBarEditor::CursorAt(std::int32_t x, std::int32_t y) const {
    for (const auto& row : slots_)
        for (const Slot& s : row)
            if (s.cursor && s.cursor->HitTest(x, y)) return s.cursor.get();
    return nullptr;
}

// ---- The pointer ---------------------------------------------------------------------------------

void ColorBarEditor::HandleMouse() {
    if (GrWindow::RightClick()) {
        if (held_ && mode_ == EditMode::Move) MoveHeldPoint();
        DropHeld();
        PointerToMenu();
        return;
    }
    if (GrWindow::LeftClick()) {
        switch (mode_) {
        case EditMode::Add: AddPoint(); return;
        case EditMode::Move:
            previous_ = held_;
            held_ = canvas_->DispatchEvent();
            dropped_ = previous_ && !held_;
            break;
        case EditMode::Delete: held_ = CursorAt(GrEventState.x, GrEventState.y); break;
        }
        if (held_) {
            FindSlot(held_, selectedRow_, selectedSlot_);
            if (mode_ == EditMode::Delete) DeleteHeldPoint();
        }
        if (held_) {
            if (mouseCursor && mouseCursor != held_) mouseCursor->Hide();
        } else if (dropped_ && mouseCursor) {
            mouseCursor->Show();
        }
        return;
    }
    const bool buttonDown = GrEventState.buttons & (kGrLeftDown | kGrRightDown);
    if (mode_ == EditMode::Move && !buttonDown && (held_ || (dropped_ && previous_))) {
        MoveHeldPoint();
        if (dropped_) ForgetHeld();
    }
}

void ColorBarEditor::AddPoint() {
    if (!model_.Ready()) return;
    const int row = model_.Channel();
    if (static_cast<int>(model_.Row(row).points.size()) >= kMaxEditPoints) return;
    const EditPoint at = ToCanvas(GrEventState.x, GrEventState.y);
    bool added = false;
    Rebuild([&] { added = model_.AddPoint(at); });
    (void)added;
}

void ColorBarEditor::MoveHeldPoint() {
    GrTrackable* cursor = held_ ? held_ : previous_;
    int row = -1, slot = -1;
    if (!cursor || !FindSlot(cursor, row, slot)) return;
    std::int32_t x = 0, y = 0;
    cursor->Position(x, y);
    const EditPoint wanted = ToCanvas(x, y);
    const int from = slots_[row][slot].point;
    int to = from;
    EraseCursors();
    DrawCurve(*grDevice, model_.Row(row), RowColorCode(row));
    const EditPoint used = model_.MovePointIn(row, from, wanted, &to);
    DrawCurve(*grDevice, model_.Row(row), RowColorCode(row));
    // The other points keep their order: those between the old and the new place shift by one.
    for (int s = 0; s < kMaxEditPoints; ++s) {
        int& p = slots_[row][s].point;
        if (!slots_[row][s].cursor) continue;
        if (s == slot) {
            p = to;
        } else if (from < to && p > from && p <= to) {
            --p;
        } else if (to < from && p >= to && p < from) {
            ++p;
        }
    }
    if (used != wanted) cursor->MoveTo(kCanvasLeft + used.x, kCanvasBottom + used.y);
    DrawCursors();
    UpdatePreview();
}

void ColorBarEditor::DeleteHeldPoint() {
    const int row = selectedRow_;
    if (row < 0 || model_.Row(row).points.size() <= 2) {
        held_ = nullptr;
        return;
    }
    const int point = slots_[row][selectedSlot_].point;
    held_ = nullptr;
    Rebuild([&] { model_.DeletePointIn(row, point); });
    dropped_ = true;
    selectedRow_ = selectedSlot_ = -1;
}

void ColorBarEditor::DropHeld() {
    if (canvas_ && canvas_->ActiveChild()) canvas_->ReleaseActiveChild();
    if (held_) held_->Follow(false);
    ForgetHeld();
}

void ColorBarEditor::ForgetHeld() {
    held_ = previous_ = nullptr;
    dropped_ = false;
    selectedRow_ = selectedSlot_ = -1;
}

void ColorBarEditor::PointerToMenu() {
    if (menu_->ItemCount() < 2) return;
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    menu_->GetItemRect(1, x1, y1, x2, y2);
    canvas_->MovePointer(static_cast<std::int16_t>((x1 + x2) / 2),
                         static_cast<std::int16_t>((y1 + y2) / 2));
}

// ---- Status and preview --------------------------------------------------------------------------

void ColorBarEditor::ShowMode() { status_->SetEntry(0, kModeTexts[static_cast<int>(mode_)]); }

void ColorBarEditor::ShowChannel() { status_->SetEntry(1, kChannelTexts[model_.Channel()]); }

void ColorBarEditor::UpdatePreview() {
    if (!colorTables) return;
    for (int c = 0; c < 3; ++c) colorTables->SetCurrentChannel(model_.PreviewLevels(c).data(), c);
    colorTables->Reapply();
    grDevice->Damage(kBarLeft, kBarBottom, kBarLeft + kCanvasWidth - 1,
                     kBarBottom + kBarHeight - 1);
    grDevice->Damage(kPreviewX, kPreviewY, kPreviewX + kPreviewSize, kPreviewY + kPreviewSize);
}
