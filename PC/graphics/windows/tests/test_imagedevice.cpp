#include "PC/graphics/windows/imagedevice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PC/graphics/windows/gwinlist.h"
#include "PC/graphics/windows/tests/fakes.h"
#include "platform/ui/uitypes.h"

namespace {

namespace ui = platform::ui;

// Records what the device asks of the window system, one line each.
class RecordingHost : public ImagePointerHost {
public:
    void SetCursor(Target window, std::int32_t cursorId) override {
        log.push_back("789 " + Name(window) + " " + std::to_string(cursorId));
    }
    void Capture(Target window, bool on, bool usePosition, std::int32_t x,
                 std::int32_t y) override {
        std::string line = "790 " + Name(window) + (on ? " on" : " off");
        if (usePosition) line += " " + std::to_string(x) + "," + std::to_string(y);
        log.push_back(line);
    }
    void PlacePointer(std::int32_t x, std::int32_t y) override {
        log.push_back("place " + std::to_string(x) + "," + std::to_string(y));
    }
    void ScreenSize(std::int32_t& width, std::int32_t& height) override {
        width = 1280;
        height = 1024;
    }
    void Post(const UI_EVENT& event) override { posted.push_back(event); }

    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    std::vector<UI_EVENT> posted;

private:
    static std::string Name(Target t) { return t == Target::image ? "image" : "screen"; }
};

PointerRecord Input(int source, int x, int y, int dx, int dy, int raw) {
    return {x, y, dx, dy, raw, source};
}

class ImageDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { list.Add(&window); }
    void Feed(PointerRecord r) { device.OnPointerInput(&r); }

    RecordingHost host;
    GwinList list;
    ScriptedWindow window{0, 0, 1023, 767, 2};
    ImageDevice device{nullptr, host, &list};
};

TEST_F(ImageDeviceTest, ModesSendTheirPointerAndCaptureRequests) {
    EXPECT_EQ(device.Mode(), 1);
    EXPECT_EQ(device.State(), DC_CARET_ON);
    EXPECT_EQ(device.Shape(), DC_MOUSE_BUSY);
    device.SetMode(2);
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"790 screen off", "789 image 0", "790 image on"}));
    EXPECT_TRUE(list.Shown());
    device.SetMode(2);
    EXPECT_TRUE(host.Take().empty()) << "the same mode again changes nothing";
    device.SetMode(0);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"790 image off", "789 image 32512"}));
    EXPECT_FALSE(list.Shown());
    device.SetMode(1);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"place 0,0"}));
    ASSERT_EQ(host.posted.size(), 1u) << "entering mode 1 posts the position";
    EXPECT_EQ(host.posted[0].type, E_MOUSE);
}

TEST_F(ImageDeviceTest, TheFirstGraphicInputPlacesTheCursorWithYFlippedAndDropsItsMotion) {
    list.SetPosition(5, 5);
    host.Take();
    Feed(Input(2, 300, 100, 40, 40, 0x0100));
    std::int32_t x = 0, y = 0;
    list.GetPosition(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 767 - 100);
    EXPECT_EQ(host.log.back(), "790 image on 300,100")
        << "the system pointer is kept under the cursor";
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0], 0x0100);
    Feed(Input(2, 0, 0, 7, 3, 0x0000));
    list.GetPosition(x, y);
    EXPECT_EQ(x, 307);
    EXPECT_EQ(y, 664) << "upward motion of the device is downward in the picture's y";
    EXPECT_EQ(device.LastButtons(), 0);
}

TEST_F(ImageDeviceTest, GraphicMotionIsScaledWithItsFractionsCarried) {
    device.SetRatio(0.25f);
    Feed(Input(2, 100, 100, 0, 0, 0));
    std::vector<std::int32_t> xs;
    for (int i = 0; i < 4; ++i) {
        Feed(Input(2, 0, 0, 1, 0, 0));
        std::int32_t x = 0, y = 0;
        list.GetPosition(x, y);
        xs.push_back(x - 100);
    }
    EXPECT_EQ(xs, (std::vector<std::int32_t>{0, 0, 0, 1}));
}

TEST_F(ImageDeviceTest, ToolkitInputIsQueuedAndCutWhileBusy) {
    Feed(Input(1, 40, 50, 1, 1, 0x1101));
    device.EnterBusy();
    device.EnterBusy();
    Feed(Input(1, 41, 52, 1, 1, 0x1101));
    device.LeaveBusy();
    EXPECT_EQ(device.BusyCount(), 1);
    device.LeaveBusy(true);
    EXPECT_EQ(device.BusyCount(), 0);
    device.LeaveBusy();
    EXPECT_EQ(device.BusyCount(), 0) << "never below 0";
    ASSERT_EQ(host.posted.size(), 2u);
    EXPECT_EQ(host.posted[0].rawCode, 0x1101);
    EXPECT_EQ(host.posted[0].data.position.x, 40);
    EXPECT_EQ(host.posted[1].rawCode, 0x01);
    EXPECT_EQ(device.X(), 41);
    EXPECT_EQ(device.Y(), 52);
}

TEST_F(ImageDeviceTest, ShapesFollowEnterAndHelpCounts) {
    device.Event(UI_EVENT(1296, 0));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"789 screen 32512"}));
    device.Enter();
    device.Enter();
    EXPECT_EQ(mouseCursor, list.Busy());
    device.Event(UI_EVENT(1297, 0));
    EXPECT_EQ(device.Shape(), DC_MOUSE_BUSY)
        << "the text beam shows the wait pointer while entered";
    device.Leave(true);
    EXPECT_EQ(device.EnterCount(), 0);
    EXPECT_EQ(mouseCursor, list.Arrow()) << "a forced leave restores the main cursor at once";
    device.Event(UI_EVENT(1297, 0));
    EXPECT_EQ(device.Shape(), 1297);
    device.EnterHelp();
    device.Event(UI_EVENT(1301, 0));
    EXPECT_EQ(device.Shape(), 1297) << "ignored during help";
    device.LeaveHelp();
    EXPECT_EQ(device.HelpCount(), 0);
    device.Event(UI_EVENT(DC_CARET_OFF, 0));
    device.Event(UI_EVENT(1301, 0));
    EXPECT_EQ(device.Shape(), 1297) << "ignored while off";
    host.Take();
    device.Event(UI_EVENT(DC_CARET_ON, 0));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"place 0,0", "789 screen 32513"}));
    device.Event(UI_EVENT(-9, 0));
    EXPECT_EQ(device.X(), 1280 / 3);
    device.Event(UI_EVENT(-20, 0));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"place 1280,1024", "789 screen 0"}));
    device.EnterFourth();
    device.LeaveFourth();
    device.LeaveFourth();
    EXPECT_EQ(device.FourthCount(), 0);
}

TEST(ImageDeviceShapes, EveryShapeHasItsSystemPointer) {
    const std::pair<int, int> cases[] = {
        {1296, ui::cursorArrow},    {1297, ui::cursorIBeam},    {1298, ui::cursorWait},
        {1299, ui::cursorSizeAll},  {1300, ui::cursorSizeWE},   {1301, ui::cursorSizeNS},
        {1302, ui::cursorSizeNWSE}, {1303, ui::cursorSizeNESW}, {1304, ui::cursorCross},
        {1306, ui::cursorCross},    {1307, ui::cursorHelp},
    };
    for (auto [shape, cursor] : cases) EXPECT_EQ(ImageDevice::CursorFor(shape), cursor) << shape;
}

TEST_F(ImageDeviceTest, HeldModesDropInputThatAsksForAnotherMode) {
    device.SetModeHeld(2);
    EXPECT_TRUE(list.GetKeep());
    EXPECT_TRUE(device.IsHeld());
    Feed(Input(1, 10, 10, 0, 0, 0x1000));
    EXPECT_EQ(device.Mode(), 2) << "held graphic mode drops toolkit input";
    device.SetModeHeld(1);
    EXPECT_FALSE(list.GetKeep());
    EXPECT_EQ(device.Mode(), 1);
    Feed(Input(2, 10, 10, 0, 0, 0));
    EXPECT_EQ(device.Mode(), 1);
    device.ReleaseHold();
    Feed(Input(2, 10, 10, 0, 0, 0));
    EXPECT_EQ(device.Mode(), 2);
    Feed(Input(0, 10, 10, 0, 0, 0));
    EXPECT_EQ(device.Mode(), 0);
}

}  // namespace
