// Event bindings: actions joined to patterns of events. Every window object, the gui (its own
// bindings and the global keys) and the image device keep lists of them; whoever has an event
// wraps it in an ActionEvent and offers it to a list, and every binding that matches runs its
// action, newest first, up to the first barrier. Also: the enable-condition action, the adapter
// actions that hand one value of an action event to a bound function and the attaching operations
// of window objects. The spy trace they once held is in core/spytrace.h.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "PC/toolkit/core/spytrace.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/core/uilist.h"
#include "System/action.h"

class UI_OBJECT;
class UI_WINDOW;

// ---- The action event -----------------------------------------------------------------------

struct ActionEvent {
    UI_EVENT event;               // a copy of the event
    std::int32_t id = 0;          // what bindings compare their identifier with
    UI_OBJECT* object = nullptr;  // whose bindings are offered the event (null: the gui's lists)

    // id S_UNKNOWN stands for the event's type.
    ActionEvent(UI_OBJECT* object_, const UI_EVENT& event_, std::int32_t id_)
        : event(event_), id(id_ == S_UNKNOWN ? event_.type : id_), object(object_) {}
    explicit ActionEvent(const UI_EVENT& event_) : event(event_), id(event_.type) {}
};

// The action event a binding's action was run with (the one argument of the block).
inline ActionEvent* ActionEventArg(const std::byte* args) {
    ActionEvent* ae = nullptr;
    if (args) std::memcpy(&ae, args, sizeof ae);
    return ae;
}

// ---- Bindings -------------------------------------------------------------------------------

// Binding kinds (the value of Kind).
enum BindingKind : int {
    BK_FILTER = 0,
    BK_SELECT = 1,
    BK_CLOSE = 3,
    BK_HOT_KEY = 4,
    BK_BARRIER = 6,
    BK_LAYER = 7,
    BK_ACTIVITY = 8,
    BK_CAN_CLOSE = 9,
    BK_DOUBLE_CLICK = 10,
    BK_POINTER_CAPTURE = 11,
    BK_CURRENT = 12,
    BK_ENABLE_CONDITION = 13,
};

class EventBinding : public UI_NODE {
public:
    // Owns the action (null in markers).
    explicit EventBinding(Action* action_) : action(action_) {}
    ~EventBinding() override;

    virtual bool Matches(const ActionEvent& ae) const = 0;
    virtual int Kind() const = 0;
    // A binding that ran counts as having handled the event.
    virtual bool Consumes() const { return true; }

    EventBinding* Next() const { return static_cast<EventBinding*>(next); }
    EventBinding* Previous() const { return static_cast<EventBinding*>(previous); }

    Action* action;
    // Removed while its list was being dispatched: skipped, deleted when the walk is over.
    bool removed = false;
};

class FilterBinding : public EventBinding {
public:
    // low -1: any raw code (high is ignored); high -1: up to 0xFFFFFFFF. object null: any.
    FilterBinding(Action* action, std::int32_t id, std::int32_t type, std::int32_t low,
                  std::int32_t high, UI_OBJECT* object);
    bool Matches(const ActionEvent& ae) const override;
    int Kind() const override { return BK_FILTER; }

    UI_OBJECT* object;
    std::int32_t id;
    std::int32_t type;
    std::uint32_t high;
    std::uint32_t low;
};

// A filter on one identifier, any type and raw code, with an object filter.
template <int K, std::int32_t Id>
class IdBinding : public FilterBinding {
public:
    explicit IdBinding(Action* action, UI_OBJECT* object = nullptr)
        : FilterBinding(action, Id, 0, -1, -1, object) {}
    int Kind() const override { return K; }
};
using SelectBinding = IdBinding<BK_SELECT, msgSelect>;
using CloseBinding = IdBinding<BK_CLOSE, S_DEINITIALIZE>;
using CanCloseBinding = IdBinding<BK_CAN_CLOSE, msgCanClose>;
using DoubleClickBinding = IdBinding<BK_DOUBLE_CLICK, msgDoubleClick>;
using CurrentBinding = IdBinding<BK_CURRENT, S_CURRENT>;
using EnableConditionBinding = IdBinding<BK_ENABLE_CONDITION, msgUpdate>;

// A key of type E_KEY with exactly this raw code, any id, any object.
class HotKeyBinding : public FilterBinding {
public:
    HotKeyBinding(int keyCode, Action* action)
        : FilterBinding(action, 0, E_KEY, keyCode, keyCode, nullptr) {}
    int Kind() const override { return BK_HOT_KEY; }
    int KeyCode() const { return static_cast<int>(low); }
};

// Every E_MOUSE event.
class PointerCaptureBinding : public FilterBinding {
public:
    explicit PointerCaptureBinding(Action* action)
        : FilterBinding(action, 0, E_MOUSE, -1, -1, nullptr) {}
    int Kind() const override { return BK_POINTER_CAPTURE; }
};

// Every action event.
class ActivityBinding : public EventBinding {
public:
    explicit ActivityBinding(Action* action) : EventBinding(action) {}
    bool Matches(const ActionEvent&) const override { return true; }
    int Kind() const override { return BK_ACTIVITY; }
};

// Matches nothing; marks a layer of keys (7) or hides everything older (6, a barrier).
class MarkerBinding : public EventBinding {
public:
    explicit MarkerBinding(int kind_) : EventBinding(nullptr), kind(kind_) {}
    bool Matches(const ActionEvent&) const override { return false; }
    int Kind() const override { return kind; }
    std::int32_t kind;
};
class BarrierBinding : public MarkerBinding {
public:
    BarrierBinding() : MarkerBinding(BK_BARRIER) {}
};
class LayerBinding : public MarkerBinding {
public:
    LayerBinding() : MarkerBinding(BK_LAYER) {}
};

// ---- The list -------------------------------------------------------------------------------

// Bindings in order of insertion, the newest last; the list owns them. Dispatch survives actions
// that remove bindings of the list being walked (their own or older ones) and actions that
// release the list itself (its owner is deleted): removals during a walk only mark the binding,
// which is deleted when the outermost walk is over, and a released list is deleted then too.
class EventBindingList : public OwnedNodeList, public HeapAllocated {
public:
    EventBindingList() = default;
    ~EventBindingList() override;

    EventBinding* First() const { return static_cast<EventBinding*>(first); }
    EventBinding* Last() const { return static_cast<EventBinding*>(last); }

    // Runs every matching binding, newest first, up to the first barrier; true when one ran.
    bool Dispatch(const ActionEvent& ae);

    void AddHotKey(int keyCode, Action* action);
    void AddActivity(Action* action);
    // Wraps the condition in an EnableConditionAction.
    void AddEnableCondition(Action* condition);
    void AddBarrier();
    void AddLayerMark();
    void AddEventBinding(Action* action, std::int32_t id, std::int32_t type, std::int32_t low,
                         std::int32_t high, UI_OBJECT* object);
    // Appends a binding allocated by the caller (in the toolkit heap).
    EventBinding* Append(EventBinding* binding);

    // The newest binding with this action / kind / that matches; the whole list, past markers.
    EventBinding* FindAction(const Action* action) const;
    EventBinding* FindKind(int kind) const;
    EventBinding* FindMatching(const ActionEvent& ae) const;
    // Takes the binding out and deletes it with its action.
    void Remove(EventBinding* binding);
    void RemoveAction(const Action* action);
    void RemoveKind(int kind);
    void RemoveMatching(const ActionEvent& ae);
    // Takes the binding out without deleting it (the caller owns it then); null when not held
    // or when the list is being walked.
    EventBinding* Detach(EventBinding* binding);
    // Removes from the newest back, up to and including the newest marker (6 or 7); all without.
    void ClearLayer();
    // The bindings that are not removed.
    int LiveCount() const;

    // Deletes the list now, or when the walk that is running over it has ended.
    void Release();
    bool Dispatching() const { return depth_ > 0; }

    // The integer answer of the last action Dispatch ran.
    std::int32_t result = 0;

private:
    void Sweep();

    int depth_ = 0;
    bool released_ = false;
};

// ---- Actions --------------------------------------------------------------------------------

// The enable condition of a control: on msgUpdate brings the object's enabled state in line with
// the condition (without redrawing when the event's raw code is not 0).
class EnableConditionAction : public Action {
public:
    explicit EnableConditionAction(Action* condition_) : condition(condition_) {}
    ~EnableConditionAction() override;
    void Do(const std::byte* args, ActionValue& result) override;

    Action* condition;
};

// Adapters: hand one value of the action event to a bound function, or store one.
enum class AdapterKind {
    UserData,            // UI_OBJECT::UserData of the action event's object
    DataWord,            // the event's first data word
    Object,              // the action event's object
    DataObjectUserData,  // UserData of the object in the first data word
    RawCode,             // the event's raw code
    StoredValue,         // a value fixed when the adapter was built
    DataObjectRoot,      // UI_OBJECT::Root of the object in the first data word
    StoreUserData,       // writes UserData of the object in the first data word to a variable
    StoreSelected,       // writes IsSelected of the object in the first data word to a variable
};
class AdapterAction : public Action {
public:
    // The calling kinds; owns the target.
    AdapterAction(AdapterKind kind, ArgFnAction* target, std::intptr_t stored = 0);
    // The storing kinds.
    AdapterAction(AdapterKind kind, std::int32_t* variable);
    void Do(const std::byte* args, ActionValue& result) override;

private:
    AdapterKind kind_;
    std::unique_ptr<ArgFnAction> target_;
    std::intptr_t stored_ = 0;
    std::int32_t* variable_ = nullptr;
};

// ---- Window objects -------------------------------------------------------------------------

// The object's binding list, made (in the toolkit heap) when it has none.
EventBindingList* BindingsOf(UI_OBJECT* object);
// Attaching operations: a binding of kind 10 (double click), 9 (can close) or 12 (current) for
// the action, appended to the object's list.
void AttachDoubleClick(UI_OBJECT* object, Action* action);
void AttachCanClose(UI_WINDOW* window, Action* action);
void AttachCurrentAction(UI_OBJECT* object, Action* action);
// Lets the window objects offer their events to their bindings and release their lists (done by
// BindingsOf and by the gui's set-up).
void InstallBindingHooks();
