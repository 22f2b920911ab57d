#include "System/tests/testsupport.h"
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "actionvalue.h"
#include "fatal.h"
#include "heap.h"

namespace {

class ActionValueTest : public ::testing::Test {
protected:
    void SetUp() override { heap::Init(); }
};

std::uint32_t Word(const ActionValue& v, int i) {
    std::uint32_t w;
    std::memcpy(&w, static_cast<const std::byte*>(v.Storage()) + 4 * i, 4);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Descriptors

TEST_F(ActionValueTest, CodeSizesInBlocksAndStorage) {
    struct Case {
        std::int32_t code;
        std::size_t block, storage;
    };
    const Case cases[] = {
        {acNone, 0, 0}, {acChar, 4, 4},   {acUChar, 4, 4}, {acShort, 4, 4},   {acInt, 4, 4},
        {acLong, 4, 4}, {acDouble, 8, 8}, {acInt3, 4, 4},  {acPointer, 8, 8}, {acPointer2, 8, 8},
        {1, 4, 1},      {3, 4, 3},        {4, 4, 4},       {5, 8, 5},         {12, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ActionCodeBlockSize(c.code), c.block);
        EXPECT_EQ(ActionCodeStorageSize(c.code), c.storage);
    }
    for (std::int32_t bad : {0, -1, -500, -989, -1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SysAbortText([&] { ActionCodeBlockSize(bad); }), "action error");
        EXPECT_EQ(SysAbortText([&] { ActionCodeStorageSize(bad); }), "action error");
    }
}

TEST_F(ActionValueTest, DescriptorCountsArgumentBytesUpToTheTerminator) {
    ActionArgs a = ActionArgs::List(acInt, acInt, acDouble, 3, -1996);
    EXPECT_EQ(a.resultCode, acInt);
    EXPECT_EQ(a.byteCount, 16);
    EXPECT_EQ(a.tag, kActionTagList);

    // Addresses take 8 bytes here; everything after the first code below -999 is ignored.
    EXPECT_EQ(ActionArgs::List(acNone, acPointer, acNone).byteCount, 8);
    EXPECT_EQ(ActionArgs::List(acInt).byteCount, 0);
    EXPECT_EQ(ActionArgs::List(acInt, acChar, -2000, 0, -500).byteCount, 4);

    const std::int32_t raw[] = {acShort, 7, acPointer2, -1999};
    EXPECT_EQ(ActionArgs::Build(acDouble, raw).byteCount, 4 + 8 + 8);

    ActionArgs t = ActionArgs::Tag(-1234);
    EXPECT_EQ(t.resultCode, acNone);
    EXPECT_EQ(t.byteCount, 0);
    EXPECT_EQ(t.tag, -1234);
    ActionArgs rt = ActionArgs::ResultTag(acDouble, -1500);
    EXPECT_EQ(rt.resultCode, acDouble);
    EXPECT_EQ(rt.byteCount, 0);
    EXPECT_EQ(rt.tag, -1500);
}

TEST_F(ActionValueTest, DescriptorWithAnInvalidCodeIsFatal) {
    EXPECT_EQ(SysAbortText([] { ActionArgs::List(acInt, acInt, 0); }), "action error");
    EXPECT_EQ(SysAbortText([] { ActionArgs::List(acInt, -500, acInt); }), "action error");
    EXPECT_EQ(SysAbortText([] { ActionArgs::List(acNone, acDouble, -989); }), "action error");
}

// ---------------------------------------------------------------------------------------------
// Values

TEST_F(ActionValueTest, NewValueIsNoneWithZeroInlineWords) {
    ActionValue v;
    EXPECT_EQ(v.Type(), acNone);
    EXPECT_EQ(v.Size(), 0u);
    EXPECT_FALSE(v.AsBool());
    EXPECT_EQ(v.AsInt(), 0);
    EXPECT_EQ(v.AsChar(), 0);
    EXPECT_EQ(v.AsPointer(), nullptr);
    EXPECT_EQ(v.Data(), 0);
}

TEST_F(ActionValueTest, DoubleReadersTruncateTowardZero) {
    ActionValue v;
    v.SetType(acDouble);
    const struct {
        double d;
        bool b;
        int i;
    } cases[] = {
        {2.7, true, 2}, {-2.7, true, -2}, {0.0, false, 0}, {-0.0, false, 0}, {0.25, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        v.SetDouble(c.d);
        EXPECT_EQ(v.AsBool(), c.b);
        EXPECT_EQ(v.AsInt(), c.i);
        EXPECT_EQ(v.AsLong(), c.i);
        EXPECT_EQ(v.AsShort(), c.i);
        EXPECT_EQ(v.AsChar(), static_cast<char>(c.i));
        EXPECT_EQ(v.AsDouble(), c.d);
    }
    v.SetDouble(1e30);  // out of range stays defined
    EXPECT_NE(v.AsInt(), 0);
}

TEST_F(ActionValueTest, SmallIntegersReadSignExtended) {
    ActionValue v;
    v.SetType(acChar);
    v.SetFrom(0x1ff, acChar);  // the word itself; only the low byte counts for a one-byte code
    EXPECT_EQ(v.AsChar(), -1);
    EXPECT_EQ(v.AsShort(), -1);
    EXPECT_EQ(v.AsInt(), -1);
    EXPECT_EQ(v.AsDouble(), -1.0);
    EXPECT_TRUE(v.AsBool());
    v.SetFrom(0x100, acChar);
    EXPECT_FALSE(v.AsBool());

    v.SetType(acUChar);
    v.SetChar(static_cast<char>(0x80));
    EXPECT_EQ(v.AsInt(), -128);
    EXPECT_EQ(v.AsFloat(), -128.0f);

    v.SetType(acShort);
    v.SetFrom(0x18000, acShort);
    EXPECT_EQ(v.AsShort(), -32768);
    EXPECT_EQ(v.AsInt(), -32768);
    EXPECT_EQ(v.AsChar(), 0);
    EXPECT_EQ(v.AsDouble(), -32768.0);

    for (std::int32_t code : {acInt, acLong, acInt3}) {
        SCOPED_TRACE(code);
        v.SetType(code);
        v.SetInt(-70000);
        EXPECT_EQ(v.AsInt(), -70000);
        EXPECT_EQ(v.AsLong(), -70000);
        EXPECT_EQ(v.AsDouble(), -70000.0);
        EXPECT_EQ(v.AsShort(), static_cast<short>(-70000 & 0xffff));
        EXPECT_EQ(Word(v, 0), static_cast<std::uint32_t>(-70000));
    }
}

TEST_F(ActionValueTest, FourByteAndAddressCodesTestBothWordsForTruth) {
    ActionValue v;
    v.SetType(acInt);
    v.SetFloat(4294967296.0f);  // 2^32: converted to a 64-bit integer across both words
    EXPECT_EQ(Word(v, 0), 0u);
    EXPECT_EQ(Word(v, 1), 1u);
    EXPECT_EQ(v.AsInt(), 0);
    EXPECT_TRUE(v.AsBool());

    int object = 0;
    v.SetType(acPointer);
    v.SetPointer(&object);
    EXPECT_EQ(v.AsPointer(), &object);
    EXPECT_EQ(v.Data(), reinterpret_cast<std::intptr_t>(&object));
    EXPECT_EQ(v.AsInt(),
              static_cast<int>(reinterpret_cast<std::uintptr_t>(&object)));  // the address word
    EXPECT_TRUE(v.AsBool());
    v.SetPointer(nullptr);
    EXPECT_FALSE(v.AsBool());

    v.SetType(acPointer2);
    v.SetBytes(&object);  // an address code keeps the address itself
    EXPECT_EQ(v.AsPointer(), &object);
}

TEST_F(ActionValueTest, ReadersRejectCodesOutsideTheirRange) {
    struct Case {
        std::int32_t code;
        bool asBool, asChar, asInt, asLong, asDouble, asPointer;  // accepted?
    };
    const Case cases[] = {
        {acNone, true, true, true, true, false, true},
        {acChar, true, true, true, true, true, false},
        {acDouble, true, true, true, true, true, false},
        {acInt3, true, true, true, true, true, false},
        {acPointer, true, false, true, false, false, true},
        {acPointer2, false, false, false, false, false, true},
        {12, false, false, false, false, false, false},
        {4, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ActionValue v;
        v.SetType(c.code);
        auto ok = [](bool accepted, const std::function<void()>& f) {
            return SysAbortText(f) == (accepted ? "<none>" : "action error");
        };
        EXPECT_TRUE(ok(c.asBool, [&] { v.AsBool(); }));
        EXPECT_TRUE(ok(c.asChar, [&] { v.AsChar(); }));
        EXPECT_TRUE(ok(c.asChar, [&] { v.AsShort(); }));
        EXPECT_TRUE(ok(c.asInt, [&] { v.AsInt(); }));
        EXPECT_TRUE(ok(c.asLong, [&] { v.AsLong(); }));
        EXPECT_TRUE(ok(c.asDouble, [&] { v.AsDouble(); }));
        EXPECT_TRUE(ok(c.asDouble, [&] { v.AsFloat(); }));
        EXPECT_TRUE(ok(c.asPointer, [&] { v.AsPointer(); }));
    }
    ActionValue v;
    EXPECT_EQ(SysAbortText([&] { v.SetType(0); }), "action error");
    EXPECT_EQ(SysAbortText([&] { v.SetType(-500); }), "action error");
    EXPECT_EQ(v.Type(), acNone);  // a refused code leaves the value as it was
}

TEST_F(ActionValueTest, WritersKeepTheCode) {
    ActionValue v;
    v.SetType(acDouble);
    v.SetInt(-3);
    EXPECT_EQ(v.Type(), acDouble);
    EXPECT_EQ(v.AsDouble(), -3.0);
    v.SetBool(true);
    EXPECT_EQ(v.AsDouble(), 1.0);
    v.SetFloat(1.5f);
    EXPECT_EQ(v.AsDouble(), 1.5);

    v.SetType(acInt);
    v.SetBool(true);
    EXPECT_EQ(v.AsInt(), 1);
    v.SetShort(-2);
    EXPECT_EQ(Word(v, 0), 0xfffffffeu);
    v.SetDouble(-7.9);  // converted to a 64-bit integer
    EXPECT_EQ(v.Type(), acInt);
    EXPECT_EQ(v.AsInt(), -7);
    EXPECT_EQ(Word(v, 1), 0xffffffffu);

    const double d = 6.25;
    v.SetType(acDouble);
    v.SetFrom(reinterpret_cast<std::intptr_t>(&d),
              acDouble);  // a double is copied from the address
    EXPECT_EQ(v.AsDouble(), 6.25);
    v.SetType(acInt);
    const std::int32_t w = 99;
    v.SetFrom(reinterpret_cast<std::intptr_t>(&w), kActionTagNone);  // kind -2000 always copies
    EXPECT_EQ(v.AsInt(), 99);
    v.SetFrom(-5, acInt);  // other kinds store the word itself, sign-extended
    EXPECT_EQ(v.AsInt(), -5);
    EXPECT_EQ(Word(v, 1), 0xffffffffu);

    v.SetType(acNone);
    v.SetFrom(1234, acInt);  // none takes nothing
    EXPECT_EQ(v.AsInt(), 0);
}

TEST_F(ActionValueTest, RecordOverEightBytesOwnsABlockFromDefault) {
    struct Rec {
        std::int32_t a, b, c;
    };
    const std::size_t usedBefore = heap::UsedBytes(heap::Default());
    {
        ActionValue v;
        v.SetType(12);
        EXPECT_EQ(v.Size(), 12u);
        void* block = v.Storage();
        EXPECT_EQ(heap::Owner(block), heap::Default());
        EXPECT_GE(HeapBlockSize(block), 12u);
        EXPECT_EQ(v.Data(), reinterpret_cast<std::intptr_t>(block));

        const Rec r{1, 2, 3};
        v.SetBytes(&r);
        ActionValue copy(v);  // a copy owns a block of its own
        EXPECT_NE(copy.Storage(), v.Storage());
        EXPECT_EQ(std::memcmp(copy.Storage(), &r, sizeof r), 0);
        ActionValue assigned;
        assigned = copy;
        EXPECT_EQ(std::memcmp(assigned.Storage(), &r, sizeof r), 0);

        v.SetType(acInt);  // the block goes with the record code
        EXPECT_NE(v.Storage(), block);
        EXPECT_EQ(heap::Owner(v.Storage()), nullptr);
        v.SetInt(5);
        EXPECT_EQ(v.AsInt(), 5);
    }
    EXPECT_EQ(heap::UsedBytes(heap::Default()), usedBefore);

    // Records up to 8 bytes stay inline.
    ActionValue small;
    small.SetType(8);
    EXPECT_EQ(heap::Owner(small.Storage()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Generic calls

std::int64_t Wide() { return 0x1122334455667788LL; }
double Half(double x) { return x / 2; }
float Third() { return 1.0f / 3.0f; }
int Answer() { return 42; }
int calls = 0;
int Counted() { return ++calls; }

struct Rec12 {
    std::int32_t a, b, c;
};
Rec12 MakeRec(std::int32_t base) { return Rec12{base, base + 1, base + 2}; }

struct Six {
    char bytes[6];
};

struct Seen {
    char c;
    double d;
    const void* p;
    Six six;
    std::int64_t wide;
    short s;
};
Seen seen;
void Record(char c, double d, const void* p, Six six, std::int64_t wide, short s) {
    seen = Seen{c, d, p, six, wide, s};
}

class Counter {
public:
    int Add(int n) { return total += n; }
    int Get() const { return total; }
    int total = 10;
};

TEST_F(ActionValueTest, WideIntegerResultFillsBothWordsLowHalfFirst) {
    std::uint32_t storage[2] = {0, 0};
    CallWithArgs(nullptr, nullptr, nullptr, FnRef(&Wide), nullptr, 0, storage, 8);
    EXPECT_EQ(storage[0], 0x55667788u);
    EXPECT_EQ(storage[1], 0x11223344u);

    std::uint32_t four[2] = {0, 0xdeadbeef};
    CallWithArgs(nullptr, nullptr, nullptr, FnRef(&Wide), nullptr, 0, four, 4);
    EXPECT_EQ(four[0], 0x55667788u);
    EXPECT_EQ(four[1], 0xdeadbeefu);  // size 4 touches the first word only
}

TEST_F(ActionValueTest, FloatingResultsByStorageSize) {
    action_detail::Packed<double> arg(5.0);
    double d = 0;
    CallWithArgs(nullptr, nullptr, nullptr, FnRef(&Half), arg.bytes, arg.size, &d, 8);
    EXPECT_EQ(d, 2.5);

    float f = 0;
    CallWithArgs(nullptr, nullptr, nullptr, FnRef(&Half), arg.bytes, arg.size, &f, 4);
    EXPECT_EQ(f, 2.5f);
    CallWithArgs(nullptr, nullptr, nullptr, FnRef(&Third), nullptr, 0, &f, 4);
    EXPECT_EQ(f, 1.0f / 3.0f);
}

TEST_F(ActionValueTest, SmallOrZeroSizesStoreNothing) {
    for (std::size_t size : {0u, 1u, 3u}) {
        SCOPED_TRACE(size);
        unsigned char storage[8];
        std::memset(storage, 0xAA, sizeof storage);
        CallWithArgs(nullptr, nullptr, nullptr, FnRef(&Answer), nullptr, 0, storage, size);
        for (unsigned char b : storage) EXPECT_EQ(b, 0xAA);
    }
    int result = 0;
    CallWithArgs(nullptr, nullptr, nullptr, FnRef(&Answer), nullptr, 0, &result, 4);
    EXPECT_EQ(result, 42);
}

TEST_F(ActionValueTest, NullTargetCallsNothingAndStoresNothing) {
    bool preRan = false;
    std::uint32_t storage[2] = {7, 7};
    CallWithArgs(
        &preRan, [](void* p) { *static_cast<bool*>(p) = true; }, nullptr, FnRef(), nullptr, 0,
        storage, 8);
    EXPECT_FALSE(preRan);
    EXPECT_EQ(storage[0], 7u);
    EXPECT_EQ(storage[1], 7u);
    EXPECT_TRUE(FnRef(static_cast<int (*)()>(nullptr)).IsNull());
}

TEST_F(ActionValueTest, RecordResultIsCopiedIntoStorage) {
    action_detail::Packed<int> arg(40);
    ActionValue v;
    v.SetType(12);
    CallWithArgs(nullptr, nullptr, nullptr, FnRef(&MakeRec), arg.bytes, arg.size, v.Storage(),
                 v.Size());
    Rec12 r;
    std::memcpy(&r, v.Storage(), sizeof r);
    EXPECT_EQ(r.a, 40);
    EXPECT_EQ(r.b, 41);
    EXPECT_EQ(r.c, 42);
}

TEST_F(ActionValueTest, ArgumentsFollowTheSlotRulesAndAreCopiedBeforeThePreCall) {
    const Six six{{'a', 'b', 'c', 'd', 'e', 'f'}};
    int marker = 0;
    using Block = action_detail::Packed<char, double, const void*, Six, std::int64_t, short>;
    static_assert(Block::size == 4 + 8 + 8 + 8 + 8 + 4);
    auto* block = new Block('x', -1.25, &marker, six, -0x123456789LL, static_cast<short>(-3));

    // The pre-call routine wipes and frees the caller's block: the callee still sees the values.
    CallWithArgs(
        block,
        [](void* b) {
            std::memset(static_cast<Block*>(b)->bytes, 0x5A, Block::size);
            delete static_cast<Block*>(b);
        },
        nullptr, FnRef(&Record), block->bytes, Block::size, nullptr, 0);

    EXPECT_EQ(seen.c, 'x');
    EXPECT_EQ(seen.d, -1.25);
    EXPECT_EQ(seen.p, &marker);
    EXPECT_EQ(std::memcmp(seen.six.bytes, six.bytes, 6), 0);
    EXPECT_EQ(seen.wide, -0x123456789LL);
    EXPECT_EQ(seen.s, -3);
}

TEST_F(ActionValueTest, ShortBlockReadsZerosForMissingParameters) {
    action_detail::Packed<char> partial('q');
    seen = Seen{};
    seen.d = 9;
    CallWithArgs(nullptr, nullptr, nullptr, FnRef(&Record), partial.bytes, partial.size, nullptr,
                 0);
    EXPECT_EQ(seen.c, 'q');
    EXPECT_EQ(seen.d, 0.0);
    EXPECT_EQ(seen.p, nullptr);
}

TEST_F(ActionValueTest, MemberTargetsRunOnTheObject) {
    Counter counter;
    action_detail::Packed<int> arg(5);
    int result = 0;
    CallWithArgs(nullptr, nullptr, &counter, FnRef(&Counter::Add), arg.bytes, arg.size, &result, 4);
    EXPECT_EQ(result, 15);
    CallWithArgs(nullptr, nullptr, &counter, FnRef(&Counter::Get), nullptr, 0, &result, 4);
    EXPECT_EQ(result, 15);

    calls = 0;
    FnRef lambda([] { return Counted() * 100; });
    CallWithArgs(nullptr, nullptr, nullptr, lambda, nullptr, 0, &result, 4);
    EXPECT_EQ(result, 100);
    EXPECT_EQ(FnRef(&Counter::Add).ArgBytes(), 4u);
    EXPECT_EQ(FnRef(&Record).ArgBytes(), 40u);
}

}  // namespace
