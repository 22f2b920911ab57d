// Pass/fail limits and settings-file names: the five limit tables over the offline list's
// records, the limits dialog's rows deriving minimum and maximum from a result and a
// percentage, and the analyses' current settings-file names held to bare file names.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "PC/offline/analysiscommand.h"
#include "PC/offline/limits.h"
#include "PC/plists/offline.h"

namespace {

// The program's offline list for one test.
struct ListFixture : ::testing::Test {
    void SetUp() override {
        list = std::make_unique<OfflineParms>();
        list->InitParms();
        offlineParms = list.get();
    }
    void TearDown() override { list.reset(); }
    std::unique_ptr<OfflineParms> list;
};

class TableCommand : public AnalysisCommand {
public:
    std::span<const LimitEntry> LimitTable() override { return RoughnessLimits(); }
};

class BearingCommand : public AnalysisCommand {
public:
    const SettingsFile* Settings() const override { return &AnalysisSettingsFiles()[2]; }
};

}  // namespace

TEST_F(ListFixture, TablesHoldTheirRecordsEntries) {
    struct Case {
        std::span<const LimitEntry> (*table)();
        std::size_t size;
        std::size_t item;
        const char* name;
        const char* percent;  // the keys of the item's record
        const char* use;
        const char* min;
        const char* max;
    };
    const Case cases[] = {
        {&RoughnessLimits, 16, 0, "Img. Mean", "Im Mean %", "use Im Mean %", "Im Mean min",
         "Im Mean max"},
        {&RoughnessLimits, 16, 8, "Raw mean", " R Mean %", "use R Mean %", " R Mean min",
         " R Mean max"},
        {&RoughnessLimits, 16, 15, "Surface area diff", "Surf. Area Dif. %",
         "Use Surf. Area Dif. %", "Surf. Area Dif. min", "Surf. Area Dif. max"},
        {&PeakToPeakLimits, 1, 0, "Peak to Peak", "% of Pk to Pk", "use Pk to Pk %", "Pk to Pk Min",
         "Pk to Pk Max"},
        {&WidthLimits, 10, 0, "X  mean         ", "% of x mean", "use x mean %", "x mean Min",
         "x mean Max"},
        {&WidthLimits, 10, 3, "Y sigma         ", "% of y sigma", "use y sigma %", "y sigma Min",
         "y sigma Max"},
        {&WidthLimits, 10, 4, "Tip X width", "Tip X width %", "Use Tip X width %",
         "Tip X width min", "Tip X width max"},
        {&WidthLimits, 10, 7, "Right side angle  ", "% of right angle", "use right angle %",
         "right angle Min", "right angle Max"},
        {&WidthLimits, 10, 9, "3D Min Height", "% of 3D Min Height", "use 3D Min Height %",
         "3D Min Height Min", "3D Min Height Max"},
        {&SectionRmaxLimits, 1, 0, "Rmax", "% of Section Rmax", "use Section Rmax %",
         "Section Rmax Min", "Section Rmax Max"},
        {&BumpLimits, 9, 7, "Center of Mass", "% of CM", "use Cm %", "CM Min", "CM Max"},
        {&BumpLimits, 9, 8, "Background RMS", "% of RMS", "use Bump RMS %", "Bump RMS Min",
         "Bump RMS Max"},
    };
    for (const Case& c : cases) {
        const std::span<const LimitEntry> table = c.table();
        ASSERT_EQ(table.size(), c.size) << c.name;
        const LimitEntry& e = table[c.item];
        EXPECT_STREQ(e.name, c.name);
        EXPECT_EQ(e.index, static_cast<std::int16_t>(c.item)) << c.name;
        EXPECT_STREQ(e.percent->Tag(), c.percent) << c.name;
        EXPECT_STREQ(e.usePercent->Tag(), c.use) << c.name;
        EXPECT_STREQ(e.min->Tag(), c.min) << c.name;
        EXPECT_STREQ(e.max->Tag(), c.max) << c.name;
    }
    EXPECT_EQ(std::string(WidthLimits()[0].name).size(), 16u);
    EXPECT_EQ(std::string(WidthLimits()[6].name).size(), 18u);
}

TEST_F(ListFixture, RowsDeriveLimitsFromTheResultAndThePercentage) {
    const LimitEntry& height = BumpLimits()[0];
    struct Case {
        float percent;
        bool usePercent;
        std::optional<double> result;
        float min;
        float max;
    };
    const Case cases[] = {
        {25, true, 200, 150, 250},      {25, true, -80, -100, -60}, {10, true, 50, 45, 55},
        {10, true, -50, -55, -45},      {100, true, 20, 0, 40},     {25, true, 0, 0, 0},
        {25, true, std::nullopt, 7, 9},  // no result: the limits stay, the flag is still set
        {25, false, 200, 7, 9},          // limits set by hand: they stay, the flag is cleared
        {25, true, 1e13, 1e12f, 1e12f},  // held to the entries' limits
    };
    for (const Case& c : cases) {
        height.percent->set_value(c.percent, 1, 1);
        height.min->set_value(7, 1, 1);
        height.max->set_value(9, 1, 1);
        height.usePercent->set_value(c.usePercent ? 0 : 1, 1, 1);
        LimitRow row(height);
        row.Apply(c.usePercent, c.result);
        const std::string what = c.result ? std::to_string(*c.result) : "none";
        EXPECT_FLOAT_EQ(list->heightMin()->get_value(1), c.min) << what;
        EXPECT_FLOAT_EQ(list->heightMax()->get_value(1), c.max) << what;
        EXPECT_FLOAT_EQ(static_cast<float>(row.Min()), c.min) << what;
        EXPECT_FLOAT_EQ(static_cast<float>(row.Max()), c.max) << what;
        EXPECT_EQ(list->useHeight()->get_value(1), c.usePercent ? 1 : 0) << what;
    }
}

TEST_F(ListFixture, TablesFollowTheListTheyAreAskedWith) {
    TableCommand command;
    EXPECT_EQ(command.LimitRows().size(), 16u);
    EXPECT_STREQ(command.LimitRows()[13].Name(), "Kurtosis");
    EXPECT_TRUE(AnalysisCommand().LimitRows().empty());
    // A value set through the list is the table's.
    list->kurtosis()->set_value(50, 1, 1);
    EXPECT_EQ(RoughnessLimits()[13].percent->get_value(1), 50);
    // Without the list the items hold no entries; a row then changes nothing.
    list.reset();
    EXPECT_EQ(offlineParms, nullptr);
    EXPECT_EQ(RoughnessLimits()[13].percent, nullptr);
    LimitRow row(RoughnessLimits()[13]);
    row.Apply(true, 10.0);
    EXPECT_FALSE(row.UsesPercent());
    auto other = std::make_unique<OfflineParms>();
    other->InitParms();
    offlineParms = other.get();
    EXPECT_EQ(RoughnessLimits()[13].percent, other->kurtosis());
}

TEST(LimitRows, WithoutTheListARowChangesNothing) {
    const LimitEntry empty{"Depth", 0};
    LimitRow row(empty);
    row.Apply(true, 10.0);
    EXPECT_EQ(row.Min(), 0);
    EXPECT_FALSE(row.UsesPercent());
}

TEST(SettingsFileNames, OnlyBareNamesStayInTheirFolder) {
    struct Case {
        const char* name;
        bool bare;
    };
    const Case cases[] = {
        {"default.brg", true},     {"site 4.brg", true},  {"a.b.c", true},
        {"../system.par", false},  {"..", false},         {"x..y", false},
        {"c:\\par\\x.brg", false}, {"par\\x.brg", false}, {"/etc/passwd", false},
        {"d:x.brg", false},        {"", false},           {".", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsBareFileName(c.name), c.bare) << c.name;
    EXPECT_FALSE(IsBareFileName(nullptr));
}

TEST_F(ListFixture, CurrentSettingsFileNamesAreBareNames) {
    BearingCommand bearing;
    EXPECT_STREQ(bearing.Extension(), ".brg");
    EXPECT_STREQ(bearing.DefaultFileName(), "default.brg");
    EXPECT_EQ(bearing.CurrentFileName(), "default.brg");
    EXPECT_TRUE(bearing.SetCurrentFileName("site4.brg"));
    EXPECT_STREQ(list->defaultBrg()->GetText(), "site4.brg");
    EXPECT_EQ(bearing.CurrentFileName(), "site4.brg");
    // A path is refused and the old name stays.
    EXPECT_FALSE(bearing.SetCurrentFileName("..\\..\\system.par"));
    EXPECT_EQ(bearing.CurrentFileName(), "site4.brg");
    // A path from an edited offline.par is not used: the default is.
    list->defaultBrg()->SetText("c:\\windows\\x.brg");
    EXPECT_EQ(bearing.CurrentFileName(), "default.brg");
    EXPECT_STREQ(list->defaultBrg()->GetText(), "c:\\windows\\x.brg");  // the file keeps it
    list->autoLevelFile()->SetText("../autlvl.prg");
    EXPECT_EQ(AutoLevelFileName(), "autlvl.prg");
    list->autoLevelFile()->SetText("level2.prg");
    EXPECT_EQ(AutoLevelFileName(), "level2.prg");
    // A command without a settings file has no names.
    AnalysisCommand plain;
    EXPECT_EQ(plain.Extension(), nullptr);
    EXPECT_EQ(plain.CurrentFileName(), "");
    EXPECT_FALSE(plain.SetCurrentFileName("x.brg"));
}

TEST_F(ListFixture, EveryAnalysisSettingsFileNamesItsOwnEntry) {
    ASSERT_EQ(AnalysisSettingsFiles().size(), 16u);
    for (const SettingsFile& file : AnalysisSettingsFiles()) {
        auto* entry = dynamic_cast<parm_text*>(list->search(file.entryTag, true));
        ASSERT_NE(entry, nullptr) << file.defaultName;
        EXPECT_STREQ(entry->GetText(), file.defaultName);
        EXPECT_EQ(std::string("default") + file.extension, file.defaultName);
        EXPECT_NE(std::string(entry->Tag()).find("Config File"), std::string::npos);
    }
}
