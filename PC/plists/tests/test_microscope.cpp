// The microscope list: its entries after the scanner entries, the input sensitivities with their
// units names, the detector sensitivity in V/nm and V/V through the set's Z sensitivity, the
// polarity signs and the take-over of the old scan list's detector sensitivity.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/plists/microscope.h"
#include "System/fatal.h"

namespace {

constexpr int kVoltPerVolt = 25;
constexpr int kVoltPerNm = 26;

std::string Written(parmlist& list) {
    std::vector<char> out(1 << 16);
    char* c = out.data();
    EXPECT_EQ(list.WriteText(c, out.data(), out.data() + out.size()), 0);
    return std::string(out.data(), c);
}

// A microscope list read from text, alone or filed in a set with an old scan list that holds the
// entries the microscope list reads ("Units", "Detect sens.").
struct Set {
    ListSet file;
    parmlist scan{&file};
    std::unique_ptr<microscope_plist> micro;
    parm_select* units = nullptr;
    parm_float* scanDetect = nullptr;

    explicit Set(const std::string& lines, bool filed = true) {
        static const char* const kUnits[] = {"Volts", "Metric", nullptr};
        scan.SetKind(5);
        units = new parm_select(&scan);
        units->SetTagText("Units");
        units->SetItems(kUnits);
        scan.pi_insert(0x2018, units, false);
        scanDetect = new parm_float(&scan);
        scanDetect->SetTagText("Detect sens.");
        scan.pi_insert(microscope_plist::kTagScanDetectSens, scanDetect, false);
        if (filed) file.Place(&scan);
        micro = std::make_unique<microscope_plist>(filed ? &file : nullptr);
        micro->InitParms();
        if (filed) file.Place(micro.get());
        Read(lines);
    }
    void Read(const std::string& lines) {
        const std::string text = "\\*Microscope list\r\n" + lines;
        const char* cursor = text.c_str();
        ASSERT_EQ(micro->ReadText(cursor, text.c_str(), text.c_str() + text.size()), 0);
    }
};

std::string FatalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(MicroscopeList, SignalPathEntriesFollowTheScannerEntries) {
    InstallMicroscopeKind();
    std::unique_ptr<parmlist> list(MakeListOfKind(3, nullptr, nullptr));
    ASSERT_NE(dynamic_cast<microscope_plist*>(list.get()), nullptr);
    EXPECT_EQ(list->Kind(), 3);
    list->InitParms();
    scanner_plist scanner;
    scanner.InitParms();
    const int scannerCount = scanner.ItemCount();
    ASSERT_EQ(scannerCount, scanner_plist::kEntryCount);
    ASSERT_EQ(list->ItemCount(), 145);
    // The scanner entries first, in the scanner list's order, then the table's.
    pi_list::Iter a(*list), b(scanner);
    for (int i = 0; i < scannerCount; ++i, a.Next(), b.Next())
        EXPECT_EQ(a.Tag(), b.Tag()) << "entry " << i;
    for (const plrows::Row& row : microscope_plist::Rows()) {
        EXPECT_EQ(a.Tag(), row.tag) << row.key;
        EXPECT_STREQ(a.Parm()->Tag(), row.key);
        a.Next();
    }
    // The microscope list keeps the base list's next dynamic tag.
    EXPECT_EQ(list->NextDynamicTag(), parmlist().NextDynamicTag());
    // A fresh list writes its header alone.
    EXPECT_EQ(Written(*list), "\\*Microscope list\r\n");
}

TEST(MicroscopeList, AccessorsFollowTheSnakeCaseRule) {
    microscope_plist list;
    list.InitParms();
    ASSERT_EQ(microscope_plist::Accessors().size(), microscope_plist::Rows().size());
    for (std::size_t i = 0; i < microscope_plist::Rows().size(); ++i) {
        const plrows::Row& row = microscope_plist::Rows()[i];
        const plrows::AccessorTag& a = microscope_plist::Accessors()[i];
        EXPECT_EQ(a.tag, row.tag) << row.key;
        EXPECT_EQ(plrows::AccessorName(row.key), a.name) << row.key;
    }
    EXPECT_EQ(list.in_sen_aux_d(), list.search(0x6057, true));
    EXPECT_EQ(list.aux_b_units(), list.search(0x6053, true));
    EXPECT_EQ(list.detect_sens(), list.search(0x6049, true));
}

TEST(MicroscopeList, InputSensitivityKeepsItsUnitsNameInItsOwnLine) {
    struct Case {
        bool filed;
        const char* line;
        std::int32_t tag;
        float value;
        const char* units;
    };
    const Case cases[] = {
        {true, "\\In sens. aux C: 2.5 mV\r\n", 0x6054, 2.5f, "mV"},
        {false, "\\In sens. aux C: 2.5 mV\r\n", 0x6054, 2.5f, "mV"},
        {true, "\\In sens. aux B: 5 nA\r\n", 0x6051, 5, "nA"},
        {true, "\\In sensitivity: 20 V\r\n", 0x604a, 20, "V"},
    };
    for (const Case& c : cases) {
        Set set(c.line, c.filed);
        auto* sens = static_cast<parm_in_sens*>(set.micro->search(c.tag, true));
        EXPECT_FLOAT_EQ(sens->get_value(1), c.value) << c.line;
        char units[kParmTextSize];
        sens->UnitsText(units, 7);
        EXPECT_EQ(std::string(units), std::string(c.units) + "/V") << c.line;
        const std::string written = Written(*set.micro);
        EXPECT_EQ(written, std::string("\\*Microscope list\r\n") + c.line) << c.line;
        if (c.tag != 0x604a) {
            auto* name = static_cast<parm_units_text*>(set.micro->search(c.tag + 2, true));
            EXPECT_STREQ(name->GetText(), c.units) << c.line;
            EXPECT_EQ(written.find("units"), std::string::npos) << c.line;
        }
    }
    // A number alone keeps the name; a long word is cut to 79 characters.
    Set bare("\\In sens. aux A: 3\r\n\\In sens. aux B: 1 " + std::string(200, 'x') + "\r\n");
    EXPECT_STREQ(bare.micro->in_sens_aux_a()->UnitsNameText(), "V");
    EXPECT_EQ(std::string(bare.micro->in_sens_aux_b()->UnitsNameText()), std::string(79, 'x'));
}

TEST(MicroscopeList, UnitsTextSetsTheCompanionsName) {
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {{"pA", "pA"}, {"microvolt", "microvo"}, {"nA per", "nA"}, {"mV", "mV"}};
    for (const auto& c : cases) {
        Set set("");
        set.micro->aux_c_units()->Accept(c.typed);
        EXPECT_STREQ(set.micro->in_sens_aux_c()->UnitsNameText(), c.name) << c.typed;
        EXPECT_STREQ(set.micro->aux_c_units()->GetText(), c.name) << c.typed;
        EXPECT_TRUE(set.micro->in_sens_aux_c()->IsChanged()) << c.typed;
        // The name goes out with the sensitivity's line, never in one of its own.
        set.micro->in_sens_aux_c()->MarkSet(true);
        EXPECT_EQ(Written(*set.micro),
                  std::string("\\*Microscope list\r\n\\In sens. aux C: 1 ") + c.name + "\r\n")
            << c.typed;
    }
}

TEST(MicroscopeList, InputSensitivityStateCarriesItsName) {
    Set set("\\In sen. aux D: 7 fA\r\n");
    std::vector<char> record(512);
    char* w = record.data();
    ASSERT_TRUE(set.micro->in_sen_aux_d()->SaveState(w, record.data() + record.size()));
    EXPECT_EQ(w - record.data(), 4 + 80 + 20);
    Set other("");
    const char* r = record.data();
    ASSERT_TRUE(other.micro->in_sen_aux_d()->RestoreState(r, record.data() + record.size()));
    EXPECT_EQ(r, w);
    EXPECT_FLOAT_EQ(other.micro->in_sen_aux_d()->get_value(1), 7);
    EXPECT_STREQ(other.micro->in_sen_aux_d()->UnitsNameText(), "fA");
    // A record cut short changes nothing.
    const char* cut = record.data();
    EXPECT_FALSE(other.micro->in_sens_aux_a()->RestoreState(cut, record.data() + 50));
    EXPECT_STREQ(other.micro->in_sens_aux_a()->UnitsNameText(), "V");
}

TEST(MicroscopeList, DetectSensitivityInVoltsPerVoltThroughTheSetsZSensitivity) {
    struct Case {
        float z;
        float stored;
        float volts;
    };
    const Case cases[] = {{4, 0.025f, 0.1f}, {2, 0.05f, 0.1f}};
    for (const Case& c : cases) {
        Set set("\\Z sensitivity: " + std::to_string(c.z) + "\r\n");
        parm_float* detect = set.micro->detect_sens();
        detect->set_value(c.stored, kVoltPerNm, 1);
        EXPECT_NEAR(detect->get_value(kVoltPerVolt), c.volts, 1e-6) << c.z;
        EXPECT_NEAR(detect->get_value(1), c.stored, 1e-7) << c.z;
        detect->set_value(c.volts, kVoltPerVolt, 1);
        EXPECT_NEAR(detect->get_value(kVoltPerNm), c.stored, 1e-7) << c.z;
        // Units 3 read in V/V and make that the second units.
        EXPECT_NEAR(detect->get_value(3), c.volts, 1e-6) << c.z;
        EXPECT_EQ(detect->UnitsIndexB(), kVoltPerVolt) << c.z;
    }
    // The scan list's "Units" chooses the display kind.
    Set set("\\Z sensitivity: 2\r\n\\Detect sens.: 0.05\r\n");
    parm_float* detect = set.micro->detect_sens();
    set.units->set_value(0);
    EXPECT_NEAR(detect->get_value(2), 0.1, 1e-6);
    char units[kParmTextSize];
    detect->UnitsText(units, 2);
    EXPECT_STREQ(units, "V/V");
    detect->set_value(0.2f, 2, 1);  // in the first units: V/V
    EXPECT_NEAR(detect->get_value(1), 0.1, 1e-6);
    set.units->set_value(1);
    EXPECT_NEAR(detect->get_value(2), 0.1, 1e-6);
    detect->UnitsText(units, 2);
    EXPECT_STREQ(units, "V/nm");
    // Without a set nothing converts.
    Set alone("\\Z sensitivity: 4\r\n\\Detect sens.: 0.025\r\n", false);
    EXPECT_NEAR(alone.micro->detect_sens()->get_value(kVoltPerVolt), 0.025, 1e-7);
    alone.micro->detect_sens()->set_value(0.5f, kVoltPerVolt, 1);
    EXPECT_NEAR(alone.micro->detect_sens()->get_value(1), 0.5, 1e-7);
}

TEST(MicroscopeList, DetectSensitivityDefaultLiesBelowItsMinimum) {
    microscope_plist list;
    list.InitParms();
    EXPECT_NEAR(list.detect_sens()->get_value(1), 0.0001, 1e-9);
    list.detect_sens()->CheckLimits();
    EXPECT_NEAR(list.detect_sens()->get_value(1), 0.001, 1e-9);
    list.detect_sens()->set_value(0.00001f, 1, 1);
    EXPECT_NEAR(list.detect_sens()->get_value(1), 0.001, 1e-9);
}

TEST(MicroscopeList, UnlistedUnitsAreUnimplemented) {
    microscope_plist list;
    list.InitParms();
    const struct {
        const char* what;
        std::function<void()> call;
        const char* fatal;
    } cases[] = {
        {"Z set 3", [&] { list.z_sensitivity()->set_value(1, 3, 1); },
         "parm: Unimplemented (Z sensitivity, Z sensitivity)"},
        {"Z get 3", [&] { (void)list.z_sensitivity()->get_value(3); }, ""},
        {"Z get 34", [&] { (void)list.z_sensitivity()->get_value(34); }, ""},
        {"Z get 5", [&] { (void)list.z_sensitivity()->get_value(5); },
         "parm: Unimplemented (Z sensitivity, Z sensitivity)"},
        {"detect set 3", [&] { list.detect_sens()->set_value(1, 3, 1); },
         "parm: Unimplemented (Detect sens., Sensitivity)"},
        {"detect get 3", [&] { (void)list.detect_sens()->get_value(3); }, ""},
        {"detect get 6", [&] { (void)list.detect_sens()->get_value(6); },
         "parm: Unimplemented (Detect sens., Sensitivity)"},
        {"polarity 5", [&] { (void)list.in_polarity()->IndexAsFloat(5); },
         "parm: Unimplemented (In polarity, In polarity)"},
    };
    for (const auto& c : cases) EXPECT_EQ(FatalOf(c.call), c.fatal) << c.what;
    EXPECT_FLOAT_EQ(list.z_sensitivity()->get_value(1), 2) << "a refused set changes nothing";
}

TEST(MicroscopeList, PolarityReadAsASign) {
    microscope_plist list;
    list.InitParms();
    parm_polarity* polarity = list.in_polarity();
    const struct {
        std::int32_t index;
        float sign;
    } cases[] = {{0, -1}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        polarity->SetIndexRaw(c.index);
        EXPECT_FLOAT_EQ(polarity->IndexAsFloat(4), c.sign) << c.index;
        EXPECT_FLOAT_EQ(polarity->IndexAsFloat(1), static_cast<float>(c.index)) << c.index;
    }
}

TEST(MicroscopeList, DetectSensitivityTakenFromTheOldScanList) {
    struct Case {
        const char* lines;
        bool scanSet;
        float expected;
    };
    const Case cases[] = {
        {"", true, 0.02f},                        // taken over
        {"\\Detect sens.: 0.5\r\n", true, 0.5f},  // the list's own line wins
        {"", false, 0.0001f},                     // the scan list's is not set
    };
    for (const Case& c : cases) {
        Set set("", true);
        set.scanDetect->SetValueRaw(0.02f);
        set.scanDetect->MarkSet(c.scanSet);
        microscope_plist fresh(&set.file);
        fresh.InitParms();
        const std::string text = std::string("\\*Microscope list\r\n") + c.lines;
        const char* cursor = text.c_str();
        ASSERT_EQ(fresh.ReadText(cursor, text.c_str(), text.c_str() + text.size()), 0);
        EXPECT_NEAR(fresh.detect_sens()->get_value(1), c.expected, 1e-7) << c.lines;
    }
    // Without a parent nothing is taken over.
    Set alone("", false);
    EXPECT_NEAR(alone.micro->detect_sens()->get_value(1), 0.0001, 1e-9);
}
