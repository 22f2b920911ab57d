// The parameter control: one dialog row that shows and edits one parameter - a label, the value
// field that fits the parameter's type and, for a parameter that can be linked, a lamp that shows
// and switches the link. The control never copies the value: it finds its parameter through its
// source Action every time, so it follows a parameter that is replaced while it lives, and all
// controls refresh together on the gui's value-field refresh (msgUpdate to idParmControl).
//
// Every constructor ends with tag (the user-data word), flags (PCF_ below) and window options.
// A parameter given by pointer is wrapped in a ConstAddressAction; a plain change function runs
// in a fiber of its own on the core thread. The value field takes over the source, the change
// call-back and the enable condition and deletes them with itself.
#pragma once
#include <cstdint>
#include <string>

#include "PC/params/controls/parmfields.h"
#include "PC/params/parm.h"
#include "PC/toolkit/boxes/buttonimages.h"
#include "PC/toolkit/window/uiwindow.h"
#include "System/action.h"

class Label;
class CheckBox;
class LayoutItem;

// ---- Flags of the constructors -----------------------------------------------------------------
constexpr int PCF_WIDTH_14 = 2;        // value field 14 cells wide (12 without a width flag)
constexpr int PCF_WIDTH_16 = 4;        // 16 cells
constexpr int PCF_WIDTH_25 = 8;        // 25 cells
constexpr int PCF_LAMP_SPACE = 16;     // no link target: keep the lamp's width free anyway
constexpr int PCF_NO_COLON = 32;       // no colon after the label
constexpr int PCF_WIDEST_CHOICE = 64;  // a selector as wide as its widest choice + 10 pixels

// The longest label the control shows, colon included.
constexpr int kParmLabelMax = 79;

// The lamp of the link box: normal (unlinked), selected (linked) and disabled pictures.
extern const ButtonImages linkLampBitmaps;

// A change call-back given as a plain function.
using ParmChangeFn = int (*)();

class ParmControl : public UI_WINDOW {
public:
    // ---- Label from the parameter ----
    ParmControl(parm* parameter, std::int32_t tag = 0, int flags = 0, int options = 0);
    ParmControl(LayoutItem* layout, parm* parameter, std::int32_t tag = 0, int flags = 0,
                int options = 0);
    ParmControl(parm* parameter, Action* changed, std::int32_t tag = 0, int flags = 0,
                int options = 0);
    ParmControl(LayoutItem* layout, parm* parameter, Action* changed, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(parm* parameter, ParmChangeFn changed, std::int32_t tag = 0, int flags = 0,
                int options = 0);
    ParmControl(parm* parameter, Action* changed, Action* enable, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(LayoutItem* layout, parm* parameter, Action* changed, Action* enable,
                std::int32_t tag = 0, int flags = 0, int options = 0);
    ParmControl(Action* source, std::int32_t tag = 0, int flags = 0, int options = 0);
    ParmControl(LayoutItem* layout, Action* source, std::int32_t tag = 0, int flags = 0,
                int options = 0);
    ParmControl(Action* source, Action* changed, std::int32_t tag = 0, int flags = 0,
                int options = 0);
    ParmControl(LayoutItem* layout, Action* source, Action* changed, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(Action* source, ParmChangeFn changed, std::int32_t tag = 0, int flags = 0,
                int options = 0);
    ParmControl(Action* source, Action* changed, Action* enable, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(LayoutItem* layout, Action* source, Action* changed, Action* enable,
                std::int32_t tag = 0, int flags = 0, int options = 0);

    // ---- Label given ----
    ParmControl(const char* label, parm* parameter, std::int32_t tag = 0, int flags = 0,
                int options = 0);
    ParmControl(LayoutItem* layout, const char* label, parm* parameter, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(const char* label, parm* parameter, Action* changed, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(LayoutItem* layout, const char* label, parm* parameter, Action* changed,
                std::int32_t tag = 0, int flags = 0, int options = 0);
    ParmControl(const char* label, parm* parameter, ParmChangeFn changed, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(const char* label, parm* parameter, Action* changed, Action* enable,
                std::int32_t tag = 0, int flags = 0, int options = 0);
    ParmControl(LayoutItem* layout, const char* label, parm* parameter, Action* changed,
                Action* enable, std::int32_t tag = 0, int flags = 0, int options = 0);
    ParmControl(const char* label, Action* source, std::int32_t tag = 0, int flags = 0,
                int options = 0);
    ParmControl(LayoutItem* layout, const char* label, Action* source, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(const char* label, Action* source, Action* changed, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(LayoutItem* layout, const char* label, Action* source, Action* changed,
                std::int32_t tag = 0, int flags = 0, int options = 0);
    ParmControl(const char* label, Action* source, ParmChangeFn changed, std::int32_t tag = 0,
                int flags = 0, int options = 0);
    ParmControl(const char* label, Action* source, Action* changed, Action* enable,
                std::int32_t tag = 0, int flags = 0, int options = 0);
    ParmControl(LayoutItem* layout, const char* label, Action* source, Action* changed,
                Action* enable, std::int32_t tag = 0, int flags = 0, int options = 0);

    ~ParmControl() override;

    int Event(const UI_EVENT& event) override;

    // The parameter the source answers now, or dummyParm.
    parm* Parameter() const;
    // The enable condition's truth, else the parameter's HasValue.
    bool IsEnabled() const;
    bool IsLinked() const;
    // Inverts the parameter's link and refreshes the value field (with notify). Answers 0.
    int ToggleLink();

    // The text answered for the item-group query instead of the signal keyword's name (copied;
    // null: none).
    void SetNameText(const char* text);
    const char* NameText() const { return nameText_.empty() ? nullptr : nameText_.c_str(); }

    Label* LabelObject() const { return label_; }
    UI_OBJECT* ValueField() const { return valueField_; }
    CheckBox* LinkBox() const { return linkBox_; }

protected:
    // The bare window for the derived controls, which build their parameter and then run Init.
    struct NoInit {};
    explicit ParmControl(NoInit);
    void Init(LayoutItem* layout, const char* label, Action* source, Action* changed,
              Action* enable, std::int32_t tag, int flags, int options);
    static Action* WrapParameter(parm* parameter);
    static Action* WrapFunction(ParmChangeFn fn);

private:
    void Build(const char* label, Action* changed, Action* enable, int flags, int options);
    // Brings control, label and lamp in line with the enable state.
    void SyncEnabled();
    void SetLinkBoxState(bool linked);
    // Flips the link and sends the value field a notifying refresh.
    void FlipLink();

    Action* source_ = nullptr;
    Action* enable_ = nullptr;
    Label* label_ = nullptr;
    UI_OBJECT* valueField_ = nullptr;
    CheckBox* linkBox_ = nullptr;
    std::string nameText_;
    // Until a value field takes source and enable condition over.
    bool ownsActions_ = true;
};
