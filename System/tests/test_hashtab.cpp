// Hash tables of polymorphic elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal.h"
#include "hashtab.h"
#include "heap.h"

namespace {

// A string element that counts live instances, to show what the table deletes.
struct CountedString : HashString {
    explicit CountedString(const char* s) : HashString(s) { ++alive; }
    ~CountedString() override { --alive; }
    static int alive;
};
int CountedString::alive = 0;

// An element class with a hash of its own choosing (negative ones included).
struct IntElt : HashElt {
    explicit IntElt(int v) : value(v) {}
    std::int32_t Hash() const override { return value; }
    bool Equal(const HashElt& other) const override {
        auto* o = dynamic_cast<const IntElt*>(&other);
        return o && o->value == value;
    }
    int value;
};

TEST(HashStringTest, HashValues) {
    const struct {
        const char* text;
        std::int32_t hash;
    } cases[] = {
        {"", 0},
        {"abc", 10024},
        {"a", 24833},
        {"Quill", 2537},
        {"\xff", 1},  // the first sum wraps and takes its carry
        {"\xff\xff\xff", 3},
        {"\x01", 257},
        {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 20333},  // both sums wrap repeatedly
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashString::Hash(c.text), c.hash) << '"' << c.text << '"';
        EXPECT_EQ(HashString(c.text).Hash(), c.hash);
    }
}

TEST(HashStringTest, CopiesTextAndComparesBytes) {
    char buffer[] = "probe";
    HashString s(buffer);
    buffer[0] = 'x';
    EXPECT_STREQ(s.Text(), "probe");
    EXPECT_NE(s.Text(), buffer);
    EXPECT_TRUE(s.Equal(HashString("probe")));
    EXPECT_FALSE(s.Equal(HashString("Probe")));
    EXPECT_FALSE(s.Equal(HashString("probe ")));
    EXPECT_FALSE(s.Equal(IntElt(HashString::Hash("probe"))))
        << "another element class is never equal";
    HashString copy(s);
    EXPECT_NE(copy.Text(), s.Text());
    EXPECT_TRUE(copy.Equal(s));

    HashElt base;
    EXPECT_EQ(base.Hash(), 0);
    EXPECT_FALSE(base.Equal(base)) << "the base equals nothing";
}

TEST(HashStringTest, PrintWritesTheTextOnly) {
    ::testing::internal::CaptureStdout();
    HashString("a b\tc").Print();
    HashElt().Print();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a b\tc");
}

class HashTabTest : public ::testing::Test {
protected:
    void SetUp() override { CountedString::alive = 0; }
    void TearDown() override { EXPECT_EQ(CountedString::alive, 0); }
};

TEST_F(HashTabTest, GrowsByDoublingAtHalfLoad) {
    HashTab tab;
    EXPECT_EQ(tab.BucketCount(), 8);
    // Bucket count after each insertion: 8 buckets grow on the 4th, 16 on the 8th, 32 on the 16th.
    const std::int32_t expected[] = {8, 8, 8, 16, 16, 16, 16, 32, 32, 32, 32, 32, 32, 32, 32, 64};
    std::vector<std::string> keys;
    for (int i = 0; i < 16; ++i) {
        keys.push_back("key" + std::to_string(i));
        tab.Insert(new CountedString(keys.back().c_str()));
        EXPECT_EQ(tab.BucketCount(), expected[i]) << "after insertion " << i + 1;
        EXPECT_EQ(tab.Count(), i + 1);
        // Everything inserted so far stays findable across growth.
        for (const auto& k : keys) {
            HashString probe(k.c_str());
            HashElt* hit = tab.Find(&probe);
            ASSERT_NE(hit, nullptr) << k;
            EXPECT_STREQ(static_cast<HashString*>(hit)->Text(), k.c_str());
            EXPECT_NE(hit, &probe) << "Find returns the stored element";
        }
    }
}

TEST_F(HashTabTest, FindMissesAndCollisions) {
    HashTab tab;
    HashString nothing("nothing");
    EXPECT_EQ(tab.Find(&nothing), nullptr) << "empty bucket";
    EXPECT_EQ(tab.Find(nullptr), nullptr);
    // "k0".."k9" all hash to the same bucket of 64 and of 8; their chain must be walked.
    HashTab chained(64);
    for (int i = 0; i < 10; ++i)
        chained.Insert(new CountedString(("k" + std::to_string(i)).c_str()));
    EXPECT_EQ(chained.BucketCount(), 64);
    for (int i = 9; i >= 0; --i) {
        HashString probe(("k" + std::to_string(i)).c_str());
        ASSERT_NE(chained.Find(&probe), nullptr) << i;
    }
    HashString miss("k10");
    EXPECT_EQ(chained.Find(&miss), nullptr);
}

TEST_F(HashTabTest, DuplicateInsertIsFatal) {
    HashTab tab;
    tab.Insert(new CountedString("twice"));
    CountedString* again = new CountedString("twice");
    try {
        tab.Insert(again);
        FAIL() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "HashTab::Insert HashElt already exists");
    }
    EXPECT_EQ(tab.Count(), 1);
    delete again;  // not taken over
}

TEST_F(HashTabTest, DestructionDeletesTheElements) {
    {
        HashTab tab(4);
        for (const char* s : {"one", "two", "three", "four", "five"})
            tab.Insert(new CountedString(s));
        EXPECT_EQ(CountedString::alive, 5);
    }
    EXPECT_EQ(CountedString::alive, 0);
}

TEST_F(HashTabTest, PrintAllGoesBucketByBucketInListOrder) {
    HashTab tab(64);
    // "k0" and "k1" share bucket 46; "k10" lies in bucket 11 and prints first.
    tab.Insert(new CountedString("k0"));
    tab.Insert(new CountedString("k1"));
    tab.Insert(new CountedString("k10"));
    ::testing::internal::CaptureStdout();
    tab.PrintAll();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "k10k0k1");
}

TEST_F(HashTabTest, NegativeHashesFindTheirBucket) {
    HashTab tab;
    for (int v : {-5, -13, 3, -1, 0, -2147483647}) tab.Insert(new IntElt(v));
    for (int v : {-5, -13, 3, -1, 0, -2147483647}) {
        IntElt probe(v);
        EXPECT_NE(tab.Find(&probe), nullptr) << v;
    }
    IntElt miss(-6);
    EXPECT_EQ(tab.Find(&miss), nullptr);
}

TEST_F(HashTabTest, SmallAndDegenerateBucketCounts) {
    HashTab zero(0);
    zero.Insert(new CountedString("a"));
    zero.Insert(new CountedString("b"));
    HashString a("a"), b("b");
    EXPECT_NE(zero.Find(&a), nullptr);
    EXPECT_NE(zero.Find(&b), nullptr);
    EXPECT_GT(zero.BucketCount(), 2 * zero.Count() - 1);
}

TEST_F(HashTabTest, StorageComesFromTheTablesHeap) {
    heap h("hashtab", 0);
    auto* tab = new (&h) HashTab;
    auto* s = new (&h) CountedString("in heap");
    EXPECT_EQ(heap::Owner(s->Text()), &h) << "the text copy lives beside the element";
    std::size_t before = heap::UsedBytes(&h);
    tab->Insert(s);
    EXPECT_GT(heap::UsedBytes(&h), before) << "bucket and bucket element go in the table's heap";
    for (int i = 0; i < 6; ++i)
        tab->Insert(new (&h) CountedString(("more" + std::to_string(i)).c_str()));
    EXPECT_EQ(tab->BucketCount(), 16);
    delete tab;
    EXPECT_EQ(CountedString::alive, 0);
}

}  // namespace
