// The settings dialogs on the real display: slider and palette conversions both ways, element
// and swatch choices, typed slider values, "&Default", the font-size notice, and an offscreen
// screenshot of "Colors" kept as golden/colors_dialog.png (regenerate with
// QUILL_UPDATE_GOLDEN=1).
#include "PC/graphics/dialogs/usersettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PC/params/controls/parmcontrol.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/menus/menuentrylist.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "PC/toolkit/tests/toolkittestkit.h"

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        system_ = std::make_unique<system_plist>();
        system_->InitParms();
        Psystem = system_.get();
        kit_ = std::make_unique<tkt::ScreenToolkit>(640, 480);
        ASSERT_TRUE(kit_->Ready());
    }
    void TearDown() override {
        kit_.reset();
        std::memcpy(paletteMapTable, paletteMapDefaults,
                    sizeof(UI_PALETTE_MAP) * (kPaletteMapRows + 1));
        Psystem = nullptr;
        system_.reset();
    }
    ColorSettingsDialog* Open() { return PutUpColorSettings(); }
    // The dialogs are not modal: taken down, they delete themselves.
    void Close(Dialog* d) { kit_->gui->TakeDown(d); }
    static std::string Shown(const ParmControl* c) {
        auto* field = dynamic_cast<UI_STRING*>(c->ValueField());
        return field && field->Text() ? field->Text() : "";
    }
    static void Type(ParmControl* c, const char* text) {
        UI_OBJECT* field = c->ValueField();
        // Select the old text so that the typed one replaces it.
        field->Event(tkt::Key(tkt::kHome));
        for (int i = 0; i < 4; ++i) field->Event(tkt::Key(tkt::kDelete));
        for (const char* p = text; *p; ++p) field->Event(tkt::Key(*p));
        field->Event(tkt::Key(tkt::kEnter));
    }
    // The button texts and parameters of a window's controls, in order.
    static void Collect(UI_WINDOW* window, std::vector<std::string>& buttons,
                        std::vector<parm*>& parameters) {
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            if (auto* control = dynamic_cast<ParmControl*>(o)) {
                parameters.push_back(control->Parameter());
            } else if (auto* button = dynamic_cast<UI_BUTTON*>(o)) {
                if (button->Text()) buttons.push_back(button->Text());
            } else if (auto* inner = dynamic_cast<UI_WINDOW*>(o)) {
                Collect(inner, buttons, parameters);
            }
        }
    }
    static sys_palette_parm::Entry Palette(int colour) {
        return *Psystem->vga_palette()->entry(colour);
    }

    std::unique_ptr<system_plist> system_;
    std::unique_ptr<tkt::ScreenToolkit> kit_;
};

}  // namespace

TEST(ColourConversion, SliderAndPaletteRoundHalfUpBothWays) {
    struct Case {
        int percent;
        int component;  // stored
        int shownAgain;
    };
    const Case cases[] = {{0, 0, 0},      {20, 13, 21}, {50, 32, 51},
                          {100, 63, 100}, {1, 1, 2},    {99, 62, 98}};
    for (const Case& c : cases) {
        EXPECT_EQ(ColourComponent(c.percent), c.component) << c.percent;
        EXPECT_EQ(ColourPercent(ColourComponent(c.percent)), c.shownAgain) << c.percent;
    }
    EXPECT_EQ(ColourPercent(63), 100);
    EXPECT_EQ(ColourPercent(42), 67);
    // Out of range: the nearer end.
    EXPECT_EQ(ColourComponent(-5), 0);
    EXPECT_EQ(ColourComponent(250), 63);
    EXPECT_EQ(ColourPercent(64), 100);
    EXPECT_EQ(ColourPercent(-1), 0);
}

TEST_F(UserSettingsTest, TwentyOnASliderStoresThirteenAndShowsTwentyOne) {
    ColorSettingsDialog* d = Open();
    const int colour = d->CurrentSwatch();
    ParmControl* red = d->Slider(0);
    Type(red, "20");
    EXPECT_EQ(Palette(colour).red, 13);
    EXPECT_TRUE(Psystem->vga_palette()->IsChanged());
    // The display has the new palette (a 6-bit component shows as four times its value).
    EXPECT_EQ(kit_->Rgb(colour) >> 16, 13u * 4) << std::hex << kit_->Rgb(colour);
    // Shown again from the palette: 21.
    d->ChooseElement(d->CurrentElement());
    EXPECT_EQ(d->Red()->StoredValue(), 21);
    kit_->gui->ProcessEvents(true);
    EXPECT_EQ(Shown(red), "21");
    // Past the slider's limit the entry stays within the palette's range.
    Type(d->Slider(2), "150");
    EXPECT_LE(Palette(colour).blue, 63);
    Close(d);
}

TEST_F(UserSettingsTest, ChoosingAnElementShowsItsColourAndASwatchRecoloursIt) {
    ColorSettingsDialog* d = Open();
    EXPECT_EQ(d->CurrentElement(), 0);
    EXPECT_STREQ(ColorSettingsDialog::ElementName(7), "Title Bar Active");
    EXPECT_STREQ(ColorSettingsDialog::ElementName(22), "Cursor Text");
    EXPECT_STREQ(ColorSettingsDialog::ElementName(23), "");

    const int active = Psystem->gui_colors()->entry(7);
    d->ChooseElement(7);
    EXPECT_EQ(d->CurrentSwatch(), active);
    EXPECT_EQ(d->Swatch(active)->Parent()->Current(), d->Swatch(active));
    EXPECT_EQ(d->Elements()->Current()->userData, 7);
    EXPECT_EQ(d->Sample()->Colour(), active);
    const sys_palette_parm::Entry e = Palette(active);
    EXPECT_EQ(d->Red()->StoredValue(), ColourPercent(e.red));
    EXPECT_EQ(d->Green()->StoredValue(), ColourPercent(e.green));
    EXPECT_EQ(d->Blue()->StoredValue(), ColourPercent(e.blue));

    const int other = active == 12 ? 10 : 12;
    d->ChooseSwatch(other);
    EXPECT_EQ(Psystem->gui_colors()->entry(7), other);
    EXPECT_EQ(kit_->gui->GetGuiColour(7), other);
    EXPECT_EQ(d->CurrentSwatch(), other);
    EXPECT_EQ(d->Sample()->Colour(), other);
    EXPECT_EQ(d->Red()->StoredValue(), ColourPercent(Palette(other).red));
    // An index that is no swatch changes nothing.
    d->ChooseSwatch(16);
    EXPECT_EQ(Psystem->gui_colors()->entry(7), other);
    d->ChooseElement(-1);
    EXPECT_EQ(d->CurrentElement(), 7);
    Close(d);
}

TEST_F(UserSettingsTest, DefaultRestoresPaletteAndElementColours) {
    ColorSettingsDialog* d = Open();
    const int face = Psystem->gui_colors()->entry(13);
    const sys_palette_parm::Entry nine = Palette(9);
    d->ChooseElement(13);
    d->ChooseSwatch(9);
    d->Red()->SetValueRaw(0);
    d->ComponentsChanged();
    EXPECT_EQ(Palette(9).red, 0);
    EXPECT_EQ(Psystem->gui_colors()->entry(13), 9);

    d->RestoreDefaults();
    EXPECT_EQ(Palette(9), nine);
    EXPECT_EQ(Palette(9), (sys_palette_parm::Entry{21, 21, 63}));
    EXPECT_EQ(Psystem->gui_colors()->entry(13), face);
    EXPECT_EQ(kit_->gui->GetGuiColour(13), face);
    EXPECT_EQ(d->CurrentElement(), 13);
    EXPECT_EQ(d->CurrentSwatch(), face);
    Close(d);
}

TEST_F(UserSettingsTest, FontSizeChangeAsksForARestartAndTheDelayDialogShowsItsParameter) {
    std::vector<std::string> said;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        said.push_back(r.title + "|" + r.text);
        return true;
    });
    FontSizeChanged();
    SetMessageBoxAnswerHook({});
    EXPECT_EQ(
        said,
        (std::vector<std::string>{
            "System Font Size Changed|You must restart Corvane for the new font size selection to "
            "take effect"}));

    Dialog* delay = PutUpAutoProgramDelay();
    EXPECT_TRUE(kit_->gui->IsShown(delay));
    Close(delay);
    Dialog* customize = MakeCustomizeDialog();
    EXPECT_STREQ(customize->GetTitle(), "Customize...");
    std::vector<std::string> buttons;
    std::vector<parm*> parameters;
    Collect(customize, buttons, parameters);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Customize Menus", "Auto Program Delay",
                                                 "Color Settings", "&Quit"}));
    EXPECT_EQ(parameters, (std::vector<parm*>{Psystem->font_size()}));
    delete customize;
}

TEST_F(UserSettingsTest, CustomizeMenusWithoutEntriesShowsNothing) {
    MenuEntryList* previous = GlobalMenuEntryList();
    SetGlobalMenuEntryList(nullptr);
    EXPECT_EQ(ShowCustomizeMenus(), 0);
    SetGlobalMenuEntryList(previous);
}

TEST_F(UserSettingsTest, ColorsScreenshot) {
    const std::string name = "colors_dialog";
    ColorSettingsDialog* d = Open();
    EXPECT_STREQ(d->GetTitle(), "Colors");
    d->ChooseElement(7);
    kit_->Redisplay();
    const QImage render = kit_->Image();
    Close(d);
    ASSERT_EQ(render.size(), QSize(640, 480));
    const QString golden =
        QDir(QString::fromUtf8(DIALOGS_GOLDEN_DIR)).filePath(QString::fromStdString(name + ".png"));
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(render.save(golden, "PNG"));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "no golden at " << golden.toStdString();
    const tkt::ImageDiff diff = tkt::Compare(render, expected);
    if (diff.pixels != 0) {
        QDir dir(QString::fromUtf8(DIALOGS_OUTPUT_DIR));
        dir.mkpath(QStringLiteral("screenshots"));
        render.save(dir.filePath(QString::fromStdString("screenshots/" + name + ".actual.png")),
                    "PNG");
    }
    EXPECT_EQ(diff.pixels, 0) << "differs within (" << diff.left << ", " << diff.top << ")-("
                              << diff.right << ", " << diff.bottom << ")";
}
