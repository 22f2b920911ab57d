// The data-source test box driven headless: opened by its command, its button clicked with
// injected pointer events, the generator's ticks driven directly (and once by the real timer),
// and the debug log compared byte for byte. One offscreen screenshot is kept for review
// (golden/dstbox.png; regenerate with QUILL_UPDATE_GOLDEN=1).
#include "PC/hardware/ui/dstbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PC/hardware/datachannel.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

namespace {

std::string Hex(const void* p) {
    char text[16];
    std::snprintf(text, sizeof text, "%x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)));
    return text;
}

// The sinks in the order a channel's registries keep them (by address).
std::vector<DataSink*> RegistryOrder(const dstBox* box) {
    std::vector<DataSink*> sinks;
    for (int i = 0; i < dstBox::kSinks; ++i) sinks.push_back(box->Sink(i));
    std::sort(sinks.begin(), sinks.end());
    return sinks;
}

std::string EventLines(const dstBox* box, int event) {
    std::string text;
    for (DataSink* s : RegistryOrder(box))
        text += "DataSink::DataEvent() called: this = " + Hex(s) +
                ", event = " + std::to_string(event) + "\n";
    return text;
}

// What one press writes to the debug log.
std::string PressLog(const dstBox* box) {
    std::string text =
        "Test_SendNewDataNotifications() called\n\nmake dataSource\n\nmake dataSinks\n";
    auto registrations = [&](const char* heading, int type) {
        text += heading;
        for (int i = 0; i < dstBox::kSinks; ++i)
            text += "DataChannel::Register(...) called. dataSink: " + Hex(box->Sink(i)) +
                    ", dataEvent: " + std::to_string(type) + "\n";
    };
    registrations("\nregister DataSink observers for Channel 0\n", 0);
    registrations("\nregister DataSink observers for devtEndOfLine events\n", 3);
    registrations("\nregister DataSink observers for devtEndOfFrame events\n", 4);
    text +=
        "\nnumber registered: 3\n\ncreated period timer\n\nTest_SendNewDataNotifications() exit\n\n";
    return text;
}

class DstBoxTest : public tkt::DialogTest {
protected:
    // Opens the box as the developer menu does (from the gui's own fiber: shown at once).
    dstBox* Open() {
        // The dialogs learn the gui's fiber from an event dispatched while one exists.
        delete new (ToolkitHeap()) Dialog(0u, 0u);
        BecomeGuiFiber();
        DataSourceTestCommand();
        Pump();
        auto* box = dynamic_cast<dstBox*>(manager->Front());
        EXPECT_NE(box, nullptr);
        return box;
    }
    template <class T>
    static std::vector<T*> Children(UI_WINDOW* window) {
        std::vector<T*> out;
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    static PushButton* SendButton(dstBox* box) {
        auto groups = Children<GroupBox>(box);
        if (groups.size() != 1) return nullptr;
        auto buttons = Children<PushButton>(groups[0]);
        return buttons.size() == 1 ? buttons[0] : nullptr;
    }
    static PushButton* CloseButton(dstBox* box) {
        auto buttons = Children<PushButton>(box);
        return buttons.size() == 1 ? buttons[0] : nullptr;
    }
    void Click(const UI_OBJECT* object) {
        ASSERT_NE(object, nullptr);
        const Region& r = object->screenRegion;
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Post(tkt::Pointer(tkt::kPress, x, y));
        Post(tkt::Pointer(tkt::kRelease, x, y));
        Pump();
    }
    // Pumps for that long (real time), yielding to the timer's fibers; stops early once the
    // condition holds. Answers the condition.
    bool PumpFor(
        double seconds, const std::function<bool()>& until = [] { return false; }) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end && !until()) Pump(1);
        return until();
    }
    static int Count(const std::string& text, const std::string& piece) {
        int n = 0;
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
};

}  // namespace

TEST(DstBoxLayout, PosCode2007PlacesItsItemsInARow) {
    PosCode2007 item(LS_FIT, LS_FIT, LF_NO_SPACING | LF_NO_MARGINS);
    StackLayout* stack = &item;
    EXPECT_EQ(stack->code1, LP_LEFT);
    EXPECT_EQ(stack->code2, LP_SAME_TOP);
    EXPECT_EQ(stack->widthCode, LS_FIT);
    EXPECT_EQ(stack->heightCode, LS_FIT);
    EXPECT_EQ(stack->flags, 3);
}

TEST_F(DstBoxTest, TheBoxHoldsItsTextsTheSendButtonInItsGroupAndTheCloseButton) {
    Run([&] {
        dstBox* box = Open();
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->GetTitle(), "DataSource Test Features");
        EXPECT_EQ(box->DialogFlags() & (DF_OVER_MODAL | DF_MODELESS), DF_OVER_MODAL | DF_MODELESS);
        std::vector<std::string> order;
        for (UI_OBJECT* o = box->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            if (auto* l = dynamic_cast<Label*>(o))
                order.push_back(std::string("label:") + (l->Text() ? l->Text() : ""));
            else if (dynamic_cast<GroupBox*>(o))
                order.push_back("group");
            else if (auto* b = dynamic_cast<PushButton*>(o))
                order.push_back(std::string("button:") + b->Text());
        }
        EXPECT_EQ(order,
                  (std::vector<std::string>{
                      "label:For testing DataSource features under development. (4k points, etc.)",
                      "label:", "group", "label:", "label:", "button:&Close"}));
        PushButton* send = SendButton(box);
        ASSERT_NE(send, nullptr);
        EXPECT_STREQ(send->Text(), "Send &New Data Notifications");
        EXPECT_NE(dynamic_cast<PosCode2007*>(send->Layout()->Parent()), nullptr);
        EXPECT_EQ(CloseButton(box)->extendedFlags & (uibClose | uibDefault), uibClose | uibDefault);
        EXPECT_EQ(box->Source(), nullptr);
        EXPECT_EQ(box->Sink(0), nullptr);
        gui->TakeDown(box);
    });
}

TEST_F(DstBoxTest, ClosingBeforeAnyPressLogsTheTeardownWithoutACount) {
    Run([&] {
        dstBox* box = Open();
        ASSERT_NE(box, nullptr);
        tkt::DebugText log;
        Click(CloseButton(box));
        EXPECT_TRUE(PumpUntil([&] { return !gui->IsKnownWindow(box); }));
        EXPECT_EQ(log.Text(), "\nUnRegister DataSink observers\n\ndelete objects\n\n~dstBox exit");
    });
}

TEST_F(DstBoxTest, APressRegistersThreeSinksForEveryEndOfLineAndEndOfFrame) {
    Run([&] {
        dstBox* box = Open();
        ASSERT_NE(box, nullptr);
        {
            tkt::DebugText log;
            Click(SendButton(box));
            ASSERT_NE(box->Source(), nullptr);
            EXPECT_EQ(log.Text(), PressLog(box));
        }
        DataChannel* channel = box->Source()->Channel(0);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(box->Source()->ChannelCount(), 3);
        EXPECT_EQ(channel->ValuesPerSubBuffer(), 128);
        EXPECT_EQ(channel->SubBufferCount(), 16);
        EXPECT_EQ(channel->BufferCount(), 3);
        EXPECT_EQ(channel->GetNumRegistered(), 3);
        for (int i = 0; i < dstBox::kSinks; ++i)
            for (int type : {0, 3, 4})
                EXPECT_TRUE(channel->IsRegistered(box->Sink(i), type)) << i << " " << type;
        EXPECT_TRUE(channel->IsSimulating());

        // Each tick: the position, then the end of line to every sink; end of frame after the
        // 16th line.
        tkt::DebugText ticks;
        channel->WriteSimulatedData();
        EXPECT_EQ(ticks.Text(), "\ncurBuffer = 0, curSubBuffer = 0\n" + EventLines(box, 3));
        for (int i = 1; i < 15; ++i) channel->WriteSimulatedData();
        ticks.Text().clear();
        channel->WriteSimulatedData();
        EXPECT_EQ(ticks.Text(),
                  "\ncurBuffer = 0, curSubBuffer = 15\n" + EventLines(box, 3) + EventLines(box, 4));
        gui->TakeDown(box);
    });
}

TEST_F(DstBoxTest, TheGeneratorTicksOnItsOwnAndClosingTheBoxStopsIt) {
    Run([&] {
        dstBox* box = Open();
        ASSERT_NE(box, nullptr);
        Click(SendButton(box));
        ASSERT_NE(box->Source(), nullptr);
        std::vector<DataSink*> sinks = RegistryOrder(box);
        tkt::DebugText log;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(PumpFor(10.0, [&] { return Count(log.Text(), "curBuffer") >= 1; }));
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GT(waited, 0.1);

        log.Text().clear();
        Click(CloseButton(box));
        EXPECT_TRUE(PumpUntil([&] { return !gui->IsKnownWindow(box); }));
        const std::string closing = log.Text();
        const std::string teardown =
            "\nUnRegister DataSink observers\n\nnumber registered: 0\n\ndelete objects\n\n~dstBox exit";
        ASSERT_GE(closing.size(), teardown.size());
        EXPECT_EQ(closing.substr(closing.size() - teardown.size()), teardown);
        // No line after the box went: the generator's timer went with the source.
        log.Text().clear();
        PumpFor(0.35);
        EXPECT_EQ(log.Text(), "");
    });
}

TEST_F(DstBoxTest, ASecondPressKeepsOnlyTheNewestSourceRunning) {
    Run([&] {
        dstBox* box = Open();
        ASSERT_NE(box, nullptr);
        Click(SendButton(box));
        DataChannel* first = box->Source()->Channel(0);
        ASSERT_NE(first, nullptr);
        tkt::DebugText log;
        Click(SendButton(box));
        ASSERT_NE(box->Source(), nullptr);
        // The log of the second press is the same sequence over the new objects.
        EXPECT_EQ(log.Text(), PressLog(box));
        DataChannel* second = box->Source()->Channel(0);
        EXPECT_EQ(second->GetNumRegistered(), 3);
        EXPECT_TRUE(second->IsSimulating());
        gui->TakeDown(box);
    });
}

// ---- Screenshot --------------------------------------------------------------------------------

TEST(DstBoxScreenshot, MatchesTheGolden) {
    const std::string name = "dstbox";
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    auto* box = new (ToolkitHeap()) dstBox;
    kit.gui->PutUp(box);
    kit.Redisplay();
    const QImage render = kit.Image();
    kit.gui->TakeDown(box);
    ASSERT_EQ(render.size(), QSize(640, 480));

    EXPECT_TRUE(tkt::MatchesScreenGolden(render, DSTBOX_GOLDEN_DIR, DSTBOX_OUTPUT_DIR, name));
}
