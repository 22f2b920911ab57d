// The colour bar editor run as the "&Color Table" command in an off-line context: the command
// runs in a fiber and waits in the "Color Table" dialog while the test moves and clicks the
// graphic pointer through the window list, picks tables in the dialog, saves and quits.
#include "PC/graphics/coloredit/colorbareditor.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PC/datafiles/offlinedialog.h"
#include "PC/graphics/coloredit/colorbarview.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/windows/grshared.h"
#include "PC/graphics/windows/gwinlist.h"
#include "PC/offline/cursors/grcursor.h"
#include "PC/offline/offline.h"
#include "PC/toolkit/tests/toolkittestkit.h"

namespace fs = std::filesystem;
using namespace coloredit;

namespace {

std::int16_t Mark(int level) { return static_cast<std::int16_t>(level | kEditPointBit); }

// Every table a ramp with edit points at entries 0 and 239 (120 as well in table 6); table 5
// grey, the others with blue halved.
ColorFileTables EditTables() {
    ColorFileTables tables{};
    for (int t = 0; t < kFileTableCount; ++t)
        for (int e = 0; e < kColorEntries; ++e)
            for (int c = 0; c < 3; ++c) {
                int level = e * 255 / 239;
                if (c == 2 && t != 1) level /= 2;
                const bool mark = e == 0 || e == 239 || (t == 2 && e == 120);
                tables[t][e * 3 + c] = mark ? Mark(level) : static_cast<std::int16_t>(level);
            }
    return tables;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ColorBarEditorTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        oldRoot_ = InstrumentRoot();
        std::string pattern = ::testing::TempDir() + "coloreditor_XXXXXX";
        root_ = mkdtemp(pattern.data());
        SetInstrumentRoot(root_);
        std::ofstream(Path(), std::ios::binary) << FormatColorPar(EditTables());
        device_.Open();
        device_.ClearAll(254);
        grDevice = &device_;
        GrCursor::ResetMoveCarries();
    }
    void TearDown() override {
        grDevice = nullptr;
        fs::remove_all(root_);
        SetInstrumentRoot(oldRoot_);
    }
    std::string Path() const { return root_ + "/color.par"; }

    // Runs the command in an OL context; the body drives the open editor; Quit unless the body
    // did. The tables are written to color.par at the end, as at shutdown.
    void WithEditor(const std::function<void(ColorBarEditor&)>& body) {
        Run([&] {
            BecomeGuiFiber();
            ColorTables tables(FileName("c:\\color.par"));
            colorTables = &tables;
            OfflineContext context(DataContext::OL);
            SetDataContext(&context);
            GwinList list;
            gwinList = &list;
            list.ShowAt(900, 700);
            bool finished = false;
            tkt::Task task{[&] {
                ColorBarEditor::Open();
                finished = true;
            }};
            task.Start();
            ASSERT_TRUE(PumpUntil([&] { return Front<OfflineChoiceDialog>() != nullptr; }));
            ASSERT_NE(ColorBarEditor::Current(), nullptr);
            EXPECT_EQ(context.currentCommand(), ColorBarEditor::kCommandNumber);
            body(*ColorBarEditor::Current());
            if (ColorBarEditor::Current()) ColorBarEditor::Current()->Quit();
            EXPECT_TRUE(PumpUntil([&] { return finished; })) << "the command still waits";
            EXPECT_EQ(Front<OfflineChoiceDialog>(), nullptr);
            tables.Write();
            gwinList = nullptr;
            SetDataContext(nullptr);
            colorTables = nullptr;
        });
    }

    // The pointer to a canvas point (the list hands the event to the window under it).
    void PointTo(int x, int y) {
        std::int32_t px = 0, py = 0;
        gwinList->GetPosition(px, py);
        gwinList->MouseMove(kCanvasLeft + x - px, kCanvasBottom + y - py, 0);
        gwinList->MouseMove(0, 0, 0);
    }
    void Click() {
        gwinList->MouseMove(0, 0, kGrLeftDown | kGrLeftChanged);
        gwinList->MouseMove(0, 0, kGrLeftChanged);
    }
    void ClickAt(int x, int y) {
        PointTo(x, y);
        Click();
    }

    std::string oldRoot_, root_;
    MemoryDisplay display_;
    GrScreenDevice device_{display_};
};

TEST_F(ColorBarEditorTest, OpensOnTableFourWithItsCursorsAndTheTableList) {
    WithEditor([&](ColorBarEditor& editor) {
        ASSERT_TRUE(editor.Ready());
        EXPECT_EQ(editor.Model().Table(), 4);
        EXPECT_EQ(editor.Model().Channel(), 0);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(editor.CursorCount(row), 2) << "row " << row;
        EXPECT_EQ(editor.CursorCount(kGreyRow), 0);
        OfflineChoiceDialog* dialog = editor.ChoiceDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->GetTitle(), "Color Table");
        ASSERT_EQ(dialog->Entries().size(), 18u);
        EXPECT_EQ(dialog->Entries().front(), "Table 4");
        EXPECT_EQ(dialog->Entries().back(), "Table 21");
        EXPECT_EQ(dialog->Selected(), 0);
        std::int32_t x = 0, y = 0;
        editor.PointCursor(0, 1)->Position(x, y);
        EXPECT_EQ(x, kCanvasLeft + 717) << "the cursor shows where its point is";
        EXPECT_EQ(y, kCanvasBottom + 510);
    });
}

TEST_F(ColorBarEditorTest, AddModeAddsAtThePointerAndKeepsOffNeighbours) {
    WithEditor([&](ColorBarEditor& editor) {
        editor.SetMode(EditMode::Add);
        ClickAt(300, 200);
        ASSERT_EQ(editor.Model().Row(0).points.size(), 3u);
        EXPECT_EQ(editor.Model().Row(0).points[1], (EditPoint{300, 200}));
        EXPECT_EQ(editor.CursorCount(0), 3);
        EXPECT_EQ(editor.Model().Row(1).points.size(), 2u) << "only the current colour";
        // The spline through the new point shows on the canvas in the row's colour.
        const int y = static_cast<int>(editor.Model().Row(0).curve[100]);
        EXPECT_NE(display_.Pixel(kCanvasLeft + 100, kCanvasBottom + y), 2);

        ClickAt(305, 197);  // 5 right, 3 below: too close
        EXPECT_EQ(editor.Model().Row(0).points.size(), 3u);
        ClickAt(400, 300);
        EXPECT_EQ(editor.Model().Row(0).points.size(), 4u);
    });
}

TEST_F(ColorBarEditorTest, MoveModeCarriesAPointAndPushesItOffANeighbour) {
    WithEditor([&](ColorBarEditor& editor) {
        editor.SetMode(EditMode::Add);
        ClickAt(300, 200);
        ClickAt(500, 300);
        editor.SetMode(EditMode::Move);
        ClickAt(300, 200);  // picks the point up
        ASSERT_NE(editor.HeldCursor(), nullptr);
        PointTo(350, 260);
        EXPECT_EQ(editor.Model().Row(0).points[1], (EditPoint{350, 260}));
        PointTo(505, 297);  // next to (500, 300): pushed 10 right and 10 below
        EXPECT_EQ(editor.Model().Row(0).points[2], (EditPoint{510, 290}));
        Click();  // puts it down
        EXPECT_EQ(editor.HeldCursor(), nullptr);
        std::int32_t x = 0, y = 0;
        editor.PointCursor(0, 2)->Position(x, y);
        EXPECT_EQ(x, kCanvasLeft + 510);
        EXPECT_EQ(y, kCanvasBottom + 290);
        PointTo(100, 100);
        EXPECT_EQ(editor.Model().Row(0).points[2], (EditPoint{510, 290})) << "moved after drop";
    });
}

TEST_F(ColorBarEditorTest, DeleteModeRemovesAPointButKeepsTheLastTwo) {
    WithEditor([&](ColorBarEditor& editor) {
        editor.SetMode(EditMode::Add);
        ClickAt(300, 200);
        editor.SetMode(EditMode::Delete);
        ClickAt(300, 200);
        EXPECT_EQ(editor.Model().Row(0).points.size(), 2u);
        EXPECT_EQ(editor.CursorCount(0), 2);
        std::int32_t x = 0, y = 0;
        editor.PointCursor(0, 0)->Position(x, y);
        PointTo(x - kCanvasLeft, y - kCanvasBottom);
        Click();
        EXPECT_EQ(editor.Model().Row(0).points.size(), 2u);
    });
}

TEST_F(ColorBarEditorTest, SaveWritesTheBitsAtEntryXOverThree) {
    WithEditor([&](ColorBarEditor& editor) {
        editor.SetMode(EditMode::Add);
        ClickAt(301, 200);  // entry 100
        ASSERT_TRUE(editor.Save());
    });
    ColorFileTables expected = EditTables();
    const auto curve = SplineCurve({{0, 0}, {301, 200}, {717, 510}});
    for (int e = 0; e < kColorEntries; ++e) {
        int v = CurveLevel(curve, e);
        if (e == 0 || e == 100 || e == 239) v |= kEditPointBit;
        expected[0][e * 3] = static_cast<std::int16_t>(v);
    }
    // Green and blue go through their curves too: the ramp's straight line.
    for (int c = 1; c < 3; ++c) {
        const auto line = SplineCurve(c == 1 ? std::vector<EditPoint>{{0, 0}, {717, 510}}
                                             : std::vector<EditPoint>{{0, 0}, {717, 254}});
        for (int e = 0; e < kColorEntries; ++e) {
            int v = CurveLevel(line, e);
            if (e == 0 || e == 239) v |= kEditPointBit;
            expected[0][e * 3 + c] = static_cast<std::int16_t>(v);
        }
    }
    EXPECT_EQ(ReadBytes(Path()), FormatColorPar(expected));
}

TEST_F(ColorBarEditorTest, QuitWithoutSaveKeepsTheFile) {
    const std::string before = ReadBytes(Path());
    WithEditor([&](ColorBarEditor& editor) {
        editor.SetMode(EditMode::Add);
        ClickAt(301, 200);
        editor.ChoiceDialog()->Choose(2);
        ASSERT_TRUE(PumpUntil([&] { return editor.Model().Table() == 6; }));
        ClickAt(200, 400);
        EXPECT_EQ(editor.Model().Row(0).points.size(), 4u);
        // The operator closes the list ("Quit"): the editor goes with it.
        gui->TakeDownLater(editor.ChoiceDialog());
        EXPECT_TRUE(PumpUntil([] { return ColorBarEditor::Current() == nullptr; }));
    });
    EXPECT_EQ(ReadBytes(Path()), before);
}

TEST_F(ColorBarEditorTest, AGreyTableOpensGreyAndRedSplitsIt) {
    WithEditor([&](ColorBarEditor& editor) {
        editor.SwitchTable(1);
        ASSERT_TRUE(editor.Ready());
        EXPECT_EQ(editor.Model().Channel(), kGreyRow);
        EXPECT_EQ(editor.CursorCount(kGreyRow), 2);
        EXPECT_EQ(editor.CursorCount(0), 0);
        editor.SelectColor(0);
        EXPECT_EQ(editor.Model().Channel(), 0);
        EXPECT_EQ(editor.CursorCount(kGreyRow), 0);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(editor.CursorCount(row), 2) << "row " << row;
            EXPECT_EQ(editor.Model().Row(row).points, editor.Model().Row(kGreyRow).points);
        }
        editor.SelectColor(kGreyRow);
        EXPECT_EQ(editor.Model().Channel(), kGreyRow);
        EXPECT_EQ(editor.CursorCount(0), 0);
    });
}

}  // namespace
