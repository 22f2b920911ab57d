// A dialog holding one of every kind of control - labels, push and value buttons, check boxes, a
// radio group, a titled group box, a row group, text and edit fields, a list box with its scroll
// bar, a combo box, a multi-line text editor and a menu bar - put up through the gui on the real
// display, read back from the screen window's backing store and compared pixel by pixel with the
// golden image kept beside this test (golden/dialog_controls.png).
//
// Regenerating the golden: run with QUILL_UPDATE_GOLDEN=1 in the environment, e.g.
//     QUILL_UPDATE_GOLDEN=1 ctest -R DialogScreenshot
// and look at the new image before it is kept. On a mismatch the render and a map of the
// differing pixels go to screenshots/ beside the test program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/lists/combobox.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/menus/menubar.h"
#include "PC/toolkit/menus/menuentry.h"
#include "PC/toolkit/menus/popupmenu.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "PC/toolkit/text/textwindow.h"
#include "System/action.h"

using namespace tkt;

namespace {

constexpr char kGoldenName[] = "dialog_controls";
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The value buttons need a press and a release action; nothing is pressed here.
class Nothing : public Action {
public:
    void Do(const std::byte*, ActionValue&) override {}
};

// Strings the list and the combo show live as long as the test.
const char* const kListLines[] = {"scan.001", "scan.002", "scan.003", "scan.004", "scan.005",
                                  "scan.006", "scan.007", "scan.008", "scan.009"};
const char* const kModes[] = {"Contact", "Tapping", "Lift"};
const char* const kChannels[] = {"Height", "Amplitude", "Phase"};

class DialogScreenshot : public ::testing::Test {
protected:
    // A set-up panel of the kind the program shows: a menu bar; on the left a titled group of
    // labelled fields, a radio group and two check boxes; on the right a list of files with a
    // scroll bar, a combo box and a notes editor; below, a row of buttons.
    Dialog* ControlsDialog() {
        auto* d = new (ToolkitHeap()) Dialog("Instrument Setup", DF_KEEP, 0);

        static const MenuItemSpec bar[] = {{0, nullptr, "&File", 0},
                                           {0, nullptr, "&View", 0},
                                           {0, nullptr, "&Help", 0},
                                           {0, nullptr, nullptr, 0}};
        menuBar = new (ToolkitHeap()) UI_MENU_BAR(0, bar);
        d->AddObject(menuBar);

        auto* left = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_BELOW, LS_FIT, LS_FIT, 0);
        d->AddToLayout(left);
        group = new (ToolkitHeap()) GroupBox("Scan", 0u);
        left->Add(group);
        group->Add(new (ToolkitHeap()) Label("&Rate (Hz):", 0));
        // A bare text field has no layout item of its own: it goes beside its label.
        auto* besideLabel = new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0);
        group->Add(textField = new (ToolkitHeap()) TextField(besideLabel, 12, "1.953", 16, 0, 0u));
        group->Add(new (ToolkitHeap()) Label("&Size:", 0));
        group->Add(editField = new (ToolkitHeap()) EditField(12, "12.5 ~m", 16, 0, 0u));

        radios = new (ToolkitHeap()) RadioGroup("Mode", 0u);
        left->Add(radios);
        for (int i = 0; i < 3; ++i)
            radios->Add(radio[i] = new (ToolkitHeap())
                            RadioButton(kModes[i], 0, uibNone, i == 1 ? OPT_SELECTED : 0u));
        left->Add(check[0] = new (ToolkitHeap()) CheckBox("&Auto gain", 0, uibNone, OPT_SELECTED));
        left->Add(check[1] = new (ToolkitHeap()) CheckBox("&Lock XY", 0, uibNone, 0u));

        // The second column beside the first, at its top.
        auto* right = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
        d->AddToLayout(right);
        right->Add(new (ToolkitHeap()) Label("Files:", 0));
        list = new (ToolkitHeap()) UI_LIST_BOX(14, -4, 1, 0, 0);
        for (const char* line : kListLines)
            list->Add(new (ToolkitHeap()) UI_BUTTON(0, 0, 14, line, BTF_NO_SHADOW, 0, nullptr, 0));
        right->Add(list);
        combo = new (ToolkitHeap()) UI_COMBO_BOX(14, -3, 0, 0);
        for (const char* channel : kChannels)
            combo->List().AddObject(new (ToolkitHeap())
                                        UI_BUTTON(0, 0, 14, channel, BTF_NO_SHADOW, 0, nullptr, 0));
        right->Add(combo);
        notes = new (ToolkitHeap()) TextEdit(
            18, -3,
            "Tip 7, new cantilever.\nDrift < 1 nm/min.\nRetune after lunch.\nCheck the laser.", -1,
            TEO_EDITABLE, 0);
        right->Add(notes);

        // The buttons' row goes centred below both columns.
        auto* below = new (ToolkitHeap()) PlainLayout(LP_CENTRE_X, LP_BELOW, LS_FIT, LS_FIT, 0);
        row = new (ToolkitHeap()) RowGroup(below, 0u);
        d->Add(row);
        row->Add(push[0] = new (ToolkitHeap()) PushButton("&Start", 0, uibDefault, 0u));
        row->Add(push[1] = new (ToolkitHeap()) PushButton("&Cancel", 0, uibNone, 0u));
        auto* raise = new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0);
        row->Add(value =
                     new (ToolkitHeap()) ValueButton(raise, "&Raise", new (ToolkitHeap()) Nothing,
                                                     new (ToolkitHeap()) Nothing, 0, uibNone, 0u));
        return d;
    }

    ScreenToolkit kit{kScreenWidth, kScreenHeight};
    UI_MENU_BAR* menuBar = nullptr;
    GroupBox* group = nullptr;
    TextField* textField = nullptr;
    EditField* editField = nullptr;
    RadioGroup* radios = nullptr;
    RadioButton* radio[3] = {};
    CheckBox* check[2] = {};
    UI_LIST_BOX* list = nullptr;
    UI_COMBO_BOX* combo = nullptr;
    TextEdit* notes = nullptr;
    RowGroup* row = nullptr;
    PushButton* push[2] = {};
    ValueButton* value = nullptr;
};

}  // namespace

TEST_F(DialogScreenshot, EveryControlKindMatchesTheGolden) {
    ASSERT_TRUE(kit.Ready());
    Dialog* d = ControlsDialog();
    kit.gui->PutUp(d);
    kit.Redisplay();
    const QImage render = kit.Image();
    ASSERT_EQ(render.size(), QSize(kScreenWidth, kScreenHeight));

    // The dialog lies wholly on the screen and every control wholly inside it.
    const Region& r = d->screenRegion;
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LT(r.right, kScreenWidth);
    EXPECT_LT(r.bottom, kScreenHeight);
    const std::vector<UI_OBJECT*> controls = {menuBar,  group,    textField, editField, radios,
                                              check[0], check[1], list,      combo,     notes,
                                              row,      push[0],  push[1],   value};
    for (const UI_OBJECT* o : controls) {
        SCOPED_TRACE(std::to_string(o->screenRegion.left) + "," +
                     std::to_string(o->screenRegion.top));
        EXPECT_TRUE(o->screenRegion.InsideOf(r));
        EXPECT_GT(o->screenRegion.Width(), 1);
        EXPECT_GT(o->screenRegion.Height(), 1);
    }
    // Nine lines in a list of four: the list keeps a vertical bar.
    EXPECT_NE(dynamic_cast<UI_SCROLL_BAR*>(list->vScroll), nullptr);
    // No control draws beyond the dialog (a drop-down left up, a stray caret).
    const std::uint32_t background = kit.Rgb(backgroundPalette.Background());
    long long stray = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (!r.Contains(x, y)) stray += (render.pixel(x, y) & 0xFFFFFF) != background;
    EXPECT_EQ(stray, 0);

    EXPECT_TRUE(MatchesScreenGolden(render, SCREEN_GOLDEN_DIR, SCREEN_OUTPUT_DIR, kGoldenName));
}
