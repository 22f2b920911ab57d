#include "platform/serial/simline.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace serial {

struct SimEnd {
    std::deque<uint8_t> input;  // bytes sent by the other end, not yet read here
    size_t capacity = 65536;
    bool dtr = false;
    bool rts = false;
    uint32_t forced = 0;
    size_t shortWrite = 0;
    bool shortWriteArmed = false;
    bool stalled = false;
    std::map<SimPort::Op, uint32_t> faults;
    LineSettings line;
};

struct SimLineState {
    std::mutex mutex;
    std::condition_variable changed;
    SimEnd ends[2];
};

namespace {

// Waits on the line until pred holds or ms pass (-1: no limit).
template <typename Pred>
bool WaitFor(SimLineState& s, std::unique_lock<std::mutex>& lock, int ms, Pred pred) {
    if (ms < 0) {
        s.changed.wait(lock, pred);
        return true;
    }
    return s.changed.wait_for(lock, std::chrono::milliseconds(ms), pred);
}

}  // namespace

std::pair<std::unique_ptr<SimPort>, std::unique_ptr<SimPort>> MakeSimLine() {
    auto state = std::make_shared<SimLineState>();
    std::unique_ptr<SimPort> a(new SimPort(state, 0));
    std::unique_ptr<SimPort> b(new SimPort(state, 1));
    return {std::move(a), std::move(b)};
}

SimPort::SimPort(std::shared_ptr<SimLineState> state, int side)
    : state_(std::move(state)), side_(side) {
    InitLine(state_->ends[side_].line);
}

SimPort::~SimPort() {
    // The lines of a closed end drop.
    std::lock_guard lock(state_->mutex);
    state_->ends[side_].dtr = state_->ends[side_].rts = false;
    state_->changed.notify_all();
}

bool SimPort::DtrOn() const {
    std::lock_guard lock(state_->mutex);
    return state_->ends[side_].dtr;
}

bool SimPort::RtsOn() const {
    std::lock_guard lock(state_->mutex);
    return state_->ends[side_].rts;
}

void SimPort::ForceInput(uint32_t msBit, bool on) {
    std::lock_guard lock(state_->mutex);
    auto& f = state_->ends[side_].forced;
    f = on ? (f | msBit) : (f & ~msBit);
}

size_t SimPort::Pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->ends[side_].input.size();
}

void SimPort::SetInputCapacity(size_t bytes) {
    std::lock_guard lock(state_->mutex);
    state_->ends[side_].capacity = bytes;
    state_->changed.notify_all();
}

void SimPort::ScriptShortWrite(size_t bytes) {
    std::lock_guard lock(state_->mutex);
    state_->ends[side_].shortWrite = bytes;
    state_->ends[side_].shortWriteArmed = true;
}

void SimPort::FailNext(Op op, uint32_t error) {
    std::lock_guard lock(state_->mutex);
    state_->ends[side_].faults[op] = error;
}

LineSettings SimPort::AppliedLine() const {
    std::lock_guard lock(state_->mutex);
    return state_->ends[side_].line;
}

uint32_t SimPort::TakeFault(Op op) {
    auto& faults = state_->ends[side_].faults;
    auto it = faults.find(op);
    if (it == faults.end()) return 0;
    uint32_t error = it->second;
    faults.erase(it);
    return error;
}

uint32_t SimPort::DoSetLine(const LineSettings& line) {
    std::lock_guard lock(state_->mutex);
    if (uint32_t e = TakeFault(Op::SetLine)) return e;
    state_->ends[side_].line = line;
    return 0;
}

uint32_t SimPort::DoReadSome(uint8_t* buffer, size_t count, size_t& got) {
    std::lock_guard lock(state_->mutex);
    got = 0;
    if (uint32_t e = TakeFault(Op::Read)) return e;
    auto& in = state_->ends[side_].input;
    while (got < count && !in.empty()) {
        buffer[got++] = in.front();
        in.pop_front();
    }
    if (got) state_->changed.notify_all();
    return 0;
}

uint32_t SimPort::DoWaitReadable(int ms, bool& ready) {
    std::unique_lock lock(state_->mutex);
    auto& in = state_->ends[side_].input;
    ready = WaitFor(*state_, lock, ms, [&] { return !in.empty(); });
    return 0;
}

uint32_t SimPort::DoWriteSome(const uint8_t* buffer, size_t count, size_t& put) {
    std::lock_guard lock(state_->mutex);
    put = 0;
    auto& me = state_->ends[side_];
    if (uint32_t e = TakeFault(Op::Write)) return e;
    auto& out = state_->ends[1 - side_];
    size_t limit = count;
    if (me.shortWriteArmed) {
        me.shortWriteArmed = false;
        // The write ends after this part, as a time-out would end it.
        me.stalled = me.shortWrite < count;
        limit = std::min(limit, me.shortWrite);
    }
    while (put < limit && out.input.size() < out.capacity) out.input.push_back(buffer[put++]);
    if (put) state_->changed.notify_all();
    return 0;
}

uint32_t SimPort::DoWaitWritable(int ms, bool& ready) {
    std::unique_lock lock(state_->mutex);
    auto& me = state_->ends[side_];
    if (me.stalled) {
        me.stalled = false;
        ready = false;
        return 0;
    }
    auto& out = state_->ends[1 - side_];
    ready = WaitFor(*state_, lock, ms, [&] { return out.input.size() < out.capacity; });
    return 0;
}

uint32_t SimPort::DoEscape(uint32_t function) {
    std::lock_guard lock(state_->mutex);
    if (uint32_t e = TakeFault(Op::Escape)) return e;
    auto& me = state_->ends[side_];
    if (function == EscSetDtr || function == EscClrDtr)
        me.dtr = function == EscSetDtr;
    else
        me.rts = function == EscSetRts;
    state_->changed.notify_all();
    return 0;
}

uint32_t SimPort::DoModemStatus(uint32_t& status) {
    std::lock_guard lock(state_->mutex);
    status = 0;
    if (uint32_t e = TakeFault(Op::ModemStatus)) return e;
    const auto& peer = state_->ends[1 - side_];
    if (peer.rts) status |= MsCtsOn;
    if (peer.dtr) status |= MsDsrOn | MsRlsdOn;
    status |= state_->ends[side_].forced;
    return 0;
}

uint32_t SimPort::DoPurge(uint32_t flags) {
    std::lock_guard lock(state_->mutex);
    if (uint32_t e = TakeFault(Op::Purge)) return e;
    // Nothing is held on the way out: written bytes are already at the other end.
    if (flags & (PurgeRxClear | PurgeRxAbort)) state_->ends[side_].input.clear();
    state_->changed.notify_all();
    return 0;
}

}  // namespace serial
