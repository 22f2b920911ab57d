// Value fields of parameter controls: the selector (pop-up list of a selection parameter), the
// number field (integer, real and physical values) and the text field. Each reads its parameter
// through a source Action on every refresh, writes every accepted edit straight into the
// parameter, runs the change call-back and asks the gui to refresh all value fields.
//
// Shared with the parameter control (parmcontrol.h): ConstAddressAction, dummyParm and the two
// lookups ParmFieldParameter / ParmFieldEnabled live here; ParmControl::Parameter and
// ParmControl::IsEnabled call them so that a control and its field always agree.
//
// Every field takes over the three Actions it is given (source, change call-back, enable
// condition) and deletes them with itself. Objects and actions belong in the toolkit heap.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "PC/params/parm.h"
#include "PC/toolkit/controls/uistring.h"
#include "PC/toolkit/core/uitime.h"
#include "PC/toolkit/display/inputdevices.h"
#include "PC/toolkit/menus/popupmenu.h"
#include "System/action.h"

class LayoutItem;

// An Action that answers one fixed address (code -991).
class ConstAddressAction : public Action {
public:
    explicit ConstAddressAction(void* address) : address_(address) {}
    void Do(const std::byte* args, ActionValue& result) override;
    void* Address() const { return address_; }

private:
    void* address_;
};

// The stand-in parameter (type 0, no list) for a source that answers none.
extern parm dummyParm;

// The parameter the source answers, or dummyParm when it answers none (or there is no source).
parm* ParmFieldParameter(Action* source);
// The enable condition's truth when there is one, else the parameter's HasValue.
bool ParmFieldEnabled(Action* source, Action* enable);

// Toolkit codes the fields use.
// The refresh is msgUpdate (raw code 0 from the gui, 1 from a link toggle); the pop-up list
// field's number ID is idOptionEntry.
constexpr int kParmFieldDoubleClick = 50;    // hundredths of a second
constexpr int kParmFieldOption = 0x1000000;  // the toolkit flag every value field carries

// Device command to the pointing device for pointer movement over a field not typing.
constexpr int kDevicePointerTrack = 1300;

class ParmSelectorMenu;

// What every value field keeps of its parameter: the three Actions it took over, the link state
// it last showed and the colours it shows a linked value in.
struct ParmFieldBinding {
    void Take(Action* sourceAction, Action* changedAction, Action* enableAction);
    parm* Parameter() const { return ParmFieldParameter(source.get()); }
    bool Enabled() const { return ParmFieldEnabled(source.get(), enable.get()); }
    // Runs the change call-back, if any, with the field's user data.
    void RunChanged(const UI_OBJECT* field);

    std::unique_ptr<Action> source;
    std::unique_ptr<Action> changed;
    std::unique_ptr<Action> enable;
    bool linkedShown = false;
    UI_EVENT callbackEvent{};
    UI_PALETTE_MAP linkedMap[2]{};
};

// ---- Pop-up list field --------------------------------------------------------------------------

// A view-only string field of 30 characters that shows one item of its pop-up menu and opens
// the menu, moved so that the shown item lies over the field.
class PopupListField : public UI_STRING {
public:
    explicit PopupListField(LayoutItem* layout);
    ~PopupListField() override;

    int Event(const UI_EVENT& event) override;
    // Runs when an item of the menu is chosen (the items' user function calls it).
    virtual int ItemChosen(UI_OBJECT* item, const UI_EVENT& event);

    // Shows the item whose user value is index (an empty text when there is none).
    void ShowIndex(std::int32_t index);
    // Shows item (its text and its index).
    void ShowItem(UI_OBJECT* item);
    // The menu item with that text, or null.
    UI_OBJECT* FindItemText(const char* text) const;
    UI_OBJECT* FindItemIndex(std::int32_t index) const;
    void AddItem(const char* text, std::int32_t index);
    void ClearItems();
    int ItemCount() const;
    ParmSelectorMenu* Menu() const { return menu_; }
    std::int32_t ShownIndex() const { return shownIndex_; }

protected:
    int BaseEvent(const UI_EVENT& event, int code);
    void OpenMenu(const UI_EVENT& event, bool byClick);

    ParmSelectorMenu* menu_ = nullptr;
    std::int32_t shownIndex_ = -1;
    std::int32_t openX_ = -1;
    std::int32_t openY_ = -1;
    std::uint32_t itemOptions_ = 0;
};

// The selector's pop-up menu (the field is its owner).
class ParmSelectorMenu : public UI_POPUP_MENU {
public:
    explicit ParmSelectorMenu(PopupListField* owner);
    ~ParmSelectorMenu() override;
    int Event(const UI_EVENT& event) override;

    PopupListField* owner;
    std::int32_t pointerX = -1;
    std::int32_t pointerY = -1;
};

// ---- Selector -------------------------------------------------------------------------------------

class ParmSelector : public PopupListField {
public:
    ParmSelector(LayoutItem* layout, Action* source, Action* changed, Action* enable);
    ParmSelector(LayoutItem* layout, parm* parameter, Action* changed, Action* enable);
    ~ParmSelector() override;

    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;
    int ItemChosen(UI_OBJECT* item, const UI_EVENT& event) override;

    parm* Parameter() const { return binding_.Parameter(); }
    bool IsParmEnabled() const { return binding_.Enabled(); }
    // Answers whether the shown value changed; runs the call-back when it did and notify is set.
    bool Refresh(bool notify);
    // Deletes the items and makes one per choice, in index order.
    void BuildMenu();

    // Forgets the last clicked selector (tests).
    static void ResetClickMemory();

private:
    void Init(Action* source, Action* changed, Action* enable);
    // The current index and its text (temporary selection placed and ended again).
    std::int32_t CurrentChoice(char* text);
    void RunChanged() { binding_.RunChanged(this); }

    ParmFieldBinding binding_;
};

// ---- Number field ---------------------------------------------------------------------------------

class ParmNumberField : public UI_STRING {
public:
    ParmNumberField(LayoutItem* layout, Action* source, Action* changed, Action* enable);
    ParmNumberField(LayoutItem* layout, parm* parameter, Action* changed, Action* enable);
    ~ParmNumberField() override;

    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    parm* Parameter() const { return binding_.Parameter(); }
    bool IsParmEnabled() const { return binding_.Enabled(); }
    bool Refresh(bool notify);
    bool IsTyping() const { return typing_; }
    bool IsAdjusting() const { return adjusting_; }
    // The motion of the trackball or mouse while adjusting (the scaler hands it here).
    void OnMotion(PointerRecord* input);

    static void ResetClickMemory();

    // The scaler that receives the pointing device's motion while adjusting.
    class Scaler : public MouseScaler {
    public:
        explicit Scaler(ParmNumberField* field);
        void OnPointerInput(PointerRecord* input) override;
        ParmNumberField* field;
    };

private:
    void Init(LayoutItem* layout, Action* source, Action* changed, Action* enable);
    void SetTyping(bool on);
    void EndAdjusting();
    void ShowParameter();
    void RunChanged() { binding_.RunChanged(this); }

    Scaler scaler_{this};
    ParmFieldBinding binding_;
    bool adjusting_ = false;
    bool typing_ = false;
    float valueShown_ = 0;
};

// ---- Text field -----------------------------------------------------------------------------------

class ParmTextField : public UI_STRING {
public:
    ParmTextField(LayoutItem* layout, Action* source, Action* changed, Action* enable);
    ParmTextField(LayoutItem* layout, parm* parameter, Action* changed, Action* enable);
    ~ParmTextField() override;

    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    parm* Parameter() const { return binding_.Parameter(); }
    bool IsParmEnabled() const { return binding_.Enabled(); }
    bool Refresh(bool notify);

private:
    void Init(LayoutItem* layout, Action* source, Action* changed, Action* enable);
    // The parameter's value text as the field shows it: formatted unlinked, cut to the field's
    // maximum length.
    std::string FormattedValue(parm* p) const;
    void ShowParameter();
    void RunChanged() { binding_.RunChanged(this); }

    ParmFieldBinding binding_;
};
