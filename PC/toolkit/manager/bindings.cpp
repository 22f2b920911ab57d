#include "PC/toolkit/manager/bindings.h"

#include "PC/toolkit/core/uiregion.h"
#include "PC/toolkit/window/uiobject.h"
#include "PC/toolkit/window/uiwindow.h"

// ---- Bindings ----------------------------------------------------------------------------------

EventBinding::~EventBinding() {
    delete action;
    action = nullptr;
}

FilterBinding::FilterBinding(Action* action_, std::int32_t id_, std::int32_t type_,
                             std::int32_t low_, std::int32_t high_, UI_OBJECT* object_)
    : EventBinding(action_), object(object_), id(id_), type(type_) {
    if (low_ == -1) {
        low = 0;
        high = 0xFFFFFFFFu;
    } else {
        low = static_cast<std::uint32_t>(low_);
        high = high_ == -1 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(high_);
    }
}

bool FilterBinding::Matches(const ActionEvent& ae) const {
    const auto raw = static_cast<std::uint32_t>(ae.event.rawCode);
    return (id == 0 || id == ae.id) && (type == 0 || type == ae.event.type) && low <= raw &&
           raw <= high && (object == nullptr || object == ae.object);
}

// ---- The list ----------------------------------------------------------------------------------

EventBindingList::~EventBindingList() { UI_NODELIST::Destroy(); }

bool EventBindingList::Dispatch(const ActionEvent& ae) {
    // One copy for the whole walk: actions get a pointer to it.
    ActionEvent arg = ae;
    bool handled = false;
    ++depth_;
    for (EventBinding* b = Last(); b && !released_;) {
        // The older neighbour is read before the action runs; a binding removed meanwhile stays
        // linked (marked) until the walk is over, so the walk never steps onto freed memory.
        EventBinding* older = b->Previous();
        if (!b->removed) {
            if (b->Kind() == BK_BARRIER) break;
            if (b->Matches(arg)) {
                const ActionValue answer = ActionCall(b->action, &arg);
                if (!released_) result = answer.AsInt();
                if (b->Consumes()) handled = true;
            }
        }
        b = older;
    }
    if (--depth_ == 0) {
        if (released_) {
            delete this;
            return handled;
        }
        Sweep();
    }
    return handled;
}

void EventBindingList::Sweep() {
    for (EventBinding* b = First(); b;) {
        EventBinding* following = b->Next();
        if (b->removed) {
            UI_NODELIST::Subtract(b);
            delete b;
        }
        b = following;
    }
}

void EventBindingList::Release() {
    if (depth_ > 0)
        released_ = true;
    else
        delete this;
}

EventBinding* EventBindingList::Append(EventBinding* binding) {
    if (!binding) return nullptr;
    UI_NODELIST::Add(binding);
    return binding;
}

void EventBindingList::AddHotKey(int keyCode, Action* action) {
    Append(new (ToolkitHeap()) HotKeyBinding(keyCode, action));
}

void EventBindingList::AddActivity(Action* action) {
    Append(new (ToolkitHeap()) ActivityBinding(action));
}

void EventBindingList::AddEnableCondition(Action* condition) {
    auto* wrapper = new (ToolkitHeap()) EnableConditionAction(condition);
    Append(new (ToolkitHeap()) EnableConditionBinding(wrapper, nullptr));
}

void EventBindingList::AddBarrier() { Append(new (ToolkitHeap()) BarrierBinding()); }
void EventBindingList::AddLayerMark() { Append(new (ToolkitHeap()) LayerBinding()); }

void EventBindingList::AddEventBinding(Action* action, std::int32_t id, std::int32_t type,
                                       std::int32_t low, std::int32_t high, UI_OBJECT* object) {
    Append(new (ToolkitHeap()) FilterBinding(action, id, type, low, high, object));
}

EventBinding* EventBindingList::FindAction(const Action* action) const {
    for (EventBinding* b = Last(); b; b = b->Previous())
        if (!b->removed && b->action == action) return b;
    return nullptr;
}

EventBinding* EventBindingList::FindKind(int kind) const {
    for (EventBinding* b = Last(); b; b = b->Previous())
        if (!b->removed && b->Kind() == kind) return b;
    return nullptr;
}

EventBinding* EventBindingList::FindMatching(const ActionEvent& ae) const {
    for (EventBinding* b = Last(); b; b = b->Previous())
        if (!b->removed && b->Matches(ae)) return b;
    return nullptr;
}

void EventBindingList::Remove(EventBinding* binding) {
    if (!binding || binding->removed || !Holds(binding)) return;
    if (depth_ > 0) {
        binding->removed = true;
        return;
    }
    UI_NODELIST::Subtract(binding);
    delete binding;
}

void EventBindingList::RemoveAction(const Action* action) { Remove(FindAction(action)); }
void EventBindingList::RemoveKind(int kind) { Remove(FindKind(kind)); }
void EventBindingList::RemoveMatching(const ActionEvent& ae) { Remove(FindMatching(ae)); }

EventBinding* EventBindingList::Detach(EventBinding* binding) {
    if (!binding || binding->removed || depth_ > 0 || !Holds(binding)) return nullptr;
    UI_NODELIST::Subtract(binding);
    return binding;
}

void EventBindingList::ClearLayer() {
    for (EventBinding* b = Last(); b;) {
        EventBinding* older = b->Previous();
        if (!b->removed) {
            const int kind = b->Kind();
            Remove(b);
            if (kind == BK_BARRIER || kind == BK_LAYER) break;
        }
        b = older;
    }
}

int EventBindingList::LiveCount() const {
    int n = 0;
    for (EventBinding* b = First(); b; b = b->Next())
        if (!b->removed) ++n;
    return n;
}

// ---- Actions -----------------------------------------------------------------------------------

EnableConditionAction::~EnableConditionAction() {
    delete condition;
    condition = nullptr;
}

void EnableConditionAction::Do(const std::byte* args, ActionValue& result) {
    result.SetType(acInt);
    result.SetInt(0);
    ActionEvent* ae = ActionEventArg(args);
    UI_OBJECT* target = ae ? ae->object : nullptr;
    if (!target || !condition) return;
    const bool quiet = ae->event.rawCode != 0;
    const bool on = ActionCall(condition).AsBool();
    result.SetInt(on ? 1 : 0);
    if (on && !target->IsEnabled()) {
        if (quiet)
            target->SetFlags(OPT_ENABLED);
        else
            target->Enable(true);
    } else if (!on && target->IsEnabled()) {
        if (quiet)
            target->SetFlags(OPT_DISABLED);
        else
            target->Enable(false);
    }
}

AdapterAction::AdapterAction(AdapterKind kind, ArgFnAction* target, std::intptr_t stored)
    : kind_(kind), target_(target), stored_(stored) {}

AdapterAction::AdapterAction(AdapterKind kind, std::int32_t* variable)
    : kind_(kind), variable_(variable) {}

void AdapterAction::Do(const std::byte* args, ActionValue& result) {
    ActionEvent* ae = ActionEventArg(args);
    if (!ae) return;
    auto* dataObject = static_cast<UI_OBJECT*>(ae->event.data.data);
    std::intptr_t value = 0;
    switch (kind_) {
    case AdapterKind::UserData: value = ae->object ? ae->object->UserData() : -1; break;
    case AdapterKind::DataWord: value = reinterpret_cast<std::intptr_t>(ae->event.data.data); break;
    case AdapterKind::Object: value = reinterpret_cast<std::intptr_t>(ae->object); break;
    case AdapterKind::DataObjectUserData: value = dataObject ? dataObject->UserData() : -1; break;
    case AdapterKind::RawCode: value = ae->event.rawCode; break;
    case AdapterKind::StoredValue: value = stored_; break;
    case AdapterKind::DataObjectRoot:
        value = reinterpret_cast<std::intptr_t>(dataObject ? dataObject->Root() : nullptr);
        break;
    case AdapterKind::StoreUserData:
    case AdapterKind::StoreSelected:
        result.SetType(acInt);
        result.SetInt(0);
        if (variable_ && dataObject)
            *variable_ = kind_ == AdapterKind::StoreUserData ? dataObject->UserData()
                                                             : (dataObject->IsSelected() ? 1 : 0);
        return;
    }
    if (target_) target_->Invoke(value, result);
}

// ---- Window objects ----------------------------------------------------------------------------

namespace {

bool DispatchObjectBindings(UI_OBJECT* object, const UI_EVENT& event, int code) {
    if (!object || !object->bindings) return false;
    const ActionEvent ae(object, event, code);
    return object->bindings->Dispatch(ae);
}

void ReleaseBindings(EventBindingList* list) {
    if (list) list->Release();
}

}  // namespace

void InstallBindingHooks() {
    windowObjectHooks.dispatchBindings = &DispatchObjectBindings;
    windowObjectHooks.deleteBindings = &ReleaseBindings;
    windowObjectHooks.attachActivate = &AttachDoubleClick;
}

EventBindingList* BindingsOf(UI_OBJECT* object) {
    if (!object) return nullptr;
    InstallBindingHooks();
    if (!object->bindings) object->bindings = new (ToolkitHeap()) EventBindingList();
    return object->bindings;
}

void AttachDoubleClick(UI_OBJECT* object, Action* action) {
    if (EventBindingList* list = BindingsOf(object))
        list->Append(new (ToolkitHeap()) DoubleClickBinding(action));
}

void AttachCanClose(UI_WINDOW* window, Action* action) {
    if (EventBindingList* list = BindingsOf(window))
        list->Append(new (ToolkitHeap()) CanCloseBinding(action));
}

void AttachCurrentAction(UI_OBJECT* object, Action* action) {
    if (EventBindingList* list = BindingsOf(object))
        list->Append(new (ToolkitHeap()) CurrentBinding(action));
}
