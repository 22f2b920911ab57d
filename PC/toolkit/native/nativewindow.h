// The native windows of the toolkit and the records through which their input and damage reach
// the core thread: the damage record, the key ring (16 slots, 15 usable; a full ring drops the
// new key) and the mouse ring (16 slots; a full ring drops its oldest entry; an entry with the
// same buttons and shift state as the newest replaces it, unless the newest must be kept). The
// GUI thread fills them in the window's message handler; the core thread takes entries out with
// DR_TAKE_DAMAGE, DR_TAKE_KEY and DR_TAKE_MOUSE, reading the first word of each record (its
// has-data flag) without the lock as a hint.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "PC/toolkit/native/displayrequest.h"
#include "platform/ui/window.h"

namespace platform::ui {
class Surface;
class Canvas;
}  // namespace platform::ui

// The guard of one input record.
class GuiMutex {
public:
    void Create() {}
    void Close() {}
    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }

private:
    std::mutex m_;
};

// What the GUI thread calls after putting an entry into a ring: wakes the core's idle wait.
using CoreWakeFunction = void (*)();
// Replaces the wake call (tests count wakes; null restores it).
void SetCoreWakeHook(CoreWakeFunction hook);
void WakeCoreForInput();

struct DamageRecord {
    std::atomic<std::int32_t> valid{0};
    GuiMutex mutex;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive

    void Add(int l, int t, int r, int b);
    // Right and bottom come out inclusive.
    bool Take(int& l, int& t, int& r, int& b);
};

struct KeyRing {
    static constexpr int kSlots = 16;
    struct Entry {
        std::uint16_t character = 0;
        std::uint16_t keyCode = 0;
        std::uint16_t shift = 0;
    };

    std::atomic<std::int32_t> hasData{0};
    GuiMutex mutex;
    int head = 0;  // next slot to write
    int tail = 0;  // next slot to read
    Entry entries[kSlots];

    // A key as key code (high 16 bits) and character (low 16 bits); 0 is ignored. 1 when stored.
    int Put(std::uint32_t value, std::uint16_t shift);
    int PutCommand(std::uint16_t selector, std::uint16_t value);
    int PutForwarded(std::uint16_t keyCode, std::uint16_t shift);
    bool Take(int& character, int& keyCode, int& shift);
    int Count();

private:
    int Store(std::uint16_t character, std::uint16_t keyCode, std::uint16_t shift);
};

struct MouseRing {
    static constexpr int kSlots = 16;
    static constexpr std::uint16_t kResetMarker = 0x8000;
    static constexpr std::uint16_t kLeftDouble = 0x100;
    static constexpr std::uint16_t kRightDouble = 0x200;
    static constexpr std::uint16_t kMiddleDouble = 0x400;
    struct Entry {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        std::uint16_t buttons = 0;
        std::uint16_t shift = 0;
    };

    std::atomic<std::int32_t> hasData{0};
    GuiMutex mutex;
    int head = 0;
    int tail = 0;
    Entry entries[kSlots];
    NativeHandle window = 0;
    bool keepLast = false;  // the newest entry must not be overwritten
    std::atomic<bool> captured{false};
    int homeX = 0, homeY = 0;  // screen point the capture returns the pointer to
    bool haveLast = false;
    std::int16_t lastX = 0, lastY = 0;

    void SetWindow(NativeHandle w) { window = w; }
    // GUI thread: one pointer entry.
    void Put(int x, int y, std::uint16_t buttons, std::uint16_t shift);
    // Core thread: the oldest entry with its motion since the previous one.
    bool Take(int& x, int& y, int& xMotion, int& yMotion, int& buttons, int& shift);
    void BeginCapture(bool usePosition, int x, int y);
    void EndCapture(bool usePosition, int x, int y);
    // GUI thread.
    void Release();
    void Recentre();
    void Flush();
    int Count();

private:
    void Empty();
};

// The base of every message target of the GUI thread.
class GuiThreadTarget : public platform::ui::MessageHandler {
public:
    std::intptr_t OnMessage(NativeHandle window, std::uint32_t message, std::uintptr_t word,
                            std::intptr_t param) override;
};
extern GuiThreadTarget guiThreadTarget;

class NativeWindow : public GuiThreadTarget {
public:
    NativeWindow();
    ~NativeWindow() override;

    std::intptr_t OnMessage(NativeHandle window, std::uint32_t message, std::uintptr_t word,
                            std::intptr_t param) override;

    // Request operations (the request codes call them).
    virtual int Create(RequestRecord* record);
    virtual int Destroy(RequestRecord* record);
    virtual int PutImage(RequestRecord* record);
    virtual int DrawText(RequestRecord* record);
    virtual int TextExtent(RequestRecord* record);
    virtual int Line(RequestRecord* record);
    virtual int Rectangle(RequestRecord* record);
    virtual int CopyArea(RequestRecord* record);
    virtual int Polygon(RequestRecord* record);
    virtual int Ellipse(RequestRecord* record);
    virtual int TakeDamage(RequestRecord* record);
    virtual int TakeKey(RequestRecord* record);
    virtual int Invalidate(RequestRecord* record);
    virtual int GetPlacement(RequestRecord* record);
    virtual int TakeMouse(RequestRecord* record);
    virtual int SetCursorShape(RequestRecord* record);
    virtual int Capture(RequestRecord* record);
    virtual int Caret(RequestRecord* record);
    virtual int Focus(RequestRecord* record);
    virtual int PrintDialog(RequestRecord* record);
    virtual int DrawIntoImage(RequestRecord* record);
    virtual int PrintWith(RequestRecord* record);
    virtual int SendInstanceCommand(RequestRecord* record);
    virtual int PostSettingsCommand(RequestRecord* record);

    NativeHandle Handle() const { return hwnd_; }
    DamageRecord& Damage() { return damage_; }
    KeyRing& Keys() { return keyRing_; }
    MouseRing& Mouse() { return mouseRing_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    bool HasFocus() const { return hasFocus_; }
    bool AltAlone() const { return altAlone_; }
    bool CaretShown() const { return caretShown_; }
    int CursorShape() const { return cursor_; }
    const PrintWithRecord& PrintBlock() const { return printBlock_; }
    // The backing store the drawing requests draw into (null for a window without one).
    std::shared_ptr<platform::ui::Surface> DrawSurface() const { return surface_; }

    void ShowCaret();
    void HideCaret();

protected:
    // A drawing session: erases the caret at the start and draws it again at the end.
    class DrawContext {
    public:
        explicit DrawContext(NativeWindow& w);
        ~DrawContext();
        DrawContext(const DrawContext&) = delete;
        DrawContext& operator=(const DrawContext&) = delete;
        platform::ui::Canvas* operator->() { return canvas_.get(); }
        platform::ui::Canvas& operator*() { return *canvas_; }
        explicit operator bool() const { return canvas_ != nullptr; }

    private:
        NativeWindow& w_;
        std::shared_ptr<platform::ui::Surface> keep_;
        std::unique_ptr<platform::ui::Canvas> canvas_;
    };

    void DrawCaretBar(platform::ui::Canvas& canvas);
    // Key handling shared by the window kinds.
    void KeyDownMessage(int virtualKey, std::intptr_t param);
    // Posts a private message; on failure "PostMessage failed\n" to the debug output.
    bool PostPrivate(std::uint32_t message, std::uintptr_t word);
    // Attaches the made window: handle, object link, mouse ring, focus.
    void Attach(NativeHandle handle);

    NativeHandle hwnd_ = 0;
    int left_ = 0, top_ = 0;
    // Written by the GUI thread, read by the drawing and input requests of the core thread.
    std::atomic<int> width_{0}, height_{0};
    int frameWidth_ = 0, frameHeight_ = 0;
    int cursor_ = platform::ui::cursorArrow;
    DamageRecord damage_;
    bool hasFocus_ = false;
    bool altAlone_ = false;
    KeyRing keyRing_;
    MouseRing mouseRing_;
    bool caretShown_ = false;
    int caretX_ = 0, caretY_ = 0, caretWidth_ = 0, caretHeight_ = 0;
    PrintWithRecord printBlock_;
    std::shared_ptr<platform::ui::Surface> surface_;
};

class InstanceLink;

// The window the whole toolkit screen is drawn into.
class ScreenWindow : public NativeWindow {
public:
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;
    static constexpr int kMinTrackWidth = 320;
    static constexpr int kMinTrackHeight = 240;

    ScreenWindow();
    ~ScreenWindow() override;

    std::intptr_t OnMessage(NativeHandle window, std::uint32_t message, std::uintptr_t word,
                            std::intptr_t param) override;
    int Create(RequestRecord* record) override;

    InstanceLink& Link() { return *link_; }

private:
    std::intptr_t Close();
    std::unique_ptr<InstanceLink> link_;
};
