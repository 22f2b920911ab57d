// The controls the program's panels and dialogs are made of: labels, buttons (push buttons,
// press-and-release buttons, image buttons, check boxes, radio buttons), group windows (titled
// group boxes, radio groups, rows) and text fields. Each adds to its toolkit base what every
// program control has: an optional layout item with a default of its own, an action run when the
// control is selected (bound to msgSelect), an enable condition evaluated on every msgUpdate, a
// user-data word, the automation interface's button flags (UIBFlags) and an option word.
//
// Every family of constructors ends in one common body (Init). Arguments, in this order when
// present: layout item; text or image set; action; enable condition; user data; UIBFlags;
// options. Null pointers are simply absent. Objects and actions live in the toolkit heap
// (`new (ToolkitHeap()) PushButton(...)`); a control owns the actions given to it.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "PC/toolkit/boxes/buttonimages.h"
#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/uistring.h"
#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"
#include "System/action.h"

// ---- Label ------------------------------------------------------------------------------------

// A static text. Disabled (option 0x10000000) it is marked by the selected status bit and draws
// in that state's palette (a label is never current itself: it lends its hot key to the next
// object).
class Label : public UI_PROMPT {
public:
    Label(LayoutItem* layout, const char* text, std::uint32_t options = 0);
    explicit Label(const char* text, std::uint32_t options = 0);
    ~Label() override;

    // Label::SetOptions: 0x20000000 clears the selected status bit, 0x10000000 sets it; the rest
    // are object options.
    void SetFlags(std::uint32_t options) override;
    void SetOptions(std::uint32_t options) { SetFlags(options); }

    // Formats into a 4096-byte buffer (longer texts are cut) and shows the text.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VPrintf(const char* format, va_list args);
    // A new text (the hot key follows), measured again and laid out again; the label must have
    // a layout item.
    void ReplaceText(const char* text);

protected:
    void Init(LayoutItem* layout, std::uint32_t options);
};

// ---- Buttons ----------------------------------------------------------------------------------

class Button : public UI_BUTTON {
public:
    Button(LayoutItem* layout, std::int32_t userData, UIBFlags flags = uibNone,
           std::uint32_t options = 0);
    Button(LayoutItem* layout, Action* action, std::int32_t userData, UIBFlags flags = uibNone,
           std::uint32_t options = 0);
    Button(LayoutItem* layout, Action* action, Action* enable, std::int32_t userData,
           UIBFlags flags = uibNone, std::uint32_t options = 0);
    Button(LayoutItem* layout, const char* text, std::int32_t userData = 0,
           UIBFlags flags = uibNone, std::uint32_t options = 0);
    Button(LayoutItem* layout, const char* text, Action* action, std::int32_t userData = 0,
           UIBFlags flags = uibNone, std::uint32_t options = 0);
    Button(LayoutItem* layout, const char* text, Action* action, Action* enable,
           std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    Button(LayoutItem* layout, const ButtonImages* images, std::int32_t userData = 0,
           UIBFlags flags = uibNone, std::uint32_t options = 0);
    Button(LayoutItem* layout, const ButtonImages* images, Action* action,
           std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    Button(LayoutItem* layout, const ButtonImages* images, Action* action, Action* enable,
           std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    ~Button() override;

    // Requests as the button base's; a button that must not toggle (uibNoToggle) keeps its
    // no-toggle flag also where the base's changed-flags step clears it for marks.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    // Object options (forwarded unchanged).
    using UI_BUTTON::SetFlags;
    // The automation interface's button flags: each is recorded in the extended flags, drops its
    // partner there and may change the button flags (a button off the screen then applies them).
    void SetFlags(UIBFlags flags);
    // Stores the set (not owned); a set makes the button flat and of fixed size.
    void SetImages(const ButtonImages* newImages);
    const ButtonImages* Images() const { return images; }

    // The size a button of this text, depth, image set, button flags and font needs: a rectangle
    // from 0, 0 to width - 1, height - 1.
    static Region NaturalSize(const char* text, int depth, const ButtonImages* images,
                              std::uint16_t btFlags, int font);

    const ButtonImages* images = nullptr;
    // The display's handles of the picture (made and read by the display).
    void* colourImage = nullptr;
    void* monoImage = nullptr;

protected:
    // The bare button base (with or without a text) for the families below; Init follows.
    struct Bare {};
    Button(Bare, const char* text);
    void Init(LayoutItem* layout, const ButtonImages* images, Action* action, Action* enable,
              std::int32_t userData, UIBFlags flags, std::uint32_t options);
    void DrawBody(const UI_EVENT& event, int code);
};

// A button selected by Enter, with a row layout item by default.
class PushButton : public Button {
public:
    PushButton(LayoutItem* layout, const char* text, std::int32_t userData = 0,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(LayoutItem* layout, const char* text, Action* action, std::int32_t userData = 0,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(LayoutItem* layout, const char* text, Action* action, Action* enable,
               std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(LayoutItem* layout, const ButtonImages* images, std::int32_t userData = 0,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(LayoutItem* layout, const ButtonImages* images, Action* action,
               std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(LayoutItem* layout, const ButtonImages* images, Action* action, Action* enable,
               std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(const char* text, std::int32_t userData = 0, UIBFlags flags = uibNone,
               std::uint32_t options = 0);
    PushButton(const char* text, Action* action, std::int32_t userData = 0,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(const char* text, Action* action, Action* enable, std::int32_t userData = 0,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(const ButtonImages* images, std::int32_t userData = 0, UIBFlags flags = uibNone,
               std::uint32_t options = 0);
    PushButton(const ButtonImages* images, Action* action, std::int32_t userData = 0,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(const ButtonImages* images, Action* action, Action* enable,
               std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    PushButton(std::int32_t userData, UIBFlags flags, std::uint32_t options = 0);
    // The function runs in a fiber of its own (so it may show modal dialogs).
    PushButton(const char* text, int (*function)(), std::int32_t userData = 0,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    ~PushButton() override;

protected:
    // The bare base for derived families; Init and InitPush follow.
    PushButton(Bare, const char* text);
    void InitPush();
};

// A push button whose press and release each run an action (with a pointer to an event whose
// first data word is the button): holding it keeps an operation going until the release. Both
// actions must be given; the button owns them.
class ValueButton : public PushButton {
public:
    ValueButton(LayoutItem* layout, const char* text, Action* pressAction, Action* releaseAction,
                std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    ~ValueButton() override;

    int Event(const UI_EVENT& event) override;

    Action* pressAction;
    Action* releaseAction;
};

// A push button whose picture is read from a BMP file.
class ImageButton : public Button {
public:
    ImageButton(const char* fileName, std::int32_t userData = 0, UIBFlags flags = uibNone,
                std::uint32_t options = 0);
    ImageButton(const char* fileName, Action* action, std::int32_t userData = 0,
                UIBFlags flags = uibNone, std::uint32_t options = 0);
    ImageButton(const char* fileName, Action* action, Action* enable, std::int32_t userData = 0,
                UIBFlags flags = uibNone, std::uint32_t options = 0);
    ImageButton(LayoutItem* layout, const char* fileName, std::int32_t userData = 0,
                UIBFlags flags = uibNone, std::uint32_t options = 0);
    ImageButton(LayoutItem* layout, const char* fileName, Action* action, std::int32_t userData = 0,
                UIBFlags flags = uibNone, std::uint32_t options = 0);
    ImageButton(LayoutItem* layout, const char* fileName, Action* action, Action* enable,
                std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    ~ImageButton() override;

    // The set read from the file (an empty picture when it could not be read).
    const FileButtonImages& FileImages() const { return fileImages; }

    FileButtonImages fileImages;

private:
    void Build(LayoutItem* layout, const char* fileName, Action* action, Action* enable,
               std::int32_t userData, UIBFlags flags, std::uint32_t options);
};

// A button with a check mark (uibCheckBox); starts marked with option 0x80000000.
class CheckBox : public Button {
public:
    CheckBox(LayoutItem* layout, const char* text, std::int32_t userData = 0,
             UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(LayoutItem* layout, const char* text, Action* action, std::int32_t userData = 0,
             UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(LayoutItem* layout, const char* text, Action* action, Action* enable,
             std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(LayoutItem* layout, const ButtonImages* images, std::int32_t userData = 0,
             UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(LayoutItem* layout, const ButtonImages* images, Action* action,
             std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(LayoutItem* layout, const ButtonImages* images, Action* action, Action* enable,
             std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(const char* text, std::int32_t userData = 0, UIBFlags flags = uibNone,
             std::uint32_t options = 0);
    CheckBox(const char* text, Action* action, std::int32_t userData = 0, UIBFlags flags = uibNone,
             std::uint32_t options = 0);
    CheckBox(const char* text, Action* action, Action* enable, std::int32_t userData = 0,
             UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(const ButtonImages* images, std::int32_t userData = 0, UIBFlags flags = uibNone,
             std::uint32_t options = 0);
    CheckBox(const ButtonImages* images, Action* action, std::int32_t userData = 0,
             UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(const ButtonImages* images, Action* action, Action* enable, std::int32_t userData = 0,
             UIBFlags flags = uibNone, std::uint32_t options = 0);
    CheckBox(std::int32_t userData, UIBFlags flags, std::uint32_t options = 0);
    ~CheckBox() override;

private:
    void InitCheck();
};

// A button with a radio mark (uibRadioButton).
class RadioButton : public Button {
public:
    RadioButton(std::int32_t userData, UIBFlags flags, std::uint32_t options = 0);
    RadioButton(const char* text, std::int32_t userData = 0, UIBFlags flags = uibNone,
                std::uint32_t options = 0);
    RadioButton(const char* text, Action* action, std::int32_t userData = 0,
                UIBFlags flags = uibNone, std::uint32_t options = 0);
    RadioButton(const char* text, Action* action, Action* enable, std::int32_t userData = 0,
                UIBFlags flags = uibNone, std::uint32_t options = 0);
    RadioButton(LayoutItem* layout, const char* text, std::int32_t userData = 0,
                UIBFlags flags = uibNone, std::uint32_t options = 0);
    RadioButton(LayoutItem* layout, const char* text, Action* action, std::int32_t userData = 0,
                UIBFlags flags = uibNone, std::uint32_t options = 0);
    RadioButton(LayoutItem* layout, const char* text, Action* action, Action* enable,
                std::int32_t userData = 0, UIBFlags flags = uibNone, std::uint32_t options = 0);
    ~RadioButton() override;

private:
    void InitRadio();
};

// ---- Groups -----------------------------------------------------------------------------------

class GroupBorder;

// A window that groups controls; titled, it has a GroupBorder with the title. Arrow keys move
// between its children, the tab keys leave it.
class GroupBox : public UI_WINDOW {
public:
    GroupBox(LayoutItem* layout, std::uint32_t options = 0);
    explicit GroupBox(std::uint32_t options = 0);
    GroupBox(LayoutItem* layout, const char* title, std::uint32_t options = 0);
    explicit GroupBox(const char* title, std::uint32_t options = 0);
    GroupBox(LayoutItem* layout, const char* title, Action* action, std::uint32_t options = 0);
    GroupBox(const char* title, Action* action, std::uint32_t options = 0);
    GroupBox(LayoutItem* layout, Action* action, std::uint32_t options = 0);
    explicit GroupBox(Action* action, std::uint32_t options = 0);
    ~GroupBox() override;

    int Event(const UI_EVENT& event) override;
    // GroupBox::SetOptions: window options; a group never draws the object border itself.
    void SetFlags(std::uint32_t options) override;
    void SetOptions(std::uint32_t options) { SetFlags(options); }

    // A titled group takes the text (its hot key follows); an untitled one ignores it.
    void SetTitle(const char* text);
    const char* Title() const;
    GroupBorder* Border() const;
    // The first child of the window (in list order) that is selected; null when none.
    static UI_OBJECT* SelectedChild(const UI_WINDOW* window);
    UI_OBJECT* SelectedChild() const { return SelectedChild(this); }

protected:
    // The bare window for the derived families (Init follows).
    struct NoInit {};
    explicit GroupBox(NoInit);
    void Init(LayoutItem* layout, const char* title, Action* action, std::uint32_t options);
};

// A group box whose children keep one selection between them (single select, selection follows
// the current child, unless the options say otherwise).
class RadioGroup : public GroupBox {
public:
    RadioGroup(LayoutItem* layout, std::uint32_t options = 0);
    explicit RadioGroup(std::uint32_t options = 0);
    RadioGroup(LayoutItem* layout, const char* title, std::uint32_t options = 0);
    explicit RadioGroup(const char* title, std::uint32_t options = 0);
    RadioGroup(LayoutItem* layout, const char* title, Action* action, std::uint32_t options = 0);
    RadioGroup(const char* title, Action* action, std::uint32_t options = 0);
    RadioGroup(LayoutItem* layout, Action* action, std::uint32_t options = 0);
    explicit RadioGroup(Action* action, std::uint32_t options = 0);
    ~RadioGroup() override;

private:
    void InitRadioGroup(std::uint32_t options);
};

// A group box laid out as one row (its default item is a row stack, also when null is given).
class RowGroup : public GroupBox {
public:
    explicit RowGroup(std::uint32_t options = 0);
    RowGroup(LayoutItem* layout, std::uint32_t options = 0);
    explicit RowGroup(const char* title, std::uint32_t options = 0);
    RowGroup(LayoutItem* layout, const char* title, std::uint32_t options = 0);
    ~RowGroup() override;
};

// The frame of a titled group box: an outline with a gap for the title at its top left.
constexpr int groupFrameWidth = 1;

class GroupBorder : public UI_OBJECT {
public:
    // The title is the group box's own text (not copied).
    explicit GroupBorder(const char* title);
    ~GroupBorder() override;

    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    void SetTitle(const char* text);
    const char* Title() const { return title; }
    // The top margin (room for the title) and the other three.
    int TopMargin() const;
    int SideMargin() const;
    // Title width + 5 cell widths (0 without a title).
    int MinWidth() const;

    const char* title;
};

// ---- Text fields ------------------------------------------------------------------------------

// Text-field options (TextField::SetOptions; pairs drop each other).
constexpr std::uint32_t TFO_ANY_CASE = 4;
constexpr std::uint32_t TFO_UPPER_CASE = 1;
constexpr std::uint32_t TFO_LOWER_CASE = 2;
constexpr std::uint32_t TFO_AUTO_MARK = 8;
constexpr std::uint32_t TFO_NO_AUTO_MARK = 16;
constexpr std::uint32_t TFO_READ_ONLY = 32;
constexpr std::uint32_t TFO_EDITABLE = 64;
constexpr std::uint32_t TFO_HIDDEN = 128;  // password entry: never drawn, never copied out
constexpr std::uint32_t TFO_CALLER_BUFFER = 0x80000;  // the field edits the caller's buffer

// A one-line text field. A hidden field (option 128) never draws its text and never hands it to
// the paste buffer.
class TextField : public UI_STRING {
public:
    TextField(LayoutItem* layout, int width, const char* text, int maxLength, std::int32_t userData,
              std::uint32_t options);
    TextField(LayoutItem* layout, int width, const char* text, int maxLength, Action* action,
              std::int32_t userData, std::uint32_t options);
    TextField(LayoutItem* layout, const char* text, int maxLength, std::int32_t userData,
              std::uint32_t options);
    TextField(LayoutItem* layout, const char* text, int maxLength, Action* action,
              std::int32_t userData, std::uint32_t options);
    TextField(int width, const char* text, int maxLength, std::int32_t userData,
              std::uint32_t options);
    TextField(int width, const char* text, int maxLength, Action* action, std::int32_t userData,
              std::uint32_t options);
    TextField(const char* text, int maxLength, std::int32_t userData, std::uint32_t options);
    TextField(const char* text, int maxLength, Action* action, std::int32_t userData,
              std::uint32_t options);
    ~TextField() override;

    int Event(const UI_EVENT& event) override;
    void SetFlags(std::uint32_t options) override;
    void SetOptions(std::uint32_t options) { SetFlags(options); }

    bool IsHidden() const { return (stFlags & STF_PASSWORD) != 0; }

    std::int32_t widthChars;

protected:
    void Init(LayoutItem* layout, Action* action, std::int32_t userData, std::uint32_t options);
};

// A framed text field with a row layout item; its width is widthChars characters of "X".
class EditField : public TextField {
public:
    EditField(LayoutItem* layout, int width, const char* text, int maxLength, std::int32_t userData,
              std::uint32_t options);
    EditField(LayoutItem* layout, int width, const char* text, int maxLength, Action* action,
              std::int32_t userData, std::uint32_t options);
    EditField(LayoutItem* layout, const char* text, int maxLength, std::int32_t userData,
              std::uint32_t options);
    EditField(LayoutItem* layout, const char* text, int maxLength, Action* action,
              std::int32_t userData, std::uint32_t options);
    EditField(int width, const char* text, int maxLength, std::int32_t userData,
              std::uint32_t options);
    EditField(int width, const char* text, int maxLength, Action* action, std::int32_t userData,
              std::uint32_t options);
    EditField(const char* text, int maxLength, std::int32_t userData, std::uint32_t options);
    EditField(const char* text, int maxLength, Action* action, std::int32_t userData,
              std::uint32_t options);
    ~EditField() override;

    int Event(const UI_EVENT& event) override;

private:
    void InitEdit();
};

// A read-only text shown like a list entry, as wide as its text.
class UiTextItem : public TextField {
public:
    UiTextItem(const char* text, std::int32_t userData, std::uint32_t options);
    ~UiTextItem() override;

    int Event(const UI_EVENT& event) override;
};

// The strcmp order of the texts of two string fields (a list's compare function).
int CompareStringFields(void* a, void* b);
