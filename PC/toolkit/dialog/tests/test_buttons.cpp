// Labels and buttons of the dialog controls.
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class DialogButtons : public DialogTest {};
class DialogLabels : public DialogTest {};

bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) == bits; }

// A minimal 4-bit BMP of width x height with the 16 standard colours, every pixel colour 9.
std::string WriteBmp(const char* name, int width, int height) {
    const std::string path = std::string(::testing::TempDir()) + name;
    const int rowBytes = ((width * 4 + 31) / 32) * 4;
    const int paletteBytes = 16 * 4;
    const int offset = 14 + 40 + paletteBytes;
    std::vector<std::uint8_t> b(static_cast<std::size_t>(offset + rowBytes * height), 0);
    auto put16 = [&](int at, int v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](int at, int v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, (v >> 16) & 0xFFFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<int>(b.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 4);
    put32(46, 16);
    for (int i = 0; i < 16; ++i) {
        const int v = (i & 8) ? 255 : 128;
        b[54 + 4 * i] = static_cast<std::uint8_t>((i & 1) ? v : 0);
        b[54 + 4 * i + 1] = static_cast<std::uint8_t>((i & 2) ? v : 0);
        b[54 + 4 * i + 2] = static_cast<std::uint8_t>((i & 4) ? v : 0);
    }
    for (int i = offset; i < static_cast<int>(b.size()); ++i) b[i] = 0x99;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
}

}  // namespace

// ---- Sizes --------------------------------------------------------------------------------------

TEST_F(DialogButtons, NaturalSizeFollowsTextDepthMarkAndPicture) {
    Run([&] {
        std::int8_t pixels[20 * 30] = {};
        UI_BITMAP wide(20, 10, pixels);
        UI_BITMAP tall(20, 30, pixels);
        ButtonImages wideSet(&wide);
        ButtonImages tallSet(&tall);
        struct Case {
            const char* text;
            int depth;
            const ButtonImages* set;
            std::uint16_t flags;
            Region size;
        };
        const Case cases[] = {
            {"ABCDE", 2, nullptr, 0, {0, 0, 55, 27}},                 // 4 + 40 + 8 + 4, 16 + 12
            {"ABCDE", 0, nullptr, BTF_CHECK_BOX, {0, 0, 69, 27}},     // 48 + 16 + 2 + 4
            {nullptr, 0, nullptr, BTF_RADIO_BUTTON, {0, 0, 25, 27}},  // 16 + 2 + 8
            {nullptr, 2, nullptr, 0, {0, 0, 7, 27}},
            {"AB", 0, &wideSet, 0, {0, 0, 51, 27}},  // 16 + 8 + 20 + 8
            {nullptr,
             0,
             &tallSet,
             BTF_CHECK_BOX,
             {0, 0, 19, 29}},  // the picture wins over the mark
        };
        for (const Case& c : cases) {
            const Region r = Button::NaturalSize(c.text, c.depth, c.set, c.flags, 2);
            EXPECT_EQ(r, c.size) << (c.text ? c.text : "(none)") << " depth " << c.depth;
        }
        // A button measures itself on S_INITIALIZE.
        auto* button = new (ToolkitHeap()) PushButton("ABCDE", 0);
        button->Event(UI_EVENT(S_INITIALIZE, 0));
        EXPECT_EQ(button->relative.Width(), 56);
        EXPECT_EQ(button->relative.Height(), 28);
        delete button;
    });
}

// ---- Flags --------------------------------------------------------------------------------------

TEST_F(DialogButtons, APushButtonFromATextAlone) {
    Run([&] {
        auto* b = new (ToolkitHeap()) PushButton("Go", 0);
        ASSERT_NE(b->Layout(), nullptr);
        EXPECT_EQ(b->Layout()->code1, LP_LEFT);
        EXPECT_EQ(b->Layout()->code2, LP_SAME_TOP);
        EXPECT_EQ(b->Layout()->widthCode, LS_OBJECT);
        EXPECT_EQ(b->Layout()->heightCode, LS_OBJECT);
        EXPECT_TRUE(Has(b->extendedFlags, uibEnterSelect | uibToggle | uibNoRepeat | uibUpClick));
        EXPECT_FALSE(b->extendedFlags & (uibNoToggle | uibRepeat | uibDownClick));
        EXPECT_FALSE(b->btFlags & (BTF_NO_TOGGLE | BTF_REPEAT | BTF_DOWN_CLICK | BTF_NO_SHADOW));
        EXPECT_TRUE(b->woFlags & OF_CENTRED);
        EXPECT_EQ(b->depth, 2);
        EXPECT_EQ(b->UserData(), 0);
        delete b;
        // No layout item with option 0x4000; the bare Button never has one.
        auto* bare = new (ToolkitHeap()) PushButton("Go", 0, uibNone, OPT_NO_LAYOUT);
        EXPECT_EQ(bare->Layout(), nullptr);
        delete bare;
        auto* base = new (ToolkitHeap()) Button(nullptr, "Go", 5);
        EXPECT_EQ(base->Layout(), nullptr);
        EXPECT_FALSE(base->extendedFlags & uibEnterSelect);
        EXPECT_EQ(base->UserData(), 5);
        delete base;
    });
}

TEST_F(DialogButtons, EachUibFlagMapsOntoTheButtonFlags) {
    struct Case {
        UIBFlags flag;
        std::uint16_t set;
        std::uint16_t cleared;
        std::uint32_t recorded;
        std::uint32_t dropped;
    };
    const Case cases[] = {
        {uibRadioButton, BTF_RADIO_BUTTON, 0, uibRadioButton, 0},
        {uibCheckBox, BTF_CHECK_BOX, 0, uibCheckBox, 0},
        {uibNoToggle, BTF_NO_TOGGLE, 0, uibNoToggle, uibToggle},
        {uibRepeat, BTF_REPEAT, 0, uibRepeat, uibNoRepeat},
        {uibDownClick, BTF_DOWN_CLICK, 0, uibDownClick, uibUpClick},
        {uibDoubleClickSelect, 0, 0, uibDoubleClickSelect | uibDoubleClickable,
         uibNonDoubleClickable},
        {uibNonDoubleClickable, 0, 0, uibNonDoubleClickable, uibDoubleClickable},
        {uibDefault, 0, 0, uibDefault, 0},
        {uibClose, 0, 0, uibClose, 0},
        {uibDepress, 0, 0, uibDepress, 0},
        {uibEnterSelect, 0, 0, uibEnterSelect, 0},
    };
    Run([&] {
        for (const Case& c : cases) {
            auto* b = new (ToolkitHeap()) Button(nullptr, "X", 0, uibDoubleClickable);
            b->SetFlags(c.flag);
            EXPECT_TRUE(Has(b->btFlags, c.set)) << c.flag;
            EXPECT_FALSE(b->btFlags & c.cleared) << c.flag;
            EXPECT_TRUE(Has(b->extendedFlags, c.recorded)) << c.flag;
            EXPECT_FALSE(b->extendedFlags & c.dropped) << c.flag;
            delete b;
        }
        // The partners undo each other.
        auto* b =
            new (ToolkitHeap()) Button(nullptr, "X", 0, uibRepeat | uibDownClick | uibNoToggle);
        b->SetFlags(uibNoRepeat | uibUpClick | uibToggle);
        EXPECT_FALSE(b->btFlags & (BTF_REPEAT | BTF_DOWN_CLICK | BTF_NO_TOGGLE));
        EXPECT_FALSE(b->extendedFlags & (uibRepeat | uibDownClick | uibNoToggle));
        // Marks draw flat, left-aligned and redraw on selection.
        auto* mark = new (ToolkitHeap()) CheckBox("Mark", 0);
        EXPECT_TRUE(mark->btFlags & BTF_NO_SHADOW);
        EXPECT_FALSE(mark->woFlags & OF_CENTRED);
        EXPECT_TRUE(mark->extendedFlags & uibRedrawSelect);
        EXPECT_EQ(mark->depth, 0);
        delete mark;
        delete b;
    });
}

TEST_F(DialogButtons, CheckBoxesStartMarkedOnRequestAndNoToggleOnesNeverFlip) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Marks", DF_KEEP, 0);
        auto* plain = new (ToolkitHeap()) CheckBox("Plain", 0);
        auto* marked = new (ToolkitHeap()) CheckBox("Marked", 0, uibNone, OPT_SELECTED);
        auto* fixed = new (ToolkitHeap()) CheckBox("Fixed", 0, uibNoToggle);
        d->Add(plain);
        d->Add(marked);
        d->Add(fixed);
        gui->PutUp(d);
        EXPECT_FALSE(plain->IsSelected());
        EXPECT_TRUE(marked->IsSelected());
        for (CheckBox* box : {plain, marked, fixed}) box->Event(UI_EVENT(L_SELECT, 0));
        EXPECT_TRUE(plain->IsSelected());
        EXPECT_FALSE(marked->IsSelected());
        EXPECT_FALSE(fixed->IsSelected());
        fixed->Event(UI_EVENT(L_SELECT, 0));
        EXPECT_FALSE(fixed->IsSelected());
        EXPECT_TRUE(fixed->btFlags & BTF_NO_TOGGLE);
        ASSERT_NE(plain->Layout(), nullptr);
        EXPECT_EQ(plain->Layout()->code1, LP_BELOW);
        EXPECT_EQ(plain->Layout()->flags, 1);
        gui->TakeDown(d);
        delete d;
    });
}

// ---- Actions ------------------------------------------------------------------------------------

TEST_F(DialogButtons, AClosingButtonRunsItsActionThenTakesTheWholeDialogDown) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Closing", 0, 0);
        auto* group = new (ToolkitHeap()) GroupBox("Inner", 0u);
        bool upWhenRun = false;
        int runs = 0;
        auto* button = new (ToolkitHeap()) PushButton("Done", Lambda([&](const std::byte*) {
                                                          ++runs;
                                                          upWhenRun = gui->IsShown(d);
                                                          return 1;
                                                      }),
                                                      3, uibClose);
        group->Add(button);
        d->Add(group);
        gui->PutUp(d);
        button->Event(UI_EVENT(L_SELECT, 0));
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(upWhenRun);
        EXPECT_TRUE(gui->IsShown(d));  // later, not at once
        Pump();
        EXPECT_FALSE(gui->IsKnownWindow(d));
    });
}

TEST_F(DialogButtons, AnEnableConditionDecidesAtOnceAndOnEveryUpdate) {
    Run([&] {
        bool allowed = false;
        auto* b = new (ToolkitHeap())
            PushButton("Go", nullptr, Lambda([&](const std::byte*) { return allowed ? 1 : 0; }), 0);
        EXPECT_FALSE(b->IsEnabled());
        allowed = true;
        b->Event(UI_EVENT(msgUpdate, 0));
        EXPECT_TRUE(b->IsEnabled());
        delete b;
    });
}

namespace {
fiber* functionFiber = nullptr;
int RecordFiber() {
    functionFiber = ProcessManager::Current();
    return 0;
}
}  // namespace

TEST_F(DialogButtons, APlainFunctionRunsInAFiberOfItsOwn) {
    Run([&] {
        functionFiber = nullptr;
        auto* d = new (ToolkitHeap()) Dialog("Fn", DF_KEEP, 0);
        auto* b = new (ToolkitHeap()) PushButton("Run", &RecordFiber, 4);
        d->Add(b);
        gui->PutUp(d);
        b->Event(UI_EVENT(L_SELECT, 0));
        EXPECT_TRUE(PumpUntil([] { return functionFiber != nullptr; }));
        EXPECT_NE(functionFiber, ProcessManager::Current());
        gui->TakeDown(d);
        delete d;
    });
}

TEST_F(DialogButtons, AValueButtonRunsPressAndReleaseActionsOnly) {
    Run([&] {
        std::vector<std::string> calls;
        UI_OBJECT* seen = nullptr;
        auto record = [&](const char* what) {
            return Lambda([&, what](const std::byte* args) {
                calls.push_back(what);
                if (UI_EVENT* e = PointerArg<UI_EVENT>(args))
                    seen = static_cast<UI_OBJECT*>(e->data.data);
                return 1;
            });
        };
        auto* d = new (ToolkitHeap()) Dialog("Jog", DF_KEEP, 0);
        auto* b = new (ToolkitHeap())
            ValueButton(nullptr, "Approach", record("press"), record("release"), 1);
        int selects = 0;
        BindingsOf(b)->Append(new (ToolkitHeap()) SelectBinding(Counter(selects)));
        d->Add(b);
        gui->PutUp(d);
        EXPECT_EQ(b->Event(UI_EVENT(L_BEGIN_SELECT, 0)), L_BEGIN_SELECT);
        EXPECT_EQ(seen, b);
        for (int code : {L_CONTINUE_SELECT, L_SELECT, L_ENTER, L_LEFT, L_RIGHT, L_VIEW})
            EXPECT_EQ(b->Event(UI_EVENT(code, 0)), code);
        EXPECT_EQ(b->Event(UI_EVENT(L_END_SELECT, 0)), L_END_SELECT);
        EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
        EXPECT_EQ(selects, 0);
        // A real press and release of the pointer over the button.
        calls.clear();
        const Region r = b->screenRegion;
        manager->Event(Pointer(kPress, r.left + 2, r.top + 2));
        manager->Event(Pointer(kRelease, r.left + 2, r.top + 2));
        EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
        gui->TakeDown(d);
        delete d;
    });
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace {
// Rectangle frames of one pixel without fill: the focus and default emphasis.
int Frames(const RecordingDisplay* display) {
    int n = 0;
    for (const DisplayCall& c : display->Calls("Rectangle")) n += c.args[4] == 1 && c.args[5] == 0;
    return n;
}
}  // namespace

TEST_F(DialogButtons, TheDefaultButtonShowsItsEmphasisWhileNoPlainButtonIsCurrent) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Default", DF_KEEP, 0);
        auto* ok = new (ToolkitHeap()) PushButton("OK", 1, uibDefault);
        auto* cancel = new (ToolkitHeap()) PushButton("Cancel", 2);
        auto* box = new (ToolkitHeap()) CheckBox("Option", 3);
        d->Add(ok);
        d->Add(cancel);
        d->Add(box);
        gui->PutUp(d);
        auto emphasis = [&](UI_OBJECT* current) {
            d->MarkCurrent(current);
            display->Clear();
            ok->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
            return Frames(display);
        };
        EXPECT_EQ(emphasis(cancel), 0);
        EXPECT_EQ(emphasis(box), 1);
        EXPECT_EQ(emphasis(nullptr), 1);
        ok->depth = 1;
        EXPECT_EQ(emphasis(box), 0);
        ok->depth = 0;
        EXPECT_EQ(emphasis(nullptr), 0);
        // A current button shows its focus frame.
        cancel->depth = 2;
        display->Clear();
        cancel->DrawItem(UI_EVENT(S_CURRENT, 0), S_CURRENT);
        EXPECT_EQ(Frames(display), 1);
        d->MarkCurrent(ok);
        gui->TakeDown(d);
        delete d;
    });
}

TEST_F(DialogButtons, MarksAreDrawnCrossedOrFilledWhenSelected) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Marks", DF_KEEP, 0);
        auto* check = new (ToolkitHeap()) CheckBox("Check", 0);
        auto* radio = new (ToolkitHeap()) RadioButton("Radio", 0);
        d->Add(check);
        d->Add(radio);
        gui->PutUp(d);
        for (bool selected : {false, true}) {
            check->woStatus =
                selected ? (check->woStatus | OS_SELECTED) : (check->woStatus & ~OS_SELECTED);
            radio->woStatus =
                selected ? (radio->woStatus | OS_SELECTED) : (radio->woStatus & ~OS_SELECTED);
            display->Clear();
            check->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
            EXPECT_EQ(display->CountOf("Line"), selected ? 2 : 0);
            const auto boxes = display->Calls("Rectangle");
            ASSERT_FALSE(boxes.empty());
            // The mark is a square of text height + 2, framed and filled.
            const DisplayCall& markBox = boxes.back();
            EXPECT_EQ(markBox.args[2] - markBox.args[0] + 1, 18);
            EXPECT_EQ(markBox.args[3] - markBox.args[1] + 1, 18);
            EXPECT_EQ(markBox.args[4], 1);
            EXPECT_EQ(markBox.args[5], 1);
            // The text stands 4 pixels right of the mark.
            ASSERT_EQ(display->CountOf("DrawText"), 1);
            EXPECT_GE(display->Calls("DrawText")[0].args[0], markBox.args[2] + 4);
            display->Clear();
            radio->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
            const auto circles = display->Calls("Ellipse");
            ASSERT_EQ(circles.size(), selected ? 2u : 1u);
            EXPECT_EQ(circles[0].args[4], 9);
            if (selected) {
                EXPECT_EQ(circles[1].args[4], 4);
            }
        }
        gui->TakeDown(d);
        delete d;
    });
}

namespace {
class ThrowingDisplay : public RecordingDisplay {
public:
    void Line(int, int, int, int, int, const UI_PALETTE*, int, bool, const Region*) override {
        if (kind == 0) throw std::runtime_error("pen broke");
        throw 42;
    }
    int kind = 0;
};
}  // namespace

TEST_F(DialogButtons, AnExceptionWhileDrawingIsLoggedAndSwallowed) {
    Run([&] {
        DebugText debug;
        auto* d = new (ToolkitHeap()) Dialog("Throw", DF_KEEP, 0);
        auto* b = new (ToolkitHeap()) PushButton("Go", 0);
        d->Add(b);
        gui->PutUp(d);
        ThrowingDisplay broken;
        UI_DISPLAY* saved = displayObject;
        displayObject = &broken;
        EXPECT_EQ(b->DrawItem(UI_EVENT(S_CURRENT, 0), S_CURRENT), S_CURRENT);
        broken.kind = 1;
        EXPECT_EQ(b->DrawItem(UI_EVENT(S_CURRENT, 0), S_CURRENT), S_CURRENT);
        displayObject = saved;
        EXPECT_NE(
            DebugText::Text().find("ERROR: dialog Button::DrawItem exception caught: pen broke\n"),
            std::string::npos);
        EXPECT_NE(
            DebugText::Text().find("ERROR: dialog Button::DrawItem default exception caught.\n"),
            std::string::npos);
        gui->TakeDown(d);
        delete d;
    });
}

// ---- Pictures -----------------------------------------------------------------------------------

TEST_F(DialogButtons, AnImageButtonShowsThePictureOfItsFile) {
    Run([&] {
        const std::string path = WriteBmp("dialog-go.bmp", 3, 2);
        auto* d = new (ToolkitHeap()) Dialog("Pictures", DF_KEEP, 0);
        auto* b = new (ToolkitHeap()) ImageButton(path.c_str(), 6);
        auto* missing = new (ToolkitHeap()) ImageButton("no-such-file.bmp", 7);
        EXPECT_EQ(b->Images(), &b->FileImages());
        EXPECT_EQ(b->FileImages().Width(), 3);
        EXPECT_EQ(b->FileImages().Height(), 2);
        EXPECT_TRUE(b->btFlags & BTF_NO_SHADOW);
        EXPECT_FALSE(b->btFlags & BTF_AUTO_SIZE);
        // One picture for every state: neither depress nor redraw-on-select images.
        EXPECT_FALSE(b->extendedFlags & (uibDepress | uibRedrawSelect));
        EXPECT_TRUE(b->extendedFlags & uibEnterSelect);
        EXPECT_TRUE(missing->FileImages().Image().Empty());
        d->Add(b);
        d->Add(missing);
        gui->PutUp(d);
        EXPECT_EQ(b->relative.Width(), 3);
        display->Clear();
        b->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
        const auto images = display->Calls("PutImage");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].args[2], 3);
        EXPECT_EQ(images[0].args[3], 2);
        display->Clear();
        missing->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
        EXPECT_EQ(display->CountOf("PutImage"), 0);
        gui->TakeDown(d);
        delete d;
        std::remove(path.c_str());
    });
}

TEST_F(DialogButtons, ASetWithPressedAndSelectedPicturesAddsDepressAndRedraw) {
    Run([&] {
        std::int8_t pixels[4] = {};
        UI_BITMAP a(2, 2, pixels);
        UI_BITMAP b(2, 2, pixels);
        ButtonImages selected;
        selected.Set2(&a, &b, BIF_SELECTED);
        ButtonImages pressed;
        pressed.Set2(&a, &b, BIF_PRESSED);
        auto* s = new (ToolkitHeap()) PushButton(&selected, 0);
        auto* p = new (ToolkitHeap()) PushButton(&pressed, 0);
        EXPECT_TRUE(s->extendedFlags & uibRedrawSelect);
        EXPECT_FALSE(s->extendedFlags & uibDepress);
        EXPECT_TRUE(p->extendedFlags & uibDepress);
        EXPECT_FALSE(p->extendedFlags & uibRedrawSelect);
        EXPECT_EQ(s->depth, 0);
        delete s;
        delete p;
    });
}

// ---- Labels -------------------------------------------------------------------------------------

TEST_F(DialogLabels, ALabelShowsItsDisabledStateThroughTheSelectedBit) {
    Run([&] {
        auto* label = new (ToolkitHeap()) Label("Speed", OPT_DISABLED);
        ASSERT_NE(label->Layout(), nullptr);
        EXPECT_EQ(label->Layout()->code1, LP_BELOW);
        EXPECT_EQ(label->Layout()->flags, 0);
        EXPECT_TRUE(label->IsSelected());
        EXPECT_TRUE(label->woFlags & OF_DISABLED);  // a prompt is never current
        EXPECT_TRUE(label->stateWord & OPT_DISABLED);
        label->SetOptions(OPT_ENABLED);
        EXPECT_FALSE(label->IsSelected());
        EXPECT_TRUE(label->stateWord & OPT_ENABLED);
        EXPECT_FALSE(label->stateWord & OPT_DISABLED);
        EXPECT_TRUE(label->woFlags & OF_DISABLED);
        delete label;
    });
}

TEST_F(DialogLabels, PrintfAndReplaceTextMeasureAgain) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Texts", DF_KEEP, 0);
        auto* label = new (ToolkitHeap()) Label("ab");
        d->Add(label);
        gui->PutUp(d);
        EXPECT_EQ(label->relative.Width(), 17);
        label->Printf("%d of %s", 3, "ten");
        EXPECT_STREQ(label->Text(), "3 of ten");
        label->ReplaceText("&Wider text");
        EXPECT_STREQ(label->Text(), "&Wider text");
        EXPECT_EQ(label->relative.Width(), 8 * 11 + 1);
        EXPECT_NE(label->HotKey(), 0);
        const char* same = label->Text();
        label->ReplaceText(same);
        EXPECT_EQ(label->Text(), same);
        // Long texts are cut to the buffer.
        const std::string big(5000, 'x');
        label->Printf("%s", big.c_str());
        EXPECT_EQ(std::strlen(label->Text()), 4095u);
        gui->TakeDown(d);
        delete d;
    });
}
