#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "PC/params/parm.h"
#include "PC/params/pilist.h"
#include "System/fatal.h"

namespace {

std::string FatalText(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "";
}

struct ScanChain : pi_list {
    const char* KindName() const override { return "Scan list"; }
};

// Counts its deletions.
struct Counted : parm_long {
    static int deleted;
    explicit Counted(const char* tag, pi_list* list = nullptr) : parm_long(list) {
        SetTagText(tag);
    }
    ~Counted() override { ++deleted; }
};
int Counted::deleted = 0;

class PiList : public ::testing::Test {
protected:
    void SetUp() override { Counted::deleted = 0; }
    std::vector<std::int32_t> Tags() {
        std::vector<std::int32_t> tags;
        pi_list::Iter it(chain);
        while (it.Parm() != nullptr) tags.push_back(it.Next().Tag());
        return tags;
    }
    ScanChain chain;
};

TEST_F(PiList, TenItemsFillOneBlockAndLeaveAnEmptySecond) {
    std::vector<Counted*> ps;
    for (int i = 0; i < 10; ++i) {
        ps.push_back(new Counted("P"));
        chain.pi_insert(0x1000 + i, ps.back(), false);
    }
    const pi_list::Block* first = chain.FirstBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->items[9].tag, 0x1009);
    ASSERT_NE(first->next, nullptr);
    for (const auto& item : first->next->items) {
        EXPECT_EQ(item.tag, 0);
        EXPECT_EQ(item.p, nullptr);
    }
    auto* eleventh = new Counted("Q");
    chain.pi_insert(0x100A, eleventh, false);
    EXPECT_EQ(first->next->items[0].p, eleventh);
    EXPECT_EQ(chain.ItemCount(), 11);
    EXPECT_EQ(chain.FindTag(0x100A), eleventh);
    EXPECT_EQ(ps[0]->RefCount(), 1);
}

TEST_F(PiList, RemovalClosesTheGapAcrossBlocks) {
    std::vector<Counted*> ps;
    for (int i = 0; i < 12; ++i) {
        ps.push_back(new Counted("P"));
        chain.pi_insert(0x1000 + i, ps.back(), false);
    }
    chain.pi_remove(0x1003);
    EXPECT_EQ(Counted::deleted, 1);
    std::vector<std::int32_t> expected;
    for (int i = 0; i < 12; ++i)
        if (i != 3) expected.push_back(0x1000 + i);
    EXPECT_EQ(Tags(), expected);
    const pi_list::Block* second = chain.FirstBlock()->next;
    EXPECT_EQ(chain.FirstBlock()->items[9].p, ps[10]);
    EXPECT_EQ(second->items[0].p, ps[11]);
    EXPECT_EQ(second->items[1].p, nullptr);

    ScanChain three;
    auto* a = new Counted("A");
    auto* b = new Counted("B");
    auto* c = new Counted("C");
    three.pi_insert(1, a, false);
    three.pi_insert(2, b, false);
    three.pi_insert(3, c, false);
    three.pi_remove(a);
    const pi_list::Block* block = three.FirstBlock();
    EXPECT_EQ(block->items[0].p, b);
    EXPECT_EQ(block->items[1].p, c);
    EXPECT_EQ(block->items[2].tag, 0);
    EXPECT_EQ(block->items[2].p, nullptr);
}

TEST_F(PiList, DuplicatesAndAliases) {
    auto* gain = new Counted("Gain");
    chain.pi_insert(0x2000, gain, false);
    EXPECT_EQ(FatalText([&] { chain.pi_insert(0x2001, gain, false); }),
              "parmlist::pi_insert: 197:Gain already in plist Scan list");
    EXPECT_EQ(gain->RefCount(), 1);

    chain.pi_insert(0x2001, gain, true);
    EXPECT_EQ(gain->RefCount(), 2);
    chain.pi_remove(0x2000);
    EXPECT_EQ(Counted::deleted, 0);
    EXPECT_EQ(chain.FindParm(gain), 0x2001);
    EXPECT_EQ(gain->RefCount(), 1);
}

TEST_F(PiList, EqualTagsNeedDifferentHandles) {
    auto* first = new Counted("Chan");
    auto* second = new Counted("Chan");
    second->SetHandle(1);
    chain.pi_insert(0x1000, first, false);
    chain.pi_insert(0x1000, second, false);
    EXPECT_EQ(chain.ItemCount(), 2);

    auto* third = new Counted("Chan");
    EXPECT_EQ(FatalText([&] { chain.pi_insert(0x1000, third, false); }),
              "parmlist::pi_insert: handle 197:@4096 already in plist Scan list");
    // Tags -1 and -2 are not checked.
    chain.pi_insert(-1, third, false);
    auto* fourth = new Counted("X");
    chain.pi_insert(-1, fourth, false);
    EXPECT_EQ(chain.ItemCount(), 4);
}

TEST_F(PiList, InsertionChecksTheWholeChainAndKeepsItsOrder) {
    // Blocks of ten: the checks must look past the first ones, and the order is insertion's.
    std::vector<Counted*> ps;
    std::vector<std::int32_t> tags;
    for (int i = 0; i < 25; ++i) {
        ps.push_back(new Counted("P"));
        tags.push_back(0x3000 + (i * 7) % 25);
        chain.pi_insert(tags.back(), ps.back(), false);
    }
    EXPECT_EQ(Tags(), tags);
    const struct {
        const char* what;
        std::int32_t tag;
        int index;  // of the parameter inserted again, or -1 for a new one
        const char* fatal;
    } cases[] = {
        {"held in the third block", 0x4000, 23,
         "parmlist::pi_insert: 197:P already in plist Scan list"},
        {"tag held in the second block", tags[15], -1,
         "parmlist::pi_insert: handle 197:@12293 already in plist Scan list"},
        {"tag -2 is not checked", -2, -1, ""},
    };
    for (const auto& c : cases) {
        parm* p = c.index >= 0 ? ps[static_cast<std::size_t>(c.index)] : new Counted("N");
        const int before = chain.ItemCount();
        EXPECT_EQ(FatalText([&] { chain.pi_insert(c.tag, p, false); }), c.fatal) << c.what;
        EXPECT_EQ(chain.ItemCount(), before + (*c.fatal == '\0' ? 1 : 0)) << c.what;
        if (*c.fatal != '\0' && c.index < 0) delete p;
    }
    // The handle check asks the first item under the tag for its stand-in.
    struct Stand : parm_long {
        parm* other = nullptr;
        Stand() : parm_long(nullptr) { SetHandle(5); }
        parm* Resolve(std::int32_t, int flag) override { return flag == -1 ? other : nullptr; }
    };
    parm_long other(nullptr);
    auto* stand = new Stand;
    stand->other = &other;
    chain.pi_insert(0x5000, stand, false);
    auto* sameAsStand = new Counted("S");
    sameAsStand->SetHandle(5);
    chain.pi_insert(0x5000, sameAsStand, false);  // the stand-in's handle (197) differs
    auto* sameAsOther = new Counted("O");
    EXPECT_EQ(FatalText([&] { chain.pi_insert(0x5000, sameAsOther, false); }),
              "parmlist::pi_insert: handle 197:@20480 already in plist Scan list");
    delete sameAsOther;
    // The chain ends with a free slot: 28 items, the third block's ninth slot.
    ASSERT_EQ(chain.ItemCount(), 28);
    const pi_list::Block* block = chain.FirstBlock()->next->next;
    EXPECT_EQ(block->items[8].p, nullptr);
    EXPECT_EQ(block->next, nullptr);
}

// One step of building a chain: insert a new parameter (or an earlier step's again), through the
// builder or as an outside change of the chain, or remove a tag.
struct Step {
    std::int32_t tag;
    std::int32_t handle = 197;
    int again = -1;  // the parameter of that earlier step instead of a new one
    bool alias = false;
    bool outside = false;  // pi_insert even when building with an Appender
    bool remove = false;   // pi_remove(tag)
};

// The chain's items as "tag:name", its block count and each step's fatal text.
struct Built {
    std::vector<std::string> items;
    int blocks = 0;
    std::vector<std::string> fatals;
    bool operator==(const Built&) const = default;
};

Built BuildChain(const std::vector<Step>& steps, bool appender) {
    ScanChain chain;
    pi_list::Appender builder(chain);
    std::vector<parm*> made;
    Built built;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.remove) {
            chain.pi_remove(step.tag);
            made.push_back(nullptr);
            built.fatals.emplace_back();
            continue;
        }
        parm* p = step.again >= 0 ? made[static_cast<std::size_t>(step.again)] : nullptr;
        if (p == nullptr) {
            p = new Counted(("P" + std::to_string(i)).c_str());
            p->SetHandle(step.handle);
        }
        built.fatals.push_back(FatalText([&] {
            if (appender && !step.outside)
                builder.Insert(step.tag, p, step.alias);
            else
                chain.pi_insert(step.tag, p, step.alias);
        }));
        if (!built.fatals.back().empty() && p->RefCount() == 0) {
            delete p;
            p = nullptr;
        }
        made.push_back(p);
    }
    for (pi_list::Iter it(chain); it.Parm() != nullptr; it.Next())
        built.items.push_back(std::to_string(it.Tag()) + ":" + it.Parm()->Tag());
    for (const pi_list::Block* b = chain.FirstBlock(); b != nullptr; b = b->next) ++built.blocks;
    return built;
}

TEST_F(PiList, AppenderBuildsWhatInsertionBuilds) {
    std::vector<Step> many;
    for (int i = 0; i < 150; ++i) many.push_back({0x1000 + (i * 37) % 150});
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"many tags, out of order", many},
        {"a tag again: refused with the first item's handle, taken with another",
         {{1}, {2}, {1}, {1, 5}, {1, 5}, {1}}},
        {"a parameter again: refused, taken as alias",
         {{1}, {2, 197, 0}, {2, 197, 0, true}, {3, 197, 1, true}, {0, 197, 0, true}}},
        {"automatic tags and the unchecked -1 and -2", {{0}, {0}, {-1}, {-1}, {-2}, {-2}, {0}}},
        {"ten fill a block and the next starts one",
         {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}}},
        {"a removed tag may come again",
         {{1}, {2}, {3}, {2, 197, -1, false, false, true}, {2}, {4}}},
        {"an outside insertion is seen",
         {{1}, {2, 197, -1, false, true}, {2}, {3}, {3, 197, -1, false, true}}},
        {"a removal in the middle leaves no gap",
         {{1}, {2}, {3}, {4}, {1, 197, -1, false, false, true}, {5}, {6}}},
    };
    for (const auto& c : cases) {
        const Built walked = BuildChain(c.steps, false);
        const Built appended = BuildChain(c.steps, true);
        EXPECT_EQ(appended.items, walked.items) << c.what;
        EXPECT_EQ(appended.blocks, walked.blocks) << c.what;
        EXPECT_EQ(appended.fatals, walked.fatals) << c.what;
    }
    // The walked forms hold what the cases claim.
    const std::string refused = "parmlist::pi_insert: handle 197:@1 already in plist Scan list";
    EXPECT_EQ(BuildChain(cases[1].steps, false).fatals,
              (std::vector<std::string>{"", "", refused, "", "", refused}));
    EXPECT_EQ(BuildChain(cases[6].steps, false).fatals[2],
              "parmlist::pi_insert: handle 197:@2 already in plist Scan list");
}

TEST_F(PiList, AutomaticTagsCountDown) {
    auto* a = new Counted("A");
    auto* b = new Counted("B");
    auto* c = new Counted("C");
    chain.pi_insert(0, a, false);
    chain.pi_insert(0, b, false);
    chain.pi_insert_auto(c);
    EXPECT_EQ(chain.FindParm(a), 0x0FFFFFFF);
    EXPECT_EQ(chain.FindParm(b), 0x0FFFFFFE);
    EXPECT_EQ(chain.FindParm(c), 0x0FFFFFFD);
    EXPECT_EQ(chain.AutoTagCounter(), 0x0FFFFFFC);
}

TEST_F(PiList, SearchesAndResolve) {
    struct Stand : parm_long {
        parm* other = nullptr;
        Stand() : parm_long(nullptr) {}
        parm* Resolve(std::int32_t tag, int flag) override {
            return tag == 0x1001 && flag == -1 ? other : nullptr;
        }
    };
    parm_long other(nullptr);
    auto* stand = new Stand;
    stand->other = &other;
    chain.pi_insert(0x1000, stand, false);
    chain.pi_insert(0x1001, stand, true);
    EXPECT_EQ(chain.FindTag(0x1000), stand);
    EXPECT_EQ(chain.FindTag(0x1001), &other);
    EXPECT_EQ(chain.FindTag(0x1234), nullptr);
    parm_long absent(nullptr);
    EXPECT_EQ(chain.FindParm(&absent), 0);

    ScanChain empty;
    EXPECT_EQ(empty.FindTag(1), nullptr);
    EXPECT_EQ(empty.FirstBlock(), nullptr);  // searching allocates nothing
}

TEST_F(PiList, PositioningFailures) {
    EXPECT_EQ(FatalText([&] { chain[0x1234]; }), "pi_list::operator[]");
    parm_long absent(nullptr);
    EXPECT_EQ(FatalText([&] { chain[&absent]; }), "pi_list::operator[]");
    EXPECT_EQ(FatalText([&] { chain.pi_remove(0x1234); }), "pi_list::operator[]");
    EXPECT_EQ(FatalText([&] { chain.pi_replace(0x1234, 1, nullptr); }), "pi_list::operator[]");

    chain.pi_insert(0x1000, new Counted("A"), false);
    pi_list::Iter it(chain);
    it.SetPosition(10);
    EXPECT_EQ(FatalText([&] { it = 5; }), "pi_list::operator=");
    EXPECT_EQ(FatalText([&] { it.SetParm(nullptr); }), "pi_list::operator=");
}

TEST_F(PiList, IteratorNextAnswersThePreviousPlace) {
    auto* a = new Counted("A");
    auto* b = new Counted("B");
    chain.pi_insert(1, a, false);
    chain.pi_insert(2, b, false);
    pi_list::Iter it(chain);
    EXPECT_EQ(it.Next().Parm(), a);
    EXPECT_EQ(it.Parm(), b);
    it.ToEnd();
    EXPECT_EQ(it.Parm(), nullptr);
    EXPECT_EQ(it.Position(), 2);
    it.RemoveParm(1);
    EXPECT_EQ(Tags(), std::vector<std::int32_t>{2});
    EXPECT_EQ(a->RefCount(), 1);  // the iterator forms leave counts to the list operations
    a->Release();
    delete a;
}

TEST_F(PiList, ReplaceKeepsCountsRight) {
    auto* a = new Counted("A");
    auto* b = new Counted("B");
    chain.pi_insert(0x1000, a, false);
    chain.pi_replace(0x1000, 0x1001, nullptr);  // new tag, same parameter
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(chain.FindParm(a), 0x1001);

    chain.pi_replace(0x1001, 0x1002, b);
    EXPECT_EQ(Counted::deleted, 1);  // a went with its last item
    EXPECT_EQ(b->RefCount(), 1);
    EXPECT_EQ(chain.FindTag(0x1002), b);

    auto* c = new Counted("C");
    chain.pi_replace(b, 0x1003, c);
    EXPECT_EQ(Counted::deleted, 2);
    EXPECT_EQ(chain.FindTag(0x1003), c);
    EXPECT_EQ(chain.ItemCount(), 1);

    chain.pi_replace(0x1003, 0, nullptr);  // tag 0 would end the chain: an automatic tag
    EXPECT_EQ(chain.FindParm(c), 0x0FFFFFFF);
    EXPECT_EQ(chain.ItemCount(), 1);
}

TEST_F(PiList, SharedParameterLivesUntilTheLastListGoes) {
    auto* shared = new Counted("Shared");
    {
        ScanChain other;
        other.pi_insert(0x1000, shared, false);
        chain.pi_insert(0x5000, shared, false);
        EXPECT_EQ(shared->RefCount(), 2);
    }
    EXPECT_EQ(Counted::deleted, 0);
    EXPECT_EQ(shared->RefCount(), 1);
    chain.ResetChain();
    EXPECT_EQ(Counted::deleted, 1);
    EXPECT_EQ(chain.FirstBlock(), nullptr);
}

TEST_F(PiList, ParametersKeepTheirLists) {
    ScanChain parent;
    pi_list child(&parent);
    parm_long inChild(&child);
    parm_long inParent(&parent);
    parm_long alone(nullptr);
    EXPECT_EQ(inChild.OwningList(), &child);
    EXPECT_EQ(inChild.RootList(), &parent);
    EXPECT_EQ(inParent.RootList(), &parent);
    EXPECT_EQ(alone.RootList(), nullptr);
}

TEST_F(PiList, DebugDumpWritesEverySlot) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pilist_dump_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);

    auto* gain = new Counted("Gain:fast");
    chain.pi_insert(0x2000, gain, false);
    chain.pi_insert(0x2001, new Counted("Lines"), false);
    gain->Tag();
    pi_list::DebugDump(nullptr);  // nothing, and no number used
    pi_list::DebugDump(&chain);
    pi_list::DebugDump(&chain);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    fs::current_path(old);
    ASSERT_EQ(files.size(), 2u);
    // Numbers count per run; this test's two dumps are consecutive.
    int first = -1;
    int second = -1;
    std::sscanf(files[0].c_str(), "plist%d.tab", &first);
    std::sscanf(files[1].c_str(), "plist%d.tab", &second);
    EXPECT_EQ(std::abs(second - first), 1);

    std::ifstream in(dir / files[0], std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string expected =
        "\\*Scan list\n"
        "b: 0    i: 0    p: Gain\n"
        "b: 0    i: 1    p: Lines\n";
    for (int i = 2; i < 10; ++i) expected += "b: 0    i: " + std::to_string(i) + "    p: @NULL\n";
    EXPECT_EQ(content.str(), expected);
    fs::remove_all(dir);
}

}  // namespace
