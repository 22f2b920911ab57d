// Elements, groups, lists and the manager of the signal configuration: the element sets, the
// item rules, resolution through connections, cloning, dual-port channels, list order, list
// selections through bound parameters, the lookups and the release of a configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "PC/hardware/dadiexp.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadimode.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/parm.h"
#include "System/fatal.h"
#include "sim/controller/siminstrument.h"
#include "System/tests/aborttext.h"

namespace {

// A selection parameter bound to a list: reports the member it selects and what it offers.
class TestSelector : public parm, public DadiSelector {
public:
    TestSelector() : parm(nullptr) {}
    void RefreshPlace(int ownerSoft) override { refreshedFor.push_back(ownerSoft); }
    int SelectedSerial() override { return serial; }
    const char* SelectorLabel() override { return "Channel 1"; }
    int SelectorKey() override { return key; }
    std::vector<DadiElt*> SelectorChoices() override { return choices; }

    int serial = 0;
    int key = 0;
    std::vector<DadiElt*> choices;
    std::vector<int> refreshedFor;
};

// Records whether the forced flag was on while it applied.
class ApplyProbe : public DadiElt {
public:
    void ApplyNow() override { forcedSeen.push_back(dadi_mgr.forced); }
    std::vector<bool> forcedSeen;
};

using coretest::AbortText;

std::string ErrorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const GrokError&) {
        return dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "(no text)";
    }
    return "";
}

std::string Short(DadiElt* e, bool align = false) {
    std::string s;
    e->ShortForm(s, align);
    return s;
}

// Elements built by hand on a load list, as the loader's first pass leaves them.
class DadiCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dadi_mgr.Reset();
        dadi_mgr.errorText.reset();
        dadi_mgr.loadList = std::make_unique<std::vector<DadiElt*>>();
    }
    void TearDown() override { dadi_mgr.Reset(); }

    template <class T = DadiElt>
    T* Make(const char* name, int kind) {
        T* e = dadi_mgr.Adopt(std::make_unique<T>());
        e->SetName(name);
        e->SetKind(kind);
        if (dadi_mgr.loadList) dadi_mgr.loadList->push_back(e);
        return e;
    }
    // Parsed and resolved, as after the loader's resolution step.
    static void Resolved(std::initializer_list<DadiElt*> elts) {
        for (DadiElt* e : elts) e->SetState(dsRead);
        for (DadiElt* e : elts) e->ResolveOnce();
    }
    // A selected default group holding elts, with the serial table filled.
    DadiGroup* Tree(std::initializer_list<DadiElt*> elts) {
        auto* g = Make<DadiDefaultGroup>("DefaultGroup", kindGroup);
        g->SetSoft(softDefaultGroup);
        g->SetFlag(flagAutoSelect);
        g->SetOwner(g);
        g->AppendMember(g);
        for (DadiElt* e : elts) {
            e->SetOwner(g);
            g->AppendMember(e);
        }
        dadi_mgr.defaultGroup = g;
        dadi_mgr.loadList.reset();
        FillSerialTable();
        return g;
    }
    static void FillSerialTable() {
        dadi_mgr.serialTable.assign(
            static_cast<std::size_t>(dadi_mgr.LastSerial() - kDadiFirstSerial + 1), nullptr);
        for (DadiIter it; it; it.Next())
            dadi_mgr.serialTable[static_cast<std::size_t>(it.Current()->SerialNo() -
                                                          kDadiFirstSerial)] = it.Current();
    }
};

// ----------------------------------------------------------------------------------- sets

TEST_F(DadiCoreTest, SetsAbortOutsideTheirRanges) {
    DadiElt* e = Make("e", kindInput);
    struct Case {
        std::function<void()> f;
        const char* text;
    } cases[] = {
        {[&] { e->HasFlag(72); }, "Dadi_mgr::HasFlag: Bad flag index"},
        {[&] { e->SetFlag(92); }, "Dadi_mgr::HasFlag: Bad flag index"},
        {[&] { dadi_mgr.HasFlag(flagAutoSelect - 1); }, "Dadi_mgr::HasFlag: Bad flag index"},
        {[&] { dadi_mgr.SetFlag(flagLinkToTndFbLimit + 1); }, "Dadi_mgr::HasFlag: Bad flag index"},
        {[&] { e->HasClass(55); }, "DadiElt::HasClass: Bad class index"},
        {[&] { e->SetClass(72); }, "DadiElt::HasClass: Bad class index"},
        {[&] { e->HasParm(16); }, "DadiElt::HasParm: Bad parm index"},
        {[&] { e->SetParm(55); }, "DadiElt::HasParm: Bad parm index"},
    };
    for (const Case& c : cases) EXPECT_EQ(AbortText(c.f), c.text);

    // The ends of each range are valid and independent bits.
    e->SetFlag(flagAutoSelect);
    e->SetFlag(flagLinkToTndFbLimit);
    e->SetClass(classUser);
    e->SetClass(classVirtual);
    e->SetParm(itemComment);
    e->SetParm(itemVirtualSum);
    EXPECT_EQ(e->FlagBits(), (1u << 0) | (1u << 18));
    EXPECT_EQ(e->ClassBits(), (1u << 0) | (1u << 15));
    EXPECT_TRUE(e->HasParm(itemVirtualSum));
    EXPECT_FALSE(e->HasParm(itemVirtual));
    e->SetFlag(flagAutoSelect, false);
    EXPECT_FALSE(e->HasFlag(flagAutoSelect));
    EXPECT_TRUE(e->HasFlag(flagLinkToTndFbLimit));
}

TEST_F(DadiCoreTest, ManagerFlagsAndModeFlagQueries) {
    struct Case {
        int flag;
        bool contact, peck, stm, scm, afm;
    } cases[] = {
        {0, false, false, false, false, false},
        {flagContactMode, true, false, false, false, true},
        {flagPeckMode, false, true, false, false, true},
        {flagSTMMode, false, false, true, false, false},
        {flagSCMMode, false, false, false, true, true},  // SCM alone counts as AFM
    };
    for (const Case& c : cases) {
        dadi_mgr.flags = 0;
        if (c.flag) dadi_mgr.SetFlag(c.flag);
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(IsContactModeFlag(), c.contact);
        EXPECT_EQ(IsPeckModeFlag(), c.peck);
        EXPECT_EQ(IsStmModeFlag(), c.stm);
        EXPECT_EQ(IsScmModeFlag(), c.scm);
        EXPECT_EQ(IsAfmModeFlag(), c.afm);
    }
}

// ---------------------------------------------------------------------------------- items

TEST_F(DadiCoreTest, RepeatedItemRules) {
    struct Case {
        int item;
        const char* first;
        const char* second;
        const char* error;  // "" when the repeat is allowed
    } cases[] = {
        {itemSoft, "Height", "Height", "Repeated item: Soft"},
        {itemUserName, "A", "B", "Repeated item: UserName"},
        {itemMode, "ma", "ma", "Repeated item: Mode"},
        {itemConnect, "ma", "ma", "Repeated item: Connect"},
        {itemDSPreg, "I 0x03 16s", "I 0x03 16s", "Repeated item: DSPreg"},
        {itemFlag, "AutoSelect", "AutoUpdate", ""},
        {itemClass, "User", "IO", ""},
        {itemSelect, "x", "y", ""},
        {itemTndExtMux, "1 2", "3 4", ""},
        {itemComment, "one", "two", ""},
    };
    Make("ma", kindMode);
    for (const Case& c : cases) {
        SCOPED_TRACE(DadiKeywordName(c.item));
        DadiElt* e = Make(nullptr, kindInput);
        EXPECT_EQ(ErrorText([&] { e->ParseItem(c.item, c.first); }), "");
        EXPECT_EQ(ErrorText([&] { e->ParseItem(c.item, c.second); }), c.error);
    }
}

TEST_F(DadiCoreTest, CommonItemsAndTheirErrors) {
    DadiElt* target = Make("target", kindOutput);
    DadiElt* e = Make("e", kindInput);
    EXPECT_TRUE(e->ParseItem(itemFlag, "AutoSelect AutoUpdate"));
    EXPECT_TRUE(e->ParseItem(itemFlag, "Bitfield"));
    EXPECT_TRUE(e->HasFlag(flagAutoSelect));
    EXPECT_TRUE(e->HasFlag(flagAutoUpdate));
    EXPECT_TRUE(e->HasFlag(flagBitfield));
    EXPECT_TRUE(e->ParseItem(itemClass, "User RealSens"));
    EXPECT_TRUE(e->IsUser());
    EXPECT_TRUE(e->HasClass(classRealSens));
    EXPECT_TRUE(e->ParseItem(itemSoft, "Image Data"));
    EXPECT_EQ(e->Soft(), softImageData);
    EXPECT_TRUE(e->ParseItem(itemUserName, "Aux 2 \xB5m"));
    EXPECT_STREQ(e->DisplayName(), "Aux 2 \xB5m");
    EXPECT_STREQ(e->Label(), "Image Data");
    EXPECT_TRUE(e->ParseItem(itemConnect, "target"));
    EXPECT_EQ(e->Connection(), target);
    EXPECT_TRUE(e->ParseItem(itemComment, "not remembered"));
    EXPECT_FALSE(e->HasParm(itemComment));
    // Items for the kinds are remembered and left to them.
    EXPECT_FALSE(e->ParseItem(itemOwner, "target"));
    EXPECT_FALSE(e->ParseItem(itemRange, "10 V"));
    EXPECT_TRUE(e->HasParm(itemOwner));
    EXPECT_TRUE(e->HasParm(itemRange));

    struct Case {
        int item;
        const char* value;
        const char* error;
    } cases[] = {
        {itemSoft, "NoSuchSignal", "Unknown soft channel: NoSuchSignal"},
        {itemFlag, "AutoSelect Nope", "Unknown flag: Nope"},
        {itemClass, "User Nope", "Unknown class: Nope"},
        {itemUserName, "tab\there", "Only printable characters allowed"},
        {itemConnect, "nowhere", "Missing description: nowhere"},
    };
    for (const Case& c : cases) {
        DadiElt* f = Make(nullptr, kindInput);
        EXPECT_EQ(ErrorText([&] { f->ParseItem(c.item, c.value); }), c.error);
    }
}

// ----------------------------------------------------------------------------- resolution

TEST_F(DadiCoreTest, ConnectionLendsFlagsAndPutsItsConditionLeft) {
    DadiElt* a = Make("ma", kindMode);
    DadiElt* b = Make("mb", kindMode);
    DadiElt* c = Make("mc", kindMode);
    DadiElt* x = Make("mx", kindInput);
    c->ParseItem(itemMode, "ma");
    c->ParseItem(itemUngrayedMode, "mb");
    c->ParseItem(itemFlag, "AutoUpdate");
    x->ParseItem(itemConnect, "mc");
    x->ParseItem(itemMode, "mb");
    Resolved({a, b, c, x});

    ASSERT_NE(x->ModeExp(), nullptr);
    EXPECT_EQ(x->ModeExp()->Type(), dtAnd);
    EXPECT_EQ(x->ModeExp()->Left()->Elt(), a);
    EXPECT_EQ(x->ModeExp()->Right()->Elt(), b);
    // Without its own item, a copy of the connection's expression.
    ASSERT_NE(x->UngrayedExp(), nullptr);
    EXPECT_NE(x->UngrayedExp(), c->UngrayedExp());
    EXPECT_EQ(x->UngrayedExp()->Type(), dtElt);
    EXPECT_TRUE(x->HasFlag(flagAutoUpdate));
    EXPECT_TRUE(x->HasParm(itemFlag));
    EXPECT_TRUE(x->HasParm(itemUngrayedMode));
    // The connection is untouched.
    EXPECT_EQ(c->ModeExp()->Type(), dtElt);

    std::string dump;
    x->Dump(dump);
    EXPECT_NE(dump.find("            Mode: (" + Short(a) + " && " + Short(b) + ")\n"),
              std::string::npos)
        << dump;

    // Selection of b alone does not make x's mode hold; both do.
    b->Select(true);
    EXPECT_FALSE(x->ModeHolds());
    a->Select(true);
    EXPECT_TRUE(x->ModeHolds());
}

TEST_F(DadiCoreTest, ResolutionStates) {
    DadiElt* a = Make("a", kindInput);
    DadiElt* b = Make("b", kindInput);
    DadiElt* c = Make("c", kindInput);
    a->ParseItem(itemConnect, "b");
    b->ParseItem(itemConnect, "c");
    c->ParseItem(itemConnect, "a");
    for (DadiElt* e : {a, b, c}) e->SetState(dsRead);
    EXPECT_EQ(ErrorText([&] { a->ResolveOnce(); }), "Circular connection: a");

    DadiElt* never = Make("never", kindInput);
    EXPECT_EQ(ErrorText([&] { never->ResolveOnce(); }), "Missing description: never");
    DadiElt* reading = Make(nullptr, kindInput);
    reading->SetState(dsReading);
    EXPECT_EQ(ErrorText([&] { reading->ResolveOnce(); }), "Resolution failure: (null)");

    DadiElt* d = Make("d", kindInput);
    d->SetState(dsRead);
    d->ResolveOnce();
    EXPECT_EQ(d->State(), dsResolved);
    d->ResolveOnce();  // once only
    EXPECT_EQ(d->State(), dsResolved);
}

// -------------------------------------------------------------------------- selection state

TEST_F(DadiCoreTest, CountedSelectionCarriesTheConnection) {
    DadiElt* conn = Make("conn", kindOutput);
    DadiElt* e = Make("e", kindOutput);
    e->ParseItem(itemConnect, "conn");
    e->Select(true);
    e->Select(true);
    EXPECT_EQ(e->SelectCount(), 2);
    EXPECT_EQ(conn->SelectCount(), 1);
    e->Select(false);
    EXPECT_EQ(conn->SelectCount(), 1);
    e->Select(false);
    EXPECT_EQ(conn->SelectCount(), 0);
    e->Select(false);  // one deselection too many changes nothing
    EXPECT_EQ(e->SelectCount(), 0);
    EXPECT_EQ(conn->SelectCount(), 0);

    e->DPSelect(true);
    EXPECT_TRUE(e->IsDPSelected());
    EXPECT_TRUE(e->IsSelected());
    EXPECT_EQ(e->StateBits(), 0xF);
    e->DPSelect(false);
    EXPECT_EQ(e->StateBits(), 0x3);
}

TEST_F(DadiCoreTest, AutoSelectFollowsTheModeAndStateChangesAreSeen) {
    DadiElt* m = Make("m", kindMode);
    DadiElt* e = Make("e", kindOutput);
    e->ParseItem(itemFlag, "AutoSelect");
    e->ParseItem(itemMode, "!m");
    EXPECT_TRUE(e->IsSelected());
    e->CacheState();
    EXPECT_FALSE(e->StateChanged());
    m->Select(true);
    EXPECT_FALSE(e->IsSelected());
    EXPECT_TRUE(e->StateChanged());
    e->CacheState();
    EXPECT_FALSE(e->StateChanged());
    dadi_mgr.whatIf = true;  // a list trying a choice shadows everything
    EXPECT_FALSE(e->NotShadowed());
    EXPECT_TRUE(e->StateChanged());
    dadi_mgr.whatIf = false;
}

TEST_F(DadiCoreTest, IsUserInputFollowsTheEnhancedSwitch) {
    DadiElt* user = Make("u", kindInput);
    user->SetClass(classUser);
    DadiElt* enhanced = Make("cnInput2", kindInput);
    enhanced->SetFlag(flagEnhancedInput);
    DadiElt* output = Make("o", kindOutput);
    output->SetClass(classUser);
    EXPECT_TRUE(user->IsUserInput());
    EXPECT_FALSE(enhanced->IsUserInput());
    EXPECT_FALSE(output->IsUserInput());
    dadi_mgr.SetEnhancedFeatures(true);
    EXPECT_TRUE(enhanced->IsUserInput());
    EXPECT_TRUE(DadiEnhancedFeatures());
    dadi_mgr.SetEnhancedFeatures(false);
}

TEST_F(DadiCoreTest, ForceApplyAndApplyIfSelected) {
    auto* probe = Make<ApplyProbe>("p", kindOutput);
    dadi_mgr.forced = false;
    probe->ForceApply();
    probe->Apply();
    EXPECT_EQ(probe->forcedSeen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(dadi_mgr.forced);

    DadiGroup* g = Tree({probe});
    probe->forcedSeen.clear();
    probe->ApplyIfSelected();  // not selected
    EXPECT_TRUE(probe->forcedSeen.empty());
    probe->Select(true);
    probe->ApplyIfSelected();
    EXPECT_EQ(probe->forcedSeen.size(), 1u);
    g->SetFlag(flagAutoSelect, false);  // owner not selected
    probe->ApplyIfSelected();
    EXPECT_EQ(probe->forcedSeen.size(), 1u);
}

// ------------------------------------------------------------------------ short form, dump

TEST_F(DadiCoreTest, ShortFormAndDescriptionDump) {
    DadiElt* m = Make("ma", kindMode);
    DadiElt* e = Make("cnInput0", kindInput);  // serial 325
    e->ParseItem(itemSoft, "Height");
    e->ParseItem(itemFlag, "AutoUpdate EnhancedInput");
    e->ParseItem(itemClass, "User IO");
    e->ParseItem(itemConnect, "ma");
    e->ParseItem(itemMode, "!ma");
    e->ParseItem(itemRange, "10 V");  // the kind's item: no base line

    EXPECT_EQ(Short(e), "< `*0 325 Input cnInput0>");
    EXPECT_EQ(Short(e, true), "< `*0 325 Input        cnInput0>");
    DadiElt* unnamed = Make(nullptr, kindSoftSensitivity);
    EXPECT_EQ(Short(unnamed, true), "< `*0 326 SoftSensitivity>");
    unnamed->SetUserName("Gain");
    EXPECT_EQ(Short(unnamed, true), "< `*0 326 SoftSensitivity Gain>");
    m->Select(true);
    EXPECT_EQ(Short(m), "<!`*1 324 Mode ma>");

    std::string dump;
    e->Dump(dump);
    EXPECT_EQ(dump,
              "Unresolved < ` 0 325 Input cnInput0>:\n"
              "            Soft:  94 Height\n"
              "            Flag: AutoUpdate EnhancedInput \n"
              "         Connect: <!`*1 324 Mode ma>\n"
              "            Mode: !<!`*1 324 Mode ma>\n"
              "           Class: User IO \n");
    e->SetState(dsResolved);
    dump.clear();
    unnamed->SetState(dsResolved);
    unnamed->ParseItem(itemUserName, "x");
    unnamed->Dump(dump);
    EXPECT_EQ(dump, "< `*0 326 SoftSensitivity x>:\n        UserName: x\n");
}

TEST(DadiCoreHelpers, AppendfAndLabel) {
    std::string s = "x";
    DadiAppendf(s, "%*d|%s", 3, 7, "ab");
    EXPECT_EQ(s, "x  7|ab");
    std::string longText(1000, 'q');
    DadiAppendf(s, "%s", longText.c_str());
    EXPECT_EQ(s.size(), 7u + 1000u);
    std::string label;
    DadiDumpLabel(label, "Owner");
    EXPECT_EQ(label, "           Owner: ");
}

// ---------------------------------------------------------------------------- clone, groups

TEST_F(DadiCoreTest, CloneGetsANewSerialAndKeepsTheOrigin) {
    DadiElt* conn = Make("conn", kindOutput);
    DadiElt* e = Make("e", kindOutput);
    e->ParseItem(itemConnect, "conn");
    e->ParseItem(itemMode, "conn");
    e->ParseItem(itemFlag, "AutoSelect");
    e->ParseItem(itemUserName, "Bias");
    e->Select(true);
    DadiElt* copy = e->Clone();
    DadiElt* copy2 = copy->Clone();
    EXPECT_EQ(copy->SerialNo(), e->SerialNo() + 1);
    EXPECT_EQ(copy2->SerialNo(), e->SerialNo() + 2);
    EXPECT_EQ(copy->Origin(), e);
    EXPECT_EQ(copy2->Origin(), e);
    EXPECT_EQ(e->Origin(), e);
    EXPECT_STREQ(copy->Name(), "e");
    EXPECT_STREQ(copy->UserName(), "Bias");
    EXPECT_NE(copy->UserName(), e->UserName());
    EXPECT_EQ(copy->Connection(), conn);
    EXPECT_NE(copy->ModeExp(), e->ModeExp());
    EXPECT_EQ(copy->ModeExp()->Elt(), conn);
    EXPECT_TRUE(copy->HasFlag(flagAutoSelect));
    EXPECT_TRUE(copy->HasParm(itemUserName));
    EXPECT_EQ(copy->SelectCount(), 0);
    EXPECT_EQ(copy->Owner(), nullptr);
    EXPECT_EQ(dadi_mgr.ElementCount(), 4u);
}

TEST_F(DadiCoreTest, AddMemberAddsOneCloneAndFindCopyLooksUpwards) {
    DadiElt* e = Make("e", kindOutput);
    DadiElt* other = Make("other", kindOutput);
    auto* sys = Make<DadiSystemGroup>("SystemDefaultGroup", kindGroup);
    sys->SetSoft(softSystemDefaultGroup);
    DadiGroup* root = Tree({e, other, sys});
    sys->AddMember(e);
    sys->AddMember(e);
    ASSERT_EQ(sys->Members().size(), 1u);
    DadiElt* copy = sys->Members()[0].elt;
    EXPECT_NE(copy, e);
    EXPECT_EQ(copy->Owner(), sys);
    sys->AddMember(copy);  // same origin
    EXPECT_EQ(sys->Members().size(), 1u);

    EXPECT_EQ(sys->FindCopy(e), copy);
    EXPECT_EQ(sys->FindCopy(other), other);  // found in the default group above
    EXPECT_EQ(root->FindCopy(copy), e);
    EXPECT_EQ(root->FindCopy(nullptr), nullptr);
    DadiElt* stranger = Make("stranger", kindOutput);
    EXPECT_EQ(sys->FindCopy(stranger), nullptr);

    EXPECT_EQ(root->SubGroups(), std::vector<DadiGroup*>{sys});
    EXPECT_EQ(root->Depth(), 0);
    EXPECT_EQ(sys->Depth(), 1);
    EXPECT_EQ(DadiEltDepth(copy), 2);
    EXPECT_EQ(ErrorText([&] { root->Clone(); }), "Can't Dup a group");
}

TEST_F(DadiCoreTest, DualPortChannels) {
    DadiGroup* g = Make<DadiGroup>("g", kindGroup);
    EXPECT_EQ(g->DPSelect(), 0);
    EXPECT_EQ(g->DPSelect(), 1);
    EXPECT_EQ(g->DPSelect(), 2);
    EXPECT_EQ(AbortText([&] { g->DPSelect(); }), "DadiGroup::DPSelect: Out of dual port channels");
    g->DPRelease(1);
    EXPECT_EQ(g->DPSelect(), 1);
    g->DPClear();
    EXPECT_EQ(g->DPSelect(), 0);
    const int addresses[] = {0, 2048, 4096, 0, 0};
    const int codes[] = {1035, 1036, 1037, 0, 0};
    const int indexes[] = {0, 1, 2, 3, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(DadiGroup::DPAddress(indexes[i]), addresses[i]);
        EXPECT_EQ(DadiGroup::DPCode(indexes[i]), codes[i]);
    }
}

TEST_F(DadiCoreTest, GroupItemsSequencesAndDump) {
    DadiGroup* owner = Make<DadiGroup>("SystemDefaultGroup", kindGroup);
    Make("modeForcePlot", kindMode);
    struct Case {
        const char* soft;
        int sequence;
    } cases[] = {{"ImageMainGroup", 770},  {"ForceMainGroup", 770}, {"ImageInterGroup", 771},
                 {"ForceInterGroup", 771}, {"SweepMainGroup", 0},   {"DefaultGroup", 0}};
    for (const Case& c : cases) {
        DadiGroup* g = Make<DadiGroup>(nullptr, kindGroup);
        g->ParseItem(itemSoft, c.soft);
        EXPECT_EQ(g->Sequence(), c.sequence) << c.soft;
    }
    DadiGroup* g = Make<DadiGroup>("ImageMainGroup", kindGroup);  // serial 332
    EXPECT_TRUE(g->ParseItem(itemOwner, "SystemDefaultGroup"));
    EXPECT_TRUE(g->ParseItem(itemUpdateParmsMode, "!modeForcePlot"));
    EXPECT_EQ(g->Owner(), owner);
    EXPECT_TRUE(g->UpdatesParms());
    std::string dump;
    g->Dump(dump);
    EXPECT_EQ(dump,
              "Unresolved < `*0 332 Group ImageMainGroup>:\n"
              "           Owner: < `*0 324 Group SystemDefaultGroup>\n"
              " UpdateParmsMode: !< `*0 325 Mode modeForcePlot>\n");
}

TEST_F(DadiCoreTest, GroupFactoryChoosesTheRequiredClass) {
    EXPECT_EQ(ErrorText([] { DadiNewGroup("g", kindGroup, 0, modShutdown); }), "unknown modifier");
    EXPECT_EQ(ErrorText([] { DadiNewList("l", kindList, 0, modInAtten8x); }), "unknown modifier");
    EXPECT_NE(dynamic_cast<DadiDefaultGroup*>(DadiNewGroup("a", kindGroup, softDefaultGroup, 0)),
              nullptr);
    EXPECT_NE(
        dynamic_cast<DadiSystemGroup*>(DadiNewGroup("a", kindGroup, softSystemDefaultGroup, 0)),
        nullptr);
    EXPECT_NE(
        dynamic_cast<DadiImageMainGroup*>(DadiNewGroup("a", kindGroup, softImageMainGroup, 0)),
        nullptr);
    EXPECT_NE(
        dynamic_cast<DadiImageInterGroup*>(DadiNewGroup("a", kindGroup, softImageInterGroup, 0)),
        nullptr);
    DadiElt* force = DadiNewGroup("a", kindGroup, softForceInterGroup, 0);
    EXPECT_EQ(typeid(*force), typeid(DadiModeGroup));
    EXPECT_NE(
        dynamic_cast<DadiSweepMainGroup*>(DadiNewGroup("a", kindGroup, softSweepMainGroup, 0)),
        nullptr);
    EXPECT_NE(
        dynamic_cast<DadiSweepInterGroup*>(DadiNewGroup("a", kindGroup, softSweepInterGroup, 0)),
        nullptr);
    DadiElt* plain = DadiNewGroup("a", kindGroup, softHeight, 0);
    EXPECT_EQ(typeid(*plain), typeid(DadiGroup));
    DadiElt* data = DadiNewList("d", kindList, softRampList, 0);
    EXPECT_NE(dynamic_cast<DadiDataList*>(data), nullptr);
    EXPECT_TRUE(data->HasParm(itemMember));  // a data list takes no Member item
    EXPECT_EQ(ErrorText([&] { data->ParseItem(itemMember, "x"); }), "Repeated item: Member");
    DadiElt* list = DadiNewList("l", kindList, softInterleaveList, 0);
    EXPECT_EQ(typeid(*list), typeid(DadiList));
}

// ---------------------------------------------------------------------------------- lookups

TEST_F(DadiCoreTest, LookupsBeforeAnyUpdate) {
    EXPECT_EQ(DadiGetElt(softForceMainGroup), nullptr);  // nothing loaded
    EXPECT_FALSE(DadiDefined(softHeight));
    DadiElt* h = Make("h", kindInput);
    h->SetSoft(softHeight);
    auto* force = Make<DadiModeGroup>("ForceMainGroup", kindGroup);
    force->SetSoft(softForceMainGroup);
    DadiGroup* root = Tree({h, force});
    dadi_mgr.requiredGroups = std::make_unique<std::array<DadiGroup*, 8>>();
    (*dadi_mgr.requiredGroups)[0] = root;
    (*dadi_mgr.requiredGroups)[softForceMainGroup - softDefaultGroup] = force;

    EXPECT_EQ(DadiGetElt(softForceMainGroup), force);
    EXPECT_EQ(DadiGetElt(softDefaultGroup), root);
    EXPECT_EQ(DadiGetElt(softSweepMainGroup), nullptr);
    EXPECT_EQ(DadiGetElt(softHeight), nullptr);  // the soft table is filled by the update
    EXPECT_EQ(DadiGetElt(h->SerialNo()), h);
    EXPECT_TRUE(DadiDefined(h->SerialNo()));
    EXPECT_EQ(DadiGetElt(dadi_mgr.LastSerial() + 1), nullptr);
    EXPECT_EQ(DadiGetElt(kDadiKeywordCount), nullptr);  // 323 names nothing
    root->SoftEntry(softHeight) = h;
    EXPECT_EQ(DadiGetElt(softHeight), h);
    EXPECT_TRUE(DadiDefined(softHeight));
}

TEST_F(DadiCoreTest, BindFindsCounterpartsAtTheSameDepth) {
    DadiElt* m = Make("m", kindMode);
    DadiElt* e = Make("e", kindOutput);
    e->ParseItem(itemMode, "m");
    e->ParseItem(itemConnect, "m");
    auto* sys = Make<DadiSystemGroup>("SystemDefaultGroup", kindGroup);
    sys->SetSoft(softSystemDefaultGroup);
    auto* main = Make<DadiModeGroup>("ImageMainGroup", kindGroup);
    main->SetSoft(softImageMainGroup);
    auto* inter = Make<DadiModeGroup>("ImageInterGroup", kindGroup);
    inter->SetSoft(softImageInterGroup);
    main->SetOwner(sys);
    inter->SetOwner(sys);
    DadiGroup* root = Tree({m, e, sys});
    sys->AppendMember(main);
    sys->AppendMember(inter);
    main->AddMember(m);
    main->AddMember(e);
    inter->AddMember(e);
    dadi_mgr.requiredGroups = std::make_unique<std::array<DadiGroup*, 8>>();
    (*dadi_mgr.requiredGroups)[0] = root;
    (*dadi_mgr.requiredGroups)[1] = sys;
    (*dadi_mgr.requiredGroups)[2] = main;
    (*dadi_mgr.requiredGroups)[3] = inter;
    FillSerialTable();
    for (DadiIter it; it; it.Next()) it.Current()->Bind();

    DadiElt* eMain = main->FindCopy(e);
    DadiElt* eInter = inter->FindCopy(e);
    DadiElt* mMain = main->FindCopy(m);
    ASSERT_NE(eMain, e);
    ASSERT_NE(eInter, e);
    EXPECT_EQ(eMain->StoredCounterpart(softImageInterGroup), eInter);
    EXPECT_EQ(eInter->StoredCounterpart(softImageMainGroup), eMain);
    EXPECT_EQ(eMain->StoredCounterpart(softImageMainGroup), nullptr);  // not itself
    EXPECT_FALSE(e->HasCounterparts());                    // the original is one level higher
    EXPECT_EQ(e->Counterpart(softImageMainGroup), eMain);  // found, not stored
    // Connection and expressions now name the copies in the owner's scope.
    EXPECT_EQ(eMain->Connection(), mMain);
    EXPECT_EQ(eMain->ModeExp()->Elt(), mMain);
    EXPECT_EQ(eInter->Connection(), m);
    EXPECT_EQ(e->Connection(), m);
    // A counterpart in a selected required group shadows the element.
    EXPECT_TRUE(eMain->NotShadowed());
    inter->SetFlag(flagAutoSelect);
    EXPECT_FALSE(eMain->NotShadowed());
}

// ------------------------------------------------------------------------------ list order

TEST_F(DadiCoreTest, ListOrderFollowsDependencies) {
    DadiElt* b1 = Make("b1", kindMode);
    DadiElt* b2 = Make("b2", kindMode);
    DadiElt* a1 = Make("a1", kindMode);
    DadiElt* c1 = Make("c1", kindMode);
    a1->ParseItem(itemMode, "b2");
    auto* listA = Make<DadiList>("A", kindList);
    auto* listB = Make<DadiList>("B", kindList);
    auto* listC = Make<DadiList>("C", kindList);
    listA->ParseItem(itemMember, "a1");
    listB->ParseItem(itemMember, "b1 b2");
    listC->ParseItem(itemMember, "c1");
    EXPECT_TRUE(listA->DependsOn(listB));
    EXPECT_FALSE(listB->DependsOn(listA));
    DadiGroup* g = Tree({b1, b2, a1, c1, listA, listC, listB});
    g->BuildListOrder();
    ASSERT_TRUE(g->HasListOrder());
    // B and C depend on nothing and go to the front in turn; A follows B.
    EXPECT_EQ(g->ListOrder(), (std::vector<DadiList*>{listB, listC, listA}));

    // Image Data always waits for the feedback list.
    auto* data = Make<DadiDataList>("data", kindList);
    data->SetSoft(softImageData);
    auto* fb = Make<DadiList>("fb", kindList);
    fb->SetSoft(softSPMFeedbackList);
    EXPECT_TRUE(data->DependsOn(fb));
    EXPECT_FALSE(fb->DependsOn(data));

    DadiGroup* empty = Make<DadiGroup>("empty", kindGroup);
    empty->BuildListOrder();
    EXPECT_FALSE(empty->HasListOrder());
    EXPECT_TRUE(empty->ListOrder().empty());
}

TEST_F(DadiCoreTest, ListsNamingEachOtherAreCircular) {
    DadiElt* a1 = Make("a1", kindMode);
    DadiElt* b1 = Make("b1", kindMode);
    a1->ParseItem(itemMode, "b1");
    b1->ParseItem(itemMode, "a1");
    auto* listA = Make<DadiList>("A", kindList);
    auto* listB = Make<DadiList>("B", kindList);
    listA->ParseItem(itemMember, "a1");
    listB->ParseItem(itemMember, "b1");
    DadiGroup* g = Tree({a1, b1, listA, listB});
    EXPECT_EQ(ErrorText([&] { g->BuildListOrder(); }), "Circular list dependencies");
}

// ----------------------------------------------------------------------- list selections

class DadiCoreListTest : public DadiCoreTest {
protected:
    void SetUp() override {
        DadiCoreTest::SetUp();
        off = Make<DadiMode>("off", kindMode);
        contact = Make<DadiMode>("contact", kindMode);
        contact->SetFlag(flagContactMode);
        contact->SetFlag(flagAllocInChan);
        contact->SetEngageKind(1);
        user = Make("user", kindOutput);
        user->ParseItem(itemMode, "contact");
        list = Make<DadiList>("L", kindList);
        list->ParseItem(itemMember, "off contact");
        list->ParseItem(itemFlag, "AutoSelect");
        root = Tree({off, contact, user, list});
        list->BindParm(&sel);
    }
    DadiMode* off = nullptr;
    DadiMode* contact = nullptr;
    DadiElt* user = nullptr;
    DadiList* list = nullptr;
    DadiGroup* root = nullptr;
    TestSelector sel;
};

TEST_F(DadiCoreListTest, ApplySelectionSelectsTheChosenMemberAndItsFlags) {
    sel.serial = contact->SerialNo();
    list->ApplySelection();
    EXPECT_EQ(sel.refreshedFor, std::vector<int>{softDefaultGroup});
    EXPECT_EQ(contact->SelectCount(), 1);
    EXPECT_EQ(contact->DPSelectCount(), 0);
    EXPECT_EQ(off->SelectCount(), 0);
    EXPECT_EQ(list->ParmLinks()[0].entry, contact->SerialNo());
    EXPECT_EQ(list->ParmLinks()[0].reported, contact->SerialNo());
    EXPECT_TRUE(dadi_mgr.HasFlag(flagContactMode));
    EXPECT_TRUE(IsAfmModeFlag());
    EXPECT_EQ(dadi_mgr.Engage(), 1);
    EXPECT_TRUE(user->ModeHolds());

    // A change of the parameter's choice is a change of state.
    list->CacheState();
    EXPECT_FALSE(list->StateChanged());
    sel.serial = off->SerialNo();
    EXPECT_TRUE(list->StateChanged());

    list->ResetSelection();
    EXPECT_EQ(contact->SelectCount(), 0);
    EXPECT_EQ(list->ParmLinks()[0].entry, 0);

    // A choice that is no member of the owner group is skipped.
    sel.serial = 99999;
    list->ApplySelection();
    EXPECT_EQ(list->ParmLinks()[0].entry, 0);
}

TEST_F(DadiCoreListTest, AllocInChanSelectsThroughTheDualPortAndNothingWithoutUpdates) {
    list->SetFlag(flagAllocInChan);
    sel.serial = off->SerialNo();
    list->ApplySelection();
    EXPECT_EQ(off->DPSelectCount(), 1);
    EXPECT_EQ(off->SelectCount(), 1);
    EXPECT_FALSE(dadi_mgr.HasFlag(flagContactMode));
    list->ResetSelection();

    root->SetFlag(flagAutoSelect, false);  // the owner no longer updates parameters
    list->ApplySelection();
    EXPECT_EQ(off->SelectCount(), 0);
    EXPECT_TRUE(sel.refreshedFor.size() == 1);
}

TEST_F(DadiCoreListTest, TestChoiceTriesWithoutTheChosenMember) {
    sel.serial = contact->SerialNo();
    list->ApplySelection();
    EXPECT_FALSE(list->TestChoice(user, &sel));  // user holds only through contact
    EXPECT_EQ(contact->SelectCount(), 1);        // given back
    EXPECT_FALSE(dadi_mgr.whatIf);
    EXPECT_TRUE(list->TestChoice(off, &sel));  // no mode: holds anyway
}

TEST_F(DadiCoreTest, ImageOffIsRefusedWhenEveryOtherChannelIsOff) {
    DadiElt* offIn = Make("offIn", kindMode);  // stands in for the input "Off"
    offIn->SetSoft(softImageOff);
    DadiElt* height = Make("height", kindMode);
    auto* data = Make<DadiList>("data", kindList);
    data->SetSoft(softImageData);
    data->ParseItem(itemMember, "offIn height");
    Tree({offIn, height, data});
    TestSelector one, two;
    data->BindParm(&one);
    data->BindParm(&two);
    data->ParmLinks()[1].entry = offIn->SerialNo();
    EXPECT_FALSE(data->TestChoice(offIn, &one));
    data->ParmLinks()[1].entry = height->SerialNo();
    EXPECT_TRUE(data->TestChoice(offIn, &one));
}

TEST_F(DadiCoreListTest, ListDumpShowsMembersAndBoundParameters) {
    list->SetState(dsResolved);
    sel.key = softInterleaveList;
    sel.choices = {off, contact};
    std::string dump;
    list->Dump(dump);
    const std::string expected = "<!`*0 " + std::to_string(list->SerialNo()) +
                                 " List L>:\n"
                                 "            Flag: AutoSelect \n"
                                 "          Member: " +
                                 Short(off) + " " + Short(contact) +
                                 " \n"
                                 "Channel 1: 209 InterleaveList\n"
                                 "    " +
                                 Short(off) + "\n    " + Short(contact) + "\n";
    EXPECT_EQ(dump, expected);
    sel.key = 400;
    dump.clear();
    list->Dump(dump);
    EXPECT_NE(dump.find("Channel 1: 400\n"), std::string::npos);
}

// ------------------------------------------------------------------------------ the manager

TEST_F(DadiCoreTest, ResetReleasesEveryElement) {
    for (int i = 0; i < 5; ++i) Make(nullptr, kindInput)->Clone();
    EXPECT_EQ(dadi_mgr.ElementCount(), 10u);
    dadi_mgr.SetFlag(flagSTMMode);
    dadi_mgr.constants.emplace_back("k", 1.0);
    dadi_mgr.shuttingDown = true;
    dadi_mgr.Reset();
    EXPECT_EQ(dadi_mgr.ElementCount(), 0u);
    EXPECT_STREQ(dadi_mgr.ErrorText(), "Uninitialized");
    EXPECT_TRUE(dadi_mgr.HasError());
    EXPECT_FALSE(dadi_mgr.IsLoaded());
    EXPECT_EQ(dadi_mgr.LastSerial(), kDadiFirstSerial - 1);
    EXPECT_EQ(dadi_mgr.FlagBits(), 0u);
    EXPECT_TRUE(dadi_mgr.constants.empty());
    EXPECT_FALSE(dadi_mgr.shuttingDown);
    EXPECT_EQ(dadi_mgr.loadList, nullptr);
    EXPECT_EQ(DadiGetElt(softDefaultGroup), nullptr);
    EXPECT_EQ(dadi_mgr.Adopt(std::make_unique<DadiElt>())->SerialNo(), kDadiFirstSerial);
}

// ------------------------------------------------------------------- loaded configurations

// Loads through the real loader, with the virtual controller answering the first update.
class DadiCoreConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspResetFeedbackCache();
    }
    void TearDown() override {
        dadi_mgr.Reset();
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    static DadiElt* InGroup(int group, const char* name) {
        DadiGroup* g = group == softDefaultGroup ? dadi_mgr.defaultGroup : DadiRequiredGroup(group);
        if (g == nullptr) return nullptr;
        for (const DadiMember& m : g->Members())
            if (m.elt->Name() && std::string(m.elt->Name()) == name) return m.elt;
        return nullptr;
    }
    sim::SimInstrument inst;
};

TEST_F(DadiCoreConfigTest, ReloadingDoesNotGrowAndResetReleasesAll) {
    ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase}}), "");
    const std::size_t count = dadi_mgr.ElementCount();
    const int last = dadi_mgr.LastSerial();
    EXPECT_GT(count, 8u);
    EXPECT_TRUE(dadi_mgr.IsLoaded());
    ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase}}), "");
    EXPECT_EQ(dadi_mgr.ElementCount(), count);
    EXPECT_EQ(dadi_mgr.LastSerial(), last);
    dadi_mgr.Reset();
    EXPECT_EQ(dadi_mgr.ElementCount(), 0u);
    EXPECT_STREQ(dadi_mgr.ErrorText(), "Uninitialized");
}

TEST_F(DadiCoreConfigTest, DeviceOperationsRunTheUpdates) {
    ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase}}), "");
    dadi_mgr.shutdown();
    EXPECT_TRUE(dadi_mgr.shuttingDown);
    dadi_mgr.update();
    EXPECT_TRUE(dadi_mgr.shuttingDown);
    dadi_mgr.reset();  // a forced update ends the shutdown
    EXPECT_FALSE(dadi_mgr.shuttingDown);
    EXPECT_FALSE(dadi_mgr.forced);
    dadi_mgr.shuttingDown = true;
    dadi_mgr.startup();
    EXPECT_FALSE(dadi_mgr.shuttingDown);
    // The required groups are found by id; the default group holds itself first.
    EXPECT_EQ(DadiGetElt(softForceMainGroup), DadiRequiredGroup(softForceMainGroup));
    EXPECT_EQ(DadiGetElt(softDefaultGroup), dadi_mgr.defaultGroup);
    EXPECT_EQ(dadi_mgr.defaultGroup->Members().front().elt, dadi_mgr.defaultGroup);
    EXPECT_EQ(dadi_mgr.defaultGroup->Owner(), dadi_mgr.defaultGroup);
}

TEST_F(DadiCoreConfigTest, LoadedConnectionPrintsBothConditions) {
    const std::string text =
        std::string(daditest::kBase) +
        "Mode = ma\r\n{\r\n}\r\n"
        "Mode = mb\r\n{\r\n}\r\n"
        "Output = dspClock\r\n{\r\nSoft = Clock\r\nMode = ma\r\nFlag = AutoUpdate\r\n}\r\n"
        "Output\r\n{\r\nSoft = Clock\r\nConnect = dspClock\r\nMode = mb\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"base.iao", text}}), "");
    DadiElt* ma = InGroup(softDefaultGroup, "ma");
    DadiElt* mb = InGroup(softDefaultGroup, "mb");
    ASSERT_NE(ma, nullptr);
    ASSERT_NE(mb, nullptr);
    DadiElt* alt = nullptr;
    for (const DadiMember& m : dadi_mgr.defaultGroup->Members())
        if (m.elt->Soft() == softClock && m.elt->Name() == nullptr) alt = m.elt;
    ASSERT_NE(alt, nullptr);
    EXPECT_TRUE(alt->HasFlag(flagAutoUpdate));
    std::string dump;
    alt->DadiElt::Dump(dump);
    EXPECT_NE(dump.find("            Mode: (" + Short(ma) + " && " + Short(mb) + ")\n"),
              std::string::npos)
        << dump;
}

TEST_F(DadiCoreConfigTest, CircularConnectionFailsTheLoad) {
    const std::string text = std::string(daditest::kBase) +
                             "Mode = ma\r\n{\r\nConnect = mb\r\n}\r\n"
                             "Mode = mb\r\n{\r\nConnect = ma\r\n}\r\n";
    EXPECT_EQ(daditest::Load({{"base.iao", text}}), "Circular connection: ma");
    EXPECT_FALSE(dadi_mgr.IsLoaded());
}

TEST_F(DadiCoreConfigTest, DescriptionErrorsCarryFileAndLine) {
    // Lines are counted from the end of the base text.
    const auto baseLines = static_cast<int>(
        std::count(daditest::kBase, daditest::kBase + std::strlen(daditest::kBase), '\n'));
    struct Case {
        const char* text;
        int line;  // of the offending item, within text
        const char* error;
    } cases[] = {
        {"Input = a\r\n{\r\nSoft = Height\r\nBogus = 1\r\n}\r\n", 4, "Unknown item: Bogus"},
        {"Input = a\r\n{\r\nSub\r\n{\r\n}\r\n}\r\n", 3, "Item expected"},
        {"Input = a\r\n{\r\nSoft = Height\r\nSoft = Height\r\n}\r\n", 4, "Repeated item: Soft"},
        {"List = l\r\n{\r\nMember = modeSweep x_y\r\n}\r\n", 3, "Missing description: x_y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(daditest::Load({{"base.iao", std::string(daditest::kBase) + c.text}}),
                  "&:\\base.iao (" + std::to_string(baseLines + c.line) + ") : " + c.error);
    }
    // A group cannot be copied into the force groups.
    EXPECT_EQ(daditest::Load({{"base.iao", std::string(daditest::kBase) +
                                               "Group = g\r\n{\r\nClass = Interleave\r\n}\r\n"}}),
              "Can't Dup a group");
    // An owner must be a group.
    EXPECT_EQ(daditest::Load({{"base.iao", std::string(daditest::kBase) +
                                               "Group = g\r\n{\r\nOwner = modeSweep\r\n}\r\n"}}),
              "Bad owner: g");
}

TEST_F(DadiCoreConfigTest, DataListsCollectTheirSignals) {
    const std::string text =
        std::string(daditest::kBase) +
        "List = dataType\r\n{\r\nSoft = Image Data\r\nClass = User IO\r\nFlag = AllocInChan\r\n}\r\n"
        "List = sweepOut\r\n{\r\nSoft = Output List\r\nClass = User IO Sweep\r\n}\r\n"
        "List = rampOut\r\n{\r\nSoft = Ramp List\r\nClass = IO Ramp\r\n}\r\n"
        "Input = inA\r\n{\r\nClass = User\r\n}\r\n"
        "Input = inHidden\r\n{\r\n}\r\n"
        "Input = inB\r\n{\r\nClass = User\r\n}\r\n"
        "Output = outSweep\r\n{\r\nClass = Sweep\r\n}\r\n"
        "Output = outRamp\r\n{\r\nClass = Ramp User\r\n}\r\n"
        "Output = outUser\r\n{\r\nClass = User\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"base.iao", text}}), "");
    auto names = [](DadiElt* list) {
        std::string out;
        for (DadiElt* m : static_cast<DadiList*>(list)->Members())
            out += std::string(m->Name()) + " ";
        return out;
    };
    EXPECT_EQ(names(InGroup(softDefaultGroup, "dataType")), "inA inB ");
    EXPECT_EQ(names(InGroup(softDefaultGroup, "sweepOut")), "outSweep ");
    EXPECT_EQ(names(InGroup(softDefaultGroup, "rampOut")), "outRamp ");
    // The force groups' copy of a user IO list chooses among the force groups' own copies.
    DadiGroup* force = DadiRequiredGroup(softForceMainGroup);
    auto* forceData = static_cast<DadiList*>(InGroup(softForceMainGroup, "dataType"));
    ASSERT_NE(forceData, nullptr);
    EXPECT_EQ(forceData->Members(), (std::vector<DadiElt*>{InGroup(softForceMainGroup, "inA"),
                                                           InGroup(softForceMainGroup, "inB")}));
    EXPECT_EQ(forceData->Members()[0]->Owner(), force);
    EXPECT_EQ(InGroup(softForceMainGroup, "rampOut"), nullptr);  // not a user list
    // Every group that holds lists orders them.
    EXPECT_TRUE(force->HasListOrder());
}

TEST_F(DadiCoreConfigTest, RequiredGroupsCollectTheirMembers) {
    const std::string text = std::string(daditest::kBase) +
                             "Mode = modeMain\r\n{\r\nSoft = MainMode\r\n}\r\n"
                             "Mode = modeInter\r\n{\r\nSoft = InterMode\r\n}\r\n"
                             "Mode = modeInvAmpl\r\n{\r\nSoft = InvAmplitudeMode\r\n}\r\n"
                             "Mode = modeInterleave\r\n{\r\nClass = Interleave\r\n}\r\n"
                             "Multiplier = mulPlain\r\n{\r\nClass = User\r\n}\r\n"
                             "Multiplier = mulVirtual\r\n{\r\nClass = User Virtual\r\n}\r\n"
                             "Multiplier = mulHidden\r\n{\r\n}\r\n"
                             "Output = outX\r\n{\r\nSoft = Xscan\r\nClass = User\r\n}\r\n"
                             "Output = outZlimit\r\n{\r\nSoft = Zlimit\r\nClass = User\r\n}\r\n"
                             "Output = outBias\r\n{\r\nSoft = Bias\r\nClass = User\r\n}\r\n"
                             "Input = inHeight\r\n{\r\nSoft = Height\r\nClass = User\r\n}\r\n"
                             "Input = inHidden\r\n{\r\nSoft = Deflection\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"base.iao", text}}), "");
    struct Case {
        int group;
        const char* name;
        bool present;
    } cases[] = {
        {softSystemDefaultGroup, "mulPlain", true},   {softSystemDefaultGroup, "mulVirtual", false},
        {softSystemDefaultGroup, "mulHidden", false}, {softSystemDefaultGroup, "inHeight", false},
        {softForceMainGroup, "modeInterleave", true}, {softForceMainGroup, "mulVirtual", true},
        {softForceMainGroup, "mulPlain", false},      {softForceMainGroup, "outX", false},
        {softForceMainGroup, "outZlimit", false},     {softForceMainGroup, "outBias", true},
        {softForceMainGroup, "inHeight", true},       {softForceMainGroup, "inHidden", false},
        {softForceMainGroup, "modeMain", false},      {softImageMainGroup, "modeMain", true},
        {softImageMainGroup, "modeInter", false},     {softImageMainGroup, "modeInvAmpl", true},
        {softImageMainGroup, "outBias", true},        {softImageInterGroup, "modeInter", true},
        {softImageInterGroup, "modeInvAmpl", true},   {softSweepMainGroup, "modeMain", true},
        {softSweepMainGroup, "modeInvAmpl", false},   {softSweepInterGroup, "modeInter", true},
        {softSweepInterGroup, "inHeight", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(DadiKeywordName(c.group)) + " " + c.name);
        EXPECT_EQ(InGroup(c.group, c.name) != nullptr, c.present);
    }
    // The copies of the state modes select themselves; the originals keep their flags.
    DadiElt* mainCopy = InGroup(softImageMainGroup, "modeMain");
    ASSERT_NE(mainCopy, nullptr);
    EXPECT_TRUE(mainCopy->HasFlag(flagAutoSelect));
    EXPECT_FALSE(InGroup(softDefaultGroup, "modeMain")->HasFlag(flagAutoSelect));
    EXPECT_EQ(mainCopy->Origin(), InGroup(softDefaultGroup, "modeMain"));
    EXPECT_EQ(mainCopy->Owner(), DadiRequiredGroup(softImageMainGroup));
    // Every element of the default group is a member once, the group itself first.
    EXPECT_EQ(dadi_mgr.defaultGroup->Members().front().elt, dadi_mgr.defaultGroup);
    EXPECT_EQ(DadiGetElt(softForceMainGroup), DadiRequiredGroup(softForceMainGroup));
}

}  // namespace
