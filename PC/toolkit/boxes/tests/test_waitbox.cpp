// The wait box: its title, lines and cancel button, and what the cancel key and button do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class BoxesWaitBox : public BoxesTest {
protected:
    // An action that counts its runs and keeps the action event it was given.
    class CancelProbe : public Action {
    public:
        void Do(const std::byte* args, ActionValue& result) override {
            ++runs;
            if (const ActionEvent* ae = ActionEventArg(args)) {
                id = ae->id;
                object = ae->object;
            }
            result.SetType(acInt);
            result.SetInt(1);
        }
        int runs = 0;
        int id = 0;
        UI_OBJECT* object = nullptr;
    };
};

}  // namespace

TEST_F(BoxesWaitBox, AMessageAloneIsTitledWaitWithOneLineAndNoButton) {
    Run([&] {
        auto* box = new (ToolkitHeap()) WaitBox("Deleting files", nullptr);
        gui->PutUp(box);
        Pump();
        EXPECT_STREQ(box->GetTitle(), "Wait");
        ASSERT_EQ(box->LineCount(), 1);
        EXPECT_STREQ(box->Line(0)->Text(), "Deleting files");
        EXPECT_EQ(box->CancelButton(), nullptr);
        EXPECT_TRUE(Children<PushButton>(box).empty());
        ASSERT_NE(box->buttonRow, nullptr);
        EXPECT_EQ(box->buttonRow->FirstChild(), nullptr);
        // Not closable by the operator: no close entry, and the cancel key only posts msgRunResult.
        EXPECT_TRUE(box->DialogFlags() & DF_NOT_CLOSABLE);
        ASSERT_NE(box->SystemButton(), nullptr);
        ASSERT_NE(box->SystemButton()->Menu(), nullptr);
        std::vector<std::string> entries;
        for (UI_OBJECT* o = box->SystemButton()->Menu()->First(); o;
             o = static_cast<UI_OBJECT*>(o->Next())) {
            const auto* entry = dynamic_cast<const UI_BUTTON*>(o);
            entries.push_back(entry && entry->Text() ? entry->Text() : "-");
        }
        EXPECT_EQ(entries, (std::vector<std::string>{"&Move"}));
        EXPECT_EQ(box->layout->MarginLeft(), 2 * display->cellWidth);
        EXPECT_EQ(box->layout->MarginRight(), 2 * display->cellWidth);
        Post(Key(kEscape));
        EXPECT_TRUE(gui->Run(true));
        Pump();
        EXPECT_TRUE(gui->IsShown(box));
        gui->TakeDown(box);
        EXPECT_EQ(WindowsUp(), 0);
    });
}

TEST_F(BoxesWaitBox, FixedWidthLinesAreCentredAndRewrittenOneByOne) {
    Run([&] {
        auto* probe = new (ToolkitHeap()) CancelProbe;
        auto* box = new (ToolkitHeap()) WaitBox("Copy", "Copying", 30, 3, probe, "&Cancel");
        gui->PutUp(box);
        Pump();
        EXPECT_STREQ(box->GetTitle(), "Copy");
        ASSERT_EQ(box->LineCount(), 3);
        EXPECT_STREQ(box->Line(0)->Text(), "Copying");
        EXPECT_EQ(box->Line(1)->Text(), nullptr);
        for (int i = 0; i < 3; ++i) {
            Label* line = box->Line(i);
            EXPECT_EQ(line->screenRegion.Width(), 30 * display->cellWidth) << i;
            EXPECT_TRUE(line->woFlags & OF_CENTRED) << i;
            EXPECT_TRUE(line->font & kFontLiteral) << i;
            if (i > 0) {
                EXPECT_GT(line->screenRegion.top, box->Line(i - 1)->screenRegion.bottom);
            }
        }
        box->SetField("step 2", 1);
        EXPECT_STREQ(box->Line(1)->Text(), "step 2");
        box->SetField("ignored", 3);
        EXPECT_EQ(box->Line(3), nullptr);
        EXPECT_TRUE(Drew("step 2"));

        // The button runs the action with its select event and posts msgRunResult; the box stays.
        PushButton* cancel = box->CancelButton();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->userData, 2);
        EXPECT_GT(cancel->screenRegion.top, box->Line(2)->screenRegion.bottom);
        Click(cancel);
        EXPECT_TRUE(gui->Run(true));
        EXPECT_EQ(probe->runs, 1);
        EXPECT_EQ(probe->id, msgSelect);
        EXPECT_EQ(probe->object, cancel);
        // The cancel key does the same, with the key event alone.
        Post(Key(kEscape));
        EXPECT_TRUE(gui->Run(true));
        EXPECT_EQ(probe->runs, 2);
        EXPECT_EQ(probe->object, nullptr);
        EXPECT_TRUE(gui->IsShown(box));
        gui->TakeDown(box);
    });
}

TEST_F(BoxesWaitBox, WithoutAWidthEveryLineShowsTheMessageAtItsOwnSize) {
    Run([&] {
        auto* box = new (ToolkitHeap()) WaitBox("Tip", "Exchanging", 0, 2, "Stop");
        gui->PutUp(box);
        Pump();
        ASSERT_EQ(box->LineCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_STREQ(box->Line(i)->Text(), "Exchanging");
            EXPECT_EQ(box->Line(i)->screenRegion.Width(), 10 * RecordingDisplay::kCharWidth + 1);
        }
        ASSERT_NE(box->CancelButton(), nullptr);
        EXPECT_STREQ(box->CancelButton()->Text(), "Stop");
        EXPECT_EQ(box->CancelAction(), nullptr);
        gui->TakeDown(box);
        EXPECT_EQ(WindowsUp(), 0);
    });
}
