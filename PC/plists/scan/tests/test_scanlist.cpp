// The scan list as files see it: the 134 fixed parameters in the builder's order, the accessors
// and their names, the search error for a tag the list lacks, the kinds the factory makes, the
// naming of dynamic parameters read from a file, and the text block of a default list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/plists/scanner.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "System/fatal.h"
#include "System/heap.h"

namespace {

// The tags in the order the builder inserts them.
const std::int32_t kOrder[dadi_scan_plist::kFixedCount] = {
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2007, 0x2008, 0x2009, 0x200a, 0x200b, 0x200c,
    0x200d, 0x200e, 0x200f, 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2016, 0x2017, 0x2018,
    0x2019, 0x201a, 0x201b, 0x201c, 0x201d, 0x201e, 0x201f, 0x2020, 0x2021, 0x2022, 0x2055, 0x2023,
    0x2024, 0x2025, 0x2026, 0x2027, 0x2028, 0x2029, 0x202a, 0x202b, 0x202c, 0x202d, 0x202e, 0x202f,
    0x2030, 0x2031, 0x2032, 0x2033, 0x2034, 0x2035, 0x2036, 0x2037, 0x2038, 0x2039, 0x203a, 0x203b,
    0x203c, 0x203d, 0x203e, 0x203f, 0x2040, 0x2041, 0x2042, 0x2043, 0x2044, 0x2045, 0x2046, 0x2047,
    0x2048, 0x2049, 0x204a, 0x204b, 0x204c, 0x204d, 0x204e, 0x204f, 0x2050, 0x2051, 0x2052, 0x2053,
    0x2054, 0x207e, 0x207f, 0x2081, 0x2080, 0x2082, 0x2083, 0x2084, 0x2085, 0x2086, 0x2087, 0x2088,
    0x2089, 0x208a, 0x208b, 0x208c, 0x208d, 0x208e, 0x208f, 0x2090, 0x2091, 0x2092, 0x2093, 0x2094,
    0x2095, 0x2096, 0x207b, 0x207c, 0x207d, 0x209a, 0x2097, 0x2098, 0x2099, 0x209b, 0x209c, 0x209d,
    0x209e, 0x209f, 0x20a0, 0x20a1, 0x20a2, 0x20a3, 0x20a4, 0x20a5, 0x20a6, 0x20a7, 0x20a8, 0x20a9,
    0x206d, 0x206e,
};

std::vector<std::int32_t> Tags(parmlist& list) {
    std::vector<std::int32_t> tags;
    for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next()) tags.push_back(it.Tag());
    return tags;
}

// Lower case, every run of other characters one underscore, none at either end.
std::string Snake(const char* text) {
    std::string out;
    bool gap = false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            if (gap && !out.empty()) out += '_';
            gap = false;
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        } else {
            gap = true;
        }
    }
    return out;
}

std::string ReadGolden(const char* name) {
    std::ifstream in(std::string(SCANLIST_GOLDEN_DIR) + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a list of the kind reads from the text.
std::unique_ptr<parmlist> ReadBlock(const std::string& text, parmlist* parent = nullptr) {
    std::unique_ptr<parmlist> list(MakeListOfKind(ListKindOfHeader(text.c_str()), nullptr, parent));
    list->InitParms();
    const char* cursor = text.c_str();
    EXPECT_EQ(list->ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    return list;
}

TEST(ScanList, FileReadListHoldsTheFixedParametersInTheBuildersOrder) {
    dadi_scan_plist list;
    EXPECT_EQ(list.ItemCount(), 0) << "the constructor builds nothing";
    list.InitParms();
    EXPECT_EQ(Tags(list), std::vector<std::int32_t>(std::begin(kOrder), std::end(kOrder)));
    EXPECT_EQ(list.Kind(), 6);
    EXPECT_STREQ(list.KindName(), "Dadi scan list");
    EXPECT_EQ(list.NextDynamicTag(), dadi_scan_plist::kFirstFileDynamicTag);
    // Built again, it holds the same and nothing more.
    list.InitParms();
    EXPECT_EQ(list.ItemCount(), dadi_scan_plist::kFixedCount);
}

TEST(ScanList, AccessorsAreNamedAfterTheirTagTexts) {
    dadi_scan_plist list;
    list.InitParms();
    int count = 0;
#define CHECK_ACCESSOR(name, tag, type)                                    \
    {                                                                      \
        ++count;                                                           \
        parm* p = list.name();                                             \
        EXPECT_EQ(p, list.search(tag, false)) << #name;                    \
        EXPECT_NE(dynamic_cast<type*>(p), nullptr) << #name;               \
        EXPECT_EQ(Snake(p->StoredTagText()), #name) << p->StoredTagText(); \
    }
    QUILL_SCAN_FIXED_TAGS(CHECK_ACCESSOR)
#undef CHECK_ACCESSOR
    EXPECT_EQ(count, dadi_scan_plist::kFixedCount);
#define COUNT_ACCESSOR(name, tag) ++count;
    QUILL_SCAN_OLD_TAGS(COUNT_ACCESSOR)
    QUILL_SCAN_GROUP_TAGS(COUNT_ACCESSOR)
#undef COUNT_ACCESSOR
    EXPECT_EQ(count, 178);
    for (int i = 0; i < dadi_scan_plist::kGroupCount; ++i)
        EXPECT_FALSE(Snake(dadi_scan_plist::GroupName(i)).empty());
    EXPECT_STREQ(dadi_scan_plist::GroupName(8), "Feedback gain");
    EXPECT_EQ(dadi_scan_plist::GroupName(11), nullptr);
}

TEST(ScanList, ParametersCarryTheirTableSettings) {
    dadi_scan_plist list;
    list.InitParms();
    // A sample across the families and value types.
    EXPECT_STREQ(list.rotate_ang()->Label(), "Scan angle");
    EXPECT_EQ(list.rotate_ang()->UnitsIndexB(), 30);
    EXPECT_EQ(list.rotate_ang()->StepDivisor(), 10);
    EXPECT_FLOAT_EQ(list.rotate_ang()->Max(), 6.2831855f);
    EXPECT_EQ(list.samps_line()->StoredValue(), 512);
    EXPECT_EQ(list.samps_line()->Min(), 128);
    EXPECT_EQ(list.samps_line()->StepDivisor(), 50);
    EXPECT_EQ(list.y_disable()->StoredIndex(), 1);
    EXPECT_STREQ(list.y_disable()->Label(), "Slow scan axis");
    EXPECT_FLOAT_EQ(list.capture_prelines()->StoredValue(), 50);
    EXPECT_FLOAT_EQ(list.capture_prelines()->Quantum(), 1);
    EXPECT_EQ(list.auto_x_sep()->Digits(), 4);
    EXPECT_FLOAT_EQ(list.msm_bias_delay()->StoredValue(), 0) << "a default below its minimum";
    EXPECT_FLOAT_EQ(list.msm_bias_delay()->Min(), 1);
    EXPECT_FLOAT_EQ(list.hf_current_capture()->StoredValue(), -1);
    EXPECT_STREQ(list.extended_current_sens()->ItemText(0), "High 1 pA/V  ");
    EXPECT_STREQ(list.extended_current_sens()->ItemText(2), "         1 nA/V");
    EXPECT_STREQ(list.extended_current_sens()->ItemText(3), "Low  100 nA/V");
    EXPECT_EQ(list.fourpt_current()->Count(), 18);
    EXPECT_EQ(list.fourpt_mplexer()->Count(), 11);
    EXPECT_STREQ(list.fourpt_mplexer()->ItemText(list.fourpt_mplexer()->StoredIndex()),
                 "(I, V, I, V)");
    EXPECT_EQ(list.operating_mode()->Count(), 8);
    EXPECT_STREQ(list.operating_mode()->ItemText(6), "Force Volume");
    EXPECT_STREQ(list.profiler_axis()->ItemText(4), "Aux");
    EXPECT_EQ(list.profiler_axis()->StoredIndex(), 4);
    EXPECT_FLOAT_EQ(list.profiler_tilt_angle()->Quantum(), 0.0001f);
    EXPECT_EQ(list.analog2_high_voltage()->Digits(), 5);
    EXPECT_STREQ(list.analog22_high_voltage()->Label(), "High Voltage");
    EXPECT_EQ(list.analog22_high_voltage()->Group(), 200);
    EXPECT_EQ(list.tip_serial_number()->Length(), 11);
    // Per-item factors follow the selection.
    const struct {
        parm_select* p;
        float (*factor)(parm_select*);
        std::vector<float> factors;
    } cases[] = {
        {list.mr_preamp_gain(),
         [](parm_select* p) { return static_cast<mr_preamp_gain_scan*>(p)->Factor(); },
         {1000, 200, 100, 40, 10}},
        {list.corvpot_gain(),
         [](parm_select* p) { return static_cast<corvpot_gain_scan*>(p)->Factor(); },
         {1, 10}},
        {list.current_range(),
         [](parm_select* p) { return static_cast<current_range_scan*>(p)->Factor(); },
         {10, 1}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.factors.size(); ++i) {
            c.p->set_value(static_cast<std::int32_t>(i));
            EXPECT_FLOAT_EQ(c.factor(c.p), c.factors[i]) << c.p->Tag() << " item " << i;
        }
    }
    EXPECT_FLOAT_EQ(list.hf_current()->CoefficientValue(hf_current_scan::freqSlope), 1);
    EXPECT_STREQ(hf_current_scan::kCoefficientKeys[hf_current_scan::hfInter], "hfInter");
}

TEST(ScanList, AccessorForAMissingTagEndsInTheSearchError) {
    old_scan_plist old(nullptr, 13);
    old.InitParms();
    dadi_scan_plist current;
    current.InitParms();
    const struct {
        const char* name;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"old-only tag on a current list", [&] { current.z_atten(); },
         "parmlist::search: Didn't find @00002056, in Dadi scan list"},
        {"group tag on a file-read list", [&] { current.feedback_gain(); },
         "parmlist::search: Didn't find @10002008, in Dadi scan list"},
        {"group tag on an old list", [&] { old.mr_bias_limit(); },
         "parmlist::search: Didn't find @1000200A, in Afm list"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name;
        } catch (const SysAbortError& e) {
            EXPECT_STREQ(e.what(), c.text) << c.name;
        }
    }
    // The fixed tags are there in every kind.
    EXPECT_EQ(old.samps_line()->StoredValue(), 512);
}

TEST(ScanList, FactoryMakesTheScanListOfEveryScanKind) {
    const struct {
        std::int32_t kind;
        const char* name;
        bool old;
    } kinds[] = {{5, "Scan list", true},    {6, "Dadi scan list", false},
                 {12, "Stm list", true},    {13, "Afm list", true},
                 {14, "EC Stm list", true}, {15, "EC Afm list", true},
                 {16, "NC Afm list", true}, {17, "NC Afm 6811 list", true}};
    for (const auto& k : kinds) {
        std::unique_ptr<parmlist> list(MakeListOfKind(k.kind, nullptr, nullptr));
        ASSERT_NE(dynamic_cast<dadi_scan_plist*>(list.get()), nullptr) << k.name;
        EXPECT_EQ(dynamic_cast<old_scan_plist*>(list.get()) != nullptr, k.old) << k.name;
        EXPECT_EQ(list->Kind(), k.kind);
        EXPECT_STREQ(list->KindName(), k.name);
        // Old lists add their own parameters: 30 in the STM family, 38 in the AFM family.
        const int held = !k.old ? dadi_scan_plist::kFixedCount
                         : old_scan_plist::FamilyOf(k.kind) == old_scan_plist::Family::Stm ? 164
                                                                                           : 172;
        list->InitParms();
        EXPECT_EQ(list->ItemCount(), held) << k.name;
        // An old list never binds to the signal configuration.
        list->InitParmsRealtime();
        EXPECT_EQ(list->ItemCount(), held) << k.name;
    }
}

TEST(ScanList, KeysAreCutAtTheFirstColonAndTheHighVoltagesDifferOnlyInKey) {
    dadi_scan_plist list;
    list.InitParms();
    const std::string text = list.TextForm();
    EXPECT_EQ(text.rfind("\\*Dadi scan list\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n\\Capture prelines: 50\r\n"), std::string::npos);
    EXPECT_EQ(text.find("prelines: :"), std::string::npos);
    const std::string tail = "\\Analog2 High Voltage: 0\r\n\\Analog22 High Voltage: 0\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << "the two are built last";
    // Read back under the cut key.
    const std::string edited = "\\*Dadi scan list\r\n\\Capture prelines: 25\r\n";
    const auto read = ReadBlock(edited);
    EXPECT_FLOAT_EQ(static_cast<dadi_scan_plist*>(read.get())->capture_prelines()->StoredValue(),
                    25);
}

TEST(ScanList, DefaultListTextIsTheGoldenAndReadsBackToTheSameBytes) {
    dadi_scan_plist list;
    list.InitParms();
    const std::string golden = ReadGolden("default_scanlist.txt");
    if (std::getenv("SCANLIST_WRITE_GOLDEN") != nullptr)
        std::ofstream(std::string(SCANLIST_GOLDEN_DIR) + "default_scanlist.txt", std::ios::binary)
            << list.TextForm();
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(list.TextForm(), golden);
    const auto read = ReadBlock(golden);
    EXPECT_EQ(read->TextForm(), golden);
}

// ---- dynamic parameters of a file

class ScanListFileRead : public ::testing::Test {
protected:
    void SetUp() override {
        header.SetDynamicChildren(true);
        scan = std::make_unique<dadi_scan_plist>(&header);
        scan->InitParms();
    }
    std::int32_t TagOf(const char* name) {
        parm* p = scan->find(name, 2);
        return p != nullptr ? scan->FindParm(p) : 0;
    }
    ListSet header;
    std::unique_ptr<dadi_scan_plist> scan;
};

TEST_F(ScanListFileRead, DynamicLinesTakeTheirNamedTags) {
    const std::string text =
        "\\*Dadi scan list\r\n"
        "\\@2:Drive height: V [Sens. Zscan] (0.006714 V/LSB) 12.5 nm\r\n"
        "\\@2:feedback GAIN: V (0.01 V/LSB) 3 V\r\n"
        "\\@2:Zoffset: V (0.01 V/LSB) 1 V\r\n"
        "\\@2:Some other: V (0.01 V/LSB) 2 V\r\n"
        "\\@2:Bias lower limit: V (0.01 V/LSB) 4 V\r\n"
        "\\@2:Yet another: V (0.01 V/LSB) 5 V\r\n"
        "\\Samps/line: 256\r\n";
    const char* cursor = text.c_str();
    ASSERT_EQ(scan->ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    const struct {
        const char* name;
        std::int32_t tag;
    } cases[] = {
        {"Drive height", 0x10002004},     {"feedback GAIN", 0x10002008},
        {"Zoffset", 0x10001000 + 127},    {"Some other", 0x1000200b},
        {"Bias lower limit", 0x10002006}, {"Yet another", 0x1000200c},
    };
    for (const auto& c : cases) EXPECT_EQ(TagOf(c.name), c.tag) << c.name;
    EXPECT_EQ(scan->ItemCount(), dadi_scan_plist::kFixedCount + 6);
    EXPECT_EQ(scan->samps_line()->StoredValue(), 256);
    // The accessors reach what the file supplied.
    EXPECT_EQ(scan->drive_height(), scan->search(0x10002004, false));
    EXPECT_EQ(scan->feedback_gain(), scan->search(0x10002008, false));
}

TEST_F(ScanListFileRead, DynamicTagNamesSoftChannelsAndTheGroupOnly) {
    EXPECT_EQ(scan->DynamicTag("Zscan"), 0x10001000 + 126);
    EXPECT_EQ(scan->DynamicTag("zscan"), 0) << "soft names are exact";
    EXPECT_EQ(scan->DynamicTag("SAMPLE PERIOD"), 0x10002000);
    EXPECT_EQ(scan->DynamicTag("MR bias limit"), 0x1000200a);
    EXPECT_EQ(scan->DynamicTag("Sample"), 0);
    EXPECT_EQ(scan->DynamicTag(""), 0);
}

TEST(ScanListHeader, ANameOnlyTheScannerListOfTheSameHeaderHoldsResolvesThere) {
    heap h("scan header test", heap::Growable);
    const std::string text =
        "\\*File list\r\n\\Version: 0x05310001\r\n\\Data length: 40960\r\n"
        "\\*Dadi scan list\r\n\\Lines: 64\r\n"
        "\\*Scanner list\r\n\\Serial number: 123\r\n"
        "\\*File list end\r\n\x1a";
    std::vector<char> b(kDataFileHeaderSize, '\0');
    std::copy(text.begin(), text.end(), b.begin());
    char* cursor = b.data();
    ListSet* set = ReadFileHeader(&h, cursor, b.data(), b.data() + b.size());
    ASSERT_NE(set, nullptr);
    auto* scan = dynamic_cast<dadi_scan_plist*>(set->ListOfCategory(6));
    auto* scanner =
        dynamic_cast<scanner_plist*>(set->ListOfCategory(ListKindCategory(scanner_plist::kKind)));
    ASSERT_NE(scan, nullptr);
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scan->lines()->StoredValue(), 64);
    EXPECT_EQ(scan->find("Serial number", 0), scanner->serial_number());
    EXPECT_EQ(scan->find("Lines", 0), scan->lines());
    EXPECT_EQ(scan->find("Nowhere", 0), nullptr);
    // Without a header set there is no fallback.
    dadi_scan_plist alone;
    alone.InitParms();
    EXPECT_EQ(alone.find("Serial number", 0), nullptr);
}

}  // namespace
