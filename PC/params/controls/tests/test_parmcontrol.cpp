// Parameter controls: the row they build (value field by kind and width, label and colon, link
// lamp or its space, the widest-choice selector), the link toggled by "=" and by a click, the
// enable state at refresh, a source that follows a replaced parameter, the name queries, and
// edits written at once and shown by every control on the parameter. The headless tests drive
// the controls with toolkit events on the core thread; one offscreen screenshot of a dialog of
// controls is compared with a golden image (golden/parm_controls.png).
//
// Regenerating the golden: QUILL_UPDATE_GOLDEN=1 ctest -R ParmControlScreenshot, then look at
// the new image before keeping it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "PC/hardware/dadikeywords.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/params/controls/parmfields.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

using namespace tkt;

namespace {

const char* const kModes[] = {"Contact", "Tapping mode", "Lift", nullptr};

// Parameters as a list would hold them, without a list.
struct TextParm : parm_text {
    explicit TextParm(const char* label) : parm_text(nullptr, 20) { SetLabelText(label); }
};
struct LongParm : parm_long {
    explicit LongParm(const char* label, int value = 0) : parm_long(nullptr) {
        SetLabelText(label);
        SetLimits(-1000, 1000);
        SetValueRaw(value);
    }
};
struct FloatParm : parm_float {
    explicit FloatParm(const char* label) : parm_float(nullptr) { SetLabelText(label); }
};
struct SelectParm : parm_select {
    explicit SelectParm(const char* label) : parm_select(nullptr) {
        SetLabelText(label);
        SetItems(kModes);
    }
};

// An Action that answers whatever parameter `target` points at now.
class PointerSource : public Action {
public:
    explicit PointerSource(parm** target) : target_(target) {}
    void Do(const std::byte*, ActionValue& result) override {
        result.SetType(acPointer);
        result.SetPointer(*target_);
    }

private:
    parm** target_;
};

// An enable condition over a flag of the test.
class FlagCondition : public Action {
public:
    explicit FlagCondition(bool* flag) : flag_(flag) {}
    void Do(const std::byte*, ActionValue& result) override {
        result.SetType(acInt);
        result.SetInt(*flag_ ? 1 : 0);
    }

private:
    bool* flag_;
};

class Throwing : public Action {
public:
    explicit Throwing(bool standard) : standard_(standard) {}
    void Do(const std::byte*, ActionValue&) override {
        if (standard_) throw std::runtime_error("no list");
        throw 42;
    }

private:
    bool standard_;
};

const char* Answer(UI_OBJECT* o, int message) {
    const char* answer = nullptr;
    UI_EVENT e(message, 0);
    SetTextAnswer(e, &answer);
    o->Event(e);
    return answer;
}

bool Disabled(const UI_OBJECT* o) { return (o->stateWord & OPT_DISABLED) != 0; }

// The layout items of the control that place nothing (the lamp's space).
int EmptyItemWidth(const ParmControl* c) {
    for (LayoutItem* i = c->Layout()->FirstChild(); i; i = i->Next())
        if (!i->Object()) return i->widthCode;
    return -1;
}

int changedCalls = 0;
int CountChange() { return ++changedCalls; }

class ParmControlTest : public DialogTest {
protected:
    // A dialog holding the controls, put up (and laid out).
    Dialog* Show(std::initializer_list<UI_OBJECT*> controls) {
        auto* d = new (ToolkitHeap()) Dialog("Parameters", DF_KEEP, 0);
        for (UI_OBJECT* c : controls) d->Add(c);
        gui->PutUp(d);
        return d;
    }
    void Close(Dialog* d) {
        gui->TakeDown(d);
        delete d;
    }
    std::string Shown(const ParmControl* c) {
        auto* field = dynamic_cast<UI_STRING*>(c->ValueField());
        return field && field->Text() ? field->Text() : "";
    }
};

}  // namespace

// ---- The row --------------------------------------------------------------------------------------------

TEST_F(ParmControlTest, ValueFieldKindAndWidthFollowTypeAndFlags) {
    struct Case {
        int flags;
        int cells;
    };
    const Case widths[] = {{0, 12},
                           {PCF_WIDTH_14, 14},
                           {PCF_WIDTH_16, 16},
                           {PCF_WIDTH_16 | PCF_WIDTH_14, 16},
                           {PCF_WIDTH_25, 25},
                           {PCF_WIDTH_25 | PCF_WIDTH_14, 25},
                           {PCF_WIDTH_25 | PCF_WIDTH_16, 25}};
    Run([&] {
        TextParm text("Name");
        for (const Case& c : widths) {
            auto* control = new (ToolkitHeap()) ParmControl(&text, 0, c.flags, 0);
            Dialog* d = Show({control});
            ASSERT_NE(dynamic_cast<ParmTextField*>(control->ValueField()), nullptr);
            EXPECT_EQ(control->ValueField()->Layout()->widthCode, c.cells * 8) << c.flags;
            EXPECT_EQ(control->ValueField()->relative.Width(), c.cells * 8) << c.flags;
            Close(d);
        }
        LongParm number("Gain");
        FloatParm real("Rate");
        SelectParm choice("Mode");
        parm plain(nullptr);
        plain.SetLabelText("Plain");
        auto* a = new (ToolkitHeap()) ParmControl(&number);
        auto* b = new (ToolkitHeap()) ParmControl(&real);
        auto* s = new (ToolkitHeap()) ParmControl(&choice);
        auto* p = new (ToolkitHeap()) ParmControl(&plain);
        EXPECT_NE(dynamic_cast<ParmNumberField*>(a->ValueField()), nullptr);
        EXPECT_NE(dynamic_cast<ParmNumberField*>(b->ValueField()), nullptr);
        EXPECT_NE(dynamic_cast<ParmSelector*>(s->ValueField()), nullptr);
        // A plain parameter has no value to show: the label alone.
        EXPECT_EQ(p->ValueField(), nullptr);
        ASSERT_NE(p->LabelObject(), nullptr);
        EXPECT_STREQ(p->LabelObject()->Text(), "Plain:");
        for (ParmControl* c : {a, b, s, p}) {
            EXPECT_EQ(c->NumberID(), idParmControl);
            EXPECT_EQ(c->typeIDs[0], idParmControl);
            EXPECT_EQ(c->typeIDs[1], ID_WINDOW);
            delete c;
        }
    });
}

TEST_F(ParmControlTest, LabelTakesAColonUnlessFlag32) {
    Run([&] {
        TextParm labelled("Gain");
        TextParm bare(nullptr);
        struct Case {
            const char* given;
            parm* p;
            int flags;
            const char* shown;  // null: no label object
        };
        const std::string longText(100, 'x');
        const Case cases[] = {
            {nullptr, &labelled, 0, "Gain:"},    {nullptr, &labelled, PCF_NO_COLON, "Gain"},
            {"Offset", &labelled, 0, "Offset:"}, {"Offset", &labelled, PCF_NO_COLON, "Offset"},
            {nullptr, &bare, 0, nullptr},        {"", &bare, 0, nullptr},
        };
        for (const Case& c : cases) {
            auto* control = c.given ? new (ToolkitHeap()) ParmControl(c.given, c.p, 0, c.flags, 0)
                                    : new (ToolkitHeap()) ParmControl(c.p, 0, c.flags, 0);
            if (c.shown) {
                ASSERT_NE(control->LabelObject(), nullptr) << c.shown;
                EXPECT_STREQ(control->LabelObject()->Text(), c.shown);
                EXPECT_EQ(control->First(), control->LabelObject());
            } else {
                EXPECT_EQ(control->LabelObject(), nullptr);
                EXPECT_EQ(control->First(), control->ValueField());
            }
            delete control;
        }
        // A long label is cut: 79 characters with its colon, 79 without.
        auto* cut = new (ToolkitHeap()) ParmControl(longText.c_str(), &labelled);
        EXPECT_EQ(std::string(cut->LabelObject()->Text()), std::string(78, 'x') + ":");
        delete cut;
        cut = new (ToolkitHeap()) ParmControl(longText.c_str(), &labelled, 0, PCF_NO_COLON, 0);
        EXPECT_EQ(std::string(cut->LabelObject()->Text()), std::string(79, 'x'));
        delete cut;
    });
}

TEST_F(ParmControlTest, SelectorAsWideAsItsWidestChoice) {
    Run([&] {
        SelectParm choice("Mode");
        choice.SetIndexRaw(2);
        // The widest choice, "Tapping mode", is 12 cells of 8 pixels; the width bits do not count.
        for (int flags : {PCF_WIDEST_CHOICE, PCF_WIDEST_CHOICE | PCF_WIDTH_25}) {
            auto* control = new (ToolkitHeap()) ParmControl(&choice, 0, flags, 0);
            EXPECT_EQ(control->ValueField()->Layout()->widthCode, 12 * 8 + 10) << flags;
            // The measuring leaves the parameter as it was.
            EXPECT_EQ(choice.StoredIndex(), 2);
            EXPECT_FALSE(choice.IsTemporary());
            delete control;
        }
        // An index beyond the choices does not keep the measuring going for ever.
        choice.SetIndexRaw(7);
        auto* control = new (ToolkitHeap()) ParmControl(&choice, 0, PCF_WIDEST_CHOICE, 0);
        EXPECT_EQ(control->ValueField()->Layout()->widthCode, 12 * 8 + 10);
        delete control;
        // Flag 64 means nothing to a number.
        LongParm number("Gain");
        control = new (ToolkitHeap()) ParmControl(&number, 0, PCF_WIDEST_CHOICE, 0);
        EXPECT_EQ(control->ValueField()->Layout()->widthCode, 12 * 8);
        delete control;
    });
}

// ---- The link lamp ----------------------------------------------------------------------------------------

TEST_F(ParmControlTest, LampOnlyWithALinkTargetAndASpaceForFlag16) {
    Run([&] {
        LongParm target("Target");
        LongParm linked("Linked");
        linked.SetLinkTarget(&target);
        linked.SetLinked(true);
        LongParm alone("Alone");

        auto* withLamp = new (ToolkitHeap()) ParmControl(&linked);
        ASSERT_NE(withLamp->LinkBox(), nullptr);
        EXPECT_EQ(withLamp->LinkBox()->Images(), &linkLampBitmaps);
        EXPECT_TRUE(withLamp->LinkBox()->IsSelected());
        EXPECT_TRUE(withLamp->LinkBox()->stateWord & OPT_NOT_SELECTABLE);
        EXPECT_EQ(withLamp->Last(), withLamp->LinkBox());
        delete withLamp;

        auto* none = new (ToolkitHeap()) ParmControl(&alone);
        EXPECT_EQ(none->LinkBox(), nullptr);
        EXPECT_EQ(EmptyItemWidth(none), -1);
        delete none;
        auto* spaced = new (ToolkitHeap()) ParmControl(&alone, 0, PCF_LAMP_SPACE, 0);
        EXPECT_EQ(spaced->LinkBox(), nullptr);
        EXPECT_EQ(EmptyItemWidth(spaced), 10);
        delete spaced;

        // The lamp's pictures: lit when unlinked, dark when linked, a plain disc when disabled.
        EXPECT_EQ(linkLampBitmaps.Width(), 10);
        EXPECT_EQ(linkLampBitmaps.Height(), 10);
        const UI_BITMAP* lit = linkLampBitmaps.Slot(BIS_NORMAL);
        const UI_BITMAP* dark = linkLampBitmaps.Slot(BIS_SELECTED);
        const UI_BITMAP* disc = linkLampBitmaps.Slot(BIS_DISABLED);
        EXPECT_EQ(linkLampBitmaps.Slot(BIS_CURRENT), lit);
        EXPECT_EQ(linkLampBitmaps.Slot(BIS_PRESSED), lit);
        EXPECT_EQ(linkLampBitmaps.Slot(BIS_SELECTED_PRESSED), dark);
        EXPECT_EQ(linkLampBitmaps.Slot(BIS_DISABLED_SELECTED), disc);
        for (const UI_BITMAP* b : {lit, dark, disc}) {
            for (int corner : {0, 9, 90, 99}) EXPECT_EQ(b->pixels[corner], -1);
        }
        EXPECT_EQ(lit->pixels[45], 2);
        EXPECT_EQ(dark->pixels[45], 8);
        EXPECT_EQ(disc->pixels[45], 7);
        EXPECT_EQ(lit->pixels[12], 7);  // the highlight
    });
}

TEST_F(ParmControlTest, EqualsKeyAndClickSwitchTheLink) {
    Run([&] {
        LongParm target("Target", 5);
        LongParm own("Own", 9);
        own.SetLinkTarget(&target);
        changedCalls = 0;
        auto* control = new (ToolkitHeap()) ParmControl(&own, &CountChange);
        Dialog* d = Show({control});
        ASSERT_NE(control->LinkBox(), nullptr);
        EXPECT_FALSE(control->LinkBox()->IsSelected());
        own.ClearChanged();

        control->Event(Key('='));
        EXPECT_TRUE(own.IsLinked());
        EXPECT_TRUE(control->IsLinked());
        EXPECT_TRUE(own.IsChanged());
        EXPECT_TRUE(own.IsSet());
        EXPECT_TRUE(control->LinkBox()->IsSelected());
        // The notifying refresh ran the change function (in a fiber of its own).
        EXPECT_TRUE(PumpUntil([] { return changedCalls > 0; }));

        control->Event(Key('='));
        EXPECT_FALSE(own.IsLinked());
        EXPECT_FALSE(control->LinkBox()->IsSelected());

        // A click on the lamp.
        const Region r = control->LinkBox()->screenRegion;
        const int x = (r.left + r.right) / 2;
        const int y = (r.top + r.bottom) / 2;
        Post(Pointer(kPress, x, y));
        Post(Pointer(kRelease, x, y));
        Pump();
        EXPECT_TRUE(own.IsLinked());
        EXPECT_TRUE(control->LinkBox()->IsSelected());
        Post(Pointer(kPress, x, y));
        Post(Pointer(kRelease, x, y));
        Pump();
        EXPECT_FALSE(own.IsLinked());
        EXPECT_FALSE(control->LinkBox()->IsSelected());

        // Without a link target "=" is an ordinary key.
        own.SetLinkTarget(nullptr);
        control->Event(Key('='));
        EXPECT_FALSE(own.IsLinked());
        Close(d);
    });
}

// ---- Enable state ----------------------------------------------------------------------------------------

TEST_F(ParmControlTest, EnableConditionGreysTheRowAtTheNextRefresh) {
    Run([&] {
        LongParm target("Target");
        LongParm own("Gain", 3);
        own.SetLinkTarget(&target);
        bool on = true;
        auto* control =
            new (ToolkitHeap()) ParmControl(&own, nullptr, new (ToolkitHeap()) FlagCondition(&on));
        Dialog* d = Show({control});
        const std::vector<UI_OBJECT*> parts = {control, control->LabelObject(), control->LinkBox()};
        for (UI_OBJECT* o : parts) EXPECT_FALSE(Disabled(o));

        on = false;
        // Nothing changes before the refresh.
        for (UI_OBJECT* o : parts) EXPECT_FALSE(Disabled(o));
        gui->RequestUpdate();
        Pump();
        for (UI_OBJECT* o : parts) EXPECT_TRUE(Disabled(o));
        EXPECT_TRUE(control->ValueField()->woFlags & OF_DISABLED);
        EXPECT_TRUE(control->LabelObject()->IsSelected());  // a label shows disabled so

        on = true;
        gui->RequestUpdate();
        Pump();
        for (UI_OBJECT* o : parts) EXPECT_FALSE(Disabled(o));
        EXPECT_FALSE(control->ValueField()->woFlags & OF_DISABLED);
        Close(d);

        // A control built while the condition is false starts grey.
        on = false;
        control =
            new (ToolkitHeap()) ParmControl(&own, nullptr, new (ToolkitHeap()) FlagCondition(&on));
        EXPECT_TRUE(Disabled(control));
        EXPECT_TRUE(Disabled(control->LabelObject()));
        EXPECT_TRUE(Disabled(control->LinkBox()));
        delete control;
    });
}

// ---- The source ------------------------------------------------------------------------------------------

TEST_F(ParmControlTest, SourceIsFollowedWhenTheParameterIsReplaced) {
    Run([&] {
        LongParm first("First", 11);
        LongParm second("Second", 22);
        parm* current = &first;
        auto* control =
            new (ToolkitHeap()) ParmControl("Value", new (ToolkitHeap()) PointerSource(&current));
        Dialog* d = Show({control});
        gui->RequestUpdate();
        Pump();
        EXPECT_EQ(control->Parameter(), &first);
        EXPECT_EQ(Shown(control), "11");

        current = &second;
        gui->RequestUpdate();
        Pump();
        EXPECT_EQ(control->Parameter(), &second);
        EXPECT_EQ(Shown(control), "22");
        EXPECT_STREQ(Answer(control, msgItemName), "Second");

        // The parameter is gone: dummyParm stands in.
        current = nullptr;
        EXPECT_EQ(control->Parameter(), &dummyParm);
        gui->RequestUpdate();
        Pump();
        Close(d);

        // Built over no parameter at all: the label alone.
        auto* empty =
            new (ToolkitHeap()) ParmControl("Nothing", new (ToolkitHeap()) PointerSource(&current));
        EXPECT_EQ(empty->ValueField(), nullptr);
        EXPECT_STREQ(empty->LabelObject()->Text(), "Nothing:");
        EXPECT_EQ(empty->Event(UI_EVENT(msgUpdate, 0)), S_UNKNOWN);
        delete empty;
    });
}

TEST_F(ParmControlTest, NameQueriesAnswerLabelNameTextOrKeyword) {
    Run([&] {
        LongParm p("Setpoint");
        auto* control = new (ToolkitHeap()) ParmControl(&p);
        EXPECT_STREQ(Answer(control, msgItemName), "Setpoint");
        // No dynamic index: no group name.
        EXPECT_EQ(Answer(control, msgItemGroup), nullptr);
        p.SetHandle(12);
        EXPECT_STREQ(Answer(control, msgItemGroup), DadiKeywordName(12));
        control->SetNameText("Z piezo");
        EXPECT_STREQ(Answer(control, msgItemGroup), "Z piezo");
        // The tab keys belong to the enclosing window.
        EXPECT_EQ(control->Event(UI_EVENT(L_NEXT, 0)), S_UNKNOWN);
        EXPECT_EQ(control->Event(UI_EVENT(L_PREVIOUS, 0)), S_UNKNOWN);
        delete control;
    });
}

TEST_F(ParmControlTest, ExceptionsWhileBuildingAreLoggedAndTheControlKept) {
    Run([&] {
        DebugText log;
        auto* standard =
            new (ToolkitHeap()) ParmControl("Broken", new (ToolkitHeap()) Throwing(true));
        EXPECT_NE(DebugText::Text().find(
                      "ERROR: parmcont ParmControl::Init() exception caught: no list\n"),
                  std::string::npos);
        EXPECT_EQ(standard->ValueField(), nullptr);
        delete standard;
        DebugText::Text().clear();
        auto* other =
            new (ToolkitHeap()) ParmControl("Broken", new (ToolkitHeap()) Throwing(false));
        EXPECT_NE(DebugText::Text().find(
                      "ERROR: parmcont ParmControl::Init(). Default exception caught.\n"),
                  std::string::npos);
        delete other;
    });
}

// ---- Edits ------------------------------------------------------------------------------------------------

TEST_F(ParmControlTest, AnAcceptedEditIsWrittenAtOnceAndEveryControlRedisplays) {
    Run([&] {
        LongParm p("Gain", 7);
        int calls = 0;
        auto* editor = new (ToolkitHeap()) ParmControl(&p, Counter(calls));
        auto* viewer = new (ToolkitHeap()) ParmControl("Again", &p);
        Dialog* d = Show({editor, viewer});
        gui->RequestUpdate();
        Pump();
        EXPECT_EQ(Shown(viewer), "7");

        UI_OBJECT* field = editor->ValueField();
        for (int key : {'4', '2'}) field->Event(Key(key));
        field->Event(Key(kEnter));
        // Written before any refresh.
        EXPECT_EQ(p.StoredValue(), 42);
        EXPECT_GE(calls, 1);
        Pump();
        EXPECT_EQ(Shown(editor), "42");
        EXPECT_EQ(Shown(viewer), "42");
        Close(d);
    });
}

// ---- Screenshot -------------------------------------------------------------------------------------------

TEST(ParmControlScreenshot, DialogOfControlsMatchesTheGolden) {
    tkt::ScreenToolkit kit(480, 320);
    ASSERT_TRUE(kit.Ready());
    static LongParm target("Target", 4);
    static LongParm gain("Gain", 250);
    static FloatParm rate("Rate");
    static SelectParm mode("Mode");
    static TextParm name("Sample");
    static LongParm lamp("Linked", 4);
    gain.SetLinkTarget(&target);
    lamp.SetLinkTarget(&target);
    lamp.SetLinked(true);
    rate.SetValueRaw(1.953f);
    mode.SetIndexRaw(1);
    name.SetText("wafer 7");

    auto* d = new (ToolkitHeap()) Dialog("Parameters", DF_KEEP, 0);
    d->Add(new (ToolkitHeap()) ParmControl(&gain, 0, PCF_LAMP_SPACE, 0));
    d->Add(new (ToolkitHeap()) ParmControl(&lamp, 0, PCF_LAMP_SPACE, 0));
    d->Add(new (ToolkitHeap()) ParmControl(&rate, 0, PCF_LAMP_SPACE | PCF_WIDTH_16, 0));
    d->Add(new (ToolkitHeap()) ParmControl(&mode, 0, PCF_LAMP_SPACE | PCF_WIDEST_CHOICE, 0));
    d->Add(new (ToolkitHeap())
               ParmControl("Sample name", &name, 0, PCF_LAMP_SPACE | PCF_WIDTH_25, 0));
    kit.gui->PutUp(d);
    kit.gui->RequestUpdate();
    kit.gui->Run(true);
    kit.Redisplay();
    const QImage render = kit.Image();
    ASSERT_EQ(render.size(), QSize(480, 320));
    kit.gui->TakeDown(d);
    delete d;

    EXPECT_TRUE(tkt::MatchesScreenGolden(render, PARMCONTROLS_GOLDEN_DIR, PARMCONTROLS_OUTPUT_DIR,
                                         "parm_controls"));
}
