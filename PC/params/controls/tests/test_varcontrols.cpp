// Controls over plain variables: the own parameter starts with the variable unclamped, every
// refresh copies the variable in (clamped), accepted edits are written back at once and then the
// caller's call-back runs; typed lengths convert between micrometres, nanometres and millimetres.
#include <string>
#include <vector>

#include "PC/params/controls/varcontrols.h"
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class VarControlTest : public DialogTest {
protected:
    Dialog* Show(std::initializer_list<UI_OBJECT*> controls) {
        auto* d = new (ToolkitHeap()) Dialog("Variables", DF_KEEP, 0);
        for (UI_OBJECT* c : controls) d->Add(c);
        gui->PutUp(d);
        gui->RequestUpdate();
        Pump();
        return d;
    }
    void Close(Dialog* d) {
        gui->TakeDown(d);
        delete d;
    }
    static std::string Shown(const ParmControl* c) {
        auto* field = dynamic_cast<UI_STRING*>(c->ValueField());
        return field && field->Text() ? field->Text() : "";
    }
    static void Type(ParmControl* c, const char* text) {
        UI_OBJECT* field = c->ValueField();
        for (const char* t = text; *t; ++t) field->Event(Key(static_cast<unsigned char>(*t)));
        field->Event(Key(kEnter));
    }
};

}  // namespace

TEST_F(VarControlTest, LongShowsTheClampedValueAndKeepsTheVariable) {
    Run([&] {
        int variable = 250;
        auto* c = new (ToolkitHeap()) LongParmControl("Gain", &variable, 0, 100);
        // The construction copies without clamping.
        ASSERT_NE(c->LongParameter(), nullptr);
        EXPECT_EQ(c->LongParameter()->StoredValue(), 250);
        EXPECT_EQ(c->Parameter(), c->OwnParameter());
        EXPECT_STREQ(c->LabelObject()->Text(), "Gain:");
        Dialog* d = Show({c});
        EXPECT_EQ(Shown(c), "100");
        EXPECT_EQ(c->LongParameter()->StoredValue(), 100);
        EXPECT_EQ(variable, 250);
        // Changes made elsewhere appear at the next refresh.
        variable = 42;
        gui->RequestUpdate();
        Pump();
        EXPECT_EQ(Shown(c), "42");
        EXPECT_EQ(variable, 42);
        Close(d);
    });
}

TEST_F(VarControlTest, AcceptedEditWritesTheVariableThenRunsTheCallBack) {
    Run([&] {
        int variable = 250;
        std::vector<int> seen;
        Action* user = Lambda([&](const std::byte*) {
            seen.push_back(variable);
            return 1;
        });
        auto* c = new (ToolkitHeap()) LongParmControl("Gain", &variable, 0, 100, user);
        auto* other = new (ToolkitHeap()) LongParmControl("Same", &variable, 0, 100);
        Dialog* d = Show({c, other});
        EXPECT_TRUE(seen.empty());
        Type(c, "60");
        // Written at once, and the call-back saw the new value.
        EXPECT_EQ(variable, 60);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 60);
        Pump();
        EXPECT_EQ(Shown(other), "60");
        // Typed beyond the limits: the parameter clamps, the variable follows.
        Type(c, "500");
        EXPECT_EQ(variable, 100);
        Close(d);
    });
}

TEST_F(VarControlTest, FloatConvertsTypedLengths) {
    struct Case {
        int units;
        const char* typed;
        float stored;
    };
    const Case cases[] = {
        {kUnitsMicrometre, "500nm", 0.5f},
        {kUnitsMicrometre, "2m", 2000.0f},
        {kUnitsMicrometre, "3u", 3.0f},
        {kUnitsMicrometre, "4", 4.0f},
        {kUnitsNanometre, "2u", 2000.0f},
        {kUnitsNanometre, "1m", 1000000.0f},
        {kUnitsMillimetre, "2500u", 2.5f},
        {kUnitsMillimetre, "3000000n", 3.0f},
        {0, "3m", 3.0f},
        {0, "7nm", 7.0f},
    };
    Run([&] {
        for (const Case& c : cases) {
            float variable = 1.0f;
            auto* control =
                new (ToolkitHeap()) FloatParmControl("Size", &variable, 0.0f, 1e7f, c.units);
            Dialog* d = Show({control});
            Type(control, c.typed);
            EXPECT_FLOAT_EQ(variable, c.stored) << c.units << " " << c.typed;
            Close(d);
        }
    });
}

TEST_F(VarControlTest, FloatOwnParameterSettings) {
    Run([&] {
        float variable = -5.0f;
        auto* c =
            new (ToolkitHeap()) FloatParmControl("Rate", &variable, 0.0f, 10.0f, kUnitsMicrometre);
        parm_float* p = c->FloatParameter();
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->StoredValue(), -5.0f);
        EXPECT_EQ(p->UnitsIndexA(), kUnitsMicrometre);
        EXPECT_EQ(p->StepDivisor(), 20);
        EXPECT_FLOAT_EQ(p->Rate(), 0.1f);
        EXPECT_FLOAT_EQ(p->Increment(), 0.0f);
        EXPECT_FLOAT_EQ(p->MinStep(), 0.1f);
        EXPECT_EQ(p->OwningList(), nullptr);
        Dialog* d = Show({c});
        EXPECT_FLOAT_EQ(p->StoredValue(), 0.0f);
        EXPECT_FLOAT_EQ(variable, -5.0f);
        Close(d);
    });
}

TEST_F(VarControlTest, HexShowsHexadecimal) {
    Run([&] {
        int variable = 31;
        auto* c = new (ToolkitHeap()) HexParmControl("Mask", &variable, 0, 0xFFFF);
        EXPECT_NE(dynamic_cast<parm_hex*>(c->LongParameter()), nullptr);
        Dialog* d = Show({c});
        EXPECT_EQ(Shown(c), "0x1f");
        Type(c, "0x20");
        EXPECT_EQ(variable, 32);
        Close(d);
    });
}

TEST_F(VarControlTest, SelectClampsTheIndexAndWritesTheChoice) {
    Run([&] {
        static const char* const choices[] = {"Off", "Slow", "Fast", nullptr};
        int variable = 7;
        int calls = 0;
        auto* c =
            new (ToolkitHeap()) SelectParmControl("Speed", choices, &variable, Counter(calls));
        Dialog* d = Show({c});
        EXPECT_EQ(Shown(c), "Fast");
        EXPECT_EQ(variable, 7);
        // Two steps to the left reach the first choice.
        c->ValueField()->Event(Key(kLeft));
        EXPECT_EQ(variable, 1);
        c->ValueField()->Event(Key(kLeft));
        EXPECT_EQ(variable, 0);
        EXPECT_EQ(calls, 2);
        Pump();
        EXPECT_EQ(Shown(c), "Off");
        Close(d);
    });
}

TEST_F(VarControlTest, EnableConditionAndLayoutForms) {
    Run([&] {
        int variable = 5;
        bool on = false;
        auto* c = new (ToolkitHeap())
            LongParmControl("Steps", &variable, 0, 10, nullptr,
                            Lambda([&](const std::byte*) { return on ? 1 : 0; }));
        EXPECT_TRUE(c->stateWord & OPT_DISABLED);
        Dialog* d = Show({c});
        on = true;
        gui->RequestUpdate();
        Pump();
        EXPECT_FALSE(c->stateWord & OPT_DISABLED);
        Close(d);

        auto* item = new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0);
        auto* laid =
            new (ToolkitHeap()) LongParmControl(item, "Laid", &variable, 0, 10, 7, PCF_NO_COLON, 0);
        EXPECT_EQ(laid->Layout(), item);
        EXPECT_EQ(laid->UserData(), 7);
        EXPECT_STREQ(laid->LabelObject()->Text(), "Laid");
        delete laid;
    });
}
