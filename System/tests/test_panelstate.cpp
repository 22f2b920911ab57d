#include "System/tests/testsupport.h"
#include "System/panelstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include "System/debserver.h"
#include "System/debug.h"
#include "System/filename.h"

namespace {

// Each test works on a file name of its own, so the stores never meet.
std::string FreshPath() {
    static int n = 0;
    return "panelstate-test-" + std::to_string(++n) + ".pan";
}

std::string Read(PanelState& ps, const char* section, const char* key) {
    ps.Lock();
    ps.SelectSection(section);
    const char* text = nullptr;
    const bool found = ps.ReadString(key, text);
    std::string value = found ? std::string(text) : std::string("<absent>");
    ps.SelectSection(nullptr);
    ps.Unlock();
    return value;
}

void Write(PanelState& ps, const char* section, const char* key, const char* value) {
    ps.Lock();
    ps.SelectSection(section);
    ps.WriteString(key, value);
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST(PanelState, MissingEntryReadsFalseAndNull) {
    PanelState ps(FreshPath());
    ps.Lock();
    ps.SelectSection("Nowhere");
    const char* text = "stale";
    EXPECT_FALSE(ps.ReadString("Key", text));
    EXPECT_EQ(text, nullptr);
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST(PanelState, StringsRoundTripAcrossBatchesAndHolders) {
    const std::string path = FreshPath();
    PanelState writer(path);
    Write(writer, "Section", "Key", "value one");
    Write(writer, "Section", "Key", "value two");
    PanelState reader(path);
    EXPECT_EQ(Read(reader, "Section", "Key"), "value two");
    EXPECT_EQ(Read(reader, "Other", "Key"), "<absent>");
}

TEST(PanelState, EmptyOrNullTextRemovesTheEntry) {
    PanelState ps(FreshPath());
    Write(ps, "S", "A", "1");
    Write(ps, "S", "B", "2");
    Write(ps, "S", "A", "");
    Write(ps, "S", "B", nullptr);
    EXPECT_EQ(Read(ps, "S", "A"), "<absent>");
    EXPECT_EQ(Read(ps, "S", "B"), "<absent>");
}

TEST(PanelState, SectionsNestAndNullReturnsToTheEnclosingOne) {
    PanelState ps(FreshPath());
    ps.Lock();
    ps.SelectSection("Outer");
    ps.WriteString("K", "outer");
    ps.SelectSection("Inner");
    ps.WriteString("K", "inner");
    ps.SelectSection(nullptr);
    const char* text = nullptr;
    ASSERT_TRUE(ps.ReadString("K", text));
    EXPECT_STREQ(text, "outer");
    ps.SelectSection(nullptr);
    EXPECT_FALSE(ps.ReadString("K", text));  // at the root now
    ps.SelectSection("Outer");
    ps.SelectSection("Inner");
    ASSERT_TRUE(ps.ReadString("K", text));
    EXPECT_STREQ(text, "inner");
    ps.SelectSection(nullptr);
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST(PanelState, ATextStaysValidWhileOtherEntriesAreWritten) {
    PanelState ps(FreshPath());
    ps.Lock();
    ps.SelectSection("S");
    ps.WriteString("First", "kept");
    const char* text = nullptr;
    ASSERT_TRUE(ps.ReadString("First", text));
    for (int i = 0; i < 100; ++i) ps.WriteString(("K" + std::to_string(i)).c_str(), "x");
    EXPECT_STREQ(text, "kept");
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST(PanelState, NestedLocksWriteOnceAtTheOuterUnlock) {
    const std::string path = FreshPath();
    PanelState ps(path);
    PanelState other(path);
    ps.Lock();
    ps.Lock();
    EXPECT_EQ(ps.LockCount(), 2);
    ps.SelectSection("S");
    ps.WriteString("K", "v");
    ps.SelectSection(nullptr);
    ps.Unlock();
    EXPECT_EQ(Read(other, "S", "K"), "<absent>");  // the batch is still open
    ps.Unlock();
    EXPECT_EQ(Read(other, "S", "K"), "v");
    ps.Unlock();  // one too many: ignored
    EXPECT_EQ(ps.LockCount(), 0);
}

TEST(PanelState, DestroyingAHolderWithLocksHeldWritesItsBatch) {
    const std::string path = FreshPath();
    {
        PanelState ps(path);
        ps.Lock();
        ps.Lock();
        ps.SelectSection("S");
        ps.WriteString("K", "saved");
    }
    PanelState reader(path);
    EXPECT_EQ(Read(reader, "S", "K"), "saved");
}

TEST(PanelState, SetPathSwitchesTheFileAtTheNextBatch) {
    const std::string a = FreshPath();
    const std::string b = FreshPath();
    PanelState ps(a);
    Write(ps, "S", "K", "in a");
    ps.SetPath(b);
    EXPECT_EQ(ps.FilePath(), b);
    EXPECT_EQ(Read(ps, "S", "K"), "<absent>");
    Write(ps, "S", "K", "in b");
    ps.SetPath(a);
    EXPECT_EQ(Read(ps, "S", "K"), "in a");
}

TEST(PanelState, ABatchIsWrittenToThePathSetWhenItEnds) {
    const std::string a = FreshPath();
    const std::string b = FreshPath();
    PanelState ps(a);
    ps.Lock();
    ps.SelectSection("S");
    ps.WriteString("K", "moved");
    ps.SelectSection(nullptr);
    ps.SetPath(b);
    ps.Unlock();
    EXPECT_EQ(Read(ps, "S", "K"), "moved");
    PanelState atA(a);
    EXPECT_EQ(Read(atA, "S", "K"), "<absent>");
}

TEST(PanelState, PlacementRoundTripWithStateFlags) {
    PanelState ps(FreshPath());
    Placement out;
    out.X = -5;
    out.Y = 7;
    out.Xs = 640;
    out.Ys = 480;
    out.State.Set(100, true);  // Hide
    out.State.Set(102, true);  // Max
    ps.Lock();
    ps.SelectSection("Window");
    ps.WritePlacement(out);
    const char* text = nullptr;
    ASSERT_TRUE(ps.ReadString("State", text));
    EXPECT_STREQ(text, "Hide Max");
    ASSERT_TRUE(ps.ReadString("X", text));
    EXPECT_STREQ(text, "-5");
    Placement in;
    ASSERT_TRUE(ps.ReadPlacement(in));
    EXPECT_EQ(in.X, -5);
    EXPECT_EQ(in.Y, 7);
    EXPECT_EQ(in.Xs, 640);
    EXPECT_EQ(in.Ys, 480);
    EXPECT_EQ(in.State.Format(), "Hide Max");

    out.State.ClearAll();
    ps.WritePlacement(out);
    EXPECT_FALSE(ps.ReadString("State", text));
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST(PanelState, PlacementWithoutYsIsNotPresentAndItsStateIsNotRead) {
    PanelState ps(FreshPath());
    ps.Lock();
    ps.SelectSection("Window");
    ps.WriteString("X", "1");
    ps.WriteString("Y", "2");
    ps.WriteString("Xs", "3");
    ps.WriteString("State", "Max");
    Placement in;
    in.State.Set(101, true);
    EXPECT_FALSE(ps.ReadPlacement(in));
    EXPECT_EQ(in.X, 1);  // the numbers read so far stay
    EXPECT_EQ(in.Xs, 3);
    EXPECT_FALSE(in.State.Any());
    ps.WriteString("Ys", "four");
    EXPECT_FALSE(ps.ReadPlacement(in));
    ps.WriteString("Ys", "4");
    EXPECT_TRUE(ps.ReadPlacement(in));
    EXPECT_EQ(in.State.Format(), "Max");
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST(PanelState, FlagsReadClearsFirstAndEmptyWriteRemoves) {
    PanelState ps(FreshPath());
    BitSet flags;
    flags.InitProfileAttributes();
    ps.Lock();
    ps.SelectSection("Profiles:");
    ps.WriteString("Attributes", "Hidden readonly Other");
    flags.Set(300, true);
    ps.ReadFlags("Attributes", flags);
    EXPECT_EQ(flags.Format(), "Hidden");
    ps.ReadFlags("Missing", flags);
    EXPECT_FALSE(flags.Any());

    flags.Set(300, true);
    ps.WriteFlags("Attributes", flags);
    const char* text = nullptr;
    ASSERT_TRUE(ps.ReadString("Attributes", text));
    EXPECT_STREQ(text, "ReadOnly");
    flags.ClearAll();
    ps.WriteFlags("Attributes", flags);
    EXPECT_FALSE(ps.ReadString("Attributes", text));
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST(PanelState, CopiesShareTheStore) {
    PanelState ps(FreshPath());
    PanelState copy(ps);
    EXPECT_EQ(copy.FilePath(), ps.FilePath());
    Write(copy, "S", "K", "shared");
    EXPECT_EQ(Read(ps, "S", "K"), "shared");
    EXPECT_EQ(copy.LockCount(), 0);
}

TEST(PanelState, TheProgramsPanelStateIsDefaultPanInTheProgramsDirectory) {
    const FileName expected(driveTable.ProgramDir(), FileBase("default.pan"));
    ASSERT_TRUE(expected.IsValid());
    EXPECT_EQ(panelState.FilePath(), expected.FullPath());
}

// Counts the loads and saves of the trees it keeps, so tests see when a file would be written.
class CountingStorage : public PanelStateStorage {
public:
    struct Counts {
        int loads = 0;
        int saves = 0;
        std::map<std::string, PanelStateItem> files;
        std::set<std::string> damaged;  // files that load with errors
    };
    explicit CountingStorage(Counts& counts) : counts_(counts) {}
    bool Load(const std::string& path, PanelStateItem& root) override {
        ++counts_.loads;
        auto it = counts_.files.find(path);
        root = it == counts_.files.end() ? PanelStateItem{"", "", true, {}} : it->second;
        return !counts_.damaged.contains(path);
    }
    bool Save(const std::string& path, const PanelStateItem& root) override {
        ++counts_.saves;
        counts_.files[path] = root;
        return true;
    }

private:
    Counts& counts_;
};

class PanelStateStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetPanelStateStorage(std::make_unique<CountingStorage>(counts_));
    }
    void TearDown() override { SetPanelStateStorage(std::move(previous_)); }

    CountingStorage::Counts counts_;
    std::unique_ptr<PanelStateStorage> previous_;
};

TEST_F(PanelStateStorageTest, NestedLocksLoadOnceAndWriteOnce) {
    PanelState ps("a.pan");
    PanelState copy(ps);
    ps.Lock();
    copy.Lock();
    ps.Lock();
    ps.SelectSection("S");
    ps.WriteString("K", "1");
    ps.WriteString("L", "2");
    ps.SelectSection(nullptr);
    EXPECT_EQ(ps.ReadProfileName(), std::nullopt);  // locks again inside
    ps.WriteProfileName("Desc");
    ps.Unlock();
    ps.Unlock();
    EXPECT_EQ(counts_.saves, 0);  // the copy still holds the batch open
    copy.Unlock();
    EXPECT_EQ(counts_.loads, 1);
    EXPECT_EQ(counts_.saves, 1);
}

TEST_F(PanelStateStorageTest, ReadsAndUnchangedWritesNeverWrite) {
    PanelState ps("b.pan");
    Write(ps, "S", "K", "v");
    ASSERT_EQ(counts_.saves, 1);
    EXPECT_EQ(Read(ps, "Missing", "K"), "<absent>");  // enters (and drops) an empty section
    EXPECT_EQ(Read(ps, "S", "K"), "v");
    Write(ps, "S", "K", "v");         // same value
    Write(ps, "S", "Gone", nullptr);  // removing nothing
    BitSet attributes;
    ps.ReadAttributes(attributes);
    EXPECT_TRUE(ps.IsAllowed("Controller", "G1"));
    EXPECT_EQ(counts_.saves, 1);
    // The empty section entered for reading is not in the stored tree.
    const PanelStateItem& root = counts_.files["b.pan"];
    ASSERT_EQ(root.items.size(), 1u);
    EXPECT_EQ(root.items.front().key, "S");
}

TEST_F(PanelStateStorageTest, ItemsKeepTheirOrderAndRecordsAndSectionsShareNames) {
    PanelStateItem root{"", "", true, {}};
    root.items.push_back({"First", "1", false, {}});
    root.items.push_back({"S", "", true, {{"K", "in S", false, {}}}});
    root.items.push_back({"S", "record named S", false, {}});
    counts_.files["c.pan"] = root;
    PanelState ps("c.pan");
    EXPECT_EQ(Read(ps, "S", "K"), "in S");
    ps.Lock();
    const char* text = nullptr;
    ASSERT_TRUE(ps.ReadString("S", text));
    EXPECT_STREQ(text, "record named S");
    ps.WriteString("Last", "2");
    ps.Unlock();
    const PanelStateItem& saved = counts_.files["c.pan"];
    std::vector<std::string> keys;
    for (const PanelStateItem& i : saved.items) keys.push_back(i.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"First", "S", "S", "Last"}));
}

TEST_F(PanelStateStorageTest, NamedPlacementsLiveAtTheRootAndReadingNeverCreates) {
    PanelState ps("n.pan");
    Placement p;
    EXPECT_FALSE(ps.ReadNamedPlacement("Corvane Image", p));
    EXPECT_EQ(counts_.saves, 0);

    p.X = 3;
    p.Y = 4;
    p.Xs = 500;
    p.Ys = 400;
    ps.WriteNamedPlacement("Corvane Image", p);  // no flag: "State" written empty
    ASSERT_EQ(counts_.saves, 1);
    const PanelStateItem& root = counts_.files["n.pan"];
    ASSERT_EQ(root.items.size(), 1u);
    std::vector<std::pair<std::string, std::string>> records;
    for (const PanelStateItem& i : root.items.front().items) records.emplace_back(i.key, i.value);
    EXPECT_EQ(records, (std::vector<std::pair<std::string, std::string>>{
                           {"X", "3"}, {"Y", "4"}, {"Xs", "500"}, {"Ys", "400"}, {"State", ""}}));

    Placement in;
    in.State.Set(psfMax, true);
    ASSERT_TRUE(ps.ReadNamedPlacement("Corvane Image", in));
    EXPECT_EQ(in.Xs, 500);
    EXPECT_FALSE(in.State.Any());

    // From inside another section of a holder with a base path: still the root, and the
    // caller's cursor is where it was afterwards.
    PanelState dialogs(ps);
    dialogs.SetBaseSection("Dialogs");
    dialogs.Lock();
    dialogs.SelectSection("Inner");
    p.State.Set(psfMin, true);
    p.State.Set(psfMax, true);
    dialogs.WriteNamedPlacement("Log", p);
    dialogs.WriteString("K", "v");
    dialogs.SelectSection(nullptr);
    dialogs.Unlock();
    EXPECT_EQ(Read(ps, "Log", "State"), "Min Max");
    ps.Lock();
    ps.SelectSection("Dialogs");
    EXPECT_EQ(Read(ps, "Inner", "K"), "v");
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST_F(PanelStateStorageTest, ABasePathIsEnteredAtEachFirstLockAndCopiedWithTheHolder) {
    PanelState ps("b.pan");
    const char list[] = "Screens\0Main screen\0";
    ps.SetBase(list);
    EXPECT_EQ(ps.Base(), (std::vector<std::string>{"Screens", "Main screen"}));
    Write(ps, "Panel", "K", "deep");
    PanelState copy(ps);
    EXPECT_EQ(copy.Base(), ps.Base());
    EXPECT_EQ(Read(copy, "Panel", "K"), "deep");

    PanelState plain("b.pan");
    plain.Lock();
    plain.SelectSection("Screens");
    plain.SelectSection("Main screen");
    PanelState fromCursor("b.pan");
    fromCursor.SetBaseFromCursor(plain);
    plain.SelectSection(nullptr);
    plain.SelectSection(nullptr);
    plain.Unlock();
    EXPECT_EQ(fromCursor.Base(), ps.Base());
    EXPECT_EQ(Read(fromCursor, "Panel", "K"), "deep");

    ps.SetBase(nullptr);
    EXPECT_TRUE(ps.Base().empty());
    EXPECT_EQ(Read(ps, "Panel", "K"), "<absent>");
}

TEST_F(PanelStateStorageTest, AFileReadWithErrorsIsNeverWrittenOver) {
    PanelStateItem root{"", "", true, {}};
    root.items.push_back({"Kept", "1", false, {}});
    counts_.files["d.pan"] = root;
    counts_.damaged.insert("d.pan");
    PanelState ps("d.pan");
    DebugCapture capture;
    ps.Lock();
    const char* text = nullptr;
    ASSERT_TRUE(ps.ReadString("Kept", text));  // what was read before the fault is used
    EXPECT_STREQ(text, "1");
    ps.Unlock();
    EXPECT_EQ(capture.Text(), "");  // nothing changed: nothing to say
    Write(ps, "S", "K", "lost");
    EXPECT_EQ(counts_.saves, 0);
    EXPECT_NE(capture.Text().find("PanelState: \"d.pan\" has errors and is kept as it is"),
              std::string::npos);
    EXPECT_EQ(counts_.files["d.pan"], root);

    counts_.damaged.clear();  // repaired outside: written again
    Write(ps, "S", "K", "saved");
    EXPECT_EQ(counts_.saves, 1);
}

TEST_F(PanelStateStorageTest, TextsThatWouldBreakTheFileAreMadeToFit) {
    PanelState ps("t.pan");
    const std::string longTitle(40, 'T');
    Write(ps, longTitle.c_str(), "Line", "one\r\ntwo\nthree");
    const PanelStateItem& section = counts_.files["t.pan"].items.front();
    EXPECT_EQ(section.key, std::string(kPanelStateSectionNameMax, 'T'));
    EXPECT_EQ(section.items.front().value, "one  two three");
    EXPECT_EQ(Read(ps, longTitle.c_str(), "Line"), "one  two three");  // cut the same way
}

TEST_F(PanelStateStorageTest, TheHolderKeepsTheProfileNameLastReadOrWritten) {
    PanelState ps("h.pan");
    EXPECT_EQ(ps.ProfileName(), nullptr);
    EXPECT_EQ(ps.ReadProfileName(), std::nullopt);
    ASSERT_NE(ps.ProfileName(), nullptr);
    EXPECT_STREQ(ps.ProfileName(), "");  // absent reads as the empty text
    ps.WriteProfileName("Factory");
    EXPECT_STREQ(ps.ProfileName(), "Factory");
    PanelState copy(ps);
    EXPECT_EQ(copy.ProfileName(), nullptr);  // a copy starts without one
    EXPECT_EQ(copy.ReadProfileName(), std::optional<std::string>("Factory"));
}

TEST_F(PanelStateStorageTest, StateTextsParseByExactNames) {
    struct Case {
        const char* state;
        bool hide, min, max;
    };
    const Case cases[] = {
        {"Max Min", false, true, true},  {"max", false, false, false},
        {"Min Foo", false, true, false}, {"\tHide  Max ", true, false, true},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        PanelStateItem section{"W", "", true, {}};
        for (const char* k : {"X", "Y", "Xs", "Ys"}) section.items.push_back({k, "1", false, {}});
        section.items.push_back({"State", c.state, false, {}});
        PanelStateItem root{"", "", true, {}};
        root.items.push_back(section);
        counts_.files["s.pan"] = root;
        PanelState ps("s.pan");
        Placement p;
        ASSERT_TRUE(ps.ReadNamedPlacement("W", p)) << c.state;
        EXPECT_EQ(p.State.Test(psfHide), c.hide) << c.state;
        EXPECT_EQ(p.State.Test(psfMin), c.min) << c.state;
        EXPECT_EQ(p.State.Test(psfMax), c.max) << c.state;
    }
}

// --- the "Profiles:" section

PanelStateItem ProfilesTree(std::vector<std::pair<std::string, std::string>> restriction,
                            bool withSection = true) {
    PanelStateItem restr{"Restriction", "", true, {}};
    for (auto& [k, v] : restriction) restr.items.push_back({k, v, false, {}});
    PanelStateItem profiles{"Profiles:", "", true, {}};
    profiles.items.push_back({"Name", "Factory AFM", false, {}});
    profiles.items.push_back({"Attributes", "ReadOnly", false, {}});
    if (withSection) profiles.items.push_back(restr);
    PanelStateItem root{"", "", true, {}};
    root.items.push_back({"Screen", "", true, {{"X", "1", false, {}}}});
    root.items.push_back(profiles);
    return root;
}

TEST_F(PanelStateStorageTest, ProfileNameAndAttributesReadAndWriteInProfilesSection) {
    counts_.files["p.pan"] = ProfilesTree({});
    PanelState ps("p.pan");
    EXPECT_EQ(ps.ReadProfileName(), std::optional<std::string>("Factory AFM"));
    BitSet attributes;
    ps.ReadAttributes(attributes);
    EXPECT_TRUE(attributes.Test(300));   // ReadOnly
    EXPECT_FALSE(attributes.Test(301));  // Hidden
    EXPECT_EQ(attributes.Format(), "ReadOnly");

    attributes.Set(300, false);
    attributes.Set(301, true);
    ps.WriteAttributes(attributes);
    ps.WriteProfileName("Mine");
    EXPECT_EQ(Read(ps, "Profiles:", "Attributes"), "Hidden");
    EXPECT_EQ(Read(ps, "Profiles:", "Name"), "Mine");
    ps.WriteProfileName(nullptr);
    EXPECT_EQ(ps.ReadProfileName(), std::nullopt);

    // The operations leave the caller's cursor where it was.
    ps.Lock();
    ps.SelectSection("Screen");
    EXPECT_FALSE(ps.ReadProfileName().has_value());
    const char* text = nullptr;
    ASSERT_TRUE(ps.ReadString("X", text));
    EXPECT_STREQ(text, "1");
    ps.SelectSection(nullptr);
    ps.Unlock();
}

TEST_F(PanelStateStorageTest, IsAllowedTable) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> restriction;
        bool withSection;
        const char* key;
        const char* value;
        bool expected;
    };
    const Case cases[] = {
        {{}, false, "Controller", "VARE", true},  // no Restriction
        {{}, true, "Controller", "VARE", true},   // empty Restriction
        {{{"Controller", "VARE"}, {"Controller", "G4"}}, true, "Controller", "VARE", true},
        {{{"Controller", "VARE"}, {"Controller", "G4"}}, true, "Controller", "G4", true},
        {{{"Controller", "VARE"}, {"Controller", "G4"}}, true, "Controller", "G1", false},
        {{{"Controller", "VARE"}}, true, "Controller", "vare", false},   // exact case
        {{{"Controller", "VARE"}}, true, "Controller", "VARE ", false},  // exact text
        {{{"Controller", "VARE"}}, true, "Microscope", "AFM", true},     // other key free
        {{{"Sensor", ""}}, true, "Sensor", "", true},
    };
    for (const Case& c : cases) {
        counts_.files["r.pan"] = ProfilesTree(c.restriction, c.withSection);
        PanelState ps("r.pan");
        EXPECT_EQ(ps.IsAllowed(c.key, c.value), c.expected) << c.key << "=" << c.value;
    }
}

TEST(PanelStateStorage, SettingNullGoesBackToMemory) {
    CountingStorage::Counts counts;
    EXPECT_EQ(SetPanelStateStorage(std::make_unique<CountingStorage>(counts)), nullptr);
    auto counting = SetPanelStateStorage(nullptr);
    EXPECT_NE(counting, nullptr);
    PanelState ps(FreshPath());
    Write(ps, "S", "K", "v");
    EXPECT_EQ(counts.saves, 0);
    EXPECT_EQ(Read(ps, "S", "K"), "v");
}

// The first lock of the run says once in the debug log that the store is in memory only. Run in
// a fresh process, where no lock was taken yet.
TEST(PanelStateDeathTest, FirstLockNotesTheInMemoryStoreOnce) {
    EXPECT_EXIT(
        {
            DebugFilterSet(dtLogAllChecked, true);
            PanelState a(FreshPath());
            PanelState b(FreshPath());
            for (int i = 0; i < 3; ++i) {
                a.Lock();
                a.Unlock();
                b.Lock();
                b.Unlock();
            }
            const std::string log = DebugSink::LogText();
            const std::string note = "is kept in memory";
            const auto first = log.find(note);
            const bool once =
                first != std::string::npos && log.find(note, first + 1) == std::string::npos;
            std::exit(once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
