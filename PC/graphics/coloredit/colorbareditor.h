// The colour bar editor on the off-line graphic screen: the "&Color Table" command. Its menu bar
// chooses the edit mode and the colour, the canvas takes the pointer (edit points are square
// cursors, children of the canvas), the colour bar and the image preview show the table live,
// and the "Color Table" choice dialog switches tables, saves them into the colour tables and
// quits. One editor at a time; its menu, mouse and dialog call-backs reach it through Current.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "PC/graphics/coloredit/colorbarmodel.h"
#include "System/heap.h"

class GrCursorTrack;
class GrMenuWin;
class GrStatusBox;
class GrTrackable;
class GrWindow;
class OfflineChoiceDialog;

class ColorBarEditor : public HeapAllocated {
public:
    // The editor's number among the off-line commands.
    static constexpr int kCommandNumber = 55;
    // Its private heap and the heap's limit.
    static constexpr const char* kHeapName = "coledit";
    static constexpr std::size_t kHeapLimit = 0x20000;

    // The menu command: builds the screen, loads table 4 and shows the "Color Table" dialog
    // modally. Nothing when the editor is open already.
    static void Open();
    // The open editor, null when none.
    static ColorBarEditor* Current();

    ~ColorBarEditor();
    ColorBarEditor(const ColorBarEditor&) = delete;
    ColorBarEditor& operator=(const ColorBarEditor&) = delete;

    // ---- The menu's commands ----
    void SetMode(coloredit::EditMode mode);
    // 0..2, or coloredit::kGreyRow.
    void SelectColor(int channel);
    void RestoreColor(int component);

    // ---- The dialog's commands ----
    // Stores the curves and loads table 4 + index.
    void SwitchTable(int index);
    // Stores the curves and hands all tables to the colour tables; false when the operator
    // refused a table whose curve cannot be fitted.
    bool Save();
    // Takes the editor down (unsaved edits are lost) and selects the table in use again.
    void Quit();

    // The canvas's pointer handling; the event is always taken.
    void HandleMouse();

    const coloredit::ColorBarModel& Model() const { return model_; }
    coloredit::EditMode Mode() const { return mode_; }
    bool Ready() const { return model_.Ready(); }
    GrWindow& Canvas() const { return *canvas_; }
    GrMenuWin& Menu() const { return *menu_; }
    GrStatusBox& Status() const { return *status_; }
    OfflineChoiceDialog* ChoiceDialog() const { return dialog_; }
    // The cursor of edit point `index` of the row (null when it has none).
    GrTrackable* PointCursor(int row, int index) const;
    int CursorCount(int row) const;
    GrTrackable* HeldCursor() const { return held_; }

private:
    struct Slot {
        std::unique_ptr<GrCursorTrack> cursor;
        int point = -1;
    };
    using RowSlots = std::array<Slot, coloredit::kMaxEditPoints>;

    ColorBarEditor();
    void BuildScreen();
    void DrawPreviewImage();
    void BuildDialog();
    bool LoadTable(int table);
    bool Store();

    // The rows whose curves and cursors are on the canvas.
    bool RowShown(int row) const;
    void EraseCursors();
    void DrawCursors();
    void RemoveCursors();
    void BuildCursors(int row);
    void DrawCurves();
    // Takes the shown rows' curves and cursors off, runs the change to the model, and puts the
    // curves and new cursors back; the preview follows.
    template <class F>
    void Rebuild(F change);

    void AddPoint();
    void MoveHeldPoint();
    void DeleteHeldPoint();
    bool FindSlot(const GrTrackable* cursor, int& row, int& slot) const;
    GrTrackable* CursorAt(std::int32_t x, std::int32_t y) const;
    void DropHeld();
    void ForgetHeld();
    void PointerToMenu();

    void ShowMode();
    void ShowChannel();
    void UpdatePreview();

    heap* heap_ = nullptr;
    coloredit::ColorBarModel model_;
    std::unique_ptr<GrMenuWin> menu_;
    std::unique_ptr<GrWindow> canvas_;
    std::unique_ptr<GrStatusBox> status_;
    std::array<RowSlots, 4> slots_;
    OfflineChoiceDialog* dialog_ = nullptr;  // the gui's
    coloredit::EditMode mode_ = coloredit::EditMode::Move;
    int restoreChannel_ = 0;
    GrTrackable* held_ = nullptr;
    GrTrackable* previous_ = nullptr;
    bool dropped_ = false;
    int selectedRow_ = -1;
    int selectedSlot_ = -1;
    bool quitting_ = false;
};
