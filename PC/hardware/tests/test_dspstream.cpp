#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspstream.h"
#include "PC/toolkit/messages.h"
#include "System/fatal.h"
#include "platform/dsp/dspdriver.h"
#include "platform/kernel/thread.h"
#include "sim/controller/simcontroller.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ListBytes(const DspDataRequestList& list) {
    if (!list.Data()) return {};
    return Bytes(list.Data(), list.Data() + list.Size() + 4);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Records what handlers were called with.
struct Sink {
    struct Call {
        const Sink* who;
        const void* data;
    };
    static inline std::vector<Call> calls;
    void OnRecord(const void* data) { calls.push_back({this, data}); }
};
constexpr DspHandlerFn kSinkFn = &DspMemberHandler<Sink, &Sink::OnRecord>;

TEST(DspRequestList, RecordsAreByteExact) {
    Sink a;
    const std::uint32_t obj = DspHandlerObjectId(&a), fn = DspHandlerFunctionId(kSinkFn);
    ASSERT_NE(obj, 0u);
    ASSERT_NE(fn, 0u);

    DspDataRequestList empty;
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(empty.Data(), nullptr);

    DspDataRequestList list;
    list.Add(&a, kSinkFn, 0x1F00, 32);
    Bytes expect(28, 0);
    Put32(expect, 0, 24);
    Put32(expect, 4, obj);
    Put32(expect, 8, fn);
    Put32(expect, 12, 0x1F00);
    Put32(expect, 16, 32);
    expect[20] = 8;
    EXPECT_EQ(list.Size(), 24u);
    EXPECT_EQ(ListBytes(list), expect);

    const std::uint8_t templ[] = {9, 6, 31, 3, 0xFF, 0};
    const std::uint16_t values[] = {0x1234};
    list.AddTemplate(&a, kSinkFn, 0x800, 512, templ, values);
    EXPECT_EQ(list.Size(), 24u + 28u);
    Bytes second(list.Data() + 24, list.Data() + 24 + 32);
    Bytes want2(32, 0);
    Put32(want2, 0, 28);
    Put32(want2, 4, obj);
    Put32(want2, 8, fn);
    Put32(want2, 12, 0x800);
    Put32(want2, 16, 512);
    const std::uint8_t desc[] = {9, 6, 31, 3, 10, 0x34, 0x12, 0};
    std::memcpy(want2.data() + 20, desc, 8);
    EXPECT_EQ(second, want2);  // ends with the zero word

    // No descriptor: a bare header; a null handler gives zero words.
    DspDataRequestList bare;
    bare.AddDescribed(nullptr, nullptr, 5, 6, nullptr);
    Bytes want3(24, 0);
    Put32(want3, 0, 20);
    Put32(want3, 12, 5);
    Put32(want3, 16, 6);
    EXPECT_EQ(ListBytes(bare), want3);
}

TEST(DspRequestList, DescriptorOperandsAreNotMarkers) {
    struct Case {
        Bytes descriptor;
        std::size_t field;
    };
    const Case cases[] = {
        {{8, 0}, 4},
        {{9, 0, 0, 0}, 4},   // operand bytes 0 do not end it
        {{9, 9, 10, 0}, 4},  // operand bytes 9 and 10 are not markers
        {{10, 10, 9, 7, 0}, 8},
        {{1, 2, 3, 0}, 4},
        {{1, 2, 3, 4, 0}, 8},
        {{0}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DspDescriptorFieldSize(c.descriptor.data()), c.field);
        DspDataRequestList list;
        list.AddDescribed(nullptr, nullptr, 0, 0, c.descriptor.data());
        ASSERT_EQ(list.Size(), 20 + c.field);
        const std::size_t k = c.descriptor.size() - 1;
        EXPECT_TRUE(std::equal(c.descriptor.begin(), c.descriptor.end() - 1, list.Data() + 20));
        for (std::size_t i = 20 + k; i < list.Size() + 4; ++i) EXPECT_EQ(list.Data()[i], 0) << i;
    }
}

// One block of records: {length, handler-or-null, payload bytes}.
Bytes RecordBlock(const std::vector<std::pair<std::uint32_t, Sink*>>& records, bool withFn = true) {
    Bytes b(kDspBlockSize, 0);
    std::size_t at = 0;
    for (auto [length, who] : records) {
        Put32(b, at, length);
        Put32(b, at + 4, DspHandlerObjectId(who));
        Put32(b, at + 8, who && withFn ? DspHandlerFunctionId(kSinkFn) : 0);
        for (std::size_t i = 20; i < length; ++i) b[at + i] = std::uint8_t(at + i);
        at += length;
    }
    return b;
}

TEST(DspDispatch, PayloadNullForBareRecordsAndZeroFunctionSkipped) {
    Sink a, b;
    Sink::calls.clear();
    Bytes block = RecordBlock({{24, &a}, {20, &b}, {28, nullptr}, {32, &b}});
    DspLoDispatchRecords(block.data());
    ASSERT_EQ(Sink::calls.size(), 3u);
    EXPECT_EQ(Sink::calls[0].who, &a);
    EXPECT_EQ(Sink::calls[0].data, block.data() + 20);
    EXPECT_EQ(Sink::calls[1].who, &b);
    EXPECT_EQ(Sink::calls[1].data, nullptr);
    EXPECT_EQ(Sink::calls[2].data, block.data() + 24 + 20 + 28 + 20);

    Sink::calls.clear();
    Bytes zero(kDspBlockSize, 0);
    Put32(zero, 4, DspHandlerObjectId(&a));
    Put32(zero, 8, DspHandlerFunctionId(kSinkFn));
    DspLoDispatchRecords(zero.data());
    EXPECT_TRUE(Sink::calls.empty());

    // A length running past the block's end stops the walk.
    Bytes over = RecordBlock({{24, &a}});
    Put32(over, 24, 9000);
    Put32(over, 32, DspHandlerFunctionId(kSinkFn));
    DspLoDispatchRecords(over.data());
    EXPECT_EQ(Sink::calls.size(), 1u);
}

// Completes reads with error 21 when the stream is started, as a controller still filling up.
class NotReadyAtStart : public platform::DspDriver {
public:
    explicit NotReadyAtStart(std::shared_ptr<sim::SimController> s) : sim(std::move(s)) {}
    std::uint32_t Open(const char* p) override { return sim->Open(p); }
    void Close() override { sim->Close(); }
    bool IsOpen() const override { return sim->IsOpen(); }
    bool Request(std::uint32_t code, const void* in, std::size_t inLen, void* out,
                 std::size_t outLen, std::size_t& returned) override {
        if (code == platform::kDspIoStartStream && notReady > 0) {
            --notReady;
            sim->CompleteRead(nullptr, 0, platform::kDspErrorNotReady);
        }
        ++(code == platform::kDspIoStartStream ? starts : others);
        return sim->Request(code, in, inLen, out, outLen, returned);
    }
    bool PostRead(void* b, std::size_t n, std::uint64_t o, const platform::ThreadRef& t,
                  platform::DspReadCompletion c) override {
        return sim->PostRead(b, n, o, t, std::move(c));
    }
    void CancelReads() override { sim->CancelReads(); }
    volatile std::uint16_t* DualPort() override { return sim->DualPort(); }
    std::size_t DualPortWords() const override { return sim->DualPortWords(); }
    std::uint32_t LastError() const override { return sim->LastError(); }

    std::shared_ptr<sim::SimController> sim;
    int notReady = 0;
    int starts = 0;
    int others = 0;
};

class DspStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_shared<sim::SimController>();
        ASSERT_EQ(sim->Open(platform::kDspDevicePath), 0u);
        driver = std::make_shared<NotReadyAtStart>(sim);
        DspLoSetStreamDriver(driver);
        DspLoSetStreamThread(platform::CurrentThread());
        DspLoSetWarningThread(platform::CurrentThread());
        previousHook = SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return true;
        });
        Sink::calls.clear();
    }
    void TearDown() override {
        if (!sim->IsOpen()) sim->Open(platform::kDspDevicePath);
        DspLoStopData();
        platform::RunQueuedCalls();
        DspLoSetStreamDriver(nullptr);
        DspLoSetStreamThread(nullptr);
        DspLoSetWarningThread(nullptr);
        SetMessageBoxAnswerHook(previousHook);
    }
    static void Pump() {
        while (platform::RunQueuedCalls() > 0) {}
    }

    std::shared_ptr<sim::SimController> sim;
    std::shared_ptr<NotReadyAtStart> driver;
    std::vector<MessageBoxRequest> boxes;
    MessageBoxAnswerHook previousHook;
};

TEST_F(DspStreamTest, StartPostsThirtyReadsAndIsIdempotent) {
    DspLoStartData();
    EXPECT_TRUE(DspLoStreamRunning());
    EXPECT_EQ(sim->PendingReads(), 0u);  // the start-up runs on the I/O thread
    Pump();
    EXPECT_EQ(sim->PendingReads(), 30u);
    EXPECT_TRUE(sim->Streaming());
    EXPECT_EQ(driver->starts, 1);
    EXPECT_FALSE(DspLoStreamPriming());

    DspLoStartData();
    Pump();
    EXPECT_EQ(sim->PendingReads(), 30u);
    EXPECT_EQ(driver->starts, 1);

    DspLoStopData();
    EXPECT_FALSE(DspLoStreamRunning());
    EXPECT_FALSE(sim->Streaming());
    EXPECT_EQ(sim->PendingReads(), 0u);
    // Stopping again repeats the stop and clear requests.
    const int before = driver->others;
    DspLoStopData();
    EXPECT_EQ(driver->others, before + 2);
}

TEST_F(DspStreamTest, RecordsReachTheirHandlersAndReadsArePostedAgain) {
    Sink a, b;
    DspDataRequestList list;
    list.Add(&a, kSinkFn, 0x1F00, 32);
    list.Add(&b, kSinkFn, 0x800, 4);
    DspLoSetRequestList(list);
    EXPECT_EQ(sim->RequestList(), ListBytes(list));
    Pump();
    ASSERT_EQ(sim->PendingReads(), 30u);

    for (int n = 0; n < 40; ++n) {  // more blocks than ring entries
        Bytes block = RecordBlock({{52, &a}, {20, &b}});
        ASSERT_TRUE(sim->CompleteRead(block.data(), block.size()));
        Pump();
        ASSERT_EQ(Sink::calls.size(), std::size_t(2 * (n + 1)));
        const auto* payload = static_cast<const std::uint8_t*>(Sink::calls[2 * n].data);
        EXPECT_EQ(Sink::calls[2 * n].who, &a);
        EXPECT_EQ(payload[0], 20);
        EXPECT_EQ(payload[31], 51);
        EXPECT_EQ(Sink::calls[2 * n + 1].data, nullptr);
        EXPECT_EQ(sim->PendingReads(), 30u);
    }
}

TEST_F(DspStreamTest, NotReadyWhilePrimingIsPostedAgainButLaterIsAnOverflow) {
    driver->notReady = 1;
    DspLoStartData();
    Pump();
    EXPECT_TRUE(DspLoStreamRunning());
    EXPECT_EQ(sim->PendingReads(), 30u);
    EXPECT_EQ(driver->starts, 2);  // the wait saw the completion, so the start was asked again
    EXPECT_TRUE(boxes.empty());

    ASSERT_TRUE(sim->CompleteRead(nullptr, 0, platform::kDspErrorNotReady));
    platform::RunQueuedCalls();  // the completion; the warning is queued behind it
    EXPECT_FALSE(DspLoStreamRunning());
    EXPECT_EQ(DspLoLastStreamMessage(), "OtCv56K: back off");
    EXPECT_EQ(sim->PendingReads(), 29u);  // nothing posted again
    Pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Corvane Driver: Data overflow has occurred");
    EXPECT_EQ(
        boxes[0].text,
        "Warning: The Corvane data collection rate has exceeded capacity:\nPlease reduce the scan "
        "rate.\n\nNote: You must withdraw and reengage to restart data collection.");

    // Restart after an error stop: the stale reads go first.
    DspLoStartData();
    Pump();
    EXPECT_TRUE(DspLoStreamRunning());
    EXPECT_EQ(sim->PendingReads(), 30u);
}

TEST_F(DspStreamTest, RawModeMarksTheBlockAndAWrongSizeStops) {
    Sink a;
    DspDataRequestList list;
    list.Add(&a, kSinkFn, 0x1F00, 32);
    DspLoSetRequestList(list);
    Pump();
    DspLoSetRawHandler(&a, kSinkFn);
    EXPECT_EQ(sim->RequestList(), Bytes{});  // the driver's list was discarded
    Pump();
    ASSERT_EQ(sim->PendingReads(), 30u);

    Bytes raw(kDspBlockSize);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = std::uint8_t(i * 7);
    ASSERT_TRUE(sim->CompleteRead(raw.data(), raw.size()));
    Pump();
    ASSERT_EQ(Sink::calls.size(), 1u);
    const auto* block = static_cast<const std::uint8_t*>(Sink::calls[0].data);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Get32(block + 7928), Get32(block + 7932));
    EXPECT_EQ(DspLoBlockFromId(Get32(block + 7932)), block);
    EXPECT_EQ(std::memcmp(block, raw.data(), 7928), 0);
    EXPECT_EQ(std::memcmp(block + 7936, raw.data() + 7936, 256), 0);  // the status area stays
    EXPECT_EQ(sim->PendingReads(), 30u);

    ASSERT_TRUE(sim->CompleteRead(raw.data(), 8000));
    Pump();
    EXPECT_FALSE(DspLoStreamRunning());
    EXPECT_EQ(DspLoLastStreamMessage(), "OtCv56K: bad data");
    EXPECT_EQ(Sink::calls.size(), 1u);
    EXPECT_TRUE(boxes.empty());

    // A request list ends raw mode: blocks are records again.
    DspLoSetRawHandler(&a, kSinkFn);
    DspLoSetRequestList(list);
    EXPECT_EQ(sim->RequestList(), ListBytes(list));
    Pump();
    Bytes records = RecordBlock({{20, &a}});
    ASSERT_TRUE(sim->CompleteRead(records.data(), records.size()));
    Pump();
    ASSERT_EQ(Sink::calls.size(), 2u);
    EXPECT_EQ(Sink::calls[1].data, nullptr);
}

TEST_F(DspStreamTest, FailedListRequestAborts) {
    sim->Close();
    try {
        DspLoStopData();
        FAIL() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "DspLo error");
    }
}

// No controller at all (the virtual instrument switched off): the stream's requests fail as on a
// board that is not open.
TEST(DspStreamWithoutController, RequestsFailAsOnAClosedBoard) {
    ASSERT_FALSE(DspLoIsOpen());
    platform::SetDspDriverBackend(nullptr);
    try {
        DspLoStopData();
        FAIL() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "DspLo error");
    }
}

struct Stopper {
    int calls = 0;
    void OnRecord(const void*) {
        ++calls;
        DspLoStopData();
    }
};

TEST_F(DspStreamTest, AHandlerMayStopTheStream) {
    Stopper s;
    constexpr DspHandlerFn fn = &DspMemberHandler<Stopper, &Stopper::OnRecord>;
    DspDataRequestList list;
    list.Add(&s, fn, 0x1F00, 32);
    DspLoSetRequestList(list);
    Pump();
    Bytes block(kDspBlockSize, 0);
    Put32(block, 0, 20);
    Put32(block, 4, DspHandlerObjectId(&s));
    Put32(block, 8, DspHandlerFunctionId(fn));
    ASSERT_TRUE(sim->CompleteRead(block.data(), block.size()));
    Pump();
    EXPECT_EQ(s.calls, 1);
    EXPECT_FALSE(DspLoStreamRunning());
    EXPECT_EQ(sim->PendingReads(), 0u);
    // The next start finds nothing left over.
    DspLoStartData();
    Pump();
    EXPECT_EQ(sim->PendingReads(), 30u);
}

// A real I/O thread that sits in its alertable wait.
class DspStreamIoThreadTest : public DspStreamTest {
protected:
    void SetUp() override {
        DspStreamTest::SetUp();
        io = platform::StartThread([this] {
            while (!quit.load()) platform::AlertableWait(nullptr, 20);
        });
        DspLoSetStreamThread(io);
    }
    void TearDown() override {
        DspLoStopData();
        quit.store(true);
        platform::JoinThread(io);
        DspStreamTest::TearDown();
    }
    template <class P>
    static bool WaitFor(P p) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!p()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform::SleepMs(1);
        }
        return true;
    }
    platform::ThreadRef io;
    std::atomic<bool> quit{false};
};

struct SlowSink {
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
    void OnRecord(const void*) {
        entered.store(true);
        platform::SleepMs(150);
        left.store(true);
    }
};

TEST_F(DspStreamIoThreadTest, StopWaitsForARunningHandler) {
    SlowSink s;
    DspDataRequestList list;
    list.Add(&s, &DspMemberHandler<SlowSink, &SlowSink::OnRecord>, 0x1F00, 32);
    DspLoSetRequestList(list);
    ASSERT_TRUE(WaitFor([&] { return sim->PendingReads() == 30; }));
    Bytes block(kDspBlockSize, 0);
    Put32(block, 0, 20);
    Put32(block, 4, DspHandlerObjectId(&s));
    Put32(block, 8, DspHandlerFunctionId(&DspMemberHandler<SlowSink, &SlowSink::OnRecord>));
    ASSERT_TRUE(sim->CompleteRead(block.data(), block.size()));
    ASSERT_TRUE(WaitFor([&] { return s.entered.load(); }));
    DspLoStopData();
    EXPECT_TRUE(s.left.load());
    EXPECT_EQ(sim->PendingReads(), 0u);
}

TEST_F(DspStreamIoThreadTest, OverflowWarningDoesNotBlockTheIoThread) {
    DspLoStartData();
    ASSERT_TRUE(WaitFor([&] { return sim->PendingReads() == 30 && !DspLoStreamPriming(); }));
    ASSERT_TRUE(sim->CompleteRead(nullptr, 0, platform::kDspErrorNotReady));
    ASSERT_TRUE(WaitFor([] { return !DspLoStreamRunning(); }));
    // The box is not shown yet (this thread has not run its queue), yet the I/O thread goes on.
    std::atomic<bool> ran{false};
    platform::QueueApc(io, [&] { ran.store(true); });
    EXPECT_TRUE(WaitFor([&] { return ran.load(); }));
    EXPECT_TRUE(boxes.empty());
    platform::RunQueuedCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, kDspOverflowTitle);
}

}  // namespace
