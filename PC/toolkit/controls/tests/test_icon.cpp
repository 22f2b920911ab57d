#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/toolkit/controls/icon.h"
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

// A 32 x 32 picture: colour (x + y + seed) & 15, with one transparent pixel at the top left.
std::vector<std::int8_t> Picture(int seed = 0) {
    std::vector<std::int8_t> pixels(kIconSize * kIconSize);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            pixels[y * kIconSize + x] = static_cast<std::int8_t>((x + y + seed) & 15);
    pixels[0] = -1;
    return pixels;
}

// A display that makes display icons: the handle is a token, and reading it back hands over a
// copy (made with new[]) of the picture it was made from.
class IconDisplay : public RecordingDisplay {
public:
    void MakeIconHandle(int screenID, int w, int h, const std::int8_t* pixels,
                        const UI_PALETTE* palette, void** handle) override {
        RecordingDisplay::MakeIconHandle(screenID, w, h, pixels, palette, handle);
        made.assign(pixels, pixels + w * h);
        *handle = &token;
    }
    void ReadIconHandles(int screenID, void* handle, void* handle2, int* w, int* h,
                         std::int8_t** pixels) override {
        RecordingDisplay::ReadIconHandles(screenID, handle, handle2, w, h, pixels);
        if (handle != &token) return;
        *w = *h = kIconSize;
        *pixels = new std::int8_t[made.size()];
        std::memcpy(*pixels, made.data(), made.size());
    }
    int token = 0;
    std::vector<std::int8_t> made;
};

// Puts a display in place of the toolkit's while it lives.
class UseDisplay {
public:
    explicit UseDisplay(UI_DISPLAY& display) : was_(displayObject) { displayObject = &display; }
    ~UseDisplay() { displayObject = was_; }

private:
    UI_DISPLAY* was_;
};

// A window that the icon takes for a list.
class TestList : public TestWindow {
public:
    explicit TestList(const Region& r) : TestWindow(r) {
        typeIDs[0] = ID_LIST;
        typeIDs[1] = ID_WINDOW;
    }
};

UI_POSITION Middle(const Region& r) {
    return UI_POSITION{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class ControlsIconTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        UI_ICON::ResetClickMemory();
        iconListHooks = IconListHooks{};
    }
    void TearDown() override {
        iconListHooks = IconListHooks{};
        ControlsTest::TearDown();
    }

    // A window of the given place with a minimize icon titled title.
    TestWindow* WithIcon(const Region& r, const char* title,
                         const std::vector<std::int8_t>* picture = nullptr) {
        auto* w = new TestWindow(r);
        icon = new UI_ICON(0, 0, "WINDOW", title, ICF_MINIMIZE_ICON);
        if (picture) icon->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(picture->data()));
        w->AddObject(icon);
        return w;
    }
    // A plain icon alone: sized and placed as a top-level object.
    static std::unique_ptr<UI_ICON> Alone(int left, int top, const char* title,
                                          std::uint16_t icFlags = 0, std::uint16_t woFlags = 0) {
        auto i = std::make_unique<UI_ICON>(left, top, "ALONE", title, icFlags, woFlags);
        i->Event(UI_EVENT(S_INITIALIZE, 0));
        i->Event(UI_EVENT(S_CREATE, 0));
        return i;
    }
    void PressAt(int x, int y) { Dispatch(Pointer(kPress, x, y)); }
    void ReleaseAt(int x, int y) { Dispatch(Pointer(kRelease, x, y)); }
    std::vector<DisplayCall> CallsOn(const std::string& op, int screen) const {
        std::vector<DisplayCall> out;
        for (const DisplayCall& c : display.Calls(op))
            if (c.screenID == screen) out.push_back(c);
        return out;
    }
    static std::vector<int> Args(const Region& r) { return {r.left, r.top, r.right, r.bottom}; }

    UI_ICON* icon = nullptr;
};

}  // namespace

// ---- Construction, title and requests ---------------------------------------------------------

TEST_F(ControlsIconTest, AnIconIsBuiltWithItsIdentityNameAndTitle) {
    char name[] = "ASTERISK";
    auto i = std::make_unique<UI_ICON>(2, 1, name, "&Info", 0, 0, &Calls::Record);
    name[0] = 'X';
    EXPECT_STREQ(i->Name(), "ASTERISK");
    EXPECT_STREQ(i->Title(), "&Info");
    EXPECT_EQ(i->typeIDs[0], ID_ICON);
    EXPECT_EQ(i->typeIDs[1], ID_WINDOW_OBJECT);
    EXPECT_EQ(i->NumberID(), ID_ICON);
    EXPECT_TRUE(i->IsA(ID_ICON));
    EXPECT_EQ(i->font, 0);
    EXPECT_EQ(i->HotKey(), 'i');
    EXPECT_TRUE(i->woStatus & OS_DRAW_ON_STATE);
    EXPECT_EQ(i->icFlags, 0);
    EXPECT_FALSE(i->woFlags & OF_SUPPORT);
    EXPECT_EQ(i->iconWidth, 32);
    EXPECT_EQ(i->iconHeight, 32);
    EXPECT_EQ(i->Image(), nullptr);
    EXPECT_EQ(i->userFunction, &Calls::Record);
    // At (left, top) in cells, without a size yet.
    EXPECT_EQ(i->relative, (Region{2, 1, 0, 0}));

    auto none = std::make_unique<UI_ICON>(0, 0, nullptr, nullptr);
    EXPECT_STREQ(none->Name(), "");
    EXPECT_EQ(none->Title(), nullptr);
    EXPECT_EQ(none->HotKey(), 0);
}

TEST_F(ControlsIconTest, TheMinimizeRoleAndTheSupportFlagImplyEachOther) {
    auto byRole = std::make_unique<UI_ICON>(0, 0, "A", nullptr, ICF_MINIMIZE_ICON);
    EXPECT_TRUE(byRole->woFlags & OF_SUPPORT);
    EXPECT_TRUE(byRole->IsMinimizeIcon());

    auto bySupport = std::make_unique<UI_ICON>(0, 0, "B", nullptr, 0, OF_SUPPORT);
    EXPECT_FALSE(bySupport->IsMinimizeIcon());
    bySupport->Event(UI_EVENT(S_INITIALIZE, 0));
    EXPECT_TRUE(bySupport->IsMinimizeIcon());
    // The title of a minimize icon goes under the picture.
    EXPECT_TRUE(bySupport->woFlags & OF_CENTRED);
}

TEST_F(ControlsIconTest, TheTitleIsCopiedOrBorrowedAndCarriesTheHotKey) {
    char text[] = "Disk";
    auto own = std::make_unique<UI_ICON>(0, 0, "N", text);
    auto borrowed = std::make_unique<UI_ICON>(0, 0, "N", text, 0, OF_BORROWED_TEXT);
    text[0] = 'R';
    EXPECT_STREQ(own->Title(), "Disk");
    EXPECT_EQ(borrowed->Title(), text);

    // Setting the title it already holds (or a part of it) keeps a valid text.
    own->SetTitle(own->Title());
    EXPECT_STREQ(own->Title(), "Disk");
    own->SetTitle(own->Title() + 1);
    EXPECT_STREQ(own->Title(), "isk");

    own->Information(I_SET_TEXT, const_cast<char*>("&Run"));
    EXPECT_STREQ(own->Title(), "&Run");
    EXPECT_EQ(own->HotKey(), 'r');
    const char* got = nullptr;
    EXPECT_EQ(own->Information(I_GET_TEXT, &got), own->Title());
    EXPECT_EQ(got, own->Title());
    char copy[16] = "xxxxxxxxxxxxxxx";
    own->Information(I_COPY_TEXT, copy);
    EXPECT_STREQ(copy, "&Run");

    own->SetTitle(nullptr);
    EXPECT_EQ(own->Title(), nullptr);
    EXPECT_EQ(own->HotKey(), 0);
    own->Information(I_COPY_TEXT, copy);
    EXPECT_STREQ(copy, "");
}

TEST_F(ControlsIconTest, FlagRequestsActOnTheIconFlagsOnlyAtTheIconLevel) {
    auto i = std::make_unique<UI_ICON>(0, 0, "N", nullptr, ICF_DOUBLE_CLICK);
    const std::uint16_t objectFlags = i->woFlags;
    struct Case {
        std::int16_t typeID;
        bool iconLevel;
        bool objectLevel;
    };
    for (const Case& c : {Case{0, true, false}, Case{ID_ICON, true, false},
                          Case{ID_WINDOW_OBJECT, false, true}, Case{ID_BUTTON, false, false}}) {
        SCOPED_TRACE(c.typeID);
        i->icFlags = ICF_DOUBLE_CLICK;
        i->woFlags = objectFlags;
        std::uint16_t got = 0xFFFF;
        const void* answer = i->Information(I_GET_FLAGS, &got, c.typeID);
        if (c.iconLevel) {
            EXPECT_EQ(got, ICF_DOUBLE_CLICK);
        }
        if (!c.iconLevel && !c.objectLevel) {
            EXPECT_EQ(answer, nullptr);
        }
        std::uint16_t bit = ICF_KEEP_PIXELS;
        i->Information(I_SET_FLAGS, &bit, c.typeID);
        EXPECT_EQ((i->icFlags & ICF_KEEP_PIXELS) != 0, c.iconLevel);
        EXPECT_EQ((i->woFlags & ICF_KEEP_PIXELS) != 0, c.objectLevel);
        bit = ICF_DOUBLE_CLICK;
        i->Information(I_CLEAR_FLAGS, &bit, c.typeID);
        EXPECT_EQ((i->icFlags & ICF_DOUBLE_CLICK) == 0, c.iconLevel);
    }
    i->woFlags = objectFlags;
    EXPECT_EQ(i->Information(I_GET_FLAGS, nullptr, 0), &i->icFlags);
}

TEST_F(ControlsIconTest, TheImageIsCopiedAndCanBeRemoved) {
    auto i = std::make_unique<UI_ICON>(0, 0, "N", nullptr);
    std::vector<std::int8_t> picture = Picture(3);
    const void* answer = i->Information(I_SET_ICON_IMAGE, picture.data());
    ASSERT_NE(i->Image(), nullptr);
    EXPECT_EQ(answer, i->Image());
    EXPECT_NE(i->Image(), picture.data());
    EXPECT_EQ(std::vector<std::int8_t>(i->Image(), i->Image() + picture.size()), picture);
    picture[5] = 9;
    EXPECT_NE(i->Image()[5], 9);

    std::int8_t* got = nullptr;
    EXPECT_EQ(i->Information(I_GET_ICON_IMAGE, &got), i->Image());
    EXPECT_EQ(got, i->Image());

    EXPECT_EQ(i->Information(I_SET_ICON_IMAGE, nullptr), nullptr);
    EXPECT_EQ(i->Image(), nullptr);
    EXPECT_EQ(i->Information(I_GET_ICON_IMAGE, nullptr), nullptr);
}

TEST_F(ControlsIconTest, TheDisplayTurnsThePictureIntoADisplayIconAndReadsItBack) {
    IconDisplay iconDisplay;
    UseDisplay use(iconDisplay);
    const std::vector<std::int8_t> picture = Picture(1);

    auto i = std::make_unique<UI_ICON>(2, 1, "N", "Disk");
    i->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(picture.data()));
    i->Event(UI_EVENT(S_INITIALIZE, 0));
    i->Event(UI_EVENT(S_CREATE, 0));
    ASSERT_EQ(iconDisplay.CountOf("MakeIconHandle"), 1);
    EXPECT_EQ(iconDisplay.Calls("MakeIconHandle")[0].args, (std::vector<int>{32, 32}));
    EXPECT_EQ(iconDisplay.made, picture);
    EXPECT_TRUE(i->HasDisplayIcon());
    EXPECT_EQ(i->Image(), nullptr);  // the pixels went to the display

    // Placed again: the display icon stays.
    i->Event(UI_EVENT(S_MOVE, 0));
    EXPECT_EQ(iconDisplay.CountOf("MakeIconHandle"), 1);

    // Drawn through the display icon.
    iconDisplay.Clear();
    i->DrawItem(UI_EVENT(S_CURRENT, 0), S_CURRENT);
    ASSERT_EQ(iconDisplay.CountOf("PutImage"), 1);
    EXPECT_EQ(iconDisplay.Calls("PutImage")[0].args,
              (std::vector<int>{i->iconRegion.left, i->iconRegion.top, 32, 32}));

    // Asked for its image, the icon has the display read it back.
    const auto* back = static_cast<const std::int8_t*>(i->Information(I_GET_ICON_IMAGE, nullptr));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(iconDisplay.CountOf("ReadIconHandles"), 1);
    EXPECT_EQ(std::vector<std::int8_t>(back, back + picture.size()), picture);

    // A new image drops the display icon, which the next placing makes again.
    const std::vector<std::int8_t> other = Picture(7);
    i->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(other.data()));
    EXPECT_FALSE(i->HasDisplayIcon());
    iconDisplay.Clear();
    i->Event(UI_EVENT(S_CREATE, 0));
    EXPECT_EQ(iconDisplay.CountOf("MakeIconHandle"), 1);
    EXPECT_EQ(iconDisplay.made, other);
}

TEST_F(ControlsIconTest, PixelsAreKeptWithTheKeepFlagOrWhenTheDisplayMakesNoIcon) {
    const std::vector<std::int8_t> picture = Picture();
    {
        IconDisplay iconDisplay;
        UseDisplay use(iconDisplay);
        auto i = std::make_unique<UI_ICON>(0, 0, "N", nullptr, ICF_KEEP_PIXELS);
        i->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(picture.data()));
        i->Event(UI_EVENT(S_INITIALIZE, 0));
        i->Event(UI_EVENT(S_CREATE, 0));
        EXPECT_EQ(iconDisplay.CountOf("MakeIconHandle"), 0);
        EXPECT_NE(i->Image(), nullptr);
    }
    // The recording display, like the real one, makes no display icons.
    auto i = std::make_unique<UI_ICON>(0, 0, "N", nullptr);
    i->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(picture.data()));
    i->Event(UI_EVENT(S_INITIALIZE, 0));
    i->Event(UI_EVENT(S_CREATE, 0));
    EXPECT_EQ(display.CountOf("MakeIconHandle"), 1);
    EXPECT_FALSE(i->HasDisplayIcon());
    ASSERT_NE(i->Image(), nullptr);
    EXPECT_EQ(std::vector<std::int8_t>(i->Image(), i->Image() + picture.size()), picture);
    // Without a display icon nothing is read back.
    EXPECT_EQ(i->Information(I_GET_ICON_IMAGE, nullptr), i->Image());
    EXPECT_EQ(display.CountOf("ReadIconHandles"), 0);
}

// ---- Size and place ---------------------------------------------------------------------------

TEST_F(ControlsIconTest, InitializeSizesThePictureAndTheTitle) {
    // Cells 8 x 16, 8 pixels a character, text height 16; the icon alone at cell (2, 1).
    struct Case {
        const char* title;
        std::uint16_t woFlags;
        Region expected;
    };
    const Case cases[] = {
        {nullptr, 0, {16, 16, 49, 49}},  // 32 + 2 square
        {nullptr, OF_CENTRED, {16, 16, 49, 49}},
        {"Disk", OF_CENTRED, {16, 16, 49, 69}},       // + 16 / 4 + 16 below
        {"Long name", OF_CENTRED, {16, 16, 95, 69}},  // wider title: 72 + one cell
        {"Disk", 0, {16, 16, 47, 49}},                // beside: the title's width
        {"Long name", 0, {16, 16, 87, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title ? c.title : "(none)") + " flags " +
                     std::to_string(c.woFlags));
        auto i = Alone(2, 1, c.title, 0, c.woFlags);
        EXPECT_EQ(i->relative, c.expected);
        EXPECT_EQ(i->iconWidth, 32);
        EXPECT_FALSE(i->woStatus & OS_DRAW_ON_STATE);
    }
}

TEST_F(ControlsIconTest, OnATextDisplayTheIconIsItsTitleOnOneLine) {
    display.isText = 1;
    auto titled = Alone(2, 1, "Disk", 0, OF_CENTRED);
    EXPECT_EQ(titled->relative, (Region{16, 16, 47, 16}));
    EXPECT_EQ(titled->iconRegion, titled->screenRegion);
    EXPECT_EQ(titled->titleRegion, titled->screenRegion);
    auto bare = Alone(2, 1, nullptr);
    EXPECT_EQ(bare->relative, (Region{16, 16, 16, 16}));

    // Drawn as its title only, even with a picture.
    const std::vector<std::int8_t> picture = Picture();
    titled->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(picture.data()));
    display.Clear();
    titled->Redisplay();
    EXPECT_EQ(display.CountOf("PutImage"), 0);
    ASSERT_EQ(display.CountOf("DrawText"), 1);
    EXPECT_EQ(display.Calls("DrawText")[0].text, "Disk");
    display.isText = 0;
}

TEST_F(ControlsIconTest, CreatePlacesThePictureAndCentresTheTitleUnderIt) {
    auto wide = Alone(2, 1, "Long name", 0, OF_CENTRED);
    EXPECT_NE(wide->screenID, 0);
    EXPECT_EQ(wide->screenRegion, (Region{16, 16, 95, 69}));
    EXPECT_EQ(wide->iconRegion, (Region{40, 16, 71, 47}));   // centred in the 80 pixels
    EXPECT_EQ(wide->titleRegion, (Region{20, 53, 92, 69}));  // 72 wide about the picture's middle

    auto narrow = Alone(2, 1, "Disk", 0, OF_CENTRED);
    EXPECT_EQ(narrow->iconRegion, (Region{17, 16, 48, 47}));
    EXPECT_EQ(narrow->titleRegion, (Region{17, 53, 49, 69}));

    auto untitled = Alone(2, 1, nullptr);
    EXPECT_EQ(untitled->iconRegion, untitled->screenRegion);
    EXPECT_EQ(untitled->titleRegion, untitled->screenRegion);

    // A longer title set on screen widens the region to hold it and redraws the icon.
    display.Clear();
    narrow->SetTitle("Wide title");  // 80 pixels about x = 33
    EXPECT_EQ(narrow->titleRegion, (Region{-7, 53, 73, 69}));
    EXPECT_EQ(narrow->screenRegion, (Region{-7, 16, 73, 69}));
    EXPECT_EQ(display.CountOf("DrawText"), 1);
}

TEST_F(ControlsIconTest, ChangingTheFlagsOfAShownIconSizesAndPlacesItAgain) {
    TestWindow* w = Show(new TestWindow(Region{0, 0, 399, 299}));
    auto* i = new UI_ICON(2, 1, "N", "Long name");
    w->AddObject(i);
    const Region beside = i->relative;
    EXPECT_EQ(beside.Width(), 72);
    i->woFlags |= OF_CENTRED;
    i->Information(I_CHANGED_FLAGS, nullptr);
    EXPECT_EQ(i->relative.Width(), 80);
    EXPECT_EQ(i->relative.Height(), 34 + 4 + 16);
    EXPECT_EQ(i->iconRegion.Width(), 32);
    EXPECT_FALSE(i->woStatus & OS_DRAW_ON_STATE);  // the icon draws itself
}

// ---- Drawing ----------------------------------------------------------------------------------

TEST_F(ControlsIconTest, AnIconInAWindowDrawsItsPictureAndTitle) {
    TestWindow* w = Show(new TestWindow(Region{0, 0, 399, 299}));
    auto* i = new UI_ICON(2, 1, "N", "Disk", 0, OF_CENTRED | OF_BORDER);
    const std::vector<std::int8_t> picture = Picture(2);
    i->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(picture.data()));
    w->AddObject(i);
    display.Clear();
    i->Redisplay();

    const int s = i->screenID;
    EXPECT_EQ(s, w->screenID);
    const auto rects = CallsOn("Rectangle", s);
    ASSERT_GE(rects.size(), 1u);
    // The border around the picture first.
    Region around = i->iconRegion;
    around.Grow();
    EXPECT_EQ(rects[0].args,
              (std::vector<int>{around.left, around.top, around.right, around.bottom, 1, 0, 0}));
    const auto images = CallsOn("PutImage", s);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].args, (std::vector<int>{i->iconRegion.left, i->iconRegion.top, 32, 32}));
    EXPECT_EQ(images[0].image, PackImage4(32, 32, picture.data(), i->palette->Background()));
    EXPECT_EQ(images[0].clip, i->clip);
    const auto texts = CallsOn("DrawText", s);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Disk");
    // Centred in the title rectangle (one pixel wider than the text).
    EXPECT_EQ(i->titleRegion.Width(), 33);
    EXPECT_EQ(texts[0].args[0], i->titleRegion.left + 1);
    EXPECT_EQ(texts[0].args[1], i->titleRegion.top);
    EXPECT_FALSE(i->woStatus & OS_REDRAW);
}

TEST_F(ControlsIconTest, AnIconWithoutAPictureFillsItsPictureRectangle) {
    TestWindow* w = Show(new TestWindow(Region{0, 0, 399, 299}));
    auto* i = new UI_ICON(2, 1, "N", nullptr);
    w->AddObject(i);
    display.Clear();
    i->Redisplay();
    EXPECT_EQ(display.CountOf("PutImage"), 0);
    EXPECT_EQ(display.CountOf("DrawText"), 0);
    const auto rects = CallsOn("Rectangle", i->screenID);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].args,
              (std::vector<int>{i->iconRegion.left, i->iconRegion.top, i->iconRegion.right,
                                i->iconRegion.bottom, 0, 1, 0}));
    EXPECT_EQ(rects[0].palette, *i->palette);
}

TEST_F(ControlsIconTest, InAListTheIconIsPlacedByItsAlignment) {
    TestList* list = Show(new TestList(Region{40, 40, 299, 199}));
    const std::vector<std::int8_t> picture = Picture();
    struct Case {
        std::uint16_t woFlags;
        Region cell;
        UI_POSITION image;
        UI_POSITION text;
    };
    const Case cases[] = {
        // Left: 4 pixels in, centred vertically; the title 4 pixels after the picture.
        {0, {50, 50, 249, 89}, {54, 54}, {90, 62}},
        // Centred: 2 pixels from the top, the title centred under it.
        {OF_CENTRED, {50, 50, 249, 109}, {134, 52}, {134, 89}},
        // Right: 4 pixels in from the right, the title right-aligned before it.
        {OF_RIGHT, {50, 50, 249, 89}, {214, 54}, {178, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.woFlags);
        auto* i = new UI_ICON(0, 0, "N", "Disk", 0, c.woFlags);
        i->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(picture.data()));
        list->AddObject(i);
        i->screenRegion = c.cell;
        i->clip = list->screenRegion;
        display.Clear();
        i->Redisplay();
        const std::vector<DisplayCall>& calls = display.Calls();
        ASSERT_GE(calls.size(), 2u);
        const DisplayCall* lock = nullptr;
        for (const DisplayCall& call : calls)
            if (call.op == "LockRegion") {
                lock = &call;
                break;
            }
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->args, Args(c.cell));
        const auto fills = display.Calls("Rectangle");
        ASSERT_GE(fills.size(), 1u);
        EXPECT_EQ(fills[0].args, (std::vector<int>{c.cell.left, c.cell.top, c.cell.right,
                                                   c.cell.bottom, 0, 1, 0}));
        const auto images = display.Calls("PutImage");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].args, (std::vector<int>{c.image.x, c.image.y, 32, 32}));
        const auto texts = display.Calls("DrawText");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].args[0], c.text.x);
        EXPECT_EQ(texts[0].args[1], c.text.y);
        EXPECT_EQ(display.lockDepth, 0);
        list->SubtractObject(i);
        delete i;
    }
}

TEST_F(ControlsIconTest, InAListTheItemIndentComesFromTheListOnceItIsBuilt) {
    TestList* list = Show(new TestList(Region{40, 40, 299, 199}));
    auto* i = new UI_ICON(0, 0, "N", nullptr);
    list->AddObject(i);
    i->screenRegion = Region{50, 50, 249, 89};
    i->clip = list->screenRegion;
    const std::vector<std::int8_t> picture = Picture();
    i->Information(I_SET_ICON_IMAGE, const_cast<std::int8_t*>(picture.data()));
    {
        DebugCapture capture;
        i->Redisplay();
        i->Redisplay();
        int notes = 0;
        for (const std::string& line : DebugCapture::Lines())
            notes += line.find("list box is not built yet") != std::string::npos;
        // Said once per process: an earlier case in the same run may have said it already.
        EXPECT_LE(notes, 1);
    }
    static const UI_WINDOW* asked = nullptr;
    iconListHooks.itemOffset = [](const UI_WINDOW* l) {
        asked = l;
        return 10;
    };
    display.Clear();
    i->Redisplay();
    EXPECT_EQ(asked, list);
    ASSERT_EQ(display.CountOf("PutImage"), 1);
    EXPECT_EQ(display.Calls("PutImage")[0].args[0], 50 + 4 + 10);
}

// ---- Selection ----------------------------------------------------------------------------------

TEST_F(ControlsIconTest, AClickSelectsAndWithTheFlagASecondClickSoonIsADoubleClick) {
    TestWindow* w = Show(new TestWindow(Region{0, 0, 399, 299}));
    auto* twice = new UI_ICON(2, 1, "N", "Disk", ICF_DOUBLE_CLICK, OF_CENTRED, &Calls::Record);
    auto* once = new UI_ICON(20, 1, "M", "Page", 0, OF_CENTRED, &Calls::Record);
    w->AddObject(twice);
    w->AddObject(once);
    clock.Set(5000);

    // The first click is never half of a double click, however soon it follows the icon's start.
    Click(Middle(twice->iconRegion).x, Middle(twice->iconRegion).y);
    EXPECT_EQ(Calls::Count(L_SELECT, twice), 1);
    EXPECT_EQ(w->Count(msgSelect), 1);
    EXPECT_TRUE(twice->IsSelected());

    clock.Advance(40);
    Click(Middle(twice->titleRegion).x, Middle(twice->titleRegion).y);  // on the title counts too
    EXPECT_EQ(Calls::Count(L_SELECT, twice), 1);
    EXPECT_EQ(Calls::Count(L_DOUBLE_CLICK, twice), 1);
    EXPECT_EQ(w->Count(msgDoubleClick), 1);

    clock.Advance(50);
    Click(Middle(twice->iconRegion).x, Middle(twice->iconRegion).y);
    EXPECT_EQ(Calls::Count(L_SELECT, twice), 2);

    // Without the flag two quick clicks are two selections.
    clock.Advance(100);
    Click(Middle(once->iconRegion).x, Middle(once->iconRegion).y);
    clock.Advance(10);
    Click(Middle(once->iconRegion).x, Middle(once->iconRegion).y);
    EXPECT_EQ(Calls::Count(L_SELECT, once), 2);
    EXPECT_EQ(Calls::Count(L_DOUBLE_CLICK, once), 0);
}

TEST_F(ControlsIconTest, AReleaseOffThePictureAndTitleSelectsNothing) {
    TestWindow* w = Show(new TestWindow(Region{0, 0, 399, 299}));
    auto* i = new UI_ICON(2, 1, "N", "Long name", 0, OF_CENTRED, &Calls::Record);
    w->AddObject(i);
    // Inside the region, beside the picture and above the title.
    const int x = i->screenRegion.left + 1;
    const int y = i->iconRegion.top + 2;
    ASSERT_TRUE(i->screenRegion.Contains(x, y));
    ASSERT_FALSE(i->iconRegion.Contains(x, y) || i->titleRegion.Contains(x, y));
    i->Event(Pointer(kRelease, x, y));
    EXPECT_EQ(i->Event(Pointer(kRelease, 390, 290)), S_UNKNOWN);
    EXPECT_EQ(Calls::Count(L_SELECT), 0);

    // With status 0x2000 the object has the release: no selection either.
    i->woStatus |= 0x2000;
    i->Event(Pointer(kRelease, Middle(i->iconRegion).x, Middle(i->iconRegion).y));
    EXPECT_EQ(Calls::Count(L_SELECT), 0);
}

// ---- The minimize icon ------------------------------------------------------------------------

TEST_F(ControlsIconTest, AMinimizeIconRegistersWithItsWindowAndHidesWhileTheWindowShows) {
    const std::vector<std::int8_t> picture = Picture();
    TestWindow* w = Show(WithIcon(Region{100, 100, 399, 299}, "Scan", &picture));
    EXPECT_EQ(w->icon, icon);
    EXPECT_TRUE(w->Support().Holds(icon));
    EXPECT_EQ(icon->parent, w);
    // At the window's corner, the title under the picture.
    EXPECT_EQ(icon->relative, (Region{100, 100, 133, 153}));
    EXPECT_EQ(icon->screenID, w->screenID);
    // Out of the pointer's way and never drawn over its window.
    EXPECT_TRUE(icon->woFlags & OF_DISABLED);
    EXPECT_EQ(display.CountOf("PutImage"), 0);
    display.Clear();
    icon->Redisplay();
    EXPECT_EQ(display.CountOf("PutImage"), 0);
    EXPECT_EQ(display.CountOf("DrawText"), 0);
    EXPECT_EQ(icon->DrawItem(UI_EVENT(S_CURRENT, 0), S_CURRENT), 0);

    // Request 6 registers it again.
    w->icon = nullptr;
    icon->Information(I_CHANGED_FLAGS, nullptr);
    EXPECT_EQ(w->icon, icon);
}

TEST_F(ControlsIconTest, AMinimizedWindowShowsAsItsIconOnTheBackground) {
    const std::vector<std::int8_t> picture = Picture(5);
    TestWindow* w = Show(WithIcon(Region{100, 100, 399, 299}, "Scan", &picture));
    display.Clear();
    w->Event(UI_EVENT(S_MINIMIZE, 0));
    ASSERT_TRUE(w->IsMinimized());
    EXPECT_EQ(w->screenRegion, (Region{100, 100, 133, 153}));
    EXPECT_EQ(icon->screenRegion, w->screenRegion);
    EXPECT_EQ(icon->iconRegion, (Region{101, 100, 132, 131}));
    EXPECT_EQ(icon->titleRegion, (Region{101, 137, 133, 153}));
    EXPECT_FALSE(icon->woFlags & OF_DISABLED);

    const int s = w->screenID;
    // Only the picture and the title belong to the window's screen.
    const auto defined = CallsOn("DefineRegion", s);
    ASSERT_GE(defined.size(), 2u);
    EXPECT_EQ(defined[defined.size() - 2].args, Args(icon->iconRegion));
    EXPECT_EQ(defined.back().args, Args(icon->titleRegion));
    bool gapIsTheWindows = false;
    for (RegionElement* e = display.First(); e; e = e->Next())
        if (e->region.Contains(101, 134)) gapIsTheWindows = e->screenID == s;
    EXPECT_FALSE(gapIsTheWindows);

    // The picture on a fill of the screen's background, then the title.
    const auto images = CallsOn("PutImage", s);
    ASSERT_GE(images.size(), 1u);
    EXPECT_EQ(images.back().args, (std::vector<int>{101, 100, 32, 32}));
    bool filled = false;
    for (const DisplayCall& c : CallsOn("Rectangle", s))
        if (c.args == std::vector<int>{101, 100, 132, 131, 0, 1, 0})
            filled = c.palette == backgroundPalette;
    EXPECT_TRUE(filled);
    const auto texts = CallsOn("DrawText", s);
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(texts.back().text, "Scan");
    EXPECT_EQ(texts.back().args[1], 137);
}

TEST_F(ControlsIconTest, PressingTheIconMovesTheWindowAndPressingTwiceRestoresIt) {
    TestWindow* w = Show(WithIcon(Region{100, 100, 399, 299}, "Scan"));
    w->Event(UI_EVENT(S_MINIMIZE, 0));
    ASSERT_TRUE(w->IsMinimized());
    clock.Set(1000);
    w->received.clear();

    // One press starts a move of the window.
    PressAt(110, 110);
    EXPECT_EQ(w->Count(L_MOVE), 1);
    auto* tracker = dynamic_cast<MoveSizeTracker*>(DragObject());
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->object, w);
    EXPECT_EQ(tracker->mode, L_MOVE);
    EXPECT_EQ(tracker->start.x, 110);
    ReleaseAt(110, 110);
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_TRUE(w->IsMinimized());

    // Slow presses keep moving it.
    clock.Advance(60);
    PressAt(110, 110);
    ReleaseAt(110, 110);
    EXPECT_EQ(w->Count(L_MOVE), 2);
    EXPECT_TRUE(w->IsMinimized());

    // A press between picture and title within the interval moves too.
    clock.Advance(10);
    PressAt(110, 134);
    ReleaseAt(110, 134);
    EXPECT_EQ(w->Count(L_MOVE), 3);
    EXPECT_TRUE(w->IsMinimized());

    // A second press on the title within the interval restores the window.
    clock.Advance(20);
    PressAt(117, 145);
    EXPECT_EQ(w->Count(S_RESTORE), 1);
    EXPECT_FALSE(w->IsMinimized());
    EXPECT_EQ(w->screenRegion, (Region{100, 100, 399, 299}));
    EXPECT_TRUE(icon->woFlags & OF_DISABLED);
    ReleaseAt(117, 145);
    EXPECT_FALSE(w->IsMinimized());
}

TEST_F(ControlsIconTest, TheTitlesHotKeySelectsTheIconOfAMinimizedWindow) {
    TestWindow* w = Show(WithIcon(Region{100, 100, 399, 299}, "&Scan"));
    icon->userFunction = &Calls::Record;
    w->Event(UI_EVENT(S_MINIMIZE, 0));
    ASSERT_TRUE(w->IsMinimized());
    w->Event(Key(0x1F00, kShiftAlt));  // Alt+S
    EXPECT_EQ(Calls::Count(L_SELECT, icon), 1);
}

TEST_F(ControlsIconTest, OnATextDisplayTheMinimizedFormClaimsItsWholeRegion) {
    Show(WithIcon(Region{100, 100, 399, 299}, "Scan"));
    display.isText = 1;
    display.Clear();
    icon->Event(UI_EVENT(S_REGION_DEFINE, 0));
    const auto defined = display.Calls("DefineRegion");
    ASSERT_EQ(defined.size(), 1u);
    EXPECT_EQ(defined[0].args, Args(icon->screenRegion));
    display.isText = 0;
}

TEST_F(ControlsIconTest, TheMinimizedFormOfAChildWindowLiesOnItsOwnColours) {
    TestWindow* outer = Show(new TestWindow(Region{0, 0, 599, 399}));
    auto* inner = new TestWindow(Region{50, 40, 249, 199});
    auto* i = new UI_ICON(0, 0, "CHILD", "Child", ICF_MINIMIZE_ICON);
    inner->AddObject(i);
    outer->AddObject(inner);
    ASSERT_EQ(inner->icon, i);
    display.Clear();
    inner->Event(UI_EVENT(S_MINIMIZE, 0));
    ASSERT_TRUE(inner->IsMinimized());
    EXPECT_EQ(i->screenRegion, inner->screenRegion);
    EXPECT_EQ(i->iconRegion.Width(), 32);
    bool ownColours = false;
    for (const DisplayCall& c : display.Calls("Rectangle"))
        if (c.args == std::vector<int>{i->iconRegion.left, i->iconRegion.top, i->iconRegion.right,
                                       i->iconRegion.bottom, 0, 1, 0})
            ownColours = c.palette == *i->palette;
    EXPECT_TRUE(ownColours);
}

TEST_F(ControlsIconTest, AMinimizeIconWithoutAWindowStaysQuiet) {
    auto i = std::make_unique<UI_ICON>(3, 2, "N", "Lost", ICF_MINIMIZE_ICON);
    i->Event(UI_EVENT(S_INITIALIZE, 0));
    i->Event(UI_EVENT(S_CREATE, 0));
    EXPECT_EQ(i->Event(Pointer(kPress, 30, 40)), L_BEGIN_SELECT);
    display.Clear();
    i->Event(UI_EVENT(S_CURRENT, 0, i->screenRegion));
    EXPECT_EQ(display.CountOf("DrawText"), 0);
    EXPECT_TRUE(i->woFlags & OF_DISABLED);
}

TEST_F(ControlsIconTest, ADestroyedIconNoLongerStandsForItsWindow) {
    auto* w = new TestWindow(Region{100, 100, 399, 299});
    auto* i = new UI_ICON(0, 0, "N", nullptr, ICF_MINIMIZE_ICON);
    w->AddObject(i);
    w->Information(I_SET_ICON, i);
    ASSERT_EQ(w->icon, i);
    w->Support().Subtract(i);  // still its parent, still registered
    delete i;
    EXPECT_EQ(w->icon, nullptr);
    delete w;
}
