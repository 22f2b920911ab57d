// The colour bar editor's curves over the colour tables: loading edit points, the spline, the
// proximity rule, saving bit 15 at entry x / 3, and Quit without Save leaving color.par alone.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "PC/graphics/coloredit/colorbarmodel.h"
#include "System/filename.h"

namespace fs = std::filesystem;
using namespace coloredit;

namespace {

std::int16_t Mark(int level) { return static_cast<std::int16_t>(level | kEditPointBit); }

// Every table a ramp with edit points at `marks`; table 5 grey, the others with blue halved.
ColorFileTables EditTables(const std::vector<int>& marks = {0, 239}) {
    ColorFileTables tables{};
    for (int t = 0; t < kFileTableCount; ++t)
        for (int e = 0; e < kColorEntries; ++e)
            for (int c = 0; c < 3; ++c) {
                int level = e * 255 / 239;
                if (c == 2 && t != 1) level /= 2;
                const bool mark = std::find(marks.begin(), marks.end(), e) != marks.end();
                tables[t][e * 3 + c] = mark ? Mark(level) : static_cast<std::int16_t>(level);
            }
    return tables;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ColorBarModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = InstrumentRoot();
        std::string pattern = ::testing::TempDir() + "coloredit_XXXXXX";
        root_ = mkdtemp(pattern.data());
        SetInstrumentRoot(root_);
    }
    void TearDown() override {
        tables_.reset();
        fs::remove_all(root_);
        SetInstrumentRoot(oldRoot_);
    }
    ColorTables& Open(const ColorFileTables& file) {
        std::ofstream(root_ + "/color.par", std::ios::binary) << FormatColorPar(file);
        tables_ = std::make_unique<ColorTables>(FileName("c:\\color.par"));
        return *tables_;
    }
    std::string Path() const { return root_ + "/color.par"; }

    std::string oldRoot_, root_;
    std::unique_ptr<ColorTables> tables_;
};

TEST(ColorBarSpline, TwoEndPointsGiveTheLinearRampExtendedToTheLastColumn) {
    const auto curve = SplineCurve({{0, 0}, {717, 510}});
    for (int e = 0; e < kColorEntries; ++e) EXPECT_EQ(CurveLevel(curve, e), e * 255 / 239) << e;
    EXPECT_EQ(curve[719], 510.0f);
}

TEST(ColorBarSpline, NaturalSplineThroughThreePointsAndLimits) {
    // Through (0,0), (360,510), (717,0): symmetric hump, passes the middle point, clamped.
    const auto curve = SplineCurve({{0, 0}, {360, 510}, {717, 0}});
    EXPECT_NEAR(curve[360], 510.0f, 0.01f);
    EXPECT_EQ(curve[0], 0.0f);
    EXPECT_GT(curve[180], 255.0f);  // a cubic bulges above the chord
    for (float v : curve) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 510.0f);
    }
    // Same x twice: undefined, a 0-valued curve.
    for (float v : SplineCurve({{0, 0}, {300, 200}, {300, 400}, {717, 510}})) EXPECT_EQ(v, 0.0f);
}

TEST(ColorBarProximity, PushesTenPixelsAwayWithinNine) {
    struct Case {
        EditPoint position;
        std::optional<EditPoint> pushed;
    };
    const EditPoint point{300, 200};
    const Case cases[] = {
        {{305, 197}, EditPoint{310, 190}},                              // right and below
        {{295, 205}, EditPoint{290, 210}},                              // left and above
        {{308, 208}, EditPoint{310, 210}}, {{309, 200}, std::nullopt},  // nine apart in x is free
        {{300, 191}, std::nullopt},        {{300, 200}, EditPoint{310, 210}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProximityPush(c.position, point), c.pushed)
            << c.position.x << "," << c.position.y;
    }
}

TEST_F(ColorBarModelTest, LoadsEditPointsAndGreyTables) {
    ColorTables& tables = Open(EditTables({0, 100, 239}));
    ColorBarModel model(tables);
    ASSERT_TRUE(model.Load(4));
    EXPECT_EQ(model.Channel(), 0);
    const std::vector<EditPoint> red{{0, 0}, {300, 2 * (100 * 255 / 239)}, {717, 510}};
    EXPECT_EQ(model.Row(0).points, red);
    EXPECT_EQ(model.Row(2).points[2], (EditPoint{717, 2 * 127}));
    EXPECT_TRUE(model.Row(kGreyRow).points.empty());

    ASSERT_TRUE(model.Load(5));  // three equal components
    EXPECT_EQ(model.Channel(), kGreyRow);
    EXPECT_EQ(model.Row(kGreyRow).points, red);
    model.SelectChannel(1);  // splits into three equal curves
    EXPECT_EQ(model.Channel(), 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(model.Row(c).points, red);
}

TEST_F(ColorBarModelTest, TooFewEditPointsIsNotReadyAndIgnoresColourCommands) {
    ColorFileTables file = EditTables({0, 239});
    file[2][239 * 3 + 1] = 200;  // table 6 green: one edit point left
    ColorTables& tables = Open(file);
    ColorBarModel model(tables);
    EXPECT_FALSE(model.Load(6));
    EXPECT_FALSE(model.Ready());
    EXPECT_FALSE(model.AddPoint({300, 300}));
    EXPECT_TRUE(model.Switch(4, [] { return true; }));
}

TEST_F(ColorBarModelTest, SavingWhileATableDidNotLoadKeepsThatTable) {
    ColorFileTables file = EditTables({0, 239});
    file[2][239 * 3 + 1] = 200;
    ColorTables& tables = Open(file);
    ColorBarModel model(tables);
    ASSERT_FALSE(model.Load(6));
    ASSERT_TRUE(model.Save(tables, [] { return true; }));
    EXPECT_EQ(tables.FileTables(), file) << "a table without curves was stored blank";
}

TEST_F(ColorBarModelTest, AddMoveDeleteFollowTheRules) {
    ColorTables& tables = Open(EditTables({0, 239}));
    ColorBarModel model(tables);
    ASSERT_TRUE(model.Load(4));
    EXPECT_FALSE(model.DeletePoint(0));  // keeps its last two
    ASSERT_TRUE(model.AddPoint({300, 100}));
    EXPECT_EQ(model.Row(0).points[1], (EditPoint{300, 100}));
    EXPECT_FALSE(model.AddPoint({305, 97}));  // 5 right, 3 below: refused
    EXPECT_NEAR(model.Row(0).curve[300], 100.0f, 0.01f);
    // Moved there it is pushed 10 right and 10 below; moved past its neighbour it re-sorts.
    ASSERT_TRUE(model.AddPoint({600, 400}));
    EXPECT_EQ(model.MovePoint(2, {305, 97}), (EditPoint{310, 90}));
    EXPECT_EQ(model.Row(0).points[2], (EditPoint{310, 90}));
    EXPECT_EQ(model.MovePoint(1, {400, 300}), (EditPoint{400, 300}));
    EXPECT_EQ(model.Row(0).points[1], (EditPoint{310, 90}));
    EXPECT_EQ(model.Row(0).points[2], (EditPoint{400, 300}));
    EXPECT_TRUE(model.DeletePoint(1));
    EXPECT_EQ(model.Row(0).points.size(), 3u);
    // Twenty at most.
    for (int x = 20; static_cast<int>(model.Row(0).points.size()) < kMaxEditPoints; x += 30)
        model.AddPoint({static_cast<std::int16_t>(x), 500});
    EXPECT_FALSE(model.AddPoint({715, 20}));
}

TEST_F(ColorBarModelTest, SaveWritesBitsAtEntryXOverThreeAndReloadsThem) {
    ColorTables& tables = Open(EditTables({0, 239}));
    ColorBarModel model(tables);
    ASSERT_TRUE(model.Load(4));
    ASSERT_TRUE(model.AddPoint({301, 100}));  // entry 100
    ASSERT_TRUE(model.Save(tables, [] { return true; }));
    std::int16_t red[kColorEntries];
    tables.GetFileChannel(4, red, 0);
    for (int e = 0; e < kColorEntries; ++e) {
        const bool mark = e == 0 || e == 100 || e == 239;
        EXPECT_EQ((static_cast<std::uint16_t>(red[e]) & kEditPointBit) != 0, mark) << e;
        EXPECT_EQ(red[e] & 0xFF, CurveLevel(model.Row(0).curve, e)) << e;
    }
    ColorBarModel again(tables);
    ASSERT_TRUE(again.Load(4));
    EXPECT_EQ(again.Row(0).points[1],
              (EditPoint{300, static_cast<std::int16_t>(2 * (red[100] & 0xFF))}));
}

TEST_F(ColorBarModelTest, SameXAsksAndNoCancelsTheSave) {
    ColorTables& tables = Open(EditTables({0, 239}));
    const ColorFileTables before = tables.FileTables();
    ColorBarModel model(tables);
    ASSERT_TRUE(model.Load(4));
    ASSERT_TRUE(model.AddPoint({300, 100}));
    ASSERT_TRUE(model.AddPoint({330, 300}));
    model.MovePoint(2, {300, 400});  // 0-valued curve
    int asked = 0;
    EXPECT_FALSE(model.Save(tables, [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tables.FileTables(), before);
}

TEST_F(ColorBarModelTest, GreyEditsStoreIntoAllThreeAndRestoreSplitsThem) {
    ColorTables& tables = Open(EditTables({0, 239}));
    ColorBarModel model(tables);
    ASSERT_TRUE(model.Load(4));
    ASSERT_TRUE(model.AddPoint({300, 100}));  // red only
    model.SelectChannel(kGreyRow);            // grey takes red's points
    EXPECT_EQ(model.Row(kGreyRow).points, model.Row(0).points);
    ASSERT_TRUE(model.Store([] { return true; }));
    for (int e = 0; e < kColorEntries; ++e) {
        const ColorFileTable& t = model.Working()[0];
        EXPECT_EQ(t[e * 3 + 0], t[e * 3 + 1]) << e;
        EXPECT_EQ(t[e * 3 + 0], t[e * 3 + 2]) << e;
    }
    // Restoring blue from the stored values: blue rebuilt, red and green copies of grey.
    ASSERT_TRUE(model.AddPoint({600, 200}));
    model.Restore(2);
    EXPECT_EQ(model.Channel(), 2);
    EXPECT_EQ(model.Row(2).points.size(), 3u);  // as last stored
    EXPECT_EQ(model.Row(0).points.size(), 4u);
    EXPECT_EQ(model.Row(1).points, model.Row(0).points);
}

TEST_F(ColorBarModelTest, QuitWithoutSaveLeavesTablesAndFileUnchanged) {
    const std::string bytes = FormatColorPar(EditTables({0, 239}));
    {
        ColorTables& tables = Open(EditTables({0, 239}));
        const ColorFileTables before = tables.FileTables();
        {
            ColorBarModel model(tables);
            ASSERT_TRUE(model.Load(4));
            model.AddPoint({300, 100});
            ASSERT_TRUE(model.Switch(7, [] { return true; }));  // edits kept in the working copy
            EXPECT_NE(model.Working()[0], before[0]);
        }
        EXPECT_EQ(tables.FileTables(), before);
        tables_.reset();  // writes color.par at shutdown
    }
    EXPECT_EQ(ReadBytes(Path()), bytes);
}

}  // namespace
