#include "PC/toolkit/native/nativewindow.h"

#include <algorithm>
#include <csignal>

#include "PC/toolkit/native/imagewindow.h"
#include "PC/toolkit/native/instancelink.h"
#include "PC/toolkit/native/keytranslate.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/sysman.h"
#include "platform/kernel/thread.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/surface.h"

namespace ui = platform::ui;

namespace {

std::atomic<CoreWakeFunction> wakeHook{nullptr};

constexpr char kPostFailed[] = "PostMessage failed\n";

}  // namespace

void SetCoreWakeHook(CoreWakeFunction hook) { wakeHook.store(hook); }

void WakeCoreForInput() {
    if (CoreWakeFunction hook = wakeHook.load()) {
        hook();
        return;
    }
    // Before the core runs there is nobody to wake.
    if (processman.Initialized()) CoreWake();
}

// ---------------------------------------------------------------------------------------------
// Damage record

void DamageRecord::Add(int l, int t, int r, int b) {
    std::lock_guard<GuiMutex> lock(mutex);
    if (valid.load() == 0) {
        left = l;
        top = t;
        right = r;
        bottom = b;
        valid.store(1);
        return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
}

bool DamageRecord::Take(int& l, int& t, int& r, int& b) {
    std::lock_guard<GuiMutex> lock(mutex);
    if (valid.load() == 0) return false;
    l = left;
    t = top;
    r = right - 1;
    b = bottom - 1;
    valid.store(0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Key ring

int KeyRing::Store(std::uint16_t character, std::uint16_t keyCode, std::uint16_t shift) {
    {
        std::lock_guard<GuiMutex> lock(mutex);
        const int next = (head + 1) % kSlots;
        if (next == tail) return 0;  // full: the new key is dropped
        entries[head] = Entry{character, keyCode, shift};
        head = next;
        hasData.store(1);
    }
    WakeCoreForInput();
    return 1;
}

int KeyRing::Put(std::uint32_t value, std::uint16_t shift) {
    if (value == 0) return 0;
    return Store(static_cast<std::uint16_t>(value & 0xFFFF),
                 static_cast<std::uint16_t>(value >> 16), shift);
}

int KeyRing::PutCommand(std::uint16_t selector, std::uint16_t value) {
    return Store(value, KEY_COMMAND, selector);
}

int KeyRing::PutForwarded(std::uint16_t keyCode, std::uint16_t shift) {
    return Store(keyCode, KEY_FORWARDED, shift);
}

bool KeyRing::Take(int& character, int& keyCode, int& shift) {
    std::lock_guard<GuiMutex> lock(mutex);
    if (hasData.load() == 0) return false;
    const Entry e = entries[tail];
    tail = (tail + 1) % kSlots;
    if (tail == head) hasData.store(0);
    character = e.character;
    keyCode = e.keyCode;
    shift = e.shift;
    return true;
}

int KeyRing::Count() {
    std::lock_guard<GuiMutex> lock(mutex);
    return (head - tail + kSlots) % kSlots;
}

// ---------------------------------------------------------------------------------------------
// Mouse ring

void MouseRing::Empty() {
    std::lock_guard<GuiMutex> lock(mutex);
    hasData.store(0);
    haveLast = false;
    head = 0;
    tail = 0;
}

int MouseRing::Count() {
    std::lock_guard<GuiMutex> lock(mutex);
    return (head - tail + kSlots) % kSlots;
}

void MouseRing::Put(int x, int y, std::uint16_t buttons, std::uint16_t shift) {
    {
        std::lock_guard<GuiMutex> lock(mutex);
        const bool k = keepLast;
        const bool empty = head == tail;
        keepLast = empty;
        if (!empty && !k) {
            // A move like the newest entry replaces it; an entry with other buttons or shift keys
            // is added and kept, so that no press or release is lost.
            const int newest = (head + kSlots - 1) % kSlots;
            if (entries[newest].buttons == buttons && entries[newest].shift == shift) {
                head = newest;
            } else {
                keepLast = true;
            }
        }
        entries[head] =
            Entry{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), buttons, shift};
        head = (head + 1) % kSlots;
        if (head == tail) tail = (tail + 1) % kSlots;  // full: the oldest entry is dropped
        hasData.store(1);
    }
    WakeCoreForInput();
    if (!captured.load()) return;
    ui::Point p{x, y};
    if (!ui::ClientToScreen(window, p)) return;
    const ui::Rect screen = ui::ScreenRect();
    if (p.x <= screen.left || p.y <= screen.top || p.x >= screen.right - 1 ||
        p.y >= screen.bottom - 1)
        Recentre();
}

bool MouseRing::Take(int& x, int& y, int& xMotion, int& yMotion, int& buttons, int& shift) {
    std::lock_guard<GuiMutex> lock(mutex);
    if (head == tail) return false;
    const Entry e = entries[tail];
    std::int16_t dx = static_cast<std::int16_t>(e.x - lastX);
    std::int16_t dy = static_cast<std::int16_t>(e.y - lastY);
    lastX = static_cast<std::int16_t>(e.x);
    lastY = static_cast<std::int16_t>(e.y);
    tail = (tail + 1) % kSlots;
    if (tail == head) hasData.store(0);
    if (!haveLast) {
        haveLast = true;
        dx = dy = 0;
    }
    if (e.buttons & kResetMarker) {
        haveLast = false;
        dx = dy = 0;
    }
    x = e.x;
    y = e.y;
    xMotion = dx;
    yMotion = dy;
    buttons = e.buttons;
    shift = e.shift;
    return true;
}

void MouseRing::BeginCapture(bool usePosition, int x, int y) {
    if (usePosition) {
        ui::Point p{x, y};
        if (ui::ClientToScreen(window, p)) {
            homeX = p.x;
            homeY = p.y;
        }
        int w = 0, h = 0;
        ui::GetClientSize(window, w, h);
        const bool inside = 0 < x && x < w - 1 && 0 < y && y < h - 1;
        if (!inside || ui::WindowFromPoint(ui::Point{homeX, homeY}) != window) {
            Release();
            return;
        }
    }
    if (captured.load()) return;
    if (!usePosition) {
        const ui::Point p = ui::GetCursorPos();
        homeX = p.x;
        homeY = p.y;
    }
    captured.store(true);
    if (!ui::PostMessage(window, GM_RECENTRE, 0, 0)) Debug("%s", kPostFailed);
    Empty();
}

void MouseRing::EndCapture(bool usePosition, int x, int y) {
    if (usePosition) {
        ui::Point p{x, y};
        if (ui::ClientToScreen(window, p)) {
            homeX = p.x;
            homeY = p.y;
        }
    }
    if (captured.load()) ui::SetCursorPos(ui::Point{homeX, homeY});
    captured.store(false);
    if (!ui::PostMessage(window, GM_ENDCAPTURE, 0, 0)) Debug("%s", kPostFailed);
    Empty();
}

void MouseRing::Release() {
    EndCapture(false, 0, 0);
    Put(0, 0, kResetMarker, 0);
    Put(0, 0, kResetMarker, 0);
}

void MouseRing::Recentre() {
    if (!captured.load()) return;
    const ui::Point home{homeX, homeY};
    if (ui::WindowFromPoint(home) != window) {
        Release();
        return;
    }
    int w = 0, h = 0;
    ui::GetClientSize(window, w, h);
    const int r = std::max(w, h);
    // The visible extent along the two lines through home.
    auto walk = [&](int dx, int dy) {
        ui::Point last = home;
        for (int i = 1; i <= r; ++i) {
            const ui::Point p{home.x + dx * i, home.y + dy * i};
            if (ui::WindowFromPoint(p) != window) break;
            last = p;
        }
        return last;
    };
    const int xmin = walk(-1, 0).x;
    const int xmax = walk(1, 0).x;
    const int ymin = walk(0, -1).y;
    const int ymax = walk(0, 1).y;
    ui::Point target{(xmin + xmax) / 2, (ymin + ymax) / 2};
    if (ui::WindowFromPoint(target) != window) target = home;
    ui::SetCursorPos(target);
    Flush();
    ui::TrackMouseLeave(window);
}

void MouseRing::Flush() {
    ui::DiscardPendingMouseInput(window);
    Empty();
}

// ---------------------------------------------------------------------------------------------
// GUI thread target

GuiThreadTarget guiThreadTarget;

std::intptr_t GuiThreadTarget::OnMessage(NativeHandle window, std::uint32_t message,
                                         std::uintptr_t word, std::intptr_t param) {
    switch (message) {
    case GM_PROBE:
    case GM_READY:
    case GM_QUIT:
    case GM_CALL: return 0;
    default: return ui::DefaultMessage(window, message, word, param);
    }
}

// ---------------------------------------------------------------------------------------------
// Native window

NativeWindow::NativeWindow() = default;

NativeWindow::~NativeWindow() {
    if (hwnd_ != 0 && ui::HandlerOf(hwnd_) == this) ui::SetHandler(hwnd_, nullptr);
}

void NativeWindow::Attach(NativeHandle handle) {
    hwnd_ = handle;
    mouseRing_.SetWindow(handle);
    const ui::FrameExtents f = ui::GetFrameExtents(handle);
    frameWidth_ = f.width;
    frameHeight_ = f.height;
    surface_ = ui::SurfaceOf(handle);
    ui::SetHandler(handle, this);
    hasFocus_ = ui::HasFocus(handle);
}

bool NativeWindow::PostPrivate(std::uint32_t message, std::uintptr_t word) {
    if (ui::PostMessage(hwnd_, message, word, 0)) return true;
    Debug("%s", kPostFailed);
    return false;
}

void NativeWindow::KeyDownMessage(int virtualKey, std::intptr_t param) {
    const bool altPause = virtualKey == ui::vk::pause && KeyDown(ui::vk::menu);
    const bool ctrlBreak = virtualKey == ui::vk::cancel && KeyDown(ui::vk::control);
    // An attached debugger stops here; nothing happens otherwise.
    if ((altPause || ctrlBreak) && platform::DebuggerAttached()) std::raise(SIGTRAP);
    if (!altPause)
        keyRing_.Put(TranslateKey(virtualKey, ui::KeyParamScanCode(param)), ShiftState());
    altAlone_ = virtualKey == ui::vk::menu;
}

std::intptr_t NativeWindow::OnMessage(NativeHandle window, std::uint32_t message,
                                      std::uintptr_t word, std::intptr_t param) {
    switch (message) {
    case ui::msgMove:
        left_ = ui::SignedLowWord(param);
        top_ = ui::SignedHighWord(param);
        return 0;
    case ui::msgSize:
        width_ = ui::LowWord(param);
        height_ = ui::HighWord(param);
        damage_.Add(width_, height_, width_, height_);
        return 0;
    case ui::msgSetFocus:
        keyRing_.Put(static_cast<std::uint32_t>(KEY_FOCUS_IN) << 16, ShiftState());
        hasFocus_ = true;
        return 0;
    case ui::msgKillFocus:
        keyRing_.Put(static_cast<std::uint32_t>(KEY_FOCUS_OUT) << 16, ShiftState());
        hasFocus_ = false;
        mouseRing_.Release();
        return 0;
    case ui::msgPaint: {
        const auto* req = reinterpret_cast<const ui::PaintRequest*>(param);
        if (req != nullptr && !req->rect.Empty())
            damage_.Add(req->rect.left, req->rect.top, req->rect.right, req->rect.bottom);
        return ui::DefaultMessage(window, message, word, param);
    }
    case ui::msgNcDestroy:
        // Messages of the last moments go to the default handling.
        ui::SetHandler(window, nullptr);
        return ui::DefaultMessage(window, message, word, param);
    case ui::msgNcHitTest: {
        const std::intptr_t code = ui::DefaultMessage(window, message, word, param);
        const int x = ui::SignedLowWord(param) - left_;
        const int y = ui::SignedHighWord(param) - top_;
        if (code == ui::hitClient && y <= 16 && x >= width_ - 64) return ui::hitCaption;
        return code;
    }
    case ui::msgSysKeyDown:
        if (!hasFocus_) return ui::DefaultMessage(window, message, word, param);
        [[fallthrough]];
    case ui::msgKeyDown: KeyDownMessage(static_cast<int>(word), param); return 0;
    case ui::msgSysKeyUp:
        if (!hasFocus_) return ui::DefaultMessage(window, message, word, param);
        [[fallthrough]];
    case ui::msgKeyUp:
        if (static_cast<int>(word) == ui::vk::menu && altAlone_) {
            keyRing_.Put(static_cast<std::uint32_t>(KEY_ALT_ALONE) << 16, ShiftState());
        } else if (static_cast<int>(word) == ui::vk::snapshot) {
            keyRing_.Put(static_cast<std::uint32_t>(KEY_PRINT_SCREEN) << 16, ShiftState());
        }
        altAlone_ = false;
        return 0;
    case ui::msgSysChar:
        if (!hasFocus_) return ui::DefaultMessage(window, message, word, param);
        [[fallthrough]];
    case ui::msgChar:
        keyRing_.Put(TranslateChar(static_cast<std::uint8_t>(word & 0xFF)), ShiftState());
        altAlone_ = false;
        return 0;
    case ui::msgSysDeadChar:
        if (!hasFocus_) return ui::DefaultMessage(window, message, word, param);
        [[fallthrough]];
    case ui::msgDeadChar: altAlone_ = false; return 0;
    case ui::msgMouseMove:
    case ui::msgLButtonDown:
    case ui::msgLButtonUp:
    case ui::msgLButtonDblClk:
    case ui::msgRButtonDown:
    case ui::msgRButtonUp:
    case ui::msgRButtonDblClk:
    case ui::msgMButtonDown:
    case ui::msgMButtonUp:
    case ui::msgMButtonDblClk: {
        if (!hasFocus_) return ui::DefaultMessage(window, message, word, param);
        std::uint16_t buttons = static_cast<std::uint16_t>(word & 0xFF);
        if (message == ui::msgLButtonDblClk) buttons |= MouseRing::kLeftDouble;
        if (message == ui::msgRButtonDblClk) buttons |= MouseRing::kRightDouble;
        if (message == ui::msgMButtonDblClk) buttons |= MouseRing::kMiddleDouble;
        mouseRing_.Put(ui::LowWord(param), ui::HighWord(param), buttons, ShiftState());
        return 0;
    }
    case ui::msgMouseLeave:
        if (hasFocus_) {
            mouseRing_.Recentre();
        } else {
            mouseRing_.Release();
        }
        return 0;
    case GM_SETCURSOR:
        cursor_ = static_cast<int>(word);
        ui::SetWindowCursor(hwnd_, cursor_);
        return 0;
    case GM_SETFOCUS: ui::SetFocus(hwnd_); return 0;
    case GM_ENDCAPTURE: mouseRing_.Flush(); return 0;
    case GM_RECENTRE: mouseRing_.Recentre(); return 0;
    default: return GuiThreadTarget::OnMessage(window, message, word, param);
    }
}

int NativeWindow::Create(RequestRecord*) { return 0; }

int NativeWindow::Destroy(RequestRecord*) {
    if (ScreenWindowObject() == this) SetScreenWindowObject(nullptr);
    if (ImageWindowObject() == this) SetImageWindowObject(nullptr);
    const NativeHandle h = hwnd_;
    surface_.reset();
    return ui::DestroyWindow(h) ? 1 : 0;
}

int NativeWindow::TakeDamage(RequestRecord* record) {
    auto* r = static_cast<TakeDamageRecord*>(record);
    int l = 0, t = 0, rr = 0, b = 0;
    if (!damage_.Take(l, t, rr, b)) return 0;
    r->left = std::max(l, 0);
    r->top = std::max(t, 0);
    r->right = std::min(rr, width_ - 1);
    r->bottom = std::min(b, height_ - 1);
    r->windowWidth = width_;
    r->windowHeight = height_;
    return 1;
}

int NativeWindow::TakeKey(RequestRecord* record) {
    auto* r = static_cast<TakeKeyRecord*>(record);
    int character = 0, keyCode = 0, shift = 0;
    if (!keyRing_.Take(character, keyCode, shift)) return 0;
    r->character = character;
    r->shift = shift;
    r->keyCode = keyCode;
    return 1;
}

int NativeWindow::TakeMouse(RequestRecord* record) {
    auto* r = static_cast<TakeMouseRecord*>(record);
    int x = 0, y = 0, dx = 0, dy = 0, buttons = 0, shift = 0;
    if (!mouseRing_.Take(x, y, dx, dy, buttons, shift)) return 0;
    r->x = x;
    r->y = y;
    r->xMotion = dx;
    r->yMotion = dy;
    r->buttons = buttons;
    r->shift = shift;
    return 1;
}

int NativeWindow::GetPlacement(RequestRecord* record) {
    auto* r = static_cast<PlacementRecord*>(record);
    ui::Placement p;
    if (!ui::GetPlacement(hwnd_, p)) return 0;
    r->left = p.left;
    r->top = p.top;
    r->width = p.clientWidth;
    r->height = p.clientHeight;
    r->state = static_cast<std::int32_t>(p.state);
    return 0;
}

int NativeWindow::SetCursorShape(RequestRecord* record) {
    PostPrivate(GM_SETCURSOR,
                static_cast<std::uintptr_t>(static_cast<SetCursorRecord*>(record)->cursor));
    return 0;
}

int NativeWindow::Capture(RequestRecord* record) {
    auto* r = static_cast<CaptureRecord*>(record);
    if (r->begin != 0) {
        mouseRing_.BeginCapture(r->usePosition != 0, r->x, r->y);
    } else {
        mouseRing_.EndCapture(r->usePosition != 0, r->x, r->y);
    }
    return 0;
}

int NativeWindow::Focus(RequestRecord*) {
    PostPrivate(GM_SETFOCUS, 0);
    return 0;
}

int NativeWindow::PrintDialog(RequestRecord*) {
    PostPrivate(GM_PRINTDIALOG, 0);
    return 0;
}

int NativeWindow::DrawIntoImage(RequestRecord*) { return 0; }

int NativeWindow::PrintWith(RequestRecord* record) {
    printBlock_ = *static_cast<PrintWithRecord*>(record);
    PostPrivate(GM_PRINTWITH, 0);
    return 0;
}

int NativeWindow::PostSettingsCommand(RequestRecord* record) {
    // The request goes by value: the caller's record may be gone when the GUI thread gets to it.
    const auto* r = static_cast<HostSettingsRecord*>(record);
    if (!ui::PostMessage(hwnd_, ui::msgCommand, kHostSettingsCommand, r->request))
        Debug("%s", kPostFailed);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Screen window

ScreenWindow::ScreenWindow() : link_(std::make_unique<InstanceLink>(*this)) {
    width_ = kDefaultWidth;
    height_ = kDefaultHeight;
}

ScreenWindow::~ScreenWindow() = default;

int ScreenWindow::Create(RequestRecord* record) {
    auto* r = static_cast<ScreenCreateRecord*>(record);
    ui::WindowParams p;
    p.title = r->title != nullptr ? r->title : "";
    p.left = r->x;
    p.top = r->y;
    p.clientWidth = r->width;
    p.clientHeight = r->height;
    p.minimized = (r->flags & 1) != 0;
    p.backingStore = true;
    width_ = r->width;
    height_ = r->height;
    const NativeHandle h = ui::CreateTopLevelWindow(p);
    if (h == 0) return 0;
    Attach(h);
    if ((r->flags & 2) != 0) ui::ShowWindow(h, ui::ShowCommand::maximize);
    r->window = h;
    r->damage = &damage_;
    r->keyRing = &keyRing_;
    r->mouseRing = &mouseRing_;
    SetScreenWindowObject(this);
    return 1;
}

std::intptr_t ScreenWindow::Close() {
    link_->StopWatchdog();
    if (link_->IsSecondInstanceWindow()) keyRing_.PutCommand(kInstanceSelector, kResultClosing);
    keyRing_.Put(static_cast<std::uint32_t>(KEY_CLOSE) << 16, ShiftState());
    return 0;
}

std::intptr_t ScreenWindow::OnMessage(NativeHandle window, std::uint32_t message,
                                      std::uintptr_t word, std::intptr_t param) {
    switch (message) {
    case ui::msgGetMinMaxInfo: {
        auto* mm = reinterpret_cast<ui::MinMaxInfo*>(param);
        mm->minTrackWidth = kMinTrackWidth;
        mm->minTrackHeight = kMinTrackHeight;
        return 0;
    }
    case ui::msgClose: return Close();
    case ui::msgSysKeyUp:
    case ui::msgKeyUp:
        if (static_cast<int>(word) == ui::vk::snapshot && (message == ui::msgKeyUp || hasFocus_)) {
            if (ImageWindow* image = ImageWindowObject()) {
                image->PrintThroughDialog(false);
                altAlone_ = false;
                return 0;
            }
        }
        break;
    case ui::msgCommand:
        if (link_->HandlesCommand(static_cast<std::uint32_t>(word)))
            return link_->OnCommand(static_cast<std::uint32_t>(word), param);
        return ui::DefaultMessage(window, message, word, param);
    case ui::msgTimer:
        if (link_->OnTimer(static_cast<int>(word))) return 0;
        return ui::DefaultMessage(window, message, word, param);
    default: break;
    }
    return NativeWindow::OnMessage(window, message, word, param);
}
