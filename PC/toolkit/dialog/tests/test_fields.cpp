// Text fields, edit fields and text items.
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class DialogFields : public DialogTest {};

}  // namespace

TEST_F(DialogFields, OptionsMapOntoStringAndObjectFlags) {
    struct Case {
        std::uint32_t options;
        std::uint16_t stringSet, stringClear, objectSet, objectClear;
    };
    const Case cases[] = {
        {TFO_UPPER_CASE, STF_UPPER_CASE, STF_LOWER_CASE, 0, 0},
        {TFO_LOWER_CASE, STF_LOWER_CASE, STF_UPPER_CASE, 0, 0},
        {TFO_UPPER_CASE | TFO_LOWER_CASE, STF_LOWER_CASE, STF_UPPER_CASE, 0,
         0},  // lower comes last
        {TFO_NO_AUTO_MARK, 0, 0, 0, OF_AUTO_MARK},
        {TFO_READ_ONLY, 0, 0, OF_READ_ONLY, 0},
        {TFO_HIDDEN, STF_PASSWORD, 0, 0, 0},
        {TFO_CALLER_BUFFER, 0, 0, OF_BORROWED_TEXT, 0},
    };
    Run([&] {
        static char buffer[16] = "abc";
        for (const Case& c : cases) {
            auto* f = new (ToolkitHeap()) TextField(buffer, 15, 0, c.options);
            EXPECT_EQ(f->stFlags & c.stringSet, c.stringSet) << c.options;
            EXPECT_EQ(f->stFlags & c.stringClear, 0) << c.options;
            EXPECT_EQ(f->woFlags & c.objectSet, c.objectSet) << c.options;
            EXPECT_EQ(f->woFlags & c.objectClear, 0) << c.options;
            if (c.options & TFO_CALLER_BUFFER) {
                EXPECT_EQ(f->Text(), buffer);
            } else {
                EXPECT_NE(f->Text(), buffer);
            }
            delete f;
        }
        // Auto mark by default; the partners drop each other in the state word.
        auto* f = new (ToolkitHeap()) TextField("x", 5, 0, TFO_READ_ONLY);
        EXPECT_TRUE(f->woFlags & OF_AUTO_MARK);
        EXPECT_TRUE(f->stateWord & TFO_AUTO_MARK);
        f->SetOptions(TFO_EDITABLE | TFO_NO_AUTO_MARK);
        EXPECT_FALSE(f->woFlags & (OF_READ_ONLY | OF_AUTO_MARK));
        EXPECT_FALSE(f->stateWord & (TFO_READ_ONLY | TFO_AUTO_MARK));
        EXPECT_TRUE(f->stateWord & (TFO_EDITABLE | TFO_NO_AUTO_MARK));
        EXPECT_EQ(f->widthChars, 6);
        f->SetOptions(TFO_UPPER_CASE);
        f->SetOptions(TFO_ANY_CASE);
        EXPECT_FALSE(f->stFlags & (STF_UPPER_CASE | STF_LOWER_CASE));
        EXPECT_FALSE(f->stateWord & TFO_UPPER_CASE);
        EXPECT_EQ(f->Layout(), nullptr);
        delete f;
        auto* wide = new (ToolkitHeap()) TextField(12, "x", 5, 3, 0u);
        EXPECT_EQ(wide->widthChars, 12);
        EXPECT_EQ(wide->UserData(), 3);
        delete wide;
    });
}

TEST_F(DialogFields, AHiddenFieldNeverFillsThePasteBuffer) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Password", DF_KEEP, 0);
        auto* secret = new (ToolkitHeap()) EditField("secret", 10, 0, TFO_HIDDEN);
        auto* open = new (ToolkitHeap()) EditField("public", 10, 0, 0u);
        d->Add(secret);
        d->Add(open);
        gui->PutUp(d);
        EXPECT_TRUE(secret->IsHidden());
        for (int code : {L_COPY_MARK, L_CUT}) {
            UI_STRING::SetPasteBuffer("kept", 4);
            secret->markBegin = 0;
            secret->markEnd = 6;
            secret->Event(UI_EVENT(code, 0));
            EXPECT_EQ(UI_STRING::PasteBuffer(), "kept") << code;
        }
        open->markBegin = 0;
        open->markEnd = 6;
        open->Event(UI_EVENT(L_COPY_MARK, 0));
        EXPECT_EQ(UI_STRING::PasteBuffer(), "public");
        UI_STRING::FreePasteBuffer();
        gui->TakeDown(d);
        delete d;
    });
}

TEST_F(DialogFields, AFieldThatLeavesSelectToItsParentAnswersUnknown) {
    Run([&] {
        int selects = 0;
        auto* d = new (ToolkitHeap()) Dialog("Select", DF_KEEP, 0);
        auto* own = new (ToolkitHeap()) TextField("a", 5, Counter(selects), 1, 0u);
        auto* passing = new (ToolkitHeap()) TextField("b", 5, 2, OPT_SELECT_PARENT);
        d->Add(own);
        d->Add(passing);
        gui->PutUp(d);
        EXPECT_EQ(passing->Event(UI_EVENT(L_SELECT, 0)), S_UNKNOWN);
        EXPECT_NE(own->Event(UI_EVENT(L_SELECT, 0)), S_UNKNOWN);
        EXPECT_EQ(selects, 1);
        gui->TakeDown(d);
        delete d;
    });
}

TEST_F(DialogFields, AnEditFieldIsFramedAndSizedByItsCharacters) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Edit", DF_KEEP, 0);
        auto* f = new (ToolkitHeap()) EditField(10, "", 40, 0, 0u);
        ASSERT_NE(f->Layout(), nullptr);
        EXPECT_EQ(f->Layout()->code1, LP_LEFT);
        EXPECT_TRUE(f->woFlags & OF_BORDER);
        d->Add(f);
        gui->PutUp(d);
        EXPECT_EQ(f->relative.right - f->relative.left, 92);
        gui->TakeDown(d);
        delete d;
    });
}

TEST_F(DialogFields, ATextItemIsReadOnlyAndAsWideAsItsText) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Items", DF_KEEP, 0);
        auto* item = new (ToolkitHeap()) UiTextItem("Height", 4, 0u);
        EXPECT_EQ(item->Layout(), nullptr);
        EXPECT_EQ(item->UserData(), 4);
        d->Add(item);
        gui->PutUp(d);
        EXPECT_TRUE(item->ReadOnly());
        EXPECT_EQ(item->relative.right - item->relative.left, 48 + 7);
        display->Clear();
        item->Event(UI_EVENT(S_DISPLAY_ACTIVE, 0));
        EXPECT_EQ(item->palette, item->LogicalPalette(S_DISPLAY_ACTIVE, ID_LIST));
        gui->TakeDown(d);
        // Off the screen the display codes are left alone.
        EXPECT_EQ(item->Event(UI_EVENT(S_CURRENT, 0)), S_CURRENT);
        delete d;
    });
}

TEST_F(DialogFields, FieldsSortByTheirTexts) {
    Run([&] {
        TextField* a = new (ToolkitHeap()) TextField("apple", 10, 0, 0u);
        TextField* b = new (ToolkitHeap()) TextField("banana", 10, 0, 0u);
        EXPECT_LT(CompareStringFields(a, b), 0);
        EXPECT_GT(CompareStringFields(b, a), 0);
        EXPECT_EQ(CompareStringFields(a, a), 0);
        delete a;
        delete b;
    });
}
