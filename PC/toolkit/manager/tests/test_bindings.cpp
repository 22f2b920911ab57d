#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

struct Ran {
    std::vector<std::string> order;
};

Action* Recorder(Ran& ran, const std::string& name, int answer) {
    return Lambda([&ran, name, answer](ActionEvent*) {
        ran.order.push_back(name);
        return answer;
    });
}

}  // namespace

// ---- Matching ----------------------------------------------------------------------------------

TEST(Bindings, ActionEventTakesTheTypeForUnknownIds) {
    const UI_EVENT update(msgUpdate, 0);
    const ActionEvent ae(nullptr, update, S_UNKNOWN);
    EXPECT_EQ(ae.id, msgUpdate);
    EXPECT_EQ(ActionEvent(nullptr, update, L_SELECT).id, L_SELECT);
    EXPECT_EQ(ActionEvent(UI_EVENT(E_KEY, 5)).id, E_KEY);

    // So a binding for msgUpdate matches an update the object answered with S_UNKNOWN.
    EnableConditionBinding binding(nullptr);
    EXPECT_TRUE(binding.Matches(ae));
}

TEST(Bindings, FilterFieldsAndRanges) {
    UI_OBJECT* object = reinterpret_cast<UI_OBJECT*>(0x1000);
    struct Case {
        FilterBinding binding;
        ActionEvent ae;
        bool matches;
    };
    const auto ev = [&](int id, int type, int raw, UI_OBJECT* o) {
        return ActionEvent(o, UI_EVENT(type, raw), id);
    };
    Case cases[] = {
        {FilterBinding(nullptr, 0, 0, -1, 5, nullptr), ev(7, 10, -1, nullptr),
         true},  // low -1: any raw code
        {FilterBinding(nullptr, 0, 0, 2, 5, nullptr), ev(7, 10, 5, nullptr), true},
        {FilterBinding(nullptr, 0, 0, 2, 5, nullptr), ev(7, 10, 6, nullptr), false},
        {FilterBinding(nullptr, 0, 0, 2, 5, nullptr), ev(7, 10, 1, nullptr), false},
        {FilterBinding(nullptr, 0, 0, 2, -1, nullptr), ev(7, 10, -1, nullptr),
         true},  // high -1: up to 0xFFFFFFFF
        {FilterBinding(nullptr, 7, 0, -1, -1, nullptr), ev(8, 10, 0, nullptr), false},
        {FilterBinding(nullptr, 0, 10, -1, -1, nullptr), ev(8, 11, 0, nullptr), false},
        {FilterBinding(nullptr, 0, 0, -1, -1, object), ev(8, 11, 0, nullptr), false},
        {FilterBinding(nullptr, 0, 0, -1, -1, object), ev(8, 11, 0, object), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.binding.Matches(c.ae), c.matches) << c.binding.low << "-" << c.binding.high;

    EXPECT_TRUE(HotKeyBinding(0x8600, nullptr).Matches(ActionEvent(UI_EVENT(E_KEY, 0x8600))));
    EXPECT_FALSE(HotKeyBinding(0x8600, nullptr).Matches(ActionEvent(UI_EVENT(E_MOUSE, 0x8600))));
    EXPECT_TRUE(PointerCaptureBinding(nullptr).Matches(ActionEvent(UI_EVENT(E_MOUSE, 0x1100))));
    EXPECT_FALSE(BarrierBinding().Matches(ActionEvent(UI_EVENT(E_KEY, 0))));
    const int kinds[] = {SelectBinding(nullptr).Kind(),
                         CloseBinding(nullptr).Kind(),
                         HotKeyBinding(1, nullptr).Kind(),
                         BarrierBinding().Kind(),
                         LayerBinding().Kind(),
                         ActivityBinding(nullptr).Kind(),
                         CanCloseBinding(nullptr).Kind(),
                         DoubleClickBinding(nullptr).Kind(),
                         PointerCaptureBinding(nullptr).Kind(),
                         CurrentBinding(nullptr).Kind(),
                         EnableConditionBinding(nullptr).Kind()};
    EXPECT_EQ(std::vector<int>(std::begin(kinds), std::end(kinds)),
              (std::vector<int>{1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
}

// ---- Dispatch ----------------------------------------------------------------------------------

TEST(BindingsDispatch, EveryMatchRunsNewestFirstUpToABarrier) {
    EventBindingList list;
    Ran ran;
    list.AddEventBinding(Recorder(ran, "old", 11), 0, E_KEY, -1, -1, nullptr);
    list.AddEventBinding(Recorder(ran, "new", 22), 0, E_KEY, -1, -1, nullptr);
    list.AddEventBinding(Recorder(ran, "other", 33), 0, E_MOUSE, -1, -1, nullptr);
    EXPECT_TRUE(list.Dispatch(ActionEvent(UI_EVENT(E_KEY, 1))));
    EXPECT_EQ(ran.order, (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(list.result, 11);

    list.AddBarrier();
    ran.order.clear();
    list.result = 5;
    EXPECT_FALSE(list.Dispatch(ActionEvent(UI_EVENT(E_KEY, 1))));
    EXPECT_TRUE(ran.order.empty());
    EXPECT_EQ(list.result, 5);

    // A layer mark hides nothing.
    list.ClearLayer();
    list.AddLayerMark();
    EXPECT_TRUE(list.Dispatch(ActionEvent(UI_EVENT(E_KEY, 1))));
    EXPECT_EQ(ran.order.size(), 2u);
}

TEST(BindingsDispatch, FindRemoveAndClearLayer) {
    EventBindingList list;
    Ran ran;
    Action* first = Recorder(ran, "a", 1);
    list.AddHotKey(0x4400, first);
    list.AddLayerMark();
    list.AddHotKey(0x4400, Recorder(ran, "b", 2));
    list.AddBarrier();
    list.AddHotKey(0x2100, Recorder(ran, "c", 3));
    EXPECT_EQ(list.FindAction(first)->Kind(), BK_HOT_KEY);
    EXPECT_EQ(list.FindKind(BK_LAYER)->Kind(), BK_LAYER);
    EXPECT_EQ(static_cast<HotKeyBinding*>(list.FindMatching(ActionEvent(UI_EVENT(E_KEY, 0x4400))))
                  ->action,
              list.Last()->Previous()->Previous()->action);
    list.ClearLayer();  // c and the barrier
    EXPECT_EQ(list.LiveCount(), 3);
    list.ClearLayer();  // b and the layer mark
    EXPECT_EQ(list.LiveCount(), 1);
    list.ClearLayer();  // no marker left: everything
    EXPECT_EQ(list.LiveCount(), 0);
    list.RemoveKind(BK_HOT_KEY);  // nothing found: nothing happens
}

// An action may remove its own binding, older ones, or delete the object that owns the list.
TEST(BindingsDispatch, SurvivesActionsThatRemoveBindings) {
    EventBindingList list;
    Ran ran;
    list.AddEventBinding(Recorder(ran, "oldest", 1), 0, 0, -1, -1, nullptr);
    list.AddEventBinding(Recorder(ran, "older", 2), 0, 0, -1, -1, nullptr);
    list.AddEventBinding(Lambda([&](ActionEvent*) {
                             ran.order.push_back("remover");
                             // Its own binding and the one just older than it.
                             list.Remove(list.Last());
                             list.Remove(list.Last()->Previous());
                             return 9;
                         }),
                         0, 0, -1, -1, nullptr);
    EXPECT_TRUE(list.Dispatch(ActionEvent(UI_EVENT(E_KEY, 0))));
    EXPECT_EQ(ran.order, (std::vector<std::string>{"remover", "oldest"}));
    EXPECT_EQ(list.LiveCount(), 1);
    EXPECT_EQ(list.Count(), 1);  // deleted once the walk was over

    // Clearing the whole list from inside a walk.
    list.AddEventBinding(Lambda([&](ActionEvent*) {
                             list.ClearLayer();
                             return 0;
                         }),
                         0, 0, -1, -1, nullptr);
    ran.order.clear();
    list.Dispatch(ActionEvent(UI_EVENT(E_KEY, 0)));
    EXPECT_TRUE(ran.order.empty());
    EXPECT_EQ(list.Count(), 0);
}

TEST(BindingsDispatch, SurvivesAnActionThatDeletesTheListsOwner) {
    InstallBindingHooks();
    int destroyed = 0;
    struct Owned : UI_OBJECT {
        explicit Owned(int* d) : UI_OBJECT(0, 0, 1, 1), count(d) {}
        ~Owned() override { ++*count; }
        int* count;
    };
    auto* object = new (ToolkitHeap()) Owned(&destroyed);
    Ran ran;
    EventBindingList* list = BindingsOf(object);
    list->AddEventBinding(Recorder(ran, "older", 1), 0, 0, -1, -1, nullptr);
    list->AddEventBinding(Lambda([&](ActionEvent* ae) {
                              ran.order.push_back("deleter");
                              delete ae->object;
                              return 0;
                          }),
                          0, 0, -1, -1, nullptr);
    EXPECT_TRUE(object->DispatchBindings(UI_EVENT(msgSelect, 0), msgSelect));
    EXPECT_EQ(destroyed, 1);
    // The walk stopped with its owner; nothing older ran on a dead object.
    EXPECT_EQ(ran.order, (std::vector<std::string>{"deleter"}));
}

TEST(BindingsDispatch, WindowObjectsOfferTheirEventsToTheirBindings) {
    InstallBindingHooks();
    auto* object = new (ToolkitHeap()) UI_OBJECT(0, 0, 4, 1);
    int selected = 0;
    int current = 0;
    int twice = 0;
    BindingsOf(object)->Append(new (ToolkitHeap()) SelectBinding(Lambda([&](ActionEvent* ae) {
        EXPECT_EQ(ae->object, object);
        return ++selected;
    })));
    AttachCurrentAction(object, Lambda([&](ActionEvent*) { return ++current; }));
    AttachDoubleClick(object, Lambda([&](ActionEvent*) { return ++twice; }));
    object->Event(UI_EVENT(msgSelect, 0));
    object->Event(UI_EVENT(msgDoubleClick, 0));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(twice, 1);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(object->bindings->LiveCount(), 3);
    delete object;  // releases the list with its bindings
}

// ---- Enable conditions -------------------------------------------------------------------------

TEST(EnableCondition, BringsTheEnabledStateInLineQuietlyWithARawCode) {
    RecordingDisplay display;
    displayObject = &display;
    InstallBindingHooks();
    auto* object = new (ToolkitHeap()) UI_OBJECT(0, 0, 4, 1);
    bool on = false;
    BindingsOf(object)->AddEnableCondition(Lambda([&](ActionEvent*) { return on ? 1 : 0; }));

    // Raw code 1: the state changes without a redraw.
    object->Event(UI_EVENT(msgUpdate, 1));
    EXPECT_FALSE(object->IsEnabled());
    EXPECT_TRUE(object->woFlags & OF_DISABLED);
    on = true;
    object->Event(UI_EVENT(msgUpdate, 1));
    EXPECT_TRUE(object->IsEnabled());
    EXPECT_FALSE(object->woFlags & OF_DISABLED);
    // Raw code 0: through Enable, which redraws (an object not on the screen draws nothing).
    on = false;
    object->Event(UI_EVENT(msgUpdate, 0));
    EXPECT_FALSE(object->IsEnabled());
    delete object;
    displayObject = nullptr;
}

// ---- Adapters ----------------------------------------------------------------------------------

namespace {
std::intptr_t handed = 0;
int Take(std::intptr_t value) {
    handed = value;
    return 1;
}
ArgFnAction* Taker() { return new ArgFnAction(FnRef(&Take), ActionArgs::List(acInt, acPointer)); }
}  // namespace

TEST(Adapters, HandOnOneValueOfTheActionEvent) {
    auto* object = new (ToolkitHeap()) UI_OBJECT(0, 0, 4, 1);
    auto* other = new (ToolkitHeap()) UI_OBJECT(0, 0, 4, 1);
    object->SetUserData(7);
    other->SetUserData(8);
    other->SetSelected(true);
    ActionEvent ae(object, UI_EVENT(msgSelect, 0x55, static_cast<void*>(other)), msgSelect);
    struct Case {
        AdapterKind kind;
        std::intptr_t expected;
    };
    const Case cases[] = {
        {AdapterKind::UserData, 7},
        {AdapterKind::DataWord, reinterpret_cast<std::intptr_t>(other)},
        {AdapterKind::Object, reinterpret_cast<std::intptr_t>(object)},
        {AdapterKind::DataObjectUserData, 8},
        {AdapterKind::RawCode, 0x55},
        {AdapterKind::StoredValue, 1234},
        {AdapterKind::DataObjectRoot, reinterpret_cast<std::intptr_t>(other)},
    };
    for (const Case& c : cases) {
        AdapterAction adapter(c.kind, Taker(), 1234);
        handed = -99;
        ActionCall(&adapter, &ae);
        EXPECT_EQ(handed, c.expected) << static_cast<int>(c.kind);
    }
    std::int32_t stored = 0;
    std::int32_t selected = 0;
    AdapterAction storeSelected(AdapterKind::StoreSelected, &selected);
    ActionCall(&storeSelected, &ae);
    AdapterAction storeData(AdapterKind::StoreUserData, &stored);
    ActionCall(&storeData, &ae);
    EXPECT_EQ(stored, 8);
    EXPECT_EQ(selected, 1);
    delete object;
    delete other;
}

// ---- Spy trace ---------------------------------------------------------------------------------

TEST(SpyTraceFile, LinesAreIndentedFourSpacesPerLevel) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("spytest" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    {
        std::ofstream old("spy");
        old << "stale\n";
    }
    // Off: nothing is written and the depth stays.
    SpyTrace::Enter(nullptr, ID_WINDOW, S_CREATE);
    EXPECT_EQ(SpyTrace::Depth(), 0);

    SpyTrace::Start();
    EXPECT_TRUE(SpyTrace::IsOn());
    int a = 0;
    int b = 0;
    SpyTrace::Enter(&a, ID_WINDOW, S_CREATE);
    SpyTrace::Enter(&b, ID_BUTTON, L_SELECT);
    SpyTrace::Leave(&b, L_SELECT);
    SpyTrace::Leave(&a, S_CREATE);
    SpyTrace::Leave(&a, 12345);  // at depth 0 the depth stays 0
    EXPECT_EQ(SpyTrace::Depth(), 0);
    SpyTrace::Enter(&a, 777, -777);  // names the tables lack print as numbers
    SpyTrace::Stop();
    EXPECT_FALSE(SpyTrace::IsOn());

    std::ifstream in("spy");
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    // The address field is 8 upper-case hex digits; mask it.
    const std::string masked = std::regex_replace(
        text.str(), std::regex("^[0-9A-F]{8}", std::regex::multiline), "ADDRESS_");
    EXPECT_EQ(masked,
              "ADDRESS_ window          S_CREATE       \n"
              "ADDRESS_     button          L_SELECT       \n"
              "ADDRESS_     exit            L_SELECT       \n"
              "ADDRESS_ exit            S_CREATE       \n"
              "ADDRESS_ exit            12345          \n"
              "ADDRESS_ 777             -777           \n");
}

// The window manager and its windows trace what they handle: a key and a pointer move reach the
// file as entered and left lines, the window's nested one level below the manager's.
TEST(SpyTraceFile, KeysAndPointerMovesThroughTheWindowManagerAreTraced) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("spydispatch" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::string text;
    {
        Toolkit tk;
        UI_WINDOW* window = tk.Window("A", Region{10, 10, 209, 109});
        tk.manager->Add(window);
        SpyTrace::Start();
        tk.manager->Event(Key(0x1E61));
        tk.manager->Event(Pointer(kDrag, 50, 50));
        SpyTrace::Stop();
        // Off again: nothing more is written.
        tk.manager->Event(Key(0x1E62));
        std::ifstream in("spy");
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    const std::string masked =
        std::regex_replace(text, std::regex("^[0-9A-F]{8}", std::regex::multiline), "ADDRESS_");
    // Only the outer lines are pinned: what a window hands on below itself is its own business.
    std::vector<std::string> lines;
    std::istringstream split(masked);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 8u) << masked;
    EXPECT_EQ(lines[0], "ADDRESS_ window_manager  E_KEY          ");
    EXPECT_EQ(lines[1], "ADDRESS_     window          E_KEY          ");
    std::size_t at = 2;
    while (at < lines.size() && lines[at] != "ADDRESS_     exit            E_KEY          ") ++at;
    ASSERT_LT(at + 1, lines.size()) << masked;
    EXPECT_EQ(lines[at + 1], "ADDRESS_ exit            E_KEY          ");
    EXPECT_EQ(lines[at + 2], "ADDRESS_ window_manager  E_MOUSE        ");
    EXPECT_EQ(lines.back(), "ADDRESS_ exit            E_MOUSE        ");
    EXPECT_EQ(masked.find("E_KEY", masked.find("E_MOUSE")), std::string::npos)
        << "a key after the trace stopped was written";
    EXPECT_EQ(SpyTrace::Depth(), 0);
}
