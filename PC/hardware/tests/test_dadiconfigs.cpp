// The built-in signal-configuration files: each is registered under its upper-case name, the
// base file's fixed texts are exact, every file list the hardware profiles can build loads
// without an error, and a loaded AFM or STM configuration answers for its core signals with
// the controller registers the virtual instrument models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "PC/params/parm.h"
#include "PC/params/profiles.h"
#include "System/binfile.h"
#include "resources/dadiresources.h"
#include "sim/controller/siminstrument.h"

namespace {

// Every built-in file the hardware profiles may name.
const char* const kBuiltinNames[] = {
    "dadi.iao",     "con3.iao",     "con3a.iao",    "con3a_ad.iao", "con4.iao",     "conli.iao",
    "connsom.iao",  "contrv.iao",   "tube.iao",     "metro.iao",    "metsim.iao",   "metube.iao",
    "afm.iao",      "stm.iao",      "mul.iao",      "mex.iao",      "tnd.iao",      "ecbase.iao",
    "univpot.iao",  "anain1a.iao",  "anain1b.iao",  "anain1c.iao",  "anain1d.iao",  "anain2.iao",
    "anain3.iao",   "anain4.iao",   "anain5.iao",   "anain3a.iao",  "anain43m.iao", "anainiv.iao",
    "anaout3.iao",  "anaout4.iao",  "cntin2.iao",   "cntin3.iao",   "cntin4.iao",   "meterdim.iao",
    "meterdex.iao", "meterdvl.iao", "metermvl.iao", "oxide.iao",    "msm.iao",
};

// The files that only an operator's "Input dadi" text names.
const char* const kOptionalInputs =
    "&:\\anain1a.iao &:\\anain2.iao &:\\anain3.iao &:\\anain4.iao &:\\anain5.iao &:\\anaout3.iao "
    "&:\\anaout4.iao &:\\cntin2.iao &:\\cntin3.iao &:\\cntin4.iao";

// A selection parameter bound to a list, as the real-time lists bind theirs: it selects the
// member whose serial number it holds.
class Selector : public parm, public DadiSelector {
public:
    Selector() : parm(nullptr) {}
    void RefreshPlace(int) override {}
    int SelectedSerial() override { return serial; }
    const char* SelectorLabel() override { return "Microscope mode"; }
    int SelectorKey() override { return softMicroscopeList; }
    std::vector<DadiElt*> SelectorChoices() override { return {}; }
    int serial = 0;
};

// The 24-bit word the controller holds for a register value.
std::uint32_t Word(int reg, std::int32_t value) {
    return static_cast<std::uint32_t>(DspRegisterWord(reg, value)) & 0xFFFFFF;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Text(const char* name) {
    const BuiltinFile* f = FindBuiltinFile(name);
    if (f == nullptr) return {};
    return std::string(static_cast<const char*>(f->data), f->size);
}

// Every distinct file list over the equipment choices the profiles tell apart: the controllers
// of the profile table (0-11), every microscope, extender, sensor and potentiostat choice.
std::set<std::string> ProfileFileLists() {
    std::set<std::string> lists;
    DadiSelection s;
    for (s.controller = 0; s.controller <= 11; ++s.controller)
        for (s.microscope = 0; s.microscope <= 19; ++s.microscope)
            for (s.extender = 0; s.extender <= 2; ++s.extender)
                for (s.sensor = 0; s.sensor <= 15; ++s.sensor)
                    for (s.ecPot = 0; s.ecPot <= 3; ++s.ecPot) lists.insert(BuildDadiFileList(s));
    return lists;
}

std::string FileList(int controller, int microscope, int extender = 0, int sensor = 0,
                     int ecPot = 0) {
    DadiSelection s;
    s.controller = controller;
    s.microscope = microscope;
    s.extender = extender;
    s.sensor = sensor;
    s.ecPot = ecPot;
    return BuildDadiFileList(s);
}

// ------------------------------------------------------------------------- the files

TEST(DadiConfigFiles, EachFileIsRegisteredUnderItsUpperCaseName) {
    EXPECT_EQ(DadiBuiltinFileCount(), static_cast<int>(std::size(kBuiltinNames)));
    for (const char* name : kBuiltinNames) {
        SCOPED_TRACE(name);
        const BuiltinFile* f = FindBuiltinFile(Upper(name).c_str());
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->name, Upper(name).c_str());
        EXPECT_GT(f->size, 0u);
        // Found whatever the case of the name asked for.
        EXPECT_EQ(FindBuiltinFile(name), f);
        std::string mixed = name;
        mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        EXPECT_EQ(FindBuiltinFile(mixed.c_str()), f);
    }
    for (int i = 0; i < DadiBuiltinFileCount(); ++i) {
        const BuiltinFile* f = DadiBuiltinFile(i);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Upper(f->name), f->name);
    }
    EXPECT_EQ(DadiBuiltinFile(-1), nullptr);
    EXPECT_EQ(DadiBuiltinFile(DadiBuiltinFileCount()), nullptr);
}

TEST(DadiConfigFiles, EachFileHasItsHeaderAndCrLfLines) {
    for (const char* name : kBuiltinNames) {
        SCOPED_TRACE(name);
        const std::string text = Text(name);
        // Comments first, then the header section naming the file.
        const std::string header =
            std::string("CorvaneConfiguration = ") + name + "\r\n{\r\n\tConfig = ";
        const auto at = text.find(header);
        ASSERT_NE(at, std::string::npos);
        std::size_t line = 0;
        while (line < at) {
            EXPECT_EQ(text[line], '#') << "only comments before the header";
            line = text.find('\n', line) + 1;
        }
        EXPECT_NE(text.find("\tType = ", at), std::string::npos);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
            }
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
            }
        }
        EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
    }
}

TEST(DadiConfigFiles, BaseFileOpensWithTheRequiredGroups) {
    const std::string text = Text("dadi.iao");
    const char* const groups =
        "Group = DefaultGroup\r\n{\r\n\tComment = DefaultGroup must be the very first object\r\n"
        "\tSoft = DefaultGroup\r\n\tFlag = AutoSelect\r\n}\r\n\r\n"
        "Group = SystemDefaultGroup\r\n{\r\n\tSoft = SystemDefaultGroup\r\n\tFlag = AutoSelect\r\n}\r\n\r\n"
        "Group = ImageMainGroup\r\n{\r\n\tSoft = ImageMainGroup\r\n\tFlag = AutoSelect\r\n"
        "\tOwner = SystemDefaultGroup\r\n"
        "\tMode = (modeSelMain || (!modeInterleaveOff && modeEngaged)) && !modeForcePlot && !modeSweep\r\n"
        "\tUpdateParmsMode = !modeForcePlot && !modeSweep\r\n}\r\n\r\n"
        "Group = ImageInterGroup\r\n{\r\n\tSoft = ImageInterGroup\r\n\tFlag = AutoSelect\r\n"
        "\tOwner = SystemDefaultGroup\r\n"
        "\tMode = (modeSelInter || (!modeInterleaveOff && modeEngaged)) && !modeForcePlot && !modeSweep\r\n"
        "\tUpdateParmsMode = !modeForcePlot && !modeSweep\r\n}\r\n\r\n"
        "Group = ForceMainGroup\r\n{\r\n\tSoft = ForceMainGroup\r\n\tFlag = AutoSelect\r\n"
        "\tOwner = SystemDefaultGroup\r\n\tMode = modeSelMain && modeForcePlot\r\n}\r\n\r\n"
        "Group = ForceInterGroup\r\n{\r\n\tSoft = ForceInterGroup\r\n\tFlag = AutoSelect\r\n"
        "\tOwner = SystemDefaultGroup\r\n\tMode = modeSelInter && modeForcePlot\r\n}\r\n\r\n"
        "Group = SweepMainGroup\r\n{\r\n\tSoft = SweepMainGroup\r\n\tFlag = AutoSelect\r\n"
        "\tOwner = SystemDefaultGroup\r\n\tMode = modeSelMain && modeSweep\r\n}\r\n\r\n"
        "Group = SweepInterGroup\r\n{\r\n\tSoft = SweepInterGroup\r\n\tFlag = AutoSelect\r\n"
        "\tOwner = SystemDefaultGroup\r\n\tMode = modeSelInter && modeSweep\r\n}\r\n";
    const auto at = text.find("Group = DefaultGroup\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, std::string(groups).size()), groups);
    // DefaultGroup is the file's first description: only the header and comments come before.
    const auto header = text.find("CorvaneConfiguration = dadi.iao\r\n{\r\n");
    ASSERT_NE(header, std::string::npos);
    const auto headerEnd = text.find("}\r\n", header) + 3;
    for (std::size_t line = headerEnd; line < at; line = text.find('\n', line) + 1)
        EXPECT_TRUE(text[line] == '#' || text[line] == '\r') << text.substr(line, 20);
}

TEST(DadiConfigFiles, BaseFileHasTheClockAndItsElevenAlternativesInOrder) {
    const std::string text = Text("dadi.iao");
    const char* const clock =
        "Output = dspClock\r\n{\r\n\tSoft = Clock\r\n\tFlag = 56000ClockEntry\r\n\tDSPreg = O 0x06 16u\r\n"
        "\tRange = 6553.6 us\r\n}\r\n";
    ASSERT_NE(text.find(clock), std::string::npos);
    struct Alternative {
        const char* mode;
        const char* value;
    };
    const Alternative alternatives[] = {
        {"!modeHas4x && !HasOptoXYFeedback&& !(modeForcePlot || modeSweep) && modeLinearizeOff && "
         "!(modeLift || modeLinear || modeKOVAOn)",
         "16"},
        {"!modeHas4x && HasOptoXYFeedback&& !(modeForcePlot || modeSweep) && modeLinearizeOff && "
         "!(modeLift || modeLinear || modeKOVAOn)",
         "17.5"},
        {"modeHas4x && !(modeForcePlot || modeSweep) && modeLinearizeOff && !(modeLift || modeLinear || "
         "modeKOVAOn)",
         "10"},
        {"!modeHas4x && !(modeForcePlot || modeSweep) && modeLinearizeOff && (modeLift || modeLinear || "
         "modeKOVAOn)",
         "25"},
        {"modeHas4x && !(modeForcePlot || modeSweep) && modeLinearizeOff && (modeLift || modeLinear || "
         "modeKOVAOn)",
         "12"},
        {"!modeHas4x && !(modeForcePlot || modeSweep) && !modeLinearizeOff", "50"},
        {"modeHas4x && !(modeForcePlot || modeSweep) && !modeLinearizeOff", "25"},
        {"modeSweep", "20"},
        {"modeHas4x && modeSweep", "10"},
        {"!modeHas4x && modeForcePlot", "35"},
        {"modeHas4x && modeForcePlot", "30"},
    };
    std::size_t at = text.find(clock);
    for (const Alternative& a : alternatives) {
        SCOPED_TRACE(a.mode);
        const std::string block =
            std::string("Output\r\n{\r\n\tSoft = Clock\r\n\tConnect = dspClock\r\n") +
            "\tFlag = AutoSelect AutoUpdate\r\n\tMode = " + a.mode +
            "\r\n\tDefaultValue = " + a.value + "\r\n}\r\n";
        const auto next = text.find(block, at);
        ASSERT_NE(next, std::string::npos);
        at = next + block.size();
    }
    EXPECT_EQ(text.find("Soft = Clock", at), std::string::npos) << "no twelfth alternative";
}

// ------------------------------------------------------------------------ loading

// The loader's first mode update talks to the controller: the virtual instrument's board.
class DadiConfigLoad : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
    }
    void TearDown() override {
        dadi_mgr.SetEnhancedFeatures(false);
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    // "" when the list loads, else the loader's message.
    static std::string Load(const std::string& list) {
        SetActiveDadiFiles(list.c_str());
        DadiLoad();
        return dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "";
    }
    static DadiIO* Io(int soft) { return dynamic_cast<DadiIO*>(DadiGetElt(soft)); }

    sim::SimInstrument inst_;
};

TEST_F(DadiConfigLoad, EveryFileListOfTheProfilesLoads) {
    const std::set<std::string> lists = ProfileFileLists();
    std::set<std::string> used;
    // With the developer's "Enhanced Features" on, the controller's enhanced inputs become user
    // inputs too and the required groups collect them.
    for (bool enhanced : {false, true}) {
        dadi_mgr.SetEnhancedFeatures(enhanced);
        for (const std::string& list : lists) {
            EXPECT_EQ(Load(list), "") << list << (enhanced ? " (enhanced)" : "");
            EXPECT_TRUE(dadi_mgr.IsLoaded()) << list;
            for (std::size_t at = 0; (at = list.find("&:\\", at)) != std::string::npos; at += 3)
                used.insert(list.substr(at + 3, list.find(' ', at) - at - 3));
        }
    }
    dadi_mgr.SetEnhancedFeatures(false);
    EXPECT_GT(lists.size(), 300u);
    // Every file but those only an "Input dadi" text names takes part.
    EXPECT_EQ(used.size() + 10, std::size(kBuiltinNames));
}

TEST_F(DadiConfigLoad, OptionalInputFilesLoadWithEveryControllerAndHead) {
    for (int controller = 0; controller <= 11; ++controller) {
        for (int microscope : {1, 2, 3, 9}) {
            DadiSelection s;
            s.controller = controller;
            s.microscope = microscope;
            s.inputDadi = kOptionalInputs;
            const std::string list = BuildDadiFileList(s);
            EXPECT_EQ(Load(list), "") << list;
        }
    }
}

TEST_F(DadiConfigLoad, AfmConfigurationAnswersForItsCoreSignals) {
    const std::string list = FileList(2, 2);
    ASSERT_EQ(list, "&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\afm.iao");
    ASSERT_EQ(Load(list), "");

    // Soft name, description name and the controller register behind it.
    struct Signal {
        int soft;
        const char* name;
        int reg;
    };
    const Signal signals[] = {
        {softHeight, "inHeight", 256},
        {softDeflection, "inDeflection", 257},
        {softLateral, "inFriction", 258},
        {softAmplitude, "inAmplitude", 260},
        {softPhase, "inPhase", 261},
        {softLaserSum, "inSum", 263},
        {softBias, "outBias", 515},
        {softCantDrive, "outDrive", 537},
        {softCantFrequency, "outDriveFreq", 1033},
        {softCantPhase, "outDrivePhase", 1043},
        {softXoffset, "outXoffset", 528},
        {softYoffset, "outYoffset", 529},
        {softXsize, "outXsize", 530},
        {softYsize, "outYsize", 531},
        {softXscan, "outXscan", 513},
        {softYscan, "outYscan", 514},
        {softZscan, "outZscan", 512},
        {softZoffset, "outZoffset", 533},
        {softZsize, "outZsize", 534},
        {softZlimit, "outZlimit", 1059},
        {softDeflectionSetpoint, "spDeflection", 1027},
        {softSPMFbIgain, "fbIgain", 1029},
        {softSPMFbPgain, "fbPgain", 1030},
        {softSPMFbSgain, "fbSgain", 1031},
        {softSPMFbAccum, "fbAccum", 1032},
        {softZsweep, "outZsweep", 512},
    };
    for (const Signal& s : signals) {
        SCOPED_TRACE(DadiKeywordName(s.soft));
        DadiIO* io = Io(s.soft);
        ASSERT_NE(io, nullptr);
        ASSERT_NE(io->Name(), nullptr);
        EXPECT_STREQ(io->Name(), s.name);
        EXPECT_EQ(io->Register(), s.reg);
    }
    // The unsigned scan sizes and the signed scan outputs, as the controller's registers are.
    EXPECT_FALSE(Io(softXsize)->IsSigned());
    EXPECT_TRUE(Io(softXscan)->IsSigned());
    // An input takes the range of the controller channel it connects to.
    EXPECT_EQ(Io(softDeflection)->Bits(), 16);
    EXPECT_DOUBLE_EQ(Io(softDeflection)->Range().Value(), 20.0);

    // The sample clock: with no scan list the linearization is not off and no force plot or
    // sweep runs, so the 50 us alternative is in force; its register is the sample period's.
    DadiIO* clock = Io(softClock);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->Name(), nullptr);
    ASSERT_NE(clock->Connection(), nullptr);
    EXPECT_STREQ(clock->Connection()->Name(), "dspClock");
    EXPECT_DOUBLE_EQ(clock->DefaultValue(), 50.0);
    EXPECT_EQ(clock->Register(), 518);

    // Lists, groups and the "Off" input.
    for (int soft : {softImageOff, softInterleaveList, softMicroscopeList, softImageData,
                     softOutputList, softRampList}) {
        SCOPED_TRACE(DadiKeywordName(soft));
        ASSERT_NE(DadiGetElt(soft), nullptr);
        EXPECT_EQ(DadiGetElt(soft)->Soft(), soft);
    }
    for (int group = softDefaultGroup; group <= softSweepInterGroup; ++group) {
        SCOPED_TRACE(DadiKeywordName(group));
        ASSERT_NE(DadiGetElt(group), nullptr);
        EXPECT_STREQ(DadiGetElt(group)->Name(), DadiKeywordName(group));
    }
}

TEST_F(DadiConfigLoad, StmConfigurationAnswersForItsCoreSignals) {
    ASSERT_EQ(Load(FileList(4, 1)), "");
    struct Signal {
        int soft;
        const char* name;
        int reg;
    };
    const Signal signals[] = {
        {softHeight, "inHeight", 256},     {softCurrent, "inCurrent", 262},
        {softBias, "outBias", 515},        {softZscan, "outZscan", 512},
        {softSPMFbIgain, "fbIgain", 1029},
    };
    for (const Signal& s : signals) {
        SCOPED_TRACE(DadiKeywordName(s.soft));
        DadiIO* io = Io(s.soft);
        ASSERT_NE(io, nullptr);
        EXPECT_STREQ(io->Name(), s.name);
        EXPECT_EQ(io->Register(), s.reg);
    }
    EXPECT_EQ(Io(softAmplitude), nullptr);
}

TEST_F(DadiConfigLoad, AuxiliaryInputTakesItsChannelFromTheController) {
    // With the Lattix extender a VARE controller gets "Aux 3" on its input channel 2, which this
    // board wires to converter 3 through an inverting buffer.
    const std::string list = FileList(2, 2, 2);
    ASSERT_NE(list.find("&:\\anain3a.iao"), std::string::npos);
    ASSERT_EQ(Load(list), "");
    bool found = false;
    for (int serial = 324; serial <= dadi_mgr.LastSerial(); ++serial) {
        auto* io = dynamic_cast<DadiIO*>(DadiGetElt(serial));
        if (io == nullptr || io->Kind() != 6 || io->UserName() == nullptr ||
            std::string(io->UserName()) != "Aux 3" || !io->IsUser())
            continue;
        found = true;
        EXPECT_EQ(io->Register(), 259);
        EXPECT_LT(io->Range().Value(), 0.0);
        EXPECT_NE(io->SoftSens(), nullptr) << "class RealSens gives it a sensitivity";
    }
    EXPECT_TRUE(found);
}

TEST_F(DadiConfigLoad, AfmTechniqueSelectsItsLoopFlagsEngageAndLockins) {
    ASSERT_EQ(Load(FileList(2, 2)), "");
    DadiElt* list = DadiGetElt(softMicroscopeList);
    DadiElt* contact = DadiGetElt(softAFMMode);
    DadiElt* tapping = DadiGetElt(softTMMode);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(contact, nullptr);
    ASSERT_NE(tapping, nullptr);
    DadiIO* mainLockin = nullptr;
    DadiIO* auxLockin = nullptr;
    DadiElt* fbDeflection = nullptr;
    DadiElt* fbAmplitude = nullptr;
    for (int serial = 324; serial <= dadi_mgr.LastSerial(); ++serial) {
        DadiElt* e = DadiGetElt(serial);
        if (e == nullptr || e->Name() == nullptr || e->Owner() != DadiGetElt(softDefaultGroup))
            continue;
        const std::string name = e->Name();
        if (name == "SetMainLockin") mainLockin = dynamic_cast<DadiIO*>(e);
        if (name == "SetAuxLockin") auxLockin = dynamic_cast<DadiIO*>(e);
        if (name == "fbDeflection") fbDeflection = e;
        if (name == "fbAmplitude") fbAmplitude = e;
    }
    ASSERT_NE(mainLockin, nullptr);
    ASSERT_NE(auxLockin, nullptr);
    ASSERT_NE(fbDeflection, nullptr);
    ASSERT_NE(fbAmplitude, nullptr);

    Selector technique;
    technique.serial = tapping->SerialNo();
    list->BindParm(&technique);
    DadiForceUpdateModes();
    EXPECT_TRUE(tapping->IsSelected());
    EXPECT_FALSE(contact->IsSelected());
    EXPECT_TRUE(IsPeckModeFlag());
    EXPECT_FALSE(IsContactModeFlag());
    EXPECT_TRUE(IsAfmModeFlag());
    EXPECT_EQ(dadi_mgr.Engage(), 2);  // "TM"
    // The loop mode selects the amplitude loop and, through it, the loop's signals.
    EXPECT_TRUE(fbAmplitude->IsSelected());
    EXPECT_FALSE(fbDeflection->IsSelected());
    EXPECT_TRUE(DadiGetElt(softAmplitude)->IsSelected());
    EXPECT_EQ(DadiGetElt(softSPMFb), fbAmplitude);
    EXPECT_DOUBLE_EQ(mainLockin->Raw(), 3.0);  // lt_r
    EXPECT_DOUBLE_EQ(auxLockin->Raw(), 4.0);   // lt_theta
    // The loop points the controller's feedback at the amplitude input.
    EXPECT_EQ(inst_.Controller()->RegisterWord(1026), Word(1026, 260));

    technique.serial = contact->SerialNo();
    DadiUpdateModes();
    EXPECT_TRUE(contact->IsSelected());
    EXPECT_FALSE(tapping->IsSelected());
    EXPECT_TRUE(IsContactModeFlag());
    EXPECT_FALSE(IsPeckModeFlag());
    EXPECT_EQ(dadi_mgr.Engage(), 1);  // "AFM"
    EXPECT_TRUE(fbDeflection->IsSelected());
    EXPECT_FALSE(fbAmplitude->IsSelected());
    EXPECT_TRUE(DadiGetElt(softDeflection)->IsSelected());
    EXPECT_EQ(DadiGetElt(softSPMFb), fbDeflection);
    EXPECT_DOUBLE_EQ(mainLockin->Raw(), 0.0);  // lt_off
    EXPECT_DOUBLE_EQ(auxLockin->Raw(), 0.0);
    EXPECT_EQ(inst_.Controller()->RegisterWord(1026), Word(1026, 257));
    dadi_mgr.Reset();
}

}  // namespace
