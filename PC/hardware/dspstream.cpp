#include "PC/hardware/dspstream.h"
#include "PC/hardware/dsplink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "platform/dsp/dspdriver.h"

namespace {

constexpr std::uint32_t kBlockIdBase = 0xB10C0000u;
constexpr std::uint8_t kDefaultDescriptor[] = {8, 0};

std::uint32_t Load32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void Store32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// Ids are index + 1; entries are never removed, so an id stays valid for the process.
struct HandleTable {
    std::mutex lock;
    std::vector<void*> objects;
    std::vector<DspHandlerFn> functions;
};
HandleTable& Handles() {
    static HandleTable table;
    return table;
}

struct StreamState {
    std::atomic<bool> running{false};
    std::atomic<bool> priming{false};
    std::atomic<void*> rawObject{nullptr};
    std::atomic<DspHandlerFn> rawFn{nullptr};
    std::unique_ptr<std::uint8_t[]> ring;
    std::atomic<std::uint8_t*> ringBase{nullptr};
    int ringIndex = 0;  // I/O thread only

    // Posted reads, queued start-ups and completions in progress: the ring stays until 0.
    std::mutex busyLock;
    std::condition_variable busyDone;
    int busy = 0;

    std::mutex setupLock;
    std::shared_ptr<platform::DspDriver> driver;
    platform::ThreadRef thread;
    platform::ThreadRef warningThread;
    std::string lastMessage;
};
StreamState& Stream() {
    static StreamState state;
    return state;
}

std::shared_ptr<platform::DspDriver> Driver() {
    StreamState& s = Stream();
    {
        std::lock_guard g(s.setupLock);
        if (s.driver) return s.driver;
    }
    // The stream runs on the open link's driver, which a test or tool may have chosen.
    if (auto link = DspLoDriver()) return link;
    if (auto backend = platform::GetDspDriverBackend()) return backend;
    // No controller at all: requests fail as they do on a board that is not open.
    return platform::NoDspBoard();
}

platform::ThreadRef IoTarget() {
    StreamState& s = Stream();
    {
        std::lock_guard g(s.setupLock);
        if (s.thread) return s.thread;
    }
    if (thread* io = processman.IoThread()) return io->Handle();
    return platform::CurrentThread();
}

void BusyAdd(int n) {
    StreamState& s = Stream();
    std::lock_guard g(s.busyLock);
    s.busy += n;
    if (s.busy == 0) s.busyDone.notify_all();
}

// Waits until no read is posted and no completion runs. On the stream's own thread the queued
// calls are run here instead. False when that did not happen in time.
thread_local bool inStreamRoutine = false;

bool WaitIdle() {
    StreamState& s = Stream();
    if (inStreamRoutine) return false;  // a handler stopping the stream: its own call is still busy
    const platform::ThreadRef target = IoTarget();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    if (target == platform::CurrentThread()) {
        for (;;) {
            {
                std::lock_guard g(s.busyLock);
                if (s.busy == 0) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (platform::RunQueuedCalls() == 0) platform::AlertableSleep(1);
        }
    }
    std::unique_lock g(s.busyLock);
    return s.busyDone.wait_until(g, deadline, [&] { return s.busy == 0; });
}

void StreamMessage(const char* line) {
    StreamState& s = Stream();
    {
        std::lock_guard g(s.setupLock);
        s.lastMessage = line;
    }
    OutputDebugPrintf("%s\n", line);
}

// The overflow warning goes to the GUI thread; the I/O thread never waits for the operator.
void PostOverflowWarning() {
    StreamState& s = Stream();
    platform::ThreadRef target;
    {
        std::lock_guard g(s.setupLock);
        target = s.warningThread;
    }
    if (!target && processman.Initialized()) target = processman.CoreThread();
    if (target)
        platform::QueueApc(target, [] { AskOk(kDspOverflowTitle, "%s", kDspOverflowText); });
}

void PostRead();

struct RoutineScope {
    bool outer = !inStreamRoutine;
    RoutineScope() { inStreamRoutine = true; }
    ~RoutineScope() {
        if (outer) inStreamRoutine = false;
        BusyAdd(-1);
    }
};

void ReadComplete(int entry, std::uint32_t error, std::size_t bytes) {
    RoutineScope scope;
    StreamState& s = Stream();
    if (!s.running.load()) return;
    if (s.priming.load() && error == platform::kDspErrorNotReady) {
        PostRead();
        return;
    }
    if (error != 0) {
        s.running.store(false);
        PostOverflowWarning();
        StreamMessage("OtCv56K: back off");
        return;
    }
    std::uint8_t* block = s.ringBase.load() + std::size_t(entry) * kDspBlockSize;
    if (DspHandlerFn raw = s.rawFn.load()) {
        if (bytes != kDspBlockSize) {
            s.running.store(false);
            StreamMessage("OtCv56K: bad data");
            return;
        }
        const std::uint32_t id = kBlockIdBase + std::uint32_t(entry);
        Store32(block + kDspRawMarkOffset, id);
        Store32(block + kDspRawMarkOffset + 4, id);
        raw(s.rawObject.load(), DspLoBlockFromId(Load32(block + kDspRawMarkOffset + 4)));
    } else {
        DspLoDispatchRecords(block);
    }
    PostRead();
}

// On the I/O thread.
void PostRead() {
    StreamState& s = Stream();
    if (!s.running.load()) return;
    const int entry = s.ringIndex;
    s.ringIndex = (s.ringIndex + 1) % kDspRingEntries;
    BusyAdd(1);
    const bool posted = Driver()->PostRead(
        s.ringBase.load() + std::size_t(entry) * kDspBlockSize, kDspBlockSize, 0, IoTarget(),
        [entry](std::uint32_t error, std::size_t bytes) { ReadComplete(entry, error, bytes); });
    if (!posted) BusyAdd(-1);
}

// On the I/O thread: primes the ring and starts the controller's stream.
void StartReads() {
    RoutineScope scope;
    StreamState& s = Stream();
    s.ringIndex = 0;
    s.priming.store(true);
    for (int i = 0; i < kDspPostedReads; ++i) PostRead();
    auto driver = Driver();
    for (int i = 0; i < kDspRingEntries; ++i) {
        std::size_t returned = 0;
        driver->Request(platform::kDspIoStartStream, nullptr, 0, nullptr, 0, returned);
        if (platform::AlertableWait(nullptr, 0) != platform::WaitResult::ApcRan) break;
    }
    s.priming.store(false);
}

void SendRequestList(const void* data, std::size_t size) {
    std::size_t returned = 0;
    if (!Driver()->Request(platform::kDspIoRequestList, data, size, nullptr, 0, returned) ||
        returned != 0)
        sys_abort("DspLo error");
}

}  // namespace

std::uint32_t DspHandlerObjectId(void* object) {
    if (!object) return 0;
    HandleTable& t = Handles();
    std::lock_guard g(t.lock);
    for (std::size_t i = 0; i < t.objects.size(); ++i)
        if (t.objects[i] == object) return std::uint32_t(i + 1);
    t.objects.push_back(object);
    return std::uint32_t(t.objects.size());
}

std::uint32_t DspHandlerFunctionId(DspHandlerFn fn) {
    if (!fn) return 0;
    HandleTable& t = Handles();
    std::lock_guard g(t.lock);
    for (std::size_t i = 0; i < t.functions.size(); ++i)
        if (t.functions[i] == fn) return std::uint32_t(i + 1);
    t.functions.push_back(fn);
    return std::uint32_t(t.functions.size());
}

void* DspHandlerObject(std::uint32_t id) {
    HandleTable& t = Handles();
    std::lock_guard g(t.lock);
    return id >= 1 && id <= t.objects.size() ? t.objects[id - 1] : nullptr;
}

DspHandlerFn DspHandlerFunction(std::uint32_t id) {
    HandleTable& t = Handles();
    std::lock_guard g(t.lock);
    return id >= 1 && id <= t.functions.size() ? t.functions[id - 1] : nullptr;
}

std::size_t DspDescriptorFieldSize(const std::uint8_t* d) {
    if (!d) return 0;
    std::size_t k = 0;
    while (d[k] != 0) k += (d[k] == 9 || d[k] == 10) ? 3 : 1;
    return (k + 4) & ~std::size_t{3};
}

void DspDataRequestList::Add(void* object, DspHandlerFn fn, std::uint32_t address,
                             std::uint32_t count) {
    AddDescribed(object, fn, address, count, kDefaultDescriptor);
}

void DspDataRequestList::AddDescribed(void* object, DspHandlerFn fn, std::uint32_t address,
                                      std::uint32_t count, const std::uint8_t* descriptor) {
    const std::size_t field = DspDescriptorFieldSize(descriptor);
    auto grown = std::make_unique<std::uint8_t[]>(size_ + field + 24);
    if (size_) std::memcpy(grown.get(), buffer_.get(), size_);
    std::uint8_t* r = grown.get() + size_;
    Store32(r, std::uint32_t(field + kDspRecordHeader));
    Store32(r + 4, DspHandlerObjectId(object));
    Store32(r + 8, DspHandlerFunctionId(fn));
    Store32(r + 12, address);
    Store32(r + 16, count);
    std::memset(r + kDspRecordHeader, 0, field + 4);
    if (field) {
        std::size_t k = 0;
        while (descriptor[k] != 0) k += (descriptor[k] == 9 || descriptor[k] == 10) ? 3 : 1;
        std::memcpy(r + kDspRecordHeader, descriptor, k);
    }
    buffer_ = std::move(grown);
    size_ += field + kDspRecordHeader;
}

void DspDataRequestList::AddTemplate(void* object, DspHandlerFn fn, std::uint32_t address,
                                     std::uint32_t count, const std::uint8_t* templ,
                                     const std::uint16_t* values) {
    std::vector<std::uint8_t> d;
    std::size_t i = 0;
    while (templ[i] != 0) {
        const std::uint8_t b = templ[i];
        if (b == 9 || b == 10) {
            d.insert(d.end(), {b, templ[i + 1], templ[i + 2]});
            i += 3;
        } else if (b == 0xFE || b == 0xFF) {
            const std::uint16_t v = *values++;
            d.insert(d.end(),
                     {std::uint8_t(b == 0xFE ? 9 : 10), std::uint8_t(v), std::uint8_t(v >> 8)});
            ++i;
        } else {
            d.push_back(b);
            ++i;
        }
    }
    d.push_back(0);
    AddDescribed(object, fn, address, count, d.data());
}

void DspLoStartData() {
    StreamState& s = Stream();
    if (s.running.load()) return;
    // Reads left posted by an error stop would write into the entries about to be posted again.
    bool idle;
    {
        std::lock_guard g(s.busyLock);
        idle = s.busy == 0;
    }
    if (!idle) {
        Driver()->CancelReads();
        if (!WaitIdle()) return;
    }
    if (!s.ring) {
        s.ring = std::make_unique<std::uint8_t[]>(kDspRingEntries * kDspBlockSize);
        s.ringBase.store(s.ring.get());
    }
    s.running.store(true);
    BusyAdd(1);
    if (!platform::QueueApc(IoTarget(), [] { StartReads(); })) {
        BusyAdd(-1);
        s.running.store(false);
    }
}

void DspLoStopData() {
    StreamState& s = Stream();
    s.running.store(false);
    auto driver = Driver();
    std::size_t returned = 0;
    driver->Request(platform::kDspIoStopStream, nullptr, 0, nullptr, 0, returned);
    if (s.ring) {
        driver->CancelReads();
        // A ring still in use by a completion stays until the next stop.
        if (WaitIdle()) {
            s.ringBase.store(nullptr);
            s.ring.reset();
        }
    }
    s.rawFn.store(nullptr);
    SendRequestList(nullptr, 0);
}

void DspLoSetRawHandler(void* object, DspHandlerFn fn) {
    StreamState& s = Stream();
    DspLoStopData();
    s.rawObject.store(object);
    s.rawFn.store(fn);
    DspLoStartData();
}

void DspLoSetRequestList(const DspDataRequestList& list) {
    if (Stream().rawFn.load()) DspLoStopData();
    static const std::uint8_t zero[4] = {};
    SendRequestList(list.Data() ? list.Data() : zero, list.Size() + 4);
    DspLoStartData();
}

void DspLoDispatchRecords(const std::uint8_t* block) {
    std::size_t at = 0;
    while (at + 4 <= kDspBlockSize) {
        const std::uint32_t length = Load32(block + at) & ~3u;
        if (length == 0) break;
        if (length < kDspRecordHeader || at + length > kDspBlockSize) break;
        if (const std::uint32_t fnId = Load32(block + at + 8)) {
            if (DspHandlerFn fn = DspHandlerFunction(fnId))
                fn(DspHandlerObject(Load32(block + at + 4)),
                   length == kDspRecordHeader ? nullptr : block + at + kDspRecordHeader);
        }
        at += length;
    }
}

bool DspLoStreamRunning() { return Stream().running.load(); }
bool DspLoStreamPriming() { return Stream().priming.load(); }

const std::uint8_t* DspLoBlockFromId(std::uint32_t id) {
    std::uint8_t* base = Stream().ringBase.load();
    if (!base || id < kBlockIdBase || id >= kBlockIdBase + kDspRingEntries) return nullptr;
    return base + std::size_t(id - kBlockIdBase) * kDspBlockSize;
}

void DspLoSetStreamDriver(std::shared_ptr<platform::DspDriver> driver) {
    std::lock_guard g(Stream().setupLock);
    Stream().driver = std::move(driver);
}

void DspLoSetStreamThread(platform::ThreadRef thread) {
    std::lock_guard g(Stream().setupLock);
    Stream().thread = std::move(thread);
}

void DspLoSetWarningThread(platform::ThreadRef thread) {
    std::lock_guard g(Stream().setupLock);
    Stream().warningThread = std::move(thread);
}

std::string DspLoLastStreamMessage() {
    std::lock_guard g(Stream().setupLock);
    return Stream().lastMessage;
}
