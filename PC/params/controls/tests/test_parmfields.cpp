// Value fields of parameter controls, driven by toolkit events; the parameters are read back.
#include <cmath>
#include <string>
#include <vector>

#include "PC/params/controls/parmfields.h"
#include "PC/params/dynparm.h"
#include "PC/params/meas.h"
#include "PC/params/units.h"
#include "PC/toolkit/menus/menuentry.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "PC/toolkit/window/layout.h"

using namespace tkt;

namespace {

const char* const kSpeeds[] = {"Off", "Slow", "Medium", "Fast", nullptr};

// The raw code of a plain character key.
int CharCode(char c) { return static_cast<unsigned char>(c); }

// Stands in for a parameter control: takes the gui's value-field refresh (it carries the
// control's number ID) and hands it to its fields.
class FieldRow : public Dialog {
public:
    FieldRow() : Dialog("Fields", DF_KEEP, 0) {}
    int Event(const UI_EVENT& event) override {
        if (event.type == msgUpdate) {
            for (UI_OBJECT* o = First(); o; o = static_cast<UI_OBJECT*>(o->Next())) o->Event(event);
            return msgUpdate;
        }
        return Dialog::Event(event);
    }
};

class ParmFieldTest : public DialogTest {
protected:
    void SetUp() override {
        ParmSelector::ResetClickMemory();
        ParmNumberField::ResetClickMemory();
    }
    LayoutItem* Item(int widthPixels = 120) {
        return new (ToolkitHeap()) ColumnLayout(widthPixels, LS_OBJECT);
    }
    // A dialog that the gui's refresh reaches (its number ID is the control's).
    FieldRow* Row() {
        auto* row = new (ToolkitHeap()) FieldRow;
        row->numberID = idParmControl;
        return row;
    }
    void Show(FieldRow* row) {
        gui->PutUp(row);
        Pump();
    }
    void Close(FieldRow* row) {
        gui->TakeDown(row);
        delete row;
    }
    // A key sent to the field the way its window passes it on.
    static int Press(UI_OBJECT* field, int rawCode, int shift = 0) {
        return field->Event(Key(rawCode, shift));
    }
    static void Type(UI_OBJECT* field, const char* text) {
        for (const char* c = text; *c; ++c) Press(field, CharCode(*c));
    }
    static int Click(UI_OBJECT* field) {
        const int x = (field->screenRegion.left + field->screenRegion.right) / 2;
        const int y = (field->screenRegion.top + field->screenRegion.bottom) / 2;
        const int answer = field->Event(Pointer(kPress, x, y));
        field->Event(Pointer(kRelease, x, y));
        return answer;
    }
};

struct SelectParm {
    parm_select p{nullptr};
    SelectParm(int index = 0) {
        p.SetItems(kSpeeds);
        p.SetIndexRaw(index);
        p.SetLabelText("Speed");
    }
};

}  // namespace

// ---- Shared helpers -------------------------------------------------------------------------------

TEST(ParmFieldHelpers, SourceLookupFallsBackToTheDummyParameter) {
    parm_long value(nullptr);
    ConstAddressAction address(&value);
    ConstAddressAction none(nullptr);
    EXPECT_EQ(ParmFieldParameter(&address), &value);
    EXPECT_EQ(ParmFieldParameter(&none), &dummyParm);
    EXPECT_EQ(ParmFieldParameter(nullptr), &dummyParm);
    EXPECT_EQ(dummyParm.Type(), 0);
    // An action answering something other than an address gives no parameter either.
    LambdaAction number([](const std::byte*) { return 5; });
    EXPECT_EQ(ParmFieldParameter(&number), &dummyParm);
}

TEST(ParmFieldHelpers, EnableConditionWinsOverTheParametersOwnAnswer) {
    ParmValue v(nullptr);
    ConstAddressAction source(&v);
    bool enabled = false;
    LambdaAction condition([&](const std::byte*) { return enabled ? 1 : 0; });
    EXPECT_TRUE(ParmFieldEnabled(&source, nullptr));  // a measured value always has one
    EXPECT_FALSE(ParmFieldEnabled(&source, &condition));
    enabled = true;
    EXPECT_TRUE(ParmFieldEnabled(&source, &condition));
    EXPECT_EQ(ParmFieldEnabled(nullptr, nullptr), dummyParm.HasValue());
}

// ---- Selector -------------------------------------------------------------------------------------

using ParmFieldSelector = ParmFieldTest;

TEST_F(ParmFieldSelector, ArrowsStepCyclicallyAndWriteAtOnce) {
    SelectParm s(3);
    int calls = 0;
    Run([&] {
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmSelector(Item(), &s.p, Counter(calls), nullptr);
        row->Add(field);
        Show(row);
        EXPECT_STREQ(field->Text(), "Fast");
        EXPECT_EQ(field->ItemCount(), 4);
        Press(field, kRight);  // from the last choice to the first
        EXPECT_EQ(s.p.StoredIndex(), 0);
        EXPECT_STREQ(field->Text(), "Off");
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(gui->UpdatePending());
        Press(field, kLeft);  // and back round
        EXPECT_EQ(s.p.StoredIndex(), 3);
        Press(field, kLeft);
        EXPECT_EQ(s.p.StoredIndex(), 2);
        EXPECT_STREQ(field->Text(), "Medium");
        EXPECT_EQ(calls, 3);
        EXPECT_FALSE(s.p.IsTemporary());
        // Letters never type over the choice; Ctrl and Alt keys go back to the window.
        Press(field, CharCode('x'));
        EXPECT_STREQ(field->Text(), "Medium");
        EXPECT_EQ(Press(field, CharCode('x'), 4), S_UNKNOWN);
        EXPECT_EQ(field->Event(Key(kEnter)), S_UNKNOWN);
        EXPECT_EQ(field->Event(Key(kEscape)), S_UNKNOWN);
        Close(row);
    });
}

TEST_F(ParmFieldSelector, MenuOpensShiftedByTheCurrentIndexAndChoosingWrites) {
    SelectParm s(2);
    int calls = 0;
    Run([&] {
        FieldRow* row = Row();
        row->Add(new (ToolkitHeap()) Label(Item(), "spacer"));
        row->Add(new (ToolkitHeap()) Label(Item(), "spacer"));
        row->Add(new (ToolkitHeap()) Label(Item(), "spacer"));
        row->Add(new (ToolkitHeap()) Label(Item(), "spacer"));
        auto* field = new (ToolkitHeap()) ParmSelector(Item(), &s.p, Counter(calls), nullptr);
        row->Add(field);
        Show(row);
        ASSERT_STREQ(field->Text(), "Medium");
        Press(field, kSpace);
        ParmSelectorMenu* menu = field->Menu();
        ASSERT_EQ(manager->First(), menu);
        std::vector<std::string> texts;
        for (UI_OBJECT* o = menu->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            texts.push_back(static_cast<UI_BUTTON*>(o)->Text());
        EXPECT_EQ(texts, (std::vector<std::string>{"Off", "Slow", "Medium", "Fast"}));
        const int itemHeight = menu->First()->relative.Height();
        ASSERT_GT(itemHeight, 0);
        ASSERT_GE(field->screenRegion.top, 2 * itemHeight)
            << "the field must lie low enough to show the shift";
        EXPECT_EQ(menu->relative.top, field->screenRegion.top - 2 * itemHeight);
        EXPECT_EQ(menu->relative.left, field->screenRegion.left);
        UI_OBJECT* third = static_cast<UI_OBJECT*>(menu->First()->Next()->Next());
        EXPECT_TRUE(third->woStatus & OS_CURRENT);
        EXPECT_EQ(calls, 0);

        // Choosing the first item writes it, runs the call-back and asks for the refresh.
        UI_OBJECT* first = menu->First();
        first->UserFunction(UI_EVENT(L_SELECT, 0), L_SELECT);
        Pump();
        EXPECT_NE(manager->First(), menu);
        EXPECT_EQ(s.p.StoredIndex(), 0);
        EXPECT_STREQ(field->Text(), "Off");
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(s.p.IsChanged());
        Close(row);
    });
}

TEST_F(ParmFieldSelector, ReopeningOnTheShownChoiceChangesNothing) {
    SelectParm s(1);
    int calls = 0;
    Run([&] {
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmSelector(Item(), &s.p, Counter(calls), nullptr);
        row->Add(field);
        Show(row);
        Press(field, kSpace);
        UI_OBJECT* second = static_cast<UI_OBJECT*>(field->Menu()->First()->Next());
        second->UserFunction(UI_EVENT(L_SELECT, 0), L_SELECT);
        EXPECT_EQ(s.p.StoredIndex(), 1);
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(s.p.IsChanged());
        Close(row);
    });
}

// ---- Number field ---------------------------------------------------------------------------------

using ParmFieldNumber = ParmFieldTest;

TEST_F(ParmFieldNumber, ALetterStartsTypingAndEscRestores) {
    parm_long p(nullptr);
    p.SetLimits(0, 1000);
    p.SetValueRaw(42);
    int calls = 0;
    Run([&] {
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmNumberField(Item(), &p, Counter(calls), nullptr);
        row->Add(field);
        Show(row);
        EXPECT_STREQ(field->Text(), "42");
        EXPECT_TRUE(field->stFlags & STF_VIEW_ONLY);
        Press(field, CharCode('q'));
        EXPECT_TRUE(field->IsTyping());
        EXPECT_FALSE(field->stFlags & STF_VIEW_ONLY);
        EXPECT_STREQ(field->Text(), "q");
        // A refresh while typing leaves the typed text alone.
        field->Event(UI_EVENT(msgUpdate, 0));
        EXPECT_STREQ(field->Text(), "q");
        EXPECT_EQ(field->Event(Key(kEscape)), L_CANCEL);
        EXPECT_FALSE(field->IsTyping());
        EXPECT_TRUE(field->stFlags & STF_VIEW_ONLY);
        EXPECT_STREQ(field->Text(), "42");
        EXPECT_EQ(p.StoredValue(), 42);
        EXPECT_EQ(calls, 0);
        // Esc and Enter while idle belong to the dialog.
        EXPECT_EQ(field->Event(Key(kEscape)), S_UNKNOWN);
        EXPECT_EQ(field->Event(Key(kEnter)), S_UNKNOWN);
        // The grave accent runs the call-back and nothing else.
        Press(field, CharCode('`'));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(field->IsTyping());
        EXPECT_EQ(Press(field, CharCode('c'), 4), S_UNKNOWN);
        EXPECT_FALSE(field->IsTyping());
        Close(row);
    });
}

TEST_F(ParmFieldNumber, EnterWritesThroughTheValueTypeAndEveryFieldAgrees) {
    ParmValue v("Height", nullptr, nullptr);
    v.SetRaw(Meas(2.0, "um"));
    int calls = 0;
    int otherCalls = 0;
    Run([&] {
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmNumberField(Item(), &v, Counter(calls), nullptr);
        auto* other = new (ToolkitHeap()) ParmNumberField(Item(), &v, Counter(otherCalls), nullptr);
        row->Add(field);
        row->Add(other);
        Show(row);
        const std::string before = other->Text();
        Type(field, "500nm");
        EXPECT_STREQ(field->Text(), "500nm");
        EXPECT_EQ(field->Event(Key(kEnter)), L_ENTER);
        EXPECT_FALSE(field->IsTyping());
        EXPECT_NEAR(v.Get(Units("nm")).Value(), 500.0, 1e-3);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(gui->UpdatePending());
        EXPECT_STREQ(other->Text(), before.c_str());  // not yet: the gui's refresh does it
        Pump();
        EXPECT_STREQ(other->Text(), field->Text());
        EXPECT_NE(before, other->Text());
        EXPECT_EQ(otherCalls, 0);  // the gui's own refresh does not notify
        EXPECT_EQ(calls, 1);

        // Whole units, and a value that does not change, runs no call-back.
        Type(field, "2m");
        field->Event(Key(kEnter));
        EXPECT_NEAR(v.Get(Units("m")).Value(), 2.0, 1e-6);
        EXPECT_EQ(calls, 2);
        Type(field, "2m");
        field->Event(Key(kEnter));
        EXPECT_EQ(calls, 2);
        Close(row);
    });
}

TEST_F(ParmFieldNumber, LosingTheFocusAcceptsWhatWasTyped) {
    parm_long p(nullptr);
    p.SetLimits(0, 100);
    p.SetValueRaw(5);
    int calls = 0;
    Run([&] {
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmNumberField(Item(), &p, Counter(calls), nullptr);
        row->Add(field);
        Show(row);
        Type(field, "250");
        field->Event(UI_EVENT(S_NON_CURRENT, 0));
        EXPECT_FALSE(field->IsTyping());
        EXPECT_EQ(p.StoredValue(), 100);  // clamped by the parameter
        EXPECT_STREQ(field->Text(), "100");
        EXPECT_EQ(calls, 1);
        Close(row);
    });
}

TEST_F(ParmFieldNumber, ArrowsStepTheValue) {
    parm_long p(nullptr);
    p.SetLimits(0, 100);
    p.SetSteps(0, 1, 1);
    p.SetValueRaw(10);
    int calls = 0;
    Run([&] {
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmNumberField(Item(), &p, Counter(calls), nullptr);
        row->Add(field);
        Show(row);
        Press(field, kRight);
        EXPECT_EQ(p.StoredValue(), 11);
        EXPECT_STREQ(field->Text(), "11");
        Press(field, kLeft);
        Press(field, kLeft);
        EXPECT_EQ(p.StoredValue(), 9);
        EXPECT_EQ(calls, 3);
        EXPECT_FALSE(p.IsTemporary());
        // While typing the arrows move the cursor instead.
        Type(field, "77");
        Press(field, kLeft);
        EXPECT_EQ(p.StoredValue(), 9);
        EXPECT_EQ(field->cursor, 1);
        Close(row);
    });
}

TEST_F(ParmFieldNumber, DoubleClickWithinTheIntervalRunsTheCallBack) {
    parm_long p(nullptr);
    p.SetValueRaw(3);
    int calls = 0;
    int otherCalls = 0;
    Run([&] {
        UiTestClock clock(100000);
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmNumberField(Item(), &p, Counter(calls), nullptr);
        auto* other = new (ToolkitHeap()) ParmNumberField(Item(), &p, Counter(otherCalls), nullptr);
        row->Add(field);
        row->Add(other);
        Show(row);
        Click(field);
        EXPECT_TRUE(field->IsAdjusting());
        // The motion with the button up ends adjusting and gives the pointer back.
        PointerRecord up{0, 0, 0, 0, 0, 1};
        field->OnMotion(&up);
        EXPECT_FALSE(field->IsAdjusting());
        clock.Advance(49);
        Click(field);
        EXPECT_EQ(calls, 1);
        // The pair is used up: a third click starts again.
        clock.Advance(10);
        Click(field);
        EXPECT_EQ(calls, 1);
        field->OnMotion(&up);
        // Too slow.
        clock.Advance(50);
        Click(field);
        EXPECT_EQ(calls, 1);
        field->OnMotion(&up);
        // Two different fields never make a double click.
        clock.Advance(5);
        Click(other);
        other->OnMotion(&up);
        EXPECT_EQ(calls + otherCalls, 1);
        Close(row);
    });
}

TEST_F(ParmFieldNumber, DraggingAdjustsAndTheReleaseAccepts) {
    parm_long p(nullptr);
    p.SetLimits(0, 1000);
    p.SetSteps(0, 1, 1);
    p.SetValueRaw(100);
    int calls = 0;
    Run([&] {
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmNumberField(Item(), &p, Counter(calls), nullptr);
        row->Add(field);
        Show(row);
        Click(field);
        ASSERT_TRUE(field->IsAdjusting());
        // The parameter's step divisor (20) takes 21 counts to a step.
        PointerRecord small{0, 0, 20, 7, PR_LEFT_DOWN, 1};
        field->OnMotion(&small);
        EXPECT_FALSE(p.IsTemporary());
        PointerRecord drag{0, 0, 22, 7, PR_LEFT_DOWN, 1};
        field->OnMotion(&drag);
        EXPECT_EQ(p.StoredValue(), 100);  // still temporary
        EXPECT_TRUE(p.IsTemporary());
        EXPECT_STRNE(field->Text(), "100");
        const std::string shown = field->Text();
        PointerRecord up{0, 0, 0, 0, 0, 1};
        field->OnMotion(&up);
        EXPECT_FALSE(field->IsAdjusting());
        EXPECT_FALSE(p.IsTemporary());
        EXPECT_EQ(p.StoredValue(), 102);
        EXPECT_EQ(shown, "102");
        EXPECT_EQ(calls, 1);
        Close(row);
    });
}

// ---- Text field -----------------------------------------------------------------------------------

using ParmFieldText = ParmFieldTest;

TEST_F(ParmFieldText, EnterWithoutAnEditBelongsToTheDialog) {
    parm_text t(nullptr, 20);
    t.SetText("alpha");
    int calls = 0;
    Run([&] {
        DebugText log;
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmTextField(Item(), &t, Counter(calls), nullptr);
        auto* other = new (ToolkitHeap()) ParmTextField(Item(), &t, nullptr, nullptr);
        row->Add(field);
        row->Add(other);
        Show(row);
        EXPECT_STREQ(field->Text(), "alpha");
        EXPECT_EQ(field->Event(Key(kEnter)), S_UNKNOWN);
        EXPECT_EQ(field->Event(Key(kEscape)), S_UNKNOWN);
        EXPECT_EQ(calls, 0);

        field->cursor = field->length;
        field->markBegin = field->markEnd = -1;
        Type(field, "2");
        EXPECT_STREQ(field->Text(), "alpha2");
        EXPECT_EQ(field->Event(Key(kEnter)), L_ENTER);
        EXPECT_STREQ(t.GetText(), "alpha2");
        EXPECT_EQ(calls, 1);
        EXPECT_NE(DebugText::Text().find("tp changed\n"), std::string::npos);
        EXPECT_EQ(field->Event(Key(kEnter)), S_UNKNOWN);  // the edit was used up
        Pump();
        EXPECT_STREQ(other->Text(), "alpha2");

        // Esc after an edit shows the parameter's text again.
        field->cursor = field->length;
        field->markBegin = field->markEnd = -1;
        Type(field, "x");
        EXPECT_EQ(field->Event(Key(kEscape)), L_CANCEL);
        EXPECT_STREQ(field->Text(), "alpha2");
        EXPECT_STREQ(t.GetText(), "alpha2");
        EXPECT_EQ(calls, 1);
        Close(row);
    });
}

// ---- Enable state and linked colours ---------------------------------------------------------------

using ParmFieldState = ParmFieldTest;

TEST_F(ParmFieldState, EnableConditionGreysAtTheNextRefresh) {
    SelectParm s;
    parm_long p(nullptr);
    parm_text t(nullptr, 10);
    bool enabled = true;
    Run([&] {
        FieldRow* row = Row();
        auto condition = [&] { return Lambda([&](const std::byte*) { return enabled ? 1 : 0; }); };
        UI_OBJECT* fields[] = {
            new (ToolkitHeap()) ParmSelector(Item(), &s.p, nullptr, condition()),
            new (ToolkitHeap()) ParmNumberField(Item(), &p, nullptr, condition()),
            new (ToolkitHeap()) ParmTextField(Item(), &t, nullptr, condition()),
        };
        for (UI_OBJECT* f : fields) row->Add(f);
        Show(row);
        for (UI_OBJECT* f : fields) EXPECT_FALSE(f->woFlags & OF_DISABLED);
        enabled = false;
        for (UI_OBJECT* f : fields)
            EXPECT_FALSE(f->woFlags & OF_DISABLED) << "not before the refresh";
        gui->RequestUpdate();
        Pump();
        for (UI_OBJECT* f : fields) EXPECT_TRUE(f->woFlags & OF_DISABLED);
        enabled = true;
        gui->RequestUpdate();
        Pump();
        for (UI_OBJECT* f : fields) EXPECT_FALSE(f->woFlags & OF_DISABLED);
        Close(row);
    });
}

TEST_F(ParmFieldState, FieldsStartDisabledWhenTheConditionSaysSo) {
    parm_long p(nullptr);
    Run([&] {
        auto* field = new (ToolkitHeap())
            ParmNumberField(Item(), &p, nullptr, Lambda([](const std::byte*) { return 0; }));
        EXPECT_TRUE(field->woFlags & OF_DISABLED);
        EXPECT_TRUE(field->stateWord & kParmFieldOption);
        delete field;
    });
}

TEST_F(ParmFieldState, LinkedParameterDrawsInTheLinkedColoursAndKeepsItsFlags) {
    ParmValue target("Master gain", nullptr, nullptr);
    target.SetRaw(Meas(5.0, "V"));
    ParmValue v("Gain", nullptr, nullptr);
    v.SetRaw(Meas(1.0, "V"));
    v.SetLinkTarget(&target);
    int calls = 0;
    Run([&] {
        FieldRow* row = Row();
        auto* field = new (ToolkitHeap()) ParmNumberField(Item(), &v, Counter(calls), nullptr);
        row->Add(field);
        Show(row);
        std::int16_t ids[5];
        SearchIds(field->typeIDs, 0, ids);
        const UI_PALETTE linked = *MapTableFind(paletteMapTable, PM_NON_SELECTABLE, ids);

        field->Event(UI_EVENT(S_CURRENT, 0));
        ASSERT_NE(field->palette, nullptr);
        const UI_PALETTE plain = *field->palette;
        const UI_PALETTE_MAP* ownMap = field->paletteMap;
        ASSERT_FALSE(plain == linked) << "the test needs distinct colours";

        v.SetLinked(true);
        v.ClearChanged();
        v.MarkSet(false);
        // The link toggle's refresh (raw code 1) notifies once and repaints.
        field->Event(UI_EVENT(msgUpdate, 1));
        EXPECT_EQ(calls, 1);
        field->Event(UI_EVENT(S_CURRENT, 0));
        EXPECT_TRUE(*field->palette == linked);
        EXPECT_EQ(field->paletteMap, ownMap);  // its own colours back after drawing
        // Reading the value text unlinked for a moment left the flags alone.
        EXPECT_TRUE(v.IsLinked());
        EXPECT_FALSE(v.IsChanged());
        EXPECT_FALSE(v.IsSet());

        v.SetLinked(false);
        field->Event(UI_EVENT(msgUpdate, 0));
        field->Event(UI_EVENT(S_CURRENT, 0));
        EXPECT_TRUE(*field->palette == plain);
        Close(row);
    });
}

TEST_F(ParmFieldState, FieldWithoutParameterShowsNothingAndSurvives) {
    Run([&] {
        FieldRow* row = Row();
        auto* number = new (ToolkitHeap())
            ParmNumberField(Item(), static_cast<parm*>(nullptr), nullptr, nullptr);
        auto* selector =
            new (ToolkitHeap()) ParmSelector(Item(), static_cast<parm*>(nullptr), nullptr, nullptr);
        row->Add(number);
        row->Add(selector);
        Show(row);
        Press(number, kRight);
        Press(selector, kRight);
        EXPECT_EQ(number->Parameter(), &dummyParm);
        EXPECT_STREQ(selector->Text(), "");
        Close(row);
    });
}
