// The gui's bindings, the global keys and what they do, and the GUI colour slots.
#include <array>

#include "PC/params/systemplist.h"
#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/perfprofile.h"
#include "System/servicetrace.h"
#include "System/sysman.h"
#include "System/sysutil.h"

namespace {

const GuiServiceHooks& Hooks() { return GetGuiServiceHooks(); }

// ---- What the global keys do ----

void AbortKey() {
    if (Hooks().macroAbort)
        Hooks().macroAbort("Abort key hit");
    else
        ServiceNoteOnce("Gui::macroAbort",
                        "Gui: the macro abort is not built; Pause and F12 abort nothing\n");
}

void DebugWindowKey() {
    if (Hooks().showDebugWindow)
        Hooks().showDebugWindow();
    else
        ServiceNoteOnce("Gui::showDebugWindow",
                        "Gui: the debug message window is not built; Ctrl+Alt+D shows nothing\n");
}

void SecsKey() {
    if (Hooks().toggleSecsOnLine)
        Hooks().toggleSecsOnLine();
    else
        ServiceNoteOnce("Gui::toggleSecsOnLine",
                        "Gui: the SECS link is not built; Ctrl+Alt+O toggles nothing\n");
}

void RobotKey() {
    if (Hooks().showRobotDebugDialog)
        Hooks().showRobotDebugDialog();
    else
        ServiceNoteOnce("Gui::showRobotDebugDialog",
                        "Gui: the loader's debug console is not built; Ctrl+Alt+R "
                        "shows nothing\n");
}

void VisionKey() {
    if (Hooks().showVisionDebugDialog)
        Hooks().showVisionDebugDialog();
    else
        ServiceNoteOnce("Gui::showVisionDebugDialog",
                        "Gui: the vision debug dialog is not built; Ctrl+Alt+V "
                        "shows nothing\n");
}

void SystemDebugKey() {
    if (Hooks().showSystemDebugDialog)
        Hooks().showSystemDebugDialog();
    else
        ServiceNoteOnce("Gui::showSystemDebugDialog",
                        "Gui: the System Debug dialog is not built; Alt+` shows "
                        "nothing\n");
}

void SpyKey() { SpyTrace::Start(); }

void NothingKey() {}

void HeapMarkKey() { HeapMark(); }

void HeapCheckKey() {
    HeapDump();
    Beep880();
}

void StopKey() {
    if (Hooks().illuminationOff)
        Hooks().illuminationOff();
    else
        ServiceNoteOnce("Gui::illuminationOff",
                        "Gui: the illumination is not reached from here; Ctrl+Alt+Z "
                        "leaves it as it is\n");
    CoreExit(0);
}

void AbortAllKey() { FatalExit(""); }

void CloseKey() {
    if (guiObject && (guiObject->ModalWindowUp() || guiObject->ExitLockCount() > 0)) {
        ToolkitBeepNow();
        return;
    }
    if (Hooks().requestExit)
        Hooks().requestExit();
    else
        ServiceNoteOnce("Gui::requestExit",
                        "Gui: the program's exit request is not reached from here; Alt+F4 "
                        "does not quit\n");
}

bool profileTraceOn = false;

void ProfileKey() {
    if (!profileTraceOn) {
        PerfProfile::EnableTrace(true);
        profileTraceOn = true;
        return;
    }
    PerfProfile::WriteTrace();
    Beep880();
    PerfProfile::EnableTrace(false);
    profileTraceOn = false;
}

void IdReaderKey() {
    if (Hooks().idReaderTest)
        Hooks().idReaderTest();
    else
        ServiceNoteOnce("Gui::idReaderTest",
                        "Gui: the main frame's ID-reader test is not reached from here; "
                        "Ctrl+Alt+C shows nothing\n");
}

Action* Direct(void (*function)()) {
    return new (guiHeap) FnAction(FnRef(function), ActionArgs::List(acNone));
}

}  // namespace

// ---- Bindings and keys -------------------------------------------------------------------------

void Gui::InstallBindings() {
    const ActionArgs oneEvent = ActionArgs::List(acInt, acPointer);
    bindings->AddEventBinding(new (guiHeap)
                                  ArgFnAction(this, FnRef(&Gui::OnTakeDownEvent), 0, oneEvent),
                              msgRemoveWindow, 0, -1, -1, nullptr);
    bindings->AddEventBinding(new (guiHeap)
                                  ArgFnAction(this, FnRef(&Gui::OnRunResult), 0, oneEvent),
                              msgRunResult, 0, -1, -1, nullptr);
    bindings->AddEventBinding(new (guiHeap) ArgFnAction(this, FnRef(&Gui::OnAltKey), 0, oneEvent),
                              S_ALT_KEY, 0, -1, -1, nullptr);

    AddHotKeyFn(0xE102, &AbortKey);  // Pause
    AddHotKeyFn(0x8600, &AbortKey);  // F12
    AddHotKey(0x4400, new (guiHeap) FnAction(this, FnRef(&Gui::ActivateMenuBar),
                                             ActionArgs::List(acNone)));  // F10
    AddHotKey(0x20D0, Direct(&DebugWindowKey));                           // Ctrl+Alt+D
    AddHotKey(0x18D0, Direct(&SecsKey));                                  // Ctrl+Alt+O
    AddHotKey(0x13D0, Direct(&RobotKey));                                 // Ctrl+Alt+R
    AddHotKey(0x2FD0, Direct(&VisionKey));                                // Ctrl+Alt+V
    AddHotKey(0x2900, Direct(&SystemDebugKey));                           // Alt+`
    AddHotKey(0x1FD0, Direct(&SpyKey));                                   // Ctrl+Alt+S
    AddHotKeyFn(0x14D0, &NothingKey);                                     // Ctrl+Alt+T
    AddHotKey(0x32D0, Direct(&HeapMarkKey));                              // Ctrl+Alt+M
    AddHotKey(0x23D0, Direct(&HeapCheckKey));                             // Ctrl+Alt+H
    AddHotKey(0x2CD0, Direct(&StopKey));                                  // Ctrl+Alt+Z
    AddHotKey(0x1ED0, Direct(&AbortAllKey));                              // Ctrl+Alt+A
    AddHotKeyFn(0xE103, &CloseKey);           // Alt+F4, closing the screen window
    AddHotKey(0x19D0, Direct(&ProfileKey));   // Ctrl+Alt+P
    AddHotKey(0x2ED0, Direct(&IdReaderKey));  // Ctrl+Alt+C
}

void Gui::AddHotKey(int keyCode, Action* action) { hotKeys->AddHotKey(keyCode, action); }

void Gui::AddHotKeyFn(int keyCode, void (*function)()) {
    AddHotKey(keyCode, new (guiHeap) FnAction(FnRef(function), 1, ActionArgs::List(acNone)));
}

void Gui::RemoveHotKey(int keyCode) {
    for (EventBinding* b = hotKeys->Last(); b; b = b->Previous()) {
        if (b->removed) continue;
        if (b->Kind() == BK_BARRIER) return;
        if (b->Kind() == BK_HOT_KEY && static_cast<HotKeyBinding*>(b)->KeyCode() == keyCode) {
            hotKeys->Remove(b);
            return;
        }
    }
}

void Gui::EnableHotKeys(bool on) {
    if (on)
        hotKeys->AddLayerMark();
    else
        hotKeys->AddBarrier();
}

void Gui::ClearHotKeys() { hotKeys->ClearLayer(); }

void Gui::ResetHotKeys() {
    if (hotKeys->LiveCount() == 0) return;
    ClearHotKeys();
    EnableHotKeys(false);
}

// ---- Colour slots ------------------------------------------------------------------------------

namespace {

struct SlotRead {
    std::int16_t id0;
    std::int16_t id1;
    std::uint32_t flags;
    bool foreground;
};

// Slot 0 (the desktop) is read from the background palette.
constexpr SlotRead kSlotReads[Gui::kColourSlots] = {
    {0, 0, 0, false},
    {ID_BORDER, ID_WINDOW_OBJECT, PM_ACTIVE, false},
    {ID_BORDER, ID_WINDOW_OBJECT, PM_INACTIVE, false},
    {ID_WINDOW, ID_WINDOW_OBJECT, PM_ACTIVE, false},
    {ID_WINDOW, ID_WINDOW_OBJECT, PM_ACTIVE, true},
    {ID_MENU, ID_WINDOW, PM_ACTIVE, false},
    {ID_MENU_ITEM, ID_WINDOW_OBJECT, PM_ACTIVE, true},
    {ID_TITLE, ID_WINDOW_OBJECT, PM_ACTIVE, false},
    {ID_TITLE, ID_WINDOW_OBJECT, PM_ACTIVE, true},
    {ID_TITLE, ID_WINDOW_OBJECT, PM_INACTIVE, false},
    {ID_TITLE, ID_WINDOW_OBJECT, PM_INACTIVE, true},
    {ID_OUTLINE, ID_WINDOW_OBJECT, 0, true},
    {ID_SCROLL_BAR, ID_WINDOW_OBJECT, 0, true},
    {ID_BUTTON, ID_WINDOW_OBJECT, PM_ACTIVE, false},
    {ID_DARK_SHADOW, ID_WINDOW_OBJECT, 0, true},
    {ID_WHITE_SHADOW, ID_WINDOW_OBJECT, 0, true},
    {ID_BUTTON, ID_WINDOW_OBJECT, PM_ACTIVE, true},
    {ID_BUTTON, ID_WINDOW_OBJECT, PM_NON_SELECTABLE, true},
    {ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, PM_NON_SELECTABLE, true},
    {ID_LIST, ID_WINDOW_OBJECT, PM_SELECTED, false},
    {ID_LIST, ID_WINDOW_OBJECT, PM_SELECTED, true},
    {ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, PM_CURRENT, false},
    {ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, PM_CURRENT, true},
};

constexpr const char* kSlotLabels[Gui::kColourSlots] = {
    "Desktop",
    "Window Border Active",
    "Window Border Inactive",
    "Window Background",
    "Window Text",
    "Menu Bar",
    "Menu Text",
    "Title Bar Active",
    "Title Bar Text Active",
    "Title Bar Inactive",
    "Title Bar Text Inactive",
    "Outline",
    "Scroll Bar",
    "Button Face",
    "Button Shadow",
    "Button Highlight",
    "Button Text",
    "Disabled Button Text",
    "Disabled Text",
    "Highlight",
    "Highlighted Text",
    "Cursor",
    "Cursor Text",
};

bool OneOf(std::int16_t id, std::initializer_list<std::int16_t> ids) {
    for (const std::int16_t i : ids)
        if (i == id) return true;
    return false;
}

// Which colours of a palette-map row a slot writes.
void SlotWrites(int slot, const UI_PALETTE_MAP& row, bool& background, bool& foreground) {
    const std::int16_t id = row.objectID;
    const std::uint32_t m = row.stateMask;
    const bool plainIds =
        OneOf(id, {ID_WINDOW_OBJECT, ID_WINDOW, ID_LIST, ID_GROUP, ID_TEXT, ID_PROMPT});
    const bool menuIds = OneOf(id, {ID_MENU, ID_MENU_ITEM});
    background = foreground = false;
    switch (slot) {
    case 1: background = id == ID_BORDER && (m & PM_ACTIVE); break;
    case 2: background = id == ID_BORDER && !(m & PM_ACTIVE); break;
    case 3: background = plainIds && !(m & (PM_CURRENT | PM_SELECTED)); break;
    case 4: foreground = plainIds && !(m & PM_NON_SELECTABLE); break;
    case 5: background = menuIds && !(m & (PM_CURRENT | PM_SELECTED)); break;
    case 6: foreground = menuIds && !(m & PM_NON_SELECTABLE); break;
    case 7:
        background = (id == ID_TITLE && (m & PM_ACTIVE)) || (id == ID_BORDER && (m & PM_FRAME));
        break;
    case 8: foreground = id == ID_TITLE && (m & PM_ACTIVE); break;
    case 9: background = id == ID_TITLE && !(m & PM_ACTIVE); break;
    case 10: foreground = id == ID_TITLE && !(m & PM_ACTIVE); break;
    case 11: background = foreground = id == ID_OUTLINE; break;
    case 12: background = foreground = id == ID_SCROLL_BAR; break;
    case 13: background = id == ID_BUTTON && !(m & PM_CURRENT); break;
    case 14: background = foreground = id == ID_DARK_SHADOW; break;
    case 15: background = foreground = id == ID_WHITE_SHADOW; break;
    case 16: foreground = id == ID_BUTTON && !(m & PM_NON_SELECTABLE); break;
    case 17: foreground = id == ID_BUTTON && (m & PM_NON_SELECTABLE); break;
    case 18: foreground = id != ID_BUTTON && (m & PM_NON_SELECTABLE); break;
    case 19: background = (m & PM_SELECTED) != 0; break;
    case 20: foreground = (m & PM_SELECTED) != 0; break;
    case 21: background = (m & PM_CURRENT) != 0; break;
    case 22: foreground = (m & PM_CURRENT) != 0; break;
    default: break;
    }
}

}  // namespace

const char* Gui::GuiColourLabel(int slot) {
    return slot >= 0 && slot < kColourSlots ? kSlotLabels[slot] : "";
}

int Gui::GetGuiColour(int slot) const {
    if (slot < 0 || slot >= kColourSlots) return 0;
    if (slot == 0) return desktopColour_;
    const SlotRead& r = kSlotReads[slot];
    const UI_PALETTE* p = MapTableFind(paletteMapTable, r.flags, r.id0, r.id1, ID_WINDOW_OBJECT,
                                       ID_WINDOW_OBJECT, ID_WINDOW_OBJECT);
    return r.foreground ? p->Foreground() : p->Background();
}

void Gui::SetGuiColour(int slot, int colour) {
    if (slot < 0 || slot >= kColourSlots) return;
    if (Psystem) {
        sys_gui_colors_parm* colours = Psystem->gui_colors();
        if (colours->entry(slot) != static_cast<std::uint8_t>(colour))
            colours->set_entry(slot, static_cast<std::uint8_t>(colour));
    }
    if (slot == 0) {
        // The screen background palette is a constant of the window objects: the colour is kept
        // here and in the parameter only.
        desktopColour_ = static_cast<std::uint8_t>(colour);
        ServiceNoteOnce("Gui::desktopColour",
                        "Gui: the desktop colour is kept but the screen background is "
                        "drawn in its built-in colour\n");
        return;
    }
    for (UI_PALETTE_MAP* row = paletteMapTable; row->objectID != ID_END; ++row) {
        bool background = false;
        bool foreground = false;
        SlotWrites(slot, *row, background, foreground);
        if (foreground) row->palette.values[4] = colour;
        if (background) row->palette.values[5] = colour;
    }
}

void Gui::SaveDefaultGuiColours() {
    std::array<std::uint8_t, kColourSlots> defaults{};
    for (int slot = 0; slot < kColourSlots; ++slot)
        defaults[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(GetGuiColour(slot));
    if (!Psystem) return;
    sys_gui_colors_parm* colours = Psystem->gui_colors();
    colours->SetDefaults(defaults);
    if (!colours->IsSet()) colours->reset();
}

void Gui::ApplyGuiColours() {
    if (!Psystem) return;
    sys_gui_colors_parm* colours = Psystem->gui_colors();
    for (int slot = 0; slot < kColourSlots; ++slot) SetGuiColour(slot, colours->entry(slot));
}

void Gui::ResetGuiColours() {
    if (!Psystem) return;
    Psystem->gui_colors()->reset();
    ApplyGuiColours();
}

void Gui::ApplyVgaPalette() {
    if (!display || !Psystem) return;
    sys_palette_parm* palette = Psystem->vga_palette();
    std::uint8_t rgb[48] = {};
    for (int i = 0; i < sys_palette_parm::kEntries; ++i) {
        const auto entry = palette->entry(i);
        if (!entry) continue;
        rgb[3 * i] = entry->red;
        rgb[3 * i + 1] = entry->green;
        rgb[3 * i + 2] = entry->blue;
    }
    display->SetPalette(rgb);
}

void Gui::ResetVgaPalette() {
    if (Psystem) Psystem->vga_palette()->reset();
    ApplyVgaPalette();
}
