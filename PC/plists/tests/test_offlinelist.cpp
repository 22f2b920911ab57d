// The offline-analysis list as offline.par holds it: 305 entries under the tags 0x1000-0x1130
// in the file order of the three groups, a fresh list that writes its header alone, a file with
// every entry set read and written back byte for byte (keys that differ from their labels, keys
// and item texts with leading or trailing blanks), the clamp that follows a load, and the
// getters by the names the rest of the program calls them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PC/plists/offline.h"
#include "System/tests/instrumentroot.h"

namespace {

std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(PLISTS_GOLDEN_DIR) + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<OfflineParms> Built() {
    auto list = std::make_unique<OfflineParms>();
    list->InitParms();
    return list;
}

void ReadInto(OfflineParms& list, const std::string& text) {
    const char* cursor = text.c_str();
    ASSERT_EQ(list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
}

// The file's lines after the header, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = text.find("\r\n");
    while (at != std::string::npos && at + 2 < text.size()) {
        const std::size_t next = text.find("\r\n", at + 2);
        lines.push_back(text.substr(at + 2, next - at - 2));
        at = next;
    }
    return lines;
}

// The tags of a run first..last, inclusive.
void AddRun(std::vector<std::int32_t>& out, std::int32_t first, std::int32_t last) {
    for (std::int32_t t = first; t <= last; ++t) out.push_back(t);
}

}  // namespace

TEST(OfflineList, HoldsEveryTagOnceInTheGroupOrder) {
    auto list = Built();
    EXPECT_EQ(list->Kind(), 64);
    EXPECT_STREQ(list->KindName(), "Offline list");
    // Group A with its three swaps, then B, then C.
    std::vector<std::int32_t> expected;
    AddRun(expected, 0x1072, 0x1080);
    expected.insert(expected.end(), {0x1082, 0x1081});
    AddRun(expected, 0x1083, 0x10b2);
    expected.insert(expected.end(), {0x10b6, 0x10b7, 0x10b3, 0x10b4, 0x10b5});
    AddRun(expected, 0x10b8, 0x10bd);
    expected.insert(expected.end(), {0x10c1, 0x10c2, 0x10be, 0x10bf, 0x10c0});
    AddRun(expected, 0x10c3, 0x10f6);
    ASSERT_EQ(expected.size(), 133u);
    AddRun(expected, 0x1000, 0x1071);
    AddRun(expected, 0x10f7, 0x1130);
    ASSERT_EQ(expected.size(), 305u);

    std::vector<std::int32_t> tags;
    std::vector<std::string> keys;
    for (pi_list::Iter it(*list); it.Parm() != nullptr; it.Next()) {
        tags.push_back(it.Tag());
        keys.emplace_back(it.Parm()->Tag());
    }
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(std::set<std::int32_t>(tags.begin(), tags.end()).size(), 305u);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 305u);
    ASSERT_EQ(keys.size(), 305u);
    EXPECT_EQ(keys[0], "Color table");
    EXPECT_EQ(keys[132], "Do Streaks");
    EXPECT_EQ(keys[133], "% of Pk to Pk");
    EXPECT_EQ(keys[246], "Surf. Area Dif. max");
    EXPECT_EQ(keys[247], "% of x mean");
    EXPECT_EQ(keys[304], "Auto Level File");
}

TEST(OfflineList, FreshListWritesItsHeaderAlone) {
    auto list = Built();
    EXPECT_EQ(list->TextForm(), "\\*Offline list\r\n");
    // Defaults are values, not settings: the texts too.
    EXPECT_STREQ(list->bumpConfigFile()->GetText(), "default.kestor");
    EXPECT_STREQ(list->importExportAscSrc()->GetText(), ".");
    EXPECT_STREQ(list->autoLevelFile()->GetText(), "autlvl.prg");
    EXPECT_EQ(list->topPercentile()->get_value(1), 95);
    // Once set, a default is written like any value.
    list->topPercentile()->set_value(95, 1, 1);
    list->highBandPassCutoff()->set_value(1024, 1, 1);
    list->bumpConfigFile()->SetText("default.kestor");
    EXPECT_EQ(list->TextForm(),
              "\\*Offline list\r\n\\Bump Config File: default.kestor\r\n"
              "\\High band pass cutoff: 1024\r\n\\Top percentile: 95\r\n");
}

TEST(OfflineList, EveryEntrySetReadsAndWritesTheGoldenFile) {
    const std::string golden = ReadGolden("offline_full.par");
    ASSERT_FALSE(golden.empty());
    auto list = Built();
    ReadInto(*list, golden);
    EXPECT_EQ(list->TextForm(), golden);
    EXPECT_EQ(Lines(golden).size(), 305u);

    struct Case {
        const char* what;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        // Keys that differ from their labels: the file holds the key.
        {"use Cm %", [&] { return list->useCm()->get_value(1) == 1; }},
        {"step turorial on", [&] { return list->stepTurorialOn()->get_value(1) == 0; }},
        {"Leveling cutoff", [&] { return list->levelingCutofff()->get_value(1) == 256; }},
        {"FFT Attenuation", [&] { return list->fFTAttenuationBand()->get_value(1) == 6; }},
        // Keys with a leading blank.
        {" R Mean %", [&] { return list->rMean()->get_value(1) == 2.25f; }},
        {" R Mean max", [&] { return list->rMeanMax()->get_value(1) == 42; }},
        // Item texts with a trailing blank.
        {"Use Z < ", [&] { return list->planefitZThresholdDirection()->get_value() == 2; }},
        {"Use Z >= ", [&] { return list->flattenZThresholdDirection()->get_value() == 0; }},
        {"each line ", [&] { return list->findThresholdFor()->get_value() == 0; }},
        // Two entries with nearly the same key.
        {"Spike cutoff", [&] { return list->spikeCutoff()->get_value(1) == 0.25f; }},
        {"Spike cut off", [&] { return list->spikeCutOff()->get_value(1) == 600; }},
        // The import and export folders share a label and keep their own values.
        {"pro src",
         [&] {
             return std::string(list->importExportProSrc()->GetText()) == "d:\\profiles\\run 4.pro";
         }},
        {"jpeg dest",
         [&] { return std::string(list->exportJpegExDest()->GetText()) == "c:\\export\\jpeg"; }},
        {"3D Height Min", [&] { return list->_3DHeightMin()->get_value(1) == 250; }},
        {"3D Min Height Max", [&] { return list->_3DMinHeightMax()->get_value(1) == -12.5f; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.holds()) << c.what;
}

TEST(OfflineList, KeysMatchWithoutRegardToCaseAndUnknownKeysAreSkipped) {
    auto list = Built();
    ReadInto(*list,
             "\\*Offline list\r\n\\COLOR TABLE: 9\r\n\\step tutorial on: 0\r\n"
             "\\R Mean %: 50\r\n\\ r mean %: 30\r\n\\No such entry: 4\r\n");
    EXPECT_EQ(list->colorTable()->get_value(1), 9);
    // "step tutorial on" is the label, not the key: the line is another entry's.
    EXPECT_FALSE(list->stepTurorialOn()->IsSet());
    EXPECT_EQ(list->stepTurorialOn()->get_value(1), 1);
    // Only the key with its blank is " R Mean %".
    EXPECT_EQ(list->rMean()->get_value(1), 30);
    EXPECT_EQ(list->TextForm(), "\\*Offline list\r\n\\Color table: 9\r\n\\ R Mean %: 30\r\n");
}

// Loading runs every entry's clamp: values beyond a limit, entries built below their minimum.
TEST(OfflineList, LoadHoldsValuesToTheirLimits) {
    const ScopedInstrumentRoot root("quill_offlinelist");
    auto list = Built();
    const std::string host = list->HostFileOf(OfflineParms::kFileName);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary)
        << "\\*Offline list\r\n\\Bearing ratio 5: 130\r\n\\Bearing ratio 3: 120\r\n"
           "\\Bump Type: 2\r\n\\Height Max: 5e12\r\n\\#pixels: 40\r\n";
    ASSERT_EQ(list->Load(OfflineParms::kFileName), 0);
    EXPECT_EQ(list->bearingRatio5()->get_value(1), 100);
    EXPECT_EQ(list->bearingRatio3()->get_value(1), 100);
    EXPECT_EQ(list->bumpType()->get_value(1), 1);
    EXPECT_EQ(list->heightMax()->get_value(1), 1e12f);
    // Its maximum is 0 until the filter computes it: the saved count does not survive.
    EXPECT_NE(list->pixels()->get_value(1), 40);
    // Built with 0, below their minima; not written unless set.
    EXPECT_EQ(list->contrastEnhanceNeighborhoodSize()->get_value(1), 2);
    EXPECT_EQ(list->erodeNHood()->get_value(1), 3);
    EXPECT_EQ(list->dilatePix()->get_value(1), 1);
    EXPECT_FALSE(list->erodeNHood()->IsSet());
    // A file of another kind is not read.
    std::ofstream(host, std::ios::binary) << "\\*Robot list\r\n\\Color table: 4\r\n";
    EXPECT_EQ(list->Load(OfflineParms::kFileName), 1);
    EXPECT_EQ(list->colorTable()->get_value(1), 2);
}

TEST(OfflineList, GettersNameTheirEntries) {
    auto list = Built();
    // Name, key (the rest of the line: a key may begin with a blank).
    std::map<std::string, std::string> golden;
    std::vector<std::string> order;
    std::istringstream in(ReadGolden("offline_getters.txt"));
    for (std::string line; std::getline(in, line);) {
        const std::size_t a = line.find(' ');
        const std::size_t b = line.find(' ', a + 1);
        std::string name = line.substr(0, a);
        // A getter that would begin with a digit begins with an underscore.
        if (std::isdigit(static_cast<unsigned char>(name[0])) != 0) name = "_" + name;
        golden[name] = line.substr(b + 1);
        order.push_back(name);
    }
    ASSERT_EQ(order.size(), 305u);
    ASSERT_EQ(OfflineParms::Accessors().size(), 305u);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const plrows::AccessorTag& a = OfflineParms::Accessors()[i];
        EXPECT_EQ(a.name, order[i]) << i;
        parm* p = list->search(a.tag, true);
        EXPECT_EQ(p->Tag(), golden[a.name]) << a.name;
    }
    // Each getter answers its own entry.
    const std::map<std::string, std::function<parm*()>> getters = {
#define QUILL_OFFLINE_CALL(name, tag, type) {#name, [&] { return list->name(); }},
        QUILL_OFFLINE_GETTERS(QUILL_OFFLINE_CALL)
#undef QUILL_OFFLINE_CALL
    };
    for (const plrows::AccessorTag& a : OfflineParms::Accessors())
        EXPECT_EQ(getters.at(a.name)(), list->search(a.tag, true)) << a.name;
}
