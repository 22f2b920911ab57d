// The one entry point to the native display layer: DisplayRequest takes a request record whose
// first word is a request code from 768 to 798. Window requests name their window by handle;
// create and destroy requests run on the GUI thread while the caller waits, the drawing, input
// and query requests run in the calling thread (the core thread).
//
// The GUI thread is the process's first thread, where the Qt application runs its event loop;
// DR_THREAD_START does the hand-shake with it.
#pragma once
#include <cstdint>

#include "platform/ui/uitypes.h"

class SharedBlock;
class NativeWindow;
class ScreenWindow;
class ImageWindow;
struct DamageRecord;
struct KeyRing;
struct MouseRing;

// A native window or font handle as the records carry it (32 bits; 0 is none).
using NativeHandle = std::uint32_t;

enum DisplayRequestCode : std::int32_t {
    DR_THREAD_START = 768,
    DR_THREAD_STOP = 769,
    DR_FONT_CREATE = 770,
    DR_FONT_DELETE = 771,
    DR_NOP = 772,
    DR_WINDOW_DESTROY = 773,
    DR_PUT_IMAGE = 774,
    DR_DRAW_TEXT = 775,
    DR_TEXT_EXTENT = 776,
    DR_LINE = 777,
    DR_RECTANGLE = 778,
    DR_COPY_AREA = 779,
    DR_POLYGON = 780,
    DR_ELLIPSE = 781,
    DR_TAKE_DAMAGE = 782,
    DR_TAKE_KEY = 783,
    DR_SCREEN_CREATE = 784,
    DR_IMAGE_CREATE = 785,
    DR_INVALIDATE = 786,
    DR_PLACEMENT = 787,
    DR_TAKE_MOUSE = 788,
    DR_SET_CURSOR = 789,
    DR_CAPTURE = 790,
    DR_CARET = 791,
    DR_FOCUS = 792,
    DR_PRINT_DIALOG = 793,
    DR_PRINT_WITH = 794,
    DR_PRINT_SETTINGS = 795,
    DR_IMAGE_TEXT = 796,
    DR_INSTANCE = 797,
    DR_HOST_SETTINGS = 798,
};
constexpr std::int32_t kFirstDisplayRequest = DR_THREAD_START;
constexpr std::int32_t kLastDisplayRequest = DR_HOST_SETTINGS;

// The private window messages that requests post to the GUI thread or to a native window.
enum GuiMessage : std::uint32_t {
    GM_PROBE = 0x400,
    GM_READY = 0x401,
    GM_QUIT = 0x402,
    GM_CALL = 0x403,
    GM_SETCURSOR = 0x404,
    GM_SETFOCUS = 0x405,
    GM_ENDCAPTURE = 0x406,
    GM_RECENTRE = 0x407,
    GM_PRINTDIALOG = 0x408,
    GM_PRINTWITH = 0x40A,
};

// The clip of a drawing request: a flag, then an inclusive rectangle.
struct RequestClip {
    std::int32_t clip = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = -1;
    std::int32_t bottom = -1;
};

// Every request starts with these two words; each request's own fields follow in its record.
struct RequestRecord {
    std::int32_t code = 0;
    NativeHandle window = 0;
};

// DR_FONT_CREATE: the new font comes back in `window`. DR_FONT_DELETE: the font to delete is in
// `window` (the record is a plain RequestRecord).
struct FontCreateRecord : RequestRecord {
    std::int32_t size = 0;    // the caller's size value, passed along only
    std::int32_t height = 0;  // character height in pixels
    std::int32_t fixedPitch = 0;
};

struct PutImageRecord : RequestRecord {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    const std::uint8_t* pixels =
        nullptr;  // 4 bits a pixel, high half first, rows padded to 4 bytes
    const std::uint32_t* palette = nullptr;  // 16 colour values
    RequestClip clip;
};

struct DrawTextRecord : RequestRecord {
    const char* text = nullptr;
    std::int32_t literal = 0;  // "&" drawn as itself
    std::int32_t length = 0;
    NativeHandle font = 0;
    std::int32_t x = 0, y = 0;  // top left
    std::uint32_t textColour = 0;
    std::uint32_t backColour = 0;
    std::int32_t opaque = 0;
    std::int32_t xorMode = 0;
    RequestClip clip;
};

struct TextExtentRecord : RequestRecord {
    NativeHandle font = 0;
    const char* text = nullptr;  // zero-ended
    std::int32_t angle = 0;
    std::int32_t width = 0;   // out
    std::int32_t height = 0;  // out
};

struct LineRecord : RequestRecord {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t colour = 0;
    std::int32_t width = 0;
    std::int32_t xorMode = 0;
    RequestClip clip;
};

struct RectangleRecord : RequestRecord {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    std::uint32_t colour = 0;
    std::uint32_t backColour = 0;
    std::int32_t frameWidth = 0;
    std::int32_t fill = 0;
    const std::uint8_t* pattern = nullptr;  // 10 bytes: a 2-byte head, then 8 rows
    std::int32_t focusStyle = 0;
    RequestClip clip;
};

struct CopyAreaRecord : RequestRecord {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t newLeft = 0, newTop = 0;
};

struct PolygonRecord : RequestRecord {
    const std::int32_t* points = nullptr;  // count pairs of x, y
    std::int32_t count = 0;
    std::uint32_t colour = 0;
    std::uint32_t backColour = 0;
    std::int32_t fill = 0;
    const std::uint8_t* pattern = nullptr;
    std::int32_t xorMode = 0;
    RequestClip clip;
};

struct EllipseRecord : RequestRecord {
    std::int32_t centreX = 0, centreY = 0;
    std::int32_t startAngle = 0, endAngle = 0;  // whole degrees; normalised in place
    std::int32_t radiusX = 0, radiusY = 0;
    std::uint32_t colour = 0;
    std::uint32_t backColour = 0;
    std::int32_t fill = 0;
    const std::uint8_t* pattern = nullptr;
    std::int32_t xorMode = 0;
    RequestClip clip;
};

struct TakeDamageRecord : RequestRecord {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // out, inclusive
    std::int32_t windowWidth = 0, windowHeight = 0;         // out
};

struct TakeKeyRecord : RequestRecord {
    std::int32_t character = 0;  // out
    std::int32_t shift = 0;      // out
    std::int32_t keyCode = 0;    // out
};

struct ScreenCreateRecord : RequestRecord {
    const char* title = nullptr;
    std::int32_t x = 0, y = 0, width = 0, height = 0;  // outer position, client size
    std::int32_t flags = 0;                            // bit 0 minimised, bit 1 maximised
    DamageRecord* damage = nullptr;                    // out
    KeyRing* keyRing = nullptr;                        // out
    MouseRing* mouseRing = nullptr;                    // out
};

struct ImageCreateRecord : RequestRecord {
    const char* title = nullptr;
    std::int32_t x = 0, y = 0, width = 0, height = 0;  // the size is not used: always 1024 by 768
    std::int32_t flags = 0;                            // bit 0 minimised
    std::uint8_t* pixels = nullptr;                  // out: the first visible row, 1024 bytes a row
    platform::ui::BgrxEntry* colourTable = nullptr;  // out: 256 entries
    MouseRing* mouseRing = nullptr;                  // out
};

struct InvalidateRecord : RequestRecord {
    std::int32_t left = 0, lowY = 0, right = 0, highY = 0;  // y counted upwards from the bottom row
};

struct PlacementRecord : RequestRecord {
    std::int32_t left = 0, top = 0, width = 0, height = 0;  // out
    std::int32_t state = 0;  // out: 0 normal, 1 minimised, 2 maximised
};

struct TakeMouseRecord : RequestRecord {
    std::int32_t x = 0, y = 0;              // out
    std::int32_t xMotion = 0, yMotion = 0;  // out
    std::int32_t buttons = 0;               // out
    std::int32_t shift = 0;                 // out
};

struct SetCursorRecord : RequestRecord {
    std::int32_t cursor = 0;  // system cursor identifier (platform::ui::CursorId); 0 hides it
};

struct CaptureRecord : RequestRecord {
    std::int32_t begin = 0;
    std::int32_t usePosition = 0;
    std::int32_t x = 0, y = 0;
};

struct CaretRecord : RequestRecord {
    std::int32_t show = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// The printer settings of DR_PRINT_WITH and DR_PRINT_SETTINGS, and the print order handed to
// another window: 42 bytes.
#pragma pack(push, 1)
struct PrinterSettingsBlock {
    char name[34] = {};
    std::int16_t orientation = 0;
    std::int16_t scale = 0;
    std::int16_t copies = 0;
    std::int16_t colour = 0;
};
#pragma pack(pop)
static_assert(sizeof(PrinterSettingsBlock) == 42);

struct PrintWithRecord : RequestRecord {
    PrinterSettingsBlock settings;
};

struct PrintSettingsRecord : RequestRecord {
    PrinterSettingsBlock settings;  // out
};

struct ImageTextRecord : RequestRecord {
    const char* text = nullptr;
    NativeHandle font = 0;
    std::int32_t x = 0, y = 0;  // y counted upwards from the bottom visible row
    std::int32_t textIndex = 0;
    std::int32_t backIndex = 0;
    std::int32_t opaque = 0;
    std::int32_t xorMode = 0;
    std::int32_t angle = 0;
};

struct InstanceRecord : RequestRecord {
    std::int32_t instance = 0;  // bits 0..3 the caller's role; 6004: bits 4..7 a number
    std::int32_t debug = 0;
    std::int32_t request = 0;               // 5001, 5002, 5006, 6004 or 6005
    SharedBlock* sharedBlockOut = nullptr;  // out
    const char* program = nullptr;          // the program file's path
};

struct HostSettingsRecord : RequestRecord {
    std::int32_t request = 0;  // 7001
};

// Runs DisplayDriver on the record.
int DisplayRequest(RequestRecord* record);
// Carries out a request; codes outside 768..798 do nothing and return 0.
int DisplayDriver(RequestRecord* record);

// The GUI thread.
int GuiThreadStart(RequestRecord* record);
int GuiThreadStop(RequestRecord* record);
bool GuiThreadRunning();
int CreateDisplayFont(RequestRecord* record);
int DeleteDisplayFont(RequestRecord* record);

// The window object of a native window (null when it has none).
NativeWindow* WindowObjectOf(NativeHandle window);

// A member of the native window taking the request record.
using WindowMethod = int (NativeWindow::*)(RequestRecord*);
// Runs the method on the window's object on the GUI thread and waits for it; 0 at once when the
// window no longer exists or has no object.
int PostCallToWindow(NativeHandle window, WindowMethod method, RequestRecord* record);
// Runs the method on the object on the GUI thread and waits for it.
int PostCallToThread(NativeWindow* object, WindowMethod method, RequestRecord* record);
// Calls the method on the window's object in the calling thread; 0 when it has none.
int CallWindowMethod(NativeHandle window, WindowMethod method, RequestRecord* record);

// The two native windows of the toolkit (null when not made or destroyed).
ScreenWindow* ScreenWindowObject();
ImageWindow* ImageWindowObject();
void SetScreenWindowObject(ScreenWindow* window);
void SetImageWindowObject(ImageWindow* window);
