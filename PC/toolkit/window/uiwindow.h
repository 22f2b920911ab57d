// The window container: a window object that is also the list of its children. It keeps a
// second list of support objects (border, title, frame buttons, menu bar, scroll bars) and the
// free client rectangles; it chooses the current child and moves the focus, routes keys, hot
// keys and the pointer, computes its children's regions, redraws, scrolls, minimizes, maximizes,
// restores, moves and sizes, and forwards window commands to its current document child.
#pragma once
#include <cstdint>
#include <memory>

#include "PC/toolkit/core/uilist.h"
#include "PC/toolkit/core/uiregion.h"
#include "PC/toolkit/window/uiobject.h"

// ---- Window flags (wnFlags) ------------------------------------------------------------------
constexpr std::uint16_t WF_NO_WRAP = 0x0001;       // L_NEXT/L_PREVIOUS stop at the ends
constexpr std::uint16_t WF_MULTI_SELECT = 0x0002;  // children keep their selections independently
constexpr std::uint16_t WF_LIST = 0x0004;          // used by the list and string classes
constexpr std::uint16_t WF_SORTED = 0x0008;        // children sorted by their texts
constexpr std::uint16_t WF_DRAG_SELECT =
    0x0010;  // a held button makes the child under the pointer current
constexpr std::uint16_t WF_SELECT_CURRENT = 0x0020;  // the selection follows the current child

// Window status word bits this class reads.
constexpr std::uint32_t WS_MINIMIZABLE = 0x00000100u;
constexpr std::uint32_t WS_MAXIMIZABLE = 0x00000400u;

// Document codes: a window command for the current document child.
constexpr int S_MDI_RESTORE = S_MDICHILD_EVENT + S_RESTORE;          // -525
constexpr int S_MDI_MAXIMIZE = S_MDICHILD_EVENT + S_MAXIMIZE;        // -505
constexpr int S_MDI_MINIMIZE = S_MDICHILD_EVENT + S_MINIMIZE;        // -504
constexpr int S_MDI_CLOSE = S_MDICHILD_EVENT + S_CLOSE;              // -511
constexpr int L_MDI_MOVE = L_MDICHILD_EVENT + L_MOVE;                // 1513
constexpr int L_MDI_SIZE = L_MDICHILD_EVENT + L_SIZE;                // 1514
constexpr int L_MDI_NEXT_WINDOW = L_MDICHILD_EVENT + L_NEXT_WINDOW;  // 1540

// Device commands the window sends.
constexpr int kCaretRequest = 0x500;    // to E_CURSOR
constexpr int kPointerRequest = 0x510;  // to E_MOUSE: the normal pointer image

// The shift-state bit of a key event (first data word) that says Alt is held.
constexpr std::int32_t kShiftAlt = 0x0008;

class UI_WINDOW : public UI_OBJECT, public UI_NODELIST {
public:
    UI_WINDOW(int left, int top, int width, int height, std::uint16_t woFlags = 0,
              std::uint16_t woAdvancedFlags = 0, std::int32_t helpContext = 0,
              UI_OBJECT* firstSupport = nullptr);
    ~UI_WINDOW() override;

    // ---- Virtual operations (UI_OBJECT slots, then the window's own) ----
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;
    void RegionMax(UI_OBJECT* object) override;
    // The window form of SetFlags: window options first, then the object options.
    void SetFlags(std::uint32_t options) override { SetWindowFlags(options); }
    virtual void DeleteChildren();
    // Dialog flags on the window status word, then SetFlags (options).
    virtual void SetStatusFlags(std::uint32_t dialogFlags, std::uint32_t options);
    // Deletes the children and empties the window's layout item.
    void Destroy() override;

    void SetWindowFlags(std::uint32_t options);

    // ---- Children ----
    UI_OBJECT* First() const { return static_cast<UI_OBJECT*>(first); }
    UI_OBJECT* Last() const { return static_cast<UI_OBJECT*>(last); }
    // The current child (may be a support object that took the focus).
    UI_OBJECT* Current() const { return static_cast<UI_OBJECT*>(current); }
    UI_OBJECT* FirstSupport() const { return static_cast<UI_OBJECT*>(support.First()); }
    UI_NODELIST& Support() { return support; }
    UI_REGION_LIST& FreeAreas() { return freeAreas; }

    // Adds an object, or makes an object already held current.
    UI_OBJECT* Insert(UI_OBJECT* object, UI_OBJECT* before = nullptr);
    UI_OBJECT* AddObject(UI_OBJECT* object) { return Insert(object, nullptr); }
    // Removes the object; answers the node that followed it.
    UI_NODE* SubtractObject(UI_OBJECT* object);
    // Marks the object current without events or redraw.
    void MarkCurrent(UI_OBJECT* object);
    void SetChildState(std::int32_t userData, bool on);
    void ScrollToCurrent();
    void ClearOtherSelections();
    // Binds the action to the activate event (msgDoubleClick), which a list box receives when
    // one of its entries is activated: a binding of kind 10 in the window's event bindings that
    // owns the action.
    void AddActivateAction(Action* action);
    static int CompareText(void* a, void* b);

    // ---- Layout-based adding and removing (the layout tree decides the child order) ----
    // An object with a parent window is added at the end directly; else placed by its item.
    UI_WINDOW* Add(UI_OBJECT* object);
    void AddRelative(UI_OBJECT* object, UI_OBJECT* beforeObject, LayoutItem* beforeItem);
    void AddRelative(UI_OBJECT* object, LayoutItem* beforeItem);
    UI_WINDOW* AddToLayout(LayoutItem* item);
    void AddToLayout(LayoutItem* item, LayoutItem* beforeItem, UI_OBJECT* beforeObject);
    void AddToLayout(LayoutItem* item, UI_OBJECT* beforeObject);
    // Takes the object's item out of its parent item, then removes the object.
    UI_NODE* Subtract(UI_OBJECT* object);
    // Removes every object of the item's subtree held here and takes the item out of its
    // parent; answers the last object removed.
    UI_OBJECT* SubtractItem(LayoutItem* item);

    // ---- Size state ----
    bool IsMinimized() const { return (woStatus & OS_MINIMIZED) != 0; }
    bool IsMaximized() const { return (woStatus & OS_MAXIMIZED) != 0; }
    // A top-level window with the document flag.
    bool IsDocumentFrame() const;
    // A child window with the document flag.
    bool IsDocumentChild() const;
    // The window itself or the first ancestor that has no parent or has AF_TOP_LEVEL.
    UI_WINDOW* TopWindow();

    // ---- Fields ----
    std::uint16_t wnFlags = 0;
    UI_OBJECT* vScroll = nullptr;
    UI_OBJECT* hScroll = nullptr;
    std::unique_ptr<std::uint8_t[]> ownedBlock;
    UI_OBJECT* icon = nullptr;
    Region savedRegion{};
    std::uint32_t windowStatus = 0;

protected:
    // The window's own request-0 steps (after the object's).
    void InitializeWindow();
    void ChangedFlags(std::int16_t typeID, bool askedAsSix);

    // ---- Event parts ----
    int Recompute(const UI_EVENT& event, int code);
    int Resize(const UI_EVENT& event, int code);
    int DisplayState(const UI_EVENT& event, int code);
    void ChooseCurrent();
    int FocusEnds(const UI_EVENT& event, int code);
    int FocusStep(const UI_EVENT& event, int code);
    int HotKeys(const UI_EVENT& event, int code, bool& taken);
    int MenuBar(const UI_EVENT& event, int code);
    int Enter(const UI_EVENT& event, int code);
    int Pointer(const UI_EVENT& event, int code);
    int DefaultPath(const UI_EVENT& event, int code);
    int RegionDefine(const UI_EVENT& event, int code);
    int SizeState(const UI_EVENT& event, int code);
    int MoveSize(const UI_EVENT& event, int code);
    int Document(const UI_EVENT& event, int code);
    int CloseDocument(const UI_EVENT& event, int code);
    int Scroll(const UI_EVENT& event, int code);
    int Help(const UI_EVENT& event, int code);
    // True when a window-command event carries another object in its data word (it is meant
    // for the current child).
    bool ForOtherObject(const UI_EVENT& event) const;
    // The client area: the first free area (or the screen region) cut by the clip region.
    Region ClientArea() const;
    // Gives the display back to the background, has every window re-define its region from
    // the back, and repaints: the shared part of size-state changes and relayouts.
    void RedefineAllWindows();

    UI_NODELIST support;
    UI_REGION_LIST freeAreas;
};

// True when the object can become current: not disabled and not never-current.
inline bool IsSelectable(const UI_OBJECT* object) {
    return object && !(object->woFlags & OF_DISABLED) &&
           !(object->woAdvancedFlags & AF_NEVER_CURRENT);
}
