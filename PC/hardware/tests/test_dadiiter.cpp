// Element iterators: the walk order over the group tree and the load list, the filters, and the
// element lists of the panels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/tests/dadifixture.h"
#include "System/fatal.h"
#include "sim/controller/simcontroller.h"
#include "System/tests/aborttext.h"

namespace {

using coretest::AbortText;

// A configuration with a sub-group of its own, elements in several groups, a list, inputs and
// a feedback element.
const std::string kTree =
    std::string(daditest::kBase) +
    "Group = SubA\r\n{\r\nOwner = ImageMainGroup\r\nFlag = AutoSelect\r\n}\r\n"
    "Group = SubB\r\n{\r\nOwner = SubA\r\n}\r\n"
    "Input = inA\r\n{\r\nClass = User\r\nUserName = Same\r\n}\r\n"
    "Input = inB\r\n{\r\nClass = User\r\nUserName = Same\r\n}\r\n"
    "Output = outC\r\n{\r\nClass = User Sweep\r\nUserName = Other\r\n}\r\n"
    "Mode = modeX\r\n{\r\nClass = User\r\n}\r\n"
    "Mode = modeY\r\n{\r\nMode = modeX\r\n}\r\n"
    "List = listL\r\n{\r\nClass = User\r\nMember = modeX modeY\r\n}\r\n";

class DadiIterTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = daditest::OpenSimController();
        ASSERT_NE(sim, nullptr);
        dadi_mgr.SetEnhancedFeatures(false);
    }
    void TearDown() override {
        dadi_mgr.Reset();
        dadi_mgr.SetEnhancedFeatures(false);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    void LoadTree() { ASSERT_EQ(daditest::Load({{"tree.iao", kTree}}), ""); }

    // The pre-order of the group tree, computed from the member lists.
    static void PreOrder(DadiGroup* g, std::vector<DadiElt*>& out) {
        for (const DadiMember& m : g->Members()) {
            out.push_back(m.elt);
            auto* sub = dynamic_cast<DadiGroup*>(m.elt);
            if (sub && sub != dadi_mgr.defaultGroup) PreOrder(sub, out);
        }
    }
    static std::string Name(DadiElt* e) {
        if (!e) return "(end)";
        if (e->Name()) return e->Name();
        return "#" + std::to_string(e->SerialNo());
    }
    template <class It>
    static std::vector<DadiElt*> Forward(It& it) {
        std::vector<DadiElt*> out;
        for (DadiElt* e = it.First(); e; e = it.Next()) out.push_back(e);
        return out;
    }
    template <class It>
    static std::vector<DadiElt*> Backward(It& it) {
        std::vector<DadiElt*> out;
        for (DadiElt* e = it.Last(); e; e = it.Prev()) out.push_back(e);
        return out;
    }

    std::shared_ptr<sim::SimController> sim;
};

TEST_F(DadiIterTest, TreeWalkIsPreOrderForwardAndReverseBackward) {
    LoadTree();
    DadiGroup* root = dadi_mgr.defaultGroup;
    ASSERT_NE(root, nullptr);
    std::vector<DadiElt*> expected;
    PreOrder(root, expected);

    DadiIter it;
    const std::vector<DadiElt*> forward = Forward(it);
    EXPECT_EQ(forward, expected);
    ASSERT_GE(forward.size(), 6u);
    // The default group once, then the system group, then its first sub-group and its members.
    EXPECT_EQ(Name(forward[0]), "DefaultGroup");
    EXPECT_EQ(Name(forward[1]), "SystemDefaultGroup");
    EXPECT_EQ(Name(forward[2]), "ImageMainGroup");
    std::size_t countDefault = 0;
    for (DadiElt* e : forward) countDefault += e == root;
    EXPECT_EQ(countDefault, 1u);
    // SubA, a member of ImageMainGroup, is followed by its own member SubB.
    std::size_t subA = 0;
    for (std::size_t i = 0; i < forward.size(); ++i)
        if (Name(forward[i]) == "SubA") subA = i;
    ASSERT_GT(subA, 2u);
    ASSERT_LT(subA + 1, forward.size());
    EXPECT_EQ(Name(forward[subA + 1]), "SubB");

    std::vector<DadiElt*> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(Backward(it), reversed);

    // From no position Next is First and Prev is Last; after the end the walk starts over.
    DadiIter fresh;
    EXPECT_EQ(fresh.Current(), expected.front());
    fresh.Last();
    EXPECT_EQ(fresh.Current(), expected.back());
    EXPECT_EQ(fresh.Next(), nullptr);
    EXPECT_FALSE(fresh.Valid());
    EXPECT_EQ(fresh.Next(), expected.front());
    EXPECT_EQ(fresh.Prev(), nullptr);
    EXPECT_EQ(fresh.Prev(), expected.back());
}

TEST_F(DadiIterTest, FeedbackIteratorYieldsEachSetpointOnce) {
    const std::string text = std::string(daditest::kBase) +
                             "Output = spOut\r\n{\r\n}\r\n"
                             "Output = sp2\r\n{\r\n}\r\n"
                             "SPMFeedback = fbA\r\n{\r\nClass = User\r\nSetpoint = spOut\r\n}\r\n"
                             "SPMFeedback = fbB\r\n{\r\nClass = User\r\nSetpoint = spOut\r\n}\r\n"
                             "SPMFeedback = fbN\r\n{\r\nSetpoint = sp2\r\n}\r\n"
                             "SPMFeedback = fbC\r\n{\r\nClass = User\r\nSetpoint = sp2\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"fb.iao", text}}), "");
    std::vector<std::string> walked, yielded;
    DadiFeedbackIter it;
    for (DadiElt* e = it.First(); e; e = it.Next()) {
        walked.push_back(Name(e));
        yielded.push_back(Name(it.Yielded()));
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"fbA", "fbC"}));
    EXPECT_EQ(yielded, (std::vector<std::string>{"spOut", "sp2"}));
    walked.clear();
    for (DadiElt* e = it.Last(); e; e = it.Prev()) walked.push_back(Name(e));
    EXPECT_EQ(walked, (std::vector<std::string>{"fbC", "fbA"}));
}

TEST_F(DadiIterTest, VirtualIteratorsFindTheChannelsOfAPrefix) {
    const std::string text = std::string(daditest::kBase) +
                             "Output = VDAC0\r\n{\r\nClass = Virtual\r\n}\r\n"
                             "Output = VDAC1\r\n{\r\nClass = Virtual\r\nVirtualSum = 3\r\n}\r\n"
                             "Output = VDAC2\r\n{\r\nClass = Virtual\r\nMode = modeSweep\r\n}\r\n"
                             "Output = VSetpt0\r\n{\r\nClass = Virtual\r\n}\r\n"
                             "Output = VDACplain\r\n{\r\n}\r\n"
                             "Input = user\r\n{\r\nVirtual = VDAC\r\n}\r\n"
                             "Input = user5\r\n{\r\nVirtual = VDAC 5\r\nVirtualSum = 3\r\n}\r\n"
                             "Input = user6\r\n{\r\nVirtual = VDAC 5\r\nVirtualSum = 4\r\n}\r\n"
                             "Input = user7\r\n{\r\nVirtual = VDAC 6\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"v.iao", text}}), "");
    DadiIO* user = nullptr;
    DadiIO* user5 = nullptr;
    DadiIO* user6 = nullptr;
    DadiIO* user7 = nullptr;
    for (DadiIOIter it(softDefaultGroup, kindInput); it; it.Next()) {
        if (Name(it.Current()) == "user") user = it.CurrentIO();
        if (Name(it.Current()) == "user5") user5 = it.CurrentIO();
        if (Name(it.Current()) == "user6") user6 = it.CurrentIO();
        if (Name(it.Current()) == "user7") user7 = it.CurrentIO();
    }
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user5, nullptr);
    ASSERT_NE(user6, nullptr);
    ASSERT_NE(user7, nullptr);
    auto names = [](DadiIter& it) {
        std::vector<std::string> out;
        for (DadiElt* e = it.First(); e; e = it.Next()) out.push_back(Name(e));
        return out;
    };
    // Class Virtual, the name prefix and a holding mode; a kind filter narrows it further.
    DadiVirtualIter all(user, 0);
    EXPECT_EQ(names(all), (std::vector<std::string>{"VDAC0", "VDAC1"}));
    DadiVirtualIter inputsOnly(user, kindInput);
    EXPECT_EQ(inputsOnly.Current(), nullptr);

    // A selected channel is taken only when it carries the user's register and sum.
    DadiIO* vdac1 = nullptr;
    for (DadiElt* e = all.First(); e; e = all.Next())
        if (Name(e) == "VDAC1") vdac1 = dynamic_cast<DadiIO*>(e);
    ASSERT_NE(vdac1, nullptr);
    vdac1->Select(true);
    DadiVirtualRegIter free(user, 0);
    EXPECT_EQ(names(free), std::vector<std::string>{"VDAC0"});
    vdac1->StoreRaw(5);
    ASSERT_EQ(vdac1->LSBFactor(), 1);
    ASSERT_EQ(user5->VirtualSum(), 3);
    ASSERT_EQ(user6->VirtualSum(), 4);
    DadiVirtualRegIter shared(user5, 0);
    EXPECT_EQ(names(shared), (std::vector<std::string>{"VDAC0", "VDAC1"}));
    DadiVirtualRegIter otherSum(user6, 0);
    EXPECT_EQ(names(otherSum), std::vector<std::string>{"VDAC0"});
    DadiVirtualRegIter otherRegister(user7, 0);
    EXPECT_EQ(names(otherRegister), std::vector<std::string>{"VDAC0"});
}

TEST_F(DadiIterTest, StepsAndPositions) {
    LoadTree();
    std::vector<DadiElt*> all;
    PreOrder(dadi_mgr.defaultGroup, all);
    ASSERT_GE(all.size(), 8u);
    DadiIter it;
    EXPECT_EQ(it.Position(), 0);
    EXPECT_EQ(it.Step(3), all[3]);
    EXPECT_EQ(it.Position(), 3);
    EXPECT_EQ(it.Step(-2), all[1]);
    EXPECT_EQ(it.Step(0), all[2]);
    EXPECT_EQ(it.StepBack(1), all[1]);
    EXPECT_EQ(it.StepBack(-3), all[4]);
    EXPECT_EQ(it.StepBack(0), all[3]);
}

TEST_F(DadiIterTest, GroupIdWalksOnlyThatGroupsMembers) {
    LoadTree();
    DadiGroup* root = dadi_mgr.defaultGroup;
    // By id: the default group's own members, flat; a group iterator leaves the default group out.
    DadiIter members(softDefaultGroup);
    std::vector<DadiElt*> flat;
    for (const DadiMember& m : root->Members()) flat.push_back(m.elt);
    EXPECT_EQ(Forward(members), flat);
    EXPECT_EQ(members.First(), root);

    DadiGroupIter groups197(softDefaultGroup);
    for (DadiElt* e = groups197.First(); e; e = groups197.Next()) {
        EXPECT_NE(e, root);
        EXPECT_EQ(e->Kind(), kindGroup);
    }
    EXPECT_EQ(Name(groups197.First()), "SystemDefaultGroup");

    DadiGroupIter allGroups;
    EXPECT_EQ(allGroups.First(), root);
    std::vector<std::string> names;
    for (DadiElt* e = allGroups.First(); e; e = allGroups.Next()) names.push_back(Name(e));
    const std::vector<std::string> expected = {
        "DefaultGroup",   "SystemDefaultGroup", "ImageMainGroup", "SubA",
        "SubB",           "ImageInterGroup",    "ForceMainGroup", "ForceInterGroup",
        "SweepMainGroup", "SweepInterGroup"};
    EXPECT_EQ(names, expected);

    // The members of ImageMainGroup, by id, contain SubA but not SubA's member.
    DadiIter image(softImageMainGroup);
    bool sawSubA = false;
    for (DadiElt* e = image.First(); e; e = image.Next()) {
        sawSubA = sawSubA || Name(e) == "SubA";
        EXPECT_NE(Name(e), "SubB");
    }
    EXPECT_TRUE(sawSubA);
    // The member node under the iterator is the group's node.
    ASSERT_NE(image.First(), nullptr);
    ASSERT_NE(image.CurrentMember(), nullptr);
    EXPECT_EQ(image.CurrentMember()->elt, image.Current());
}

TEST_F(DadiIterTest, FiltersByKindClassAndUser) {
    LoadTree();
    auto names = [](DadiIter& it) {
        std::vector<std::string> out;
        for (DadiElt* e = it.First(); e; e = it.Next()) out.push_back(Name(e));
        return out;
    };
    DadiIter inputs(kindInput);
    for (DadiElt* e = inputs.First(); e; e = inputs.Next()) EXPECT_EQ(e->Kind(), kindInput);
    // The user output is copied into the mode groups: the whole tree yields every copy, the
    // default group only the original.
    DadiIOIter sweepIO(softDefaultGroup, classSweep);
    EXPECT_EQ(names(sweepIO), std::vector<std::string>{"outC"});
    DadiIOIter sweepEverywhere(0, classSweep);
    const std::vector<std::string> copies = names(sweepEverywhere);
    EXPECT_EQ(copies.size(), 7u);
    for (const std::string& n : copies) EXPECT_EQ(n, "outC");
    DadiIOIter io;
    for (DadiElt* e = io.First(); e; e = io.Next()) {
        EXPECT_GE(e->Kind(), kindInput);
        EXPECT_LE(e->Kind(), kindMultiplier);
    }
    DadiUserModeIter userModes;
    for (DadiElt* e = userModes.First(); e; e = userModes.Next()) EXPECT_TRUE(e->IsUser());
    DadiModeIter modes;
    bool sawY = false;
    for (DadiElt* e = modes.First(); e; e = modes.Next()) sawY = sawY || Name(e) == "modeY";
    EXPECT_TRUE(sawY);
    DadiUserListIter lists;
    ASSERT_NE(lists.Current(), nullptr);
    EXPECT_EQ(Name(lists.Current()), "listL");

    // A list element walks its members.
    DadiIter listMembers(lists.Current());
    EXPECT_EQ(names(listMembers), (std::vector<std::string>{"modeX", "modeY"}));
}

TEST_F(DadiIterTest, UserInputsWithEnhancedFeatures) {
    const std::string text =
        std::string(daditest::kBase) +
        "Input = cnInput2\r\n{\r\nFlag = EnhancedInput\r\nUserName = Raw 2\r\n}\r\n"
        "Input = aux\r\n{\r\nClass = User\r\nUserName = Aux 2\r\n}\r\n"
        "Output = plain\r\n{\r\nFlag = EnhancedInput\r\nUserName = Raw out\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"user.iao", text}}), "");
    auto names = [] {
        std::vector<std::string> out;
        DadiUserIOIter it(softDefaultGroup, kindInput);
        for (DadiElt* e = it.First(); e; e = it.Next()) out.push_back(Name(e));
        return out;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"aux"});
    dadi_mgr.SetEnhancedFeatures(true);
    // Any IO kind with the flag and a display name counts, not only inputs.
    EXPECT_EQ(names(), (std::vector<std::string>{"cnInput2", "aux", "plain"}));
}

TEST_F(DadiIterTest, AddItemAndListInvariants) {
    LoadTree();
    DadiIter it;
    it.AddItem(0);
    it.AddItem(kindMode);
    EXPECT_EQ(AbortText([&] { it.AddItem(kindInput); }), "DadiIter::AddItem: Type");
    it.AddItem(classUser);
    EXPECT_EQ(AbortText([&] { it.AddItem(classSweep); }), "DadiIter::AddItem: Class");
    it.AddItem(softImageMainGroup);
    EXPECT_EQ(AbortText([&] { it.AddItem(softForceMainGroup); }), "DadiIter::AddItem: Group");
    for (int bad : {12, 16, 55, 72, 93, 205, 324, -1})
        EXPECT_EQ(AbortText([&] {
                      DadiIter other;
                      other.AddItem(bad);
                  }),
                  "DadiIter::AddItem: Bad")
            << bad;
    EXPECT_EQ(AbortText([] { DadiIter three(kindMode, kindList, 0); }), "DadiIter::AddItem: Type");

    DadiUserListIter lists;
    ASSERT_NE(lists.Current(), nullptr);
    DadiIter filtered(kindMode);
    EXPECT_EQ(AbortText([&] { filtered.List(lists.Current()); }),
              "DadiIter::List: Not a list iterator");

    // A plain iterator on modeY moves onto the list, positioned on modeY's copy there.
    DadiIter plain;
    while (plain.Current() && Name(plain.Current()) != "modeY") plain.Next();
    ASSERT_NE(plain.Current(), nullptr);
    plain.List(lists.Current());
    ASSERT_NE(plain.Current(), nullptr);
    EXPECT_EQ(Name(plain.Current()), "modeY");
    EXPECT_EQ(plain.Next(), nullptr);
    // Already on that list: nothing changes.
    plain.First();
    plain.Next();
    plain.List(lists.Current());
    EXPECT_EQ(Name(plain.Current()), "modeY");
}

TEST_F(DadiIterTest, FirstSameNameFindsTheEarliestDisplayName) {
    LoadTree();
    DadiIOIter it;
    std::vector<DadiElt*> seen;
    for (DadiElt* e = it.First(); e; e = it.Next()) seen.push_back(e);
    DadiElt* first = nullptr;
    DadiElt* second = nullptr;
    for (DadiElt* e : seen) {
        if (e->DisplayName() && std::strcmp(e->DisplayName(), "Same") == 0)
            (first ? second : first) = e;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    it.First();
    while (it.Current() != second) it.Next();
    EXPECT_EQ(it.FirstSameName(), first);
    EXPECT_EQ(it.Current(), second);  // ends where it started
    it.First();
    while (it.Current() != first) it.Next();
    EXPECT_EQ(it.FirstSameName(), first);
    EXPECT_EQ(it.Current(), first);
    // A name no earlier element has: the element itself.
    DadiIter groups(kindGroup);
    DadiElt* system = groups.Next();
    EXPECT_EQ(groups.FirstSameName(), system);
}

TEST_F(DadiIterTest, WhileLoadingTheLoadListIsWalkedFlat) {
    LoadTree();
    // Stand in for a load in progress: the load list exists.
    std::vector<DadiElt*> order;
    PreOrder(dadi_mgr.defaultGroup, order);
    dadi_mgr.loadList = std::make_unique<std::vector<DadiElt*>>();
    DadiElt* sub = nullptr;
    for (DadiElt* e : order)
        if (Name(e) == "SubA") sub = e;
    ASSERT_NE(sub, nullptr);
    dadi_mgr.loadList->push_back(sub);
    dadi_mgr.loadList->push_back(dadi_mgr.defaultGroup);
    {
        DadiIter it;
        EXPECT_EQ(it.Group(), softDefaultGroup);
        EXPECT_EQ(Forward(it), (std::vector<DadiElt*>{sub, dadi_mgr.defaultGroup}));
        EXPECT_EQ(AbortText([] { DadiIter g(softImageMainGroup); }), "DadiIter::AddItem: Group");
    }
    dadi_mgr.loadList.reset();
}

TEST_F(DadiIterTest, EltListRebuildRestoresDescriptionOrder) {
    LoadTree();
    DadiEltList list;
    std::vector<DadiElt*> io;
    DadiIOIter it;
    for (DadiElt* e = it.First(); e; e = it.Next())
        if (e->Name() && e->Origin() == e) io.push_back(e);
    ASSERT_GE(io.size(), 3u);
    for (auto i = io.rbegin(); i != io.rend(); ++i) list.Add(*i);
    list.Rebuild();
    ASSERT_EQ(list.Size(), io.size());
    for (std::size_t i = 1; i < list.Size(); ++i)
        EXPECT_LT(list.Elements()[i - 1]->SerialNo(), list.Elements()[i]->SerialNo());
    DadiIter walk(&list.Elements());
    EXPECT_EQ(walk.Current(), list.Elements().front());

    // Copies sort by their origin's serial number: description order, not copy order.
    DadiEltList copies;
    std::vector<DadiElt*> cloned;
    for (DadiIOIter c(softImageMainGroup, 0, 0); c; c.Next())
        if (c.Current()->Origin() != c.Current()) cloned.push_back(c.Current());
    ASSERT_GE(cloned.size(), 2u);
    for (auto i = cloned.rbegin(); i != cloned.rend(); ++i) copies.Add(*i);
    copies.Rebuild();
    // The output is copied before the inputs, but its description comes after them.
    EXPECT_EQ(Name(copies.Elements().front()), "inA");
    EXPECT_EQ(Name(copies.Elements().back()), "outC");
    for (std::size_t i = 1; i < copies.Size(); ++i)
        EXPECT_LT(copies.Elements()[i - 1]->Origin()->SerialNo(),
                  copies.Elements()[i]->Origin()->SerialNo());
}

}  // namespace
