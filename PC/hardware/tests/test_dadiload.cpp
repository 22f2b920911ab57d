// The signal-configuration language and loader: configurations loaded from texts registered as
// built-in files, against the simulated controller (the first mode update writes to it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "PC/hardware/tests/dadifixture.h"
#include "platform/dsp/dspdriver.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"
#include "System/fatal.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"

namespace {

const std::string kHeader = "CorvaneConfiguration = x.iao\r\n{\r\nType = test\r\n}\r\n";

// A file of the header (lines 1-4) and one description whose section line is line 5.
std::string Desc(const std::string& key, const std::string& body) {
    return kHeader + key + "\r\n{\r\n" + body + "}\r\n";
}

// kBase without the named group's description.
std::string BaseWithout(const std::string& group) {
    std::string base = daditest::kBase;
    const std::size_t start = base.find("Group = " + group + "\r\n");
    const std::size_t end = base.find("}\r\n", start);
    base.erase(start, end + 3 - start);
    return base;
}

class DadiLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        DspResetFeedbackCache();
        dadi_mgr.Reset();
    }
    void TearDown() override {
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        inst.Stop();
        if (DspLoIsOpen()) DspLoClose();
        platform::RunQueuedCalls();
        DspLoSetDriver(nullptr);
    }
    static std::string LoadWith(const std::string& text) {
        return daditest::Load({{"base.iao", daditest::kBase}, {"x.iao", text}});
    }

    // The element described under that name (not a copy).
    static DadiElt* Find(const char* name) {
        for (DadiIter it; it; it.Next()) {
            DadiElt* e = it.Current();
            if (e->Origin() == e && e->Name() && std::string(e->Name()) == name) return e;
        }
        return nullptr;
    }
    static std::vector<DadiSoftSens*> Sensitivities() {
        std::vector<DadiSoftSens*> out;
        for (DadiIter it; it; it.Next())
            if (auto* s = dynamic_cast<DadiSoftSens*>(it.Current()); s && s->Origin() == s)
                out.push_back(s);
        return out;
    }

    sim::SimInstrument inst;
};

// ---------------------------------------------------------------------------- language

using DadiLangTest = DadiLoadTest;

struct ErrorCase {
    const char* what;
    std::string text;      // x.iao, loaded after the base file
    const char* expected;  // the whole error text
};

TEST_F(DadiLangTest, ErrorsCarryFileAndLine) {
    const std::string longName(33, 'a');
    std::string manyConstants;
    for (int i = 0; i < 501; ++i)
        manyConstants += "c" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    const std::vector<ErrorCase> cases = {
        {"empty file", "", "&:\\x.iao (0) : Unknown format"},
        {"description first", "Input = i1\r\n{\r\n}\r\n", "&:\\x.iao (1) : Unknown format"},
        {"blank before the parenthesis, blanks inside", Desc("Mode ( Shutdown ) = m1", ""),
         "&:\\x.iao (5) : Unknown modifier"},
        {"no blank before the parenthesis", Desc("Mode(Shutdown) = m1", ""),
         "&:\\x.iao (5) : Unknown description type: m1"},
        {"unknown kind, unnamed", Desc("Widget", ""),
         "&:\\x.iao (5) : Unknown description type: (null)"},
        {"header kind later", kHeader + "CorvaneConfiguration = again\r\n{\r\n}\r\n",
         "&:\\x.iao (5) : Unknown description type: again"},
        {"underscore in a name", Desc("Input = cn_Input", ""),
         "&:\\x.iao (5) : Only alphanumeric characters allowed"},
        {"repeated description", Desc("Input = i1", "") + "Output = i1\r\n{\r\n}\r\n",
         "&:\\x.iao (8) : Repeated description: i1"},
        {"repeated across files", Desc("Mode = modeSweep", ""),
         "&:\\x.iao (5) : Repeated description: modeSweep"},
        {"nested section", Desc("Input = i1", "Inner\r\n{\r\n}\r\n"),
         "&:\\x.iao (7) : Item expected"},
        {"unknown item", Desc("Input = i1", "Colour = red\r\n"),
         "&:\\x.iao (7) : Unknown item: Colour"},
        {"repeated Soft", Desc("Input = i1", "Soft = Height\r\nSoft = Height\r\n"),
         "&:\\x.iao (8) : Repeated item: Soft"},
        {"unknown soft", Desc("Input = i1", "Soft = Altitude\r\n"),
         "&:\\x.iao (7) : Unknown soft channel: Altitude"},
        {"unknown flag", Desc("Input = i1", "Flag = AutoSelect Sometimes\r\n"),
         "&:\\x.iao (7) : Unknown flag: Sometimes"},
        {"unknown class", Desc("Input = i1", "Class = User Admin\r\n"),
         "&:\\x.iao (7) : Unknown class: Admin"},
        {"missing connection", Desc("Input = i1", "Connect = nosuch\r\n"),
         "&:\\x.iao (7) : Missing description: nosuch"},
        {"name too long", Desc("Input = i1", "Flag = " + longName + "\r\n"),
         "&:\\x.iao (7) : Name too long"},
        {"invalid expression", Desc("Input = i1", "Mode = modeSweep modeSelMain\r\n"),
         "&:\\x.iao (7) : Invalid expression:  modeSelMain"},
        {"too many constants", manyConstants, "&:\\x.iao (501) : Max constants of 500 reached"},
        {"repeated constant, any case", "Lt_Off = 1\r\nLT_OFF = 2\r\n",
         "&:\\x.iao (2) : Repeated constant: LT_OFF"},
        {"unknown constant", Desc("Output = o1", "DefaultValue = nosuch value\r\n"),
         "&:\\x.iao (7) : Could not find constant \"nosuch value\""},
        {"modifier on a group", Desc("Group (Shutdown) = g1", ""),
         "&:\\x.iao (5) : unknown modifier"},
        {"modifier on a list", Desc("List (InAtten8x) = l1", ""),
         "&:\\x.iao (5) : unknown modifier"},
        {"modifier on a sensitivity", Desc("SoftSensitivity (InAttenDecade) = s1", ""),
         "&:\\x.iao (5) : unknown modifier"},
        {"Shutdown on an input", Desc("Input (Shutdown) = i1", ""),
         "&:\\x.iao (5) : unknown modifier"},
        // signal items
        {"register space letter", Desc("Input = i1", "DSPreg = X 0x01 16s\r\n"),
         "&:\\x.iao (7) : Bad format, item: DSPreg"},
        {"register without sign", Desc("Input = i1", "DSPreg = I 0x01 16\r\n"),
         "&:\\x.iao (7) : Bad format, item: DSPreg"},
        {"register sign letter", Desc("Input = i1", "DSPreg = I 0x01 16x\r\n"),
         "&:\\x.iao (7) : Bad format, item: DSPreg"},
        {"register name", Desc("Input = i1", "DSPreg = S NoSuchRegister 16s\r\n"),
         "&:\\x.iao (7) : Invalid register name: NoSuchRegister"},
        {"no bits", Desc("Input = i1", "DSPreg = I 0x01 0s\r\n"),
         "&:\\x.iao (7) : Bad bit count, item: DSPreg"},
        {"33 bits", Desc("Input = i1", "DSPreg = S Freq0 33u\r\n"),
         "&:\\x.iao (7) : Bad bit count, item: DSPreg"},
        {"negative bits", Desc("Input = i1", "DSPreg = O 0x01 -16s\r\n"),
         "&:\\x.iao (7) : Bad bit count, item: DSPreg"},
        {"bits past 32-bit range", Desc("Input = i1", "DSPreg = I 0x01 4294967312s\r\n"),
         "&:\\x.iao (7) : Bad bit count, item: DSPreg"},
        {"input register past its space", Desc("Input = i1", "DSPreg = I 0x100 16s\r\n"),
         "&:\\x.iao (7) : Bad register #, item: DSPreg"},
        {"output register past its space", Desc("Output = o1", "DSPreg = O 512 16s\r\n"),
         "&:\\x.iao (7) : Bad register #, item: DSPreg"},
        {"register number with trailing text", Desc("Input = i1", "DSPreg = I 0x1G 16s\r\n"),
         "&:\\x.iao (7) : Bad register #, item: DSPreg"},
        {"register without number", Desc("Input = i1", "DSPreg = I -1 16s\r\n"),
         "&:\\x.iao (7) : Bad register #, item: DSPreg"},
        {"Range after Gain", Desc("Input = i1", "Gain = 2\r\nRange = 20 V\r\n"),
         "&:\\x.iao (8) : Repeated item Gain in description for Range"},
        {"Gain after Range", Desc("Input = i1", "Range = 20 V\r\nGain = 2\r\n"),
         "&:\\x.iao (8) : Repeated item Range in description for Gain"},
        {"In1Mux range", Desc("Input = i1", "In1Mux = 4\r\n"),
         "&:\\x.iao (7) : Bad format, item: In1Mux"},
        {"TndExtMux number", Desc("Input = i1", "TndExtMux = 16 4\r\n"),
         "&:\\x.iao (7) : Bad mux #, item: TndExtMux"},
        {"TndExtMux value", Desc("Input = i1", "TndExtMux = 3 16\r\n"),
         "&:\\x.iao (7) : Bad mux value, item: TndExtMux"},
        {"TndExtMux alone", Desc("Input = i1", "TndExtMux = 3\r\n"),
         "&:\\x.iao (7) : Bad mux #, item: TndExtMux"},
        {"VirtualSum range", Desc("Input = i1", "VirtualSum = 16\r\n"),
         "&:\\x.iao (7) : Bad mux #, item: VirtualSum"},
        {"virtual name", Desc("Input = i1", "Virtual = -3\r\n"),
         "&:\\x.iao (7) : Missing virtual name, item: Virtual"},
        {"virtual register", Desc("Input = i1", "Virtual = VDAC -1\r\n"),
         "&:\\x.iao (7) : Bad virtual register #, item: Virtual"},
        {"offset of another kind", Desc("Input = i1", "Offset = modeSweep\r\n"),
         "&:\\x.iao (7) : Bad format, item: Offset"},
        {"sensitivity item", Desc("SoftSensitivity = s1", "Range = 1 V\r\n"),
         "&:\\x.iao (7) : Bad format, sens. item: Range"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadWith(c.text), c.expected);
        EXPECT_TRUE(dadi_mgr.HasError());
        EXPECT_FALSE(dadi_mgr.IsLoaded());
    }
}

TEST_F(DadiLangTest, SectionKeysAndItems) {
    const std::string text = kHeader +
                             "Comment = a top-level comment record\r\n"
                             "Comment\r\n{\r\nThis = is skipped\r\n}\r\n"
                             "Input (InAtten8x) = atten\r\n{\r\nComment = an item comment\r\n}\r\n"
                             "List = data\r\n{\r\nSoft = Image Data\r\nClass = IO\r\n}\r\n"
                             "Input\r\n{\r\nFlag = AutoSelect\r\nFlag = AutoUpdate\r\n}\r\n";
    ASSERT_EQ(LoadWith(text), "");
    DadiElt* data = Find("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Soft(), 205);
    DadiElt* atten = Find("atten");
    ASSERT_NE(atten, nullptr);
    EXPECT_EQ(atten->Kind(), kindInput);
    EXPECT_FALSE(atten->HasParm(itemComment));
    EXPECT_EQ(Find("DefaultGroup")->Soft(), 197);
    // The unnamed input took both flag lines.
    bool found = false;
    for (DadiIter it(0, kindInput); it; it.Next()) {
        DadiElt* e = it.Current();
        if (e->Name() == nullptr && e->HasFlag(flagAutoSelect) && e->HasFlag(flagAutoUpdate))
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(DadiLangTest, Constants) {
    // Used in the first file, defined in the second; any case.
    const std::string user = Desc("Output = o1",
                                  "DSPreg = O 0x01 16s\r\nRange = 10 V\r\nDefaultValue = LT_OFF\r\n"
                                  "MaximumValue = -3.5\r\nMinimumValue = +.5\r\n");
    const std::string defs = "lt_off = 2.5\r\nWhole = 2\r\nText = abc\r\n";
    ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase}, {"x.iao", user}, {"defs.iao", defs}}),
              "");
    auto* o1 = dynamic_cast<DadiIO*>(Find("o1"));
    ASSERT_NE(o1, nullptr);
    EXPECT_DOUBLE_EQ(o1->DefaultValue(), 2.5);
    EXPECT_DOUBLE_EQ(o1->MaximumValue(), -3.5);
    EXPECT_DOUBLE_EQ(o1->MinimumValue(), 0.5);
    double value = 0;
    EXPECT_TRUE(DadiFindConstant("LT_off", value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_TRUE(DadiFindConstant("text", value));
    EXPECT_EQ(value, 0);  // not a number
    const char* end = nullptr;
    const char* text = "whole rest";
    EXPECT_EQ(DadiConstantValue(text, &end), 2);
    EXPECT_EQ(end, text + 5);
    text = "-3.5e1x";
    EXPECT_EQ(DadiConstantValue(text, &end), -35);
    EXPECT_EQ(end, text + 6);

    // In the dump: whole values with %d, others with %f, in definition order.
    std::string dump;
    DadiDumpText(dump);
    EXPECT_NE(dump.find("          lt_off= 2.500000\n           Whole= 2\n            Text= 0\n"),
              std::string::npos)
        << dump.substr(0, 400);

    // Exactly 500 constants load.
    std::string many;
    for (int i = 0; i < 500; ++i) many += "k" + std::to_string(i) + " = 1\r\n";
    EXPECT_EQ(LoadWith(many), "");
    EXPECT_EQ(dadi_mgr.constants.size(), 500u);
}

TEST_F(DadiLangTest, ReadNameAndDescriptions) {
    ASSERT_EQ(LoadWith(Desc("Input = i1", "")), "");
    char name[33];
    const char* pos = "  abc_9 rest";
    DadiReadName(name, pos);
    EXPECT_STREQ(name, "abc_9");
    EXPECT_STREQ(pos, " rest");
    pos = "   ";
    DadiReadName(name, pos);
    EXPECT_STREQ(name, "");
    const std::string longest(32, 'x');
    pos = longest.c_str();
    DadiReadName(name, pos);
    EXPECT_EQ(std::string(name), longest);
    // Outside a load nothing is found by name, and the message carries no file prefix.
    EXPECT_EQ(DadiFindDescription(nullptr), nullptr);
    EXPECT_THROW(DadiFindDescription("i1"), GrokError);
    EXPECT_STREQ(dadi_mgr.ErrorText(), "Missing description: i1");
    EXPECT_EQ(DadiCurrentFileName(), nullptr);
}

// ------------------------------------------------------------------------------ loader

TEST_F(DadiLoadTest, DefaultGroupMustComeFirst) {
    const std::string input = kHeader + "Input = early\r\n{\r\n}\r\n";
    EXPECT_EQ(daditest::Load({{"a.iao", input}, {"base.iao", daditest::kBase}}),
              "Bad default group");
    // No description at all: an empty list, or files of constants only.
    EXPECT_EQ(daditest::Load({}), "Bad default group");
    EXPECT_EQ(daditest::Load({{"c.iao", "A = 1\r\n"}}), "Bad default group");
    // A first description with the soft id but of another kind.
    EXPECT_EQ(daditest::Load({{"m.iao", kHeader + "Mode = m\r\n{\r\nSoft = DefaultGroup\r\n}\r\n"},
                              {"base.iao", BaseWithout("DefaultGroup")}}),
              "Bad default group");
}

TEST_F(DadiLoadTest, RequiredGroups) {
    EXPECT_EQ(LoadWith(Desc("Group = second", "Soft = ImageMainGroup\r\n")),
              "Repeat group: second");
    EXPECT_EQ(daditest::Load({{"base.iao", BaseWithout("SweepInterGroup")}}),
              "Missing group: SweepInterGroup");
    std::string two = BaseWithout("SweepInterGroup");
    two.erase(two.find("Group = ForceInterGroup"),
              two.find("}\r\n", two.find("Group = ForceInterGroup")) + 3 -
                  two.find("Group = ForceInterGroup"));
    EXPECT_EQ(daditest::Load({{"base.iao", two}}), "Missing group: ForceInterGroup");
    // A group outside the required ids is an ordinary group.
    EXPECT_EQ(LoadWith(Desc("Group = extra", "Soft = Height\r\n")), "");
    for (int id = 197; id <= 204; ++id) EXPECT_EQ(DadiGetElt(id)->Soft(), id);
}

TEST_F(DadiLoadTest, SensitivitiesRealSensFirstMicroSensLinked) {
    const std::string text =
        kHeader +
        "Input = both\r\n{\r\nUserName = Aux 2\r\nClass = User RealSens\r\nClass = MicroSens\r\n}\r\n"
        "Input = real\r\n{\r\nClass = RealSens\r\n}\r\n"
        "Input = micro\r\n{\r\nClass = MicroSens\r\nMode = modeSweep\r\n}\r\n"
        "Input = user\r\n{\r\nClass = User\r\n}\r\n";
    ASSERT_EQ(LoadWith(text), "");
    const auto sens = Sensitivities();
    ASSERT_EQ(sens.size(), 4u);
    // Made in this order: RealSens ones in load order, then MicroSens ones.
    EXPECT_STREQ(sens[0]->Name(), "Aux 2");
    EXPECT_TRUE(sens[0]->HasClass(classRealSens));
    EXPECT_STREQ(sens[1]->Name(), "real");
    EXPECT_STREQ(sens[2]->Name(), "Aux 2");
    EXPECT_TRUE(sens[2]->HasClass(classMicroSens));
    EXPECT_FALSE(sens[2]->HasClass(classRealSens));
    EXPECT_STREQ(sens[3]->Name(), "micro");
    for (std::size_t i = 1; i < sens.size(); ++i)
        EXPECT_LT(sens[i - 1]->SerialNo(), sens[i]->SerialNo());
    for (auto* s : sens) {
        EXPECT_EQ(s->Kind(), kindSoftSensitivity);
        EXPECT_EQ(s->State(), dsResolved);
    }
    EXPECT_EQ(static_cast<DadiIO*>(Find("both"))->SoftSens(), sens[2]);
    EXPECT_EQ(static_cast<DadiIO*>(Find("real"))->SoftSens(), sens[1]);
    EXPECT_EQ(static_cast<DadiIO*>(Find("user"))->SoftSens(), nullptr);
}

TEST_F(DadiLoadTest, FailureLeavesErrorUntilReset) {
    EXPECT_EQ(LoadWith(Desc("Input = i1", "Colour = red\r\n")),
              "&:\\x.iao (7) : Unknown item: Colour");
    EXPECT_TRUE(dadi_mgr.HasError());
    EXPECT_STREQ(dadi_mgr.ErrorText(), "&:\\x.iao (7) : Unknown item: Colour");
    EXPECT_EQ(dadi_mgr.currentFile, nullptr);
    // The dump of a partial configuration does not trip over it.
    std::string partial;
    DadiDumpText(partial);
    EXPECT_EQ(partial.rfind("           Files: ", 0), 0u);
    EXPECT_EQ(daditest::Load({{"base.iao", BaseWithout("SweepInterGroup")}}),
              "Missing group: SweepInterGroup");
    partial.clear();
    DadiDumpText(partial);
    EXPECT_NE(partial.find("*<"), std::string::npos);
    dadi_mgr.Reset();
    EXPECT_STREQ(dadi_mgr.ErrorText(), "Uninitialized");
    EXPECT_EQ(dadi_mgr.ElementCount(), 0u);
    // A good load clears it.
    EXPECT_EQ(LoadWith(Desc("Input = i1", "")), "");
    EXPECT_FALSE(dadi_mgr.HasError());
    EXPECT_TRUE(dadi_mgr.IsLoaded());
}

TEST_F(DadiLoadTest, FileNames) {
    // A missing disk file: the reader's own text, prefixed with the full name.
    SetActiveDadiFiles("c:\\no\\such\\file.iao");
    DadiLoad();
    ASSERT_TRUE(dadi_mgr.HasError());
    EXPECT_EQ(std::string(dadi_mgr.ErrorText()), "c:\\no\\such\\file.iao (0) : Bad file");
    // A word far longer than any name: taken whole, refused by the file-name layer, no overrun.
    const std::string word(300, 'w');
    SetActiveDadiFiles((" \t" + word + "  ").c_str());
    DadiLoad();
    EXPECT_EQ(std::string(dadi_mgr.ErrorText()), word + " (0) : Bad file");
    // A built-in name that is not built in.
    SetActiveDadiFiles("&:\\nosuchbuiltin.iao");
    DadiLoad();
    EXPECT_EQ(std::string(dadi_mgr.ErrorText()), "&:\\nosuchbuiltin.iao (0) : Bad file");
}

TEST_F(DadiLoadTest, TwiceKeepsTheElementCount) {
    const std::string text =
        Desc("Input = i1", "Class = User RealSens\r\nDSPreg = I 0x01 16s\r\nRange = 20 V\r\n");
    ASSERT_EQ(LoadWith(text), "");
    const std::size_t count = dadi_mgr.ElementCount();
    EXPECT_GT(count, 20u);
    ASSERT_EQ(LoadWith(text), "");
    EXPECT_EQ(dadi_mgr.ElementCount(), count);
    EXPECT_EQ(dadi_mgr.serialTable.size(), count);
}

// -------------------------------------------------------------------- inputs and outputs

TEST_F(DadiLoadTest, SignalItems) {
    const std::string text =
        kHeader +
        "Output = o1\r\n{\r\nDSPreg = O 0x1A 16s\r\nRange = -20 V\r\nTndExtMux = 0 4\r\nTndExtMux = 15 4\r\n"
        "In1Mux = 2\r\nVirtualSum = 7\r\nLinearIncrement = 0.25\r\n}\r\n"
        "Input = i1\r\n{\r\nDSPreg = I 0x1A 16s\r\nRange = 20 V\r\nSoftSensitivity = neg\r\n}\r\n"
        "SoftSensitivity = neg\r\n{\r\nGain = -2 nm/V\r\n}\r\n"
        "Input = named\r\n{\r\nDSPreg = S " +
        std::string(DspRegisterName(1030)) +
        " 24u\r\n}\r\n"
        "Output = target\r\n{\r\nDSPreg = O 0x02 16s\r\nRange = 20 V\r\nDefaultValue = 5\r\n}\r\n"
        "Output = share\r\n{\r\nConnect = target\r\nGain = +0.125 V/V\r\n}\r\n";
    ASSERT_EQ(LoadWith(text), "");
    auto* o1 = dynamic_cast<DadiIO*>(Find("o1"));
    auto* i1 = dynamic_cast<DadiIO*>(Find("i1"));
    auto* named = dynamic_cast<DadiIO*>(Find("named"));
    auto* target = dynamic_cast<DadiIO*>(Find("target"));
    auto* share = dynamic_cast<DadiIO*>(Find("share"));
    ASSERT_TRUE(o1 && i1 && named && target && share);
    EXPECT_EQ(o1->Register(), 538);
    EXPECT_EQ(o1->RegisterSpace(), 512);
    EXPECT_EQ(i1->Register(), 282);
    EXPECT_EQ(i1->RegisterSpace(), 256);
    EXPECT_TRUE(i1->IsSigned());
    EXPECT_EQ(i1->Bits(), 16);
    EXPECT_EQ(named->Register(), 1030);
    EXPECT_EQ(named->RegisterSpace(), 1024);
    EXPECT_FALSE(named->IsSigned());
    EXPECT_EQ(named->LSBFactor(), 1);
    // Polarity: the range's sign times the sensitivity's.
    EXPECT_EQ(o1->LSBFactor(), -1);
    EXPECT_EQ(i1->LSBFactor(), -1);
    EXPECT_EQ(target->LSBFactor(), 1);
    auto* neg = dynamic_cast<DadiSoftSens*>(Find("neg"));
    ASSERT_NE(neg, nullptr);
    EXPECT_EQ(neg->Sign(), -1);
    EXPECT_DOUBLE_EQ(neg->Value().Value(), -2);
    EXPECT_EQ(o1->In1Mux(), 2);
    EXPECT_EQ(o1->VirtualSum(), 7);
    ASSERT_NE(o1->ExtMuxTable(), nullptr);
    EXPECT_EQ((*o1->ExtMuxTable())[0], 4);
    EXPECT_EQ((*o1->ExtMuxTable())[15], 4);
    EXPECT_EQ((*o1->ExtMuxTable())[7], -1);
    // 5 V of a signed 16-bit 20 V output is 16384 LSB.
    EXPECT_DOUBLE_EQ(target->Raw(), 16384);
    EXPECT_EQ(target->RawInt(), 16384);
    // A gain on a connected range is its share of it; the register comes from the target.
    EXPECT_NEAR(share->Range().Value(), 2.5, 1e-12);
    EXPECT_EQ(share->Register(), 514);
    EXPECT_TRUE(share->HasParm(itemDSPreg));
    share->StoreRaw(-7.9);
    EXPECT_EQ(share->RawInt(), -7);
    EXPECT_DOUBLE_EQ(target->Raw(), -7.9);

    std::string dump;
    o1->Dump(dump);
    EXPECT_NE(dump.find("          DSPreg: O 0x1A 16s\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("       TndExtMux: 0=4, 15=4\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("          In1Mux: 2\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" LinearIncrement: 0.25\n"), std::string::npos) << dump;
    dump.clear();
    named->Dump(dump);
    EXPECT_NE(dump.find("          DSPreg: S " + std::string(DspRegisterName(1030)) + " 24u\n"),
              std::string::npos)
        << dump;
}

TEST_F(DadiLoadTest, VirtualUsersTakeTheChannelTypeButNoRegister) {
    const std::string channels =
        kHeader +
        "Output = vdacType\r\n{\r\nDSPreg = O 0x04 16s\r\nRange = 10 V\r\nMaximumValue = 0.25\r\n}\r\n"
        "Output = VDAC0\r\n{\r\nClass = Virtual\r\nConnect = vdacType\r\nTndExtMux = 4 1\r\n}\r\n"
        "Output = user\r\n{\r\nVirtual = VDAC dt_ZERO\r\nDSPreg = I 0x01 16s\r\n}\r\n"
        "dt_ZERO = 3\r\n";
    ASSERT_EQ(LoadWith(channels), "");
    auto* user = dynamic_cast<DadiIO*>(Find("user"));
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->VirtualName(), "VDAC");
    EXPECT_EQ(user->VirtualReg(), 3);
    EXPECT_EQ(user->Register(), 0);
    EXPECT_FALSE(user->HasParm(itemDSPreg));
    EXPECT_EQ(user->ExtMuxTable(), nullptr);
    EXPECT_DOUBLE_EQ(user->MaximumValue(), 0.25);
    EXPECT_NEAR(user->Range().Value(), 10, 1e-12);
    // A virtual channel takes only the muxes from its target, the rest stays its own.
    auto* channel = dynamic_cast<DadiIO*>(Find("VDAC0"));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Register(), 0);
    EXPECT_EQ((*channel->ExtMuxTable())[4], 1);

    const std::string none = kHeader + "Output = user\r\n{\r\nVirtual = VNONE\r\n}\r\n";
    try {
        LoadWith(none);
        ADD_FAILURE() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "DadiIO::ResolveElt: couldn't find any matching virtual items");
    }
    EXPECT_EQ(dadi_mgr.currentFile, nullptr);
}

TEST_F(DadiLoadTest, InheritedRegisterMayNotRepeat) {
    const std::string text =
        kHeader +
        "Input = base1\r\n{\r\nDSPreg = I 0x01 16s\r\n}\r\n"
        "Input = user1\r\n{\r\nUserName = Aux\r\nConnect = base1\r\nDSPreg = I 0x02 16s\r\n}\r\n";
    EXPECT_EQ(LoadWith(text), "Repeated item DSPreg in description for Aux");
}

// ---------------------------------------------------------------------------------- dump

const std::string kSmall =
    kHeader +
    "Zero = 0\r\nHalf = 0.5\r\n"
    "Output = dspClock\r\n{\r\nSoft = Clock\r\nFlag = 56000ClockEntry\r\nDSPreg = O 0x06 16u\r\n"
    "Range = 6553.6 us\r\nDefaultValue = 16\r\n}\r\n"
    "Input = cnInput2\r\n{\r\nFlag = EnhancedInput\r\nDSPreg = I 0x03 16s\r\nRange = -20 V\r\n}\r\n"
    "Input\r\n{\r\nUserName = Aux 2\r\nClass = User\r\nConnect = cnInput2\r\nClass = RealSens\r\n}\r\n"
    "SoftSensitivity = DeflSens\r\n{\r\nClass = RealSens\r\nGain = 1.0 nm/V\r\n}\r\n"
    "Output = zOut\r\n{\r\nSoft = Zscan\r\nClass = User Interleave\r\nDSPreg = O 0x10 16s\r\nRange = 220 V\r\n"
    "MinimumValue = Half\r\nSoftSensitivity = DeflSens\r\nMode = modeSweep || modeSelMain\r\n}\r\n"
    "Mode = modeA\r\n{\r\nUserName = Alpha\r\n}\r\nMode = modeB\r\n{\r\n}\r\n"
    "List = choice\r\n{\r\nUserName = Choice\r\nClass = User\r\nMember = modeA modeB\r\n}\r\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DadiLoadTest, DumpMatchesGolden) {
    ASSERT_EQ(LoadWith(kSmall), "");
    const ScopedInstrumentRoot instrument("quill_dadidump");
    const std::string root = instrument.String();
    DadiDump();
    const std::string written = ReadFile(root + "/dadi.tab");

    std::string text;
    DadiDumpText(text);
    // The file is the text with CR LF line ends.
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(written, crlf);

    const std::string golden = std::string(DADI_GOLDEN_DIR) + "dadi_small.tab";
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    if (update != nullptr && *update != '\0' && *update != '0') {
        std::ofstream(golden, std::ios::binary) << written;
        GTEST_SKIP() << "golden written: " << golden;
    }
    const std::string expected = ReadFile(golden);
    ASSERT_FALSE(expected.empty())
        << "no golden " << golden << " (run with QUILL_UPDATE_GOLDEN=1 to make it)";
    EXPECT_EQ(written, expected);
}

TEST_F(DadiLoadTest, DumpHeaderLines) {
    ASSERT_EQ(LoadWith(kSmall), "");
    // The clock's default of 16 us is 159 counts of its 6553.6 us, 16-bit unsigned range.
    EXPECT_EQ(dynamic_cast<DadiIO*>(Find("dspClock"))->RawInt(), 159);
    std::string text;
    DadiDumpText(text);
    EXPECT_EQ(text.rfind("           Files: &:\\base.iao &:\\x.iao\n            Flag: ", 0), 0u)
        << text.substr(0, 200);
    EXPECT_NE(text.find("            Zero= 0\n            Half= 0.500000\n"), std::string::npos);
    // Every group line: "*", the short form, 60 stars.
    EXPECT_NE(text.find("*<"), std::string::npos);
    EXPECT_NE(text.find(">" + std::string(60, '*') + "\n"), std::string::npos);
}

}  // namespace
