#include "PC/hardware/datachannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "PC/datafiles/filehand.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/heap.h"
#include "System/timer.h"

namespace {

// Pointers in log texts print as their low 32 bits.
unsigned Low32(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

// Channels alive now, by serial number: a generator tick runs in its own fiber and may start
// after its channel was deleted, so the tick carries the number, never the address.
std::map<std::uint32_t, DataChannel*>& LiveChannels() {
    static std::map<std::uint32_t, DataChannel*> live;
    return live;
}
std::uint32_t g_nextSerial = 1;

void SimulationTick(std::int32_t serial) {
    auto& live = LiveChannels();
    auto it = live.find(static_cast<std::uint32_t>(serial));
    if (it != live.end() && it->second->IsSimulating()) it->second->WriteSimulatedData();
}

}  // namespace

// ---- DataChannel -------------------------------------------------------------------------------

void DataChannel::Enlist() {
    serial_ = g_nextSerial++;
    LiveChannels()[serial_] = this;
}

DataChannel::DataChannel() { Enlist(); }

DataChannel::DataChannel(void* data, std::int32_t values, std::int32_t subBuffers)
    : directionFactor_(0), bufferCount_(1), type_(5) {
    Enlist();
    Init(values, subBuffers, data);
}

DataChannel::DataChannel(std::int32_t values, std::int32_t subBuffers, std::int32_t buffers)
    : DataChannel(5, values, subBuffers, buffers, true) {}

DataChannel::DataChannel(std::int32_t type, std::int32_t values, std::int32_t subBuffers,
                         std::int32_t buffers, bool alternate)
    : directionFactor_(alternate ? -1 : 1), bufferCount_(buffers == 0 ? 1 : buffers), type_(type) {
    Enlist();
    Init(values, subBuffers, nullptr);
}

DataChannel::~DataChannel() {
    CancelAllRegistrations();
    timer_.reset();
    for (auto& r : records_) HeapFree(r.data);
    LiveChannels().erase(serial_);
}

void DataChannel::Init(std::int32_t values, std::int32_t subBuffers, void* data) {
    if (bufferCount_ < 0) bufferCount_ = 0;
    if (subBuffers == 0) subBuffers = values;
    records_.assign(static_cast<std::size_t>(bufferCount_), DataBufferRecord{});
    for (std::int32_t i = 0; i < bufferCount_; ++i) {
        DataBufferRecord& r = records_[static_cast<std::size_t>(i)];
        r.direction = 1;
        r.subBufferCount = subBuffers;
        r.valuesPerSubBuffer = values;
        r.firstFilled = r.lastFilled = -1;
        r.data = (data && i == 0) ? data : AllocBuffer(i);
    }
}

void* DataChannel::AllocBuffer(std::int32_t i) {
    const DataBufferRecord& r = records_[static_cast<std::size_t>(i)];
    const std::int64_t bytes =
        static_cast<std::int64_t>(ElementSize()) * r.valuesPerSubBuffer * r.subBufferCount;
    if (bytes <= 0) return nullptr;
    return HeapNew(static_cast<std::size_t>(bytes), heap::Default());
}

const DataBufferRecord* DataChannel::Record(std::int32_t i) const {
    i = Index(i);
    if (i < 0 || i >= bufferCount_ || i >= static_cast<std::int32_t>(records_.size()))
        return nullptr;
    return &records_[static_cast<std::size_t>(i)];
}

bool DataChannel::IsValidBuffer(std::int32_t i) const {
    if (i < 0 || i >= bufferCount_ || i >= static_cast<std::int32_t>(records_.size())) return false;
    return records_[static_cast<std::size_t>(i)].data != nullptr;
}

void* DataChannel::Buffer(std::int32_t i) const {
    i = Index(i);
    return IsValidBuffer(i) ? records_[static_cast<std::size_t>(i)].data : nullptr;
}

std::int32_t DataChannel::BufferBytes(std::int32_t i) const {
    if (!IsValidBuffer(i)) return 0;
    return SubBufferBytes(i) * SubBufferCount(i);
}

std::int32_t DataChannel::SubBufferBytes(std::int32_t i) const {
    i = Index(i);
    if (!IsValidBuffer(i)) return 0;
    return ElementSize() * records_[static_cast<std::size_t>(i)].valuesPerSubBuffer;
}

std::int32_t DataChannel::SubBufferCount(std::int32_t i) const {
    i = Index(i);
    return IsValidBuffer(i) ? records_[static_cast<std::size_t>(i)].subBufferCount : 0;
}

std::int32_t DataChannel::ValuesPerSubBuffer(std::int32_t i) const {
    i = Index(i);
    return IsValidBuffer(i) ? records_[static_cast<std::size_t>(i)].valuesPerSubBuffer : 0;
}

std::int32_t DataChannel::FirstFilled(std::int32_t i) const {
    i = Index(i);
    return IsValidBuffer(i) ? records_[static_cast<std::size_t>(i)].firstFilled : -1;
}

std::int32_t DataChannel::LastFilled(std::int32_t i) const {
    i = Index(i);
    return IsValidBuffer(i) ? records_[static_cast<std::size_t>(i)].lastFilled : -1;
}

std::int32_t DataChannel::FilledCount(std::int32_t i) const {
    i = Index(i);
    if (!IsValidBuffer(i)) return 0;
    const DataBufferRecord& r = records_[static_cast<std::size_t>(i)];
    return r.lastFilled >= 0 ? r.lastFilled - r.firstFilled + 1 : 0;
}

std::int32_t DataChannel::Direction(std::int32_t i) const {
    const DataBufferRecord* r = Record(i);
    return r ? r->direction : 0;
}

void* DataChannel::SubBuffer(std::int32_t s, std::int32_t i) const {
    i = Index(i);
    if (!IsValidBuffer(i)) return nullptr;
    const DataBufferRecord& r = records_[static_cast<std::size_t>(i)];
    if (s < 0 || s >= r.subBufferCount) return nullptr;
    return static_cast<char*>(r.data) +
           static_cast<std::size_t>(s) * static_cast<std::size_t>(SubBufferBytes(i));
}

std::int32_t DataChannel::ElementSizeOf(std::int32_t type) {
    if (type >= 1 && type <= 4) return 1;
    if (type >= 5 && type <= 8) return 2;
    if (type == 9 || type == 10) return 3;
    if (type >= 11 && type <= 16) return 4;
    if (type == 17 || type == 18) return 8;
    return 0;
}

std::int32_t DataChannel::ElementSize() const { return ElementSizeOf(type_); }

void DataChannel::ForgetBuffer(std::int32_t i) {
    if (i >= 0 && i < static_cast<std::int32_t>(records_.size()))
        records_[static_cast<std::size_t>(i)].data = nullptr;
}

void DataChannel::GetFrameInfo(DataFrameInfo& info) const {
    info = DataFrameInfo{};
    const DataBufferRecord* cur = Record(-1);
    if (cur) info.buffers[0] = *cur;
    if (bufferCount_ <= 0) return;
    const std::int32_t prev = curBuffer_ == 0 ? bufferCount_ - 1 : curBuffer_ - 1;
    const DataBufferRecord* p = Record(prev);
    if (p && cur && p->subBufferCount == cur->subBufferCount &&
        p->valuesPerSubBuffer == cur->valuesPerSubBuffer && FilledCount(prev) > 0)
        info.buffers[1] = *p;
}

void* DataChannel::LatestFullBuffer() const {
    if (IsValidBuffer(curBuffer_) && FilledCount(curBuffer_) == SubBufferCount(curBuffer_))
        return Buffer(curBuffer_);
    if (bufferCount_ <= 0) return nullptr;
    const std::int32_t prev = curBuffer_ == 0 ? bufferCount_ - 1 : curBuffer_ - 1;
    if (IsValidBuffer(prev) && FilledCount(prev) == SubBufferCount(prev)) return Buffer(prev);
    return nullptr;
}

// ---- Registries --------------------------------------------------------------------------------

std::int32_t DataChannel::EventIndex(std::int32_t type) {
    return (type >= 0 && type < kEventTypes) ? type : 0;
}

bool DataChannel::Register(DataSink* sink, std::int32_t type) {
    if (logging)
        Debug("DataChannel::Register(...) called. dataSink: %x, dataEvent: %d\n", Low32(sink),
              static_cast<int>(type));
    const std::int32_t t = EventIndex(type);
    if (registries_[t].count(sink)) {
        SayError("DataSink observer already registered. %x\n", Low32(sink));
        return false;
    }
    registries_[t].insert(sink);
    registries_[0].insert(sink);
    return true;
}

void DataChannel::UnRegister(DataSink* sink, std::int32_t type) {
    const std::int32_t t = EventIndex(type);
    if (t == 0) {
        for (auto& r : registries_) r.erase(sink);
    } else {
        registries_[t].erase(sink);
    }
}

bool DataChannel::IsRegistered(const DataSink* sink, std::int32_t type) const {
    return registries_[EventIndex(type)].count(const_cast<DataSink*>(sink)) != 0;
}

std::int32_t DataChannel::GetNumRegistered() const {
    return static_cast<std::int32_t>(registries_[0].size());
}

void DataChannel::NotifyRegisteredObservers(std::int32_t type) {
    const std::int32_t t = EventIndex(type);
    // A sink may unregister itself (or another) from its call-back: walk a copy and skip sinks
    // that left meanwhile.
    const std::vector<DataSink*> sinks(registries_[t].begin(), registries_[t].end());
    for (DataSink* sink : sinks)
        if (registries_[t].count(sink)) sink->DataEvent(this, t);
}

void DataChannel::CancelAllRegistrations() {
    const std::vector<DataSink*> sinks(registries_[0].begin(), registries_[0].end());
    for (DataSink* sink : sinks) sink->UnRegister(this, 0);
    for (auto& r : registries_) r.clear();
}

void DataChannel::NewDataHandler(bool suppress) {
    if (!suppress) NotifyRegisteredObservers(devtAny);
}

// ---- Writing -----------------------------------------------------------------------------------

void DataChannel::MoveToNextBuffer(std::int32_t direction, std::int32_t endSubBuffer) {
    curBuffer_ = curBuffer_ + 1 >= bufferCount_ ? 0 : curBuffer_ + 1;
    DataBufferRecord& n = records_[static_cast<std::size_t>(curBuffer_)];
    n.direction = direction;
    n.firstFilled = n.lastFilled = -1;
    if (direction > 0) {
        curSubBuffer_ = 0;
    } else if (direction < 0) {
        curSubBuffer_ = n.subBufferCount - 1;
    } else {
        curSubBuffer_ = endSubBuffer;
    }
    // A next buffer of fewer lines: stay inside it.
    if (curSubBuffer_ >= n.subBufferCount) curSubBuffer_ = std::max(0, n.subBufferCount - 1);
}

void DataChannel::Advance() {
    if (curBuffer_ < 0 || curBuffer_ >= static_cast<std::int32_t>(records_.size())) return;
    DataBufferRecord& r = records_[static_cast<std::size_t>(curBuffer_)];
    const std::int32_t s = curSubBuffer_;
    const std::int32_t last = r.subBufferCount - 1;
    if (r.direction > 0) {
        r.lastFilled = s;
        if (s == 0) r.firstFilled = 0;
        if (s >= last) {
            const std::int32_t d = r.direction * directionFactor_;
            // Turning downward keeps the sub-buffer where this buffer ended.
            MoveToNextBuffer(d, s);
            if (d < 0)
                curSubBuffer_ = std::min(
                    s,
                    std::max(0, records_[static_cast<std::size_t>(curBuffer_)].subBufferCount - 1));
        } else {
            ++curSubBuffer_;
        }
    } else if (r.direction < 0) {
        r.firstFilled = s;
        if (s >= last) r.lastFilled = last;
        if (s <= 0) {
            const std::int32_t d = r.direction * directionFactor_;
            // Turning upward keeps the sub-buffer at 0.
            MoveToNextBuffer(d, s);
            if (d > 0) curSubBuffer_ = 0;
        } else {
            --curSubBuffer_;
        }
    } else {
        r.firstFilled = r.lastFilled = s;
        MoveToNextBuffer(r.direction * directionFactor_, 0);
        curSubBuffer_ = 0;
    }
}

void DataChannel::WriteSubBuffer(const void* data) {
    if (!data) return;
    const std::int32_t before = curBuffer_;
    void* dest = SubBuffer(curSubBuffer_, curBuffer_);
    const std::int32_t bytes = SubBufferBytes(curBuffer_);
    Advance();
    if (dest && bytes > 0) std::memcpy(dest, data, static_cast<std::size_t>(bytes));
    NotifyRegisteredObservers(devtEndOfLine);
    if (curBuffer_ != before) NotifyRegisteredObservers(devtEndOfFrame);
}

// ---- The generator -----------------------------------------------------------------------------

void DataChannel::SimulatePeriodicData(double period, bool reset) {
    if (records_.empty()) return;
    timer_.reset();
    if (reset) {
        curBuffer_ = 0;
        curSubBuffer_ = 0;
        if (void* b = Buffer(0))
            std::memset(b, 0, static_cast<std::size_t>(BufferBytes(0) / 2) * 2);
    }
    // Each tick runs as a new abortable fiber on the core thread.
    timer_ = std::make_unique<Timer>(new (heap::Default())
                                         BoundArgFnAction(nullptr, FnRef(&SimulationTick), 2,
                                                          ActionArgs::List(acNone, acInt), serial_),
                                     period);
    Debug("\ncreated period timer\n");
}

void DataChannel::StopSimulatePeriodicData() {
    if (!timer_) return;
    timer_->Cancel();
    timer_.reset();
}

void DataChannel::WriteSimulatedData() {
    const std::int32_t before = curBuffer_;
    Debug("\ncurBuffer = %d, curSubBuffer = %d\n", static_cast<int>(curBuffer_),
          static_cast<int>(curSubBuffer_));
    const std::int32_t n = ValuesPerSubBuffer(curBuffer_);
    if (auto* line = static_cast<std::int16_t*>(SubBuffer(curSubBuffer_, curBuffer_));
        line && n > 0) {
        for (std::int32_t i = 0; i < n; ++i)
            line[i] = static_cast<std::int16_t>(std::sin(2.0 * 3.1415926 / n * i) * 20.0 + 0.0);
    }
    Advance();
    if (timer_) {
        NotifyRegisteredObservers(devtEndOfLine);
        if (curBuffer_ != before) NotifyRegisteredObservers(devtEndOfFrame);
        // A sink may have stopped the generator from its call-back.
        if (timer_) timer_->Arm();
    }
}

// ---- DataSink ----------------------------------------------------------------------------------

DataSink::DataSink() = default;

DataSink::~DataSink() { CancelRegistrations(); }

bool DataSink::Register(DataChannel* channel, std::int32_t type) {
    if (!channel || !channel->Register(this, type)) return false;
    records_.push_back({channel, channel->Source()});
    return true;
}

void DataSink::UnRegister(DataChannel* channel, std::int32_t type) {
    if (!channel) return;
    channel->UnRegister(this, type);
    if (!channel->IsRegistered(this, 0))
        for (auto& r : records_)
            if (r.channel == channel) r.channel = nullptr;
}

bool DataSink::IsRegistered(const DataChannel* channel) const {
    if (!channel) return false;
    for (const auto& r : records_)
        if (r.channel == channel) return channel->IsRegistered(this, 0);
    return false;
}

void DataSink::CancelRegistrations() {
    for (const auto& r : records_)
        if (r.channel) r.channel->UnRegister(this, 0);
    records_.clear();
}

void DataSink::DataEvent(DataChannel*, std::int32_t type) {
    if (logging)
        Debug("DataSink::DataEvent() called: this = %x, event = %d\n", Low32(this),
              static_cast<int>(type));
}

// ---- DataSource --------------------------------------------------------------------------------

DataSource::DataSource() = default;

DataSource::DataSource(std::int32_t values, std::int32_t subBuffers, std::int32_t buffers) {
    MakeImageChannel(0, values, subBuffers, buffers);
}

DataSource::DataSource(std::int32_t type, std::int32_t values, std::int32_t subBuffers,
                       std::int32_t buffers, bool alternate) {
    MakeChannel(0, type, values, subBuffers, buffers, alternate);
}

DataSource::DataSource(const FileName& file) : fileName_(file) {
    auto handle = std::make_unique<filehand>(fileName_);
    handle->Open();
    ::ListSet* lists = handle->TakeFailed() ? nullptr : handle->GetPlists();
    if (lists == nullptr || lists->DataList(0) == nullptr || handle->ImageBlock(0) == nullptr)
        return;
    file_ = std::move(handle);
    for (int i = 0; i < filehand::kMaxDataLists && file_->ImageBlock(i) != nullptr; ++i)
        MakeDataChannel(i, file_->ImageBlock(i), file_->SamplesPerLine(i), file_->Lines(i));
}

DataSource::~DataSource() {
    CancelRegistrations();
    if (file_) {
        // Buffer 0 of a channel over the file belongs to the file; a channel's own buffer stays
        // the channel's even when Save gave the file a copy of it.
        for (std::int32_t i = 0; i < ChannelCount(); ++i) {
            DataChannel* c = channels_[static_cast<std::size_t>(i)].get();
            if (c && c->Buffer(0) != nullptr && c->Buffer(0) == file_->ImageBlock(i))
                c->ForgetBuffer(0);
        }
        file_.reset();
    }
    // First channel first.
    for (auto& c : channels_) c.reset();
}

DataChannel* DataSource::Channel(std::int32_t i) const {
    if (i < 0 || i >= ChannelCount()) return nullptr;
    return channels_[static_cast<std::size_t>(i)].get();
}

void DataSource::SetChannel(std::int32_t i, std::unique_ptr<DataChannel> channel) {
    if (i < 0) return;
    if (i >= ChannelCount()) channels_.resize(static_cast<std::size_t>(i) + 1);
    auto& slot = channels_[static_cast<std::size_t>(i)];
    slot = std::move(channel);
    if (slot) slot->SetSource(this);
}

DataChannel* DataSource::MakeChannel(std::int32_t i, std::int32_t type, std::int32_t values,
                                     std::int32_t subBuffers, std::int32_t buffers,
                                     bool alternate) {
    if (i < 0) return nullptr;
    SetChannel(i, std::make_unique<DataChannel>(type, values, subBuffers, buffers, alternate));
    return Channel(i);
}

DataChannel* DataSource::MakeImageChannel(std::int32_t i, std::int32_t values,
                                          std::int32_t subBuffers, std::int32_t buffers) {
    return MakeChannel(i, 5, values, subBuffers, buffers, true);
}

DataChannel* DataSource::MakeDataChannel(std::int32_t i, void* data, std::int32_t values,
                                         std::int32_t subBuffers) {
    if (i < 0) return nullptr;
    SetChannel(i, std::make_unique<DataChannel>(data, values, subBuffers));
    return Channel(i);
}

void DataSource::DeleteChannel(std::int32_t i) {
    if (i < 0 || i >= ChannelCount()) return;
    channels_[static_cast<std::size_t>(i)].reset();
}

bool DataSource::Register(DataSink* sink, std::int32_t i) {
    DataChannel* c = Channel(i);
    return c ? c->Register(sink, 0) : false;
}

void DataSource::UnRegister(DataSink* sink, std::int32_t i) {
    if (DataChannel* c = Channel(i)) c->UnRegister(sink, 0);
}

void DataSource::CancelRegistrations() {
    for (auto& c : channels_)
        if (c) c->CancelAllRegistrations();
}

std::int32_t DataSource::Lines(std::int32_t i, std::int32_t buffer) const {
    const DataChannel* c = Channel(i);
    return c ? c->SubBufferCount(buffer) : -1;
}

std::int32_t DataSource::SamplesPerLine(std::int32_t i, std::int32_t buffer) const {
    const DataChannel* c = Channel(i);
    return c ? c->ValuesPerSubBuffer(buffer) : -1;
}

::ListSet* DataSource::ListSet() const { return file_ ? file_->GetPlists() : listSet_; }

void DataSource::SetListSet(::ListSet* lists) {
    if (file_) {
        file_->SetPlists(lists);
    } else {
        listSet_ = lists;
    }
}

parmlist* DataSource::ImageHeader(std::int32_t i) const {
    ::ListSet* lists = ListSet();
    return lists ? lists->DataList(i) : nullptr;
}

bool DataSource::Save() {
    if (!file_) {
        // The file gets a copy of the header set and of each channel's current buffer, so that
        // every set and buffer keeps a single owner.
        ::ListSet* lists = listSet_ != nullptr ? CopyListSet(*listSet_) : nullptr;
        if (lists == nullptr) return false;
        auto file = std::make_unique<filehand>(FileName("tmp.tmp"));
        file->Clear().SetPlists(lists);
        for (std::int32_t i = 0; i < ChannelCount() && i < lists->Count(); ++i) {
            const DataChannel* c = channels_[static_cast<std::size_t>(i)].get();
            const std::int32_t bytes = c ? c->BufferBytes(c->CurrentBuffer()) : 0;
            if (bytes <= 0) continue;
            file->SelectList(lists->DataList(i));
            file->SetData(c->Buffer(), static_cast<std::size_t>(bytes));
        }
        file_ = std::move(file);
    }
    file_->Save();
    return file_->TakeError();
}

// ---- The sources opened on files ---------------------------------------------------------------

namespace {

std::set<DataSource*>* g_fileSources = nullptr;

}  // namespace

void FileDataSourcesInit() {
    if (!g_fileSources) g_fileSources = new std::set<DataSource*>;
}

void FileDataSourcesClose() {
    if (!g_fileSources) return;
    for (DataSource* s : *g_fileSources) delete s;
    delete g_fileSources;
    g_fileSources = nullptr;
}

DataSource* OpenFileDataSource(const FileName& file) {
    FileDataSourcesInit();
    auto* source = new DataSource(file);
    g_fileSources->insert(source);
    return source;
}

DataSource* OpenFileDataSource(const DirName& dir, const FileBase& file) {
    return OpenFileDataSource(FileName(dir, file));
}

DataSource* OpenFileDataSource(const char* path) {
    FileName name;
    name.Set(path ? path : "");
    return OpenFileDataSource(name);
}

bool CloseFileDataSource(DataSource* source) {
    if (!g_fileSources || !g_fileSources->erase(source)) return false;
    delete source;
    return true;
}

std::int32_t FileDataSourceCount() {
    return g_fileSources ? static_cast<std::int32_t>(g_fileSources->size()) : 0;
}

ImageDataSource::ImageDataSource(const char*) {}

ImageDataSource::ImageDataSource(std::int32_t values, std::int32_t subBuffers,
                                 std::int32_t channels, std::int32_t buffers)
    : DataSource(values, subBuffers, buffers) {
    for (std::int32_t i = 1; i < channels; ++i) MakeImageChannel(i, values, subBuffers, buffers);
}

SPMDataSource::SPMDataSource(std::int32_t values, std::int32_t subBuffers, std::int32_t channels,
                             std::int32_t buffers)
    : ImageDataSource(values, subBuffers, channels, buffers) {}
