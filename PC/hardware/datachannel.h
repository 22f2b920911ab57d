// Data channels: a channel owns a ring of frame buffers split into line sub-buffers; a writer
// fills one sub-buffer after the other and every sink registered for the event that happened
// (end of line, end of frame) is called back synchronously on the writer's thread. A source owns
// the channels of one producer. Everything runs on the core thread, without locks.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "System/filename.h"

class Timer;
class filehand;
class ListSet;
class parmlist;
class DataSink;
class DataSource;

// Event types; anything outside 0..5 acts as 0.
enum DataEventType : std::int32_t {
    devtAny = 0,
    devtEndOfLine = 3,
    devtEndOfFrame = 4,
};

// One buffer of a channel (also the form a frame descriptor copies).
struct DataBufferRecord {
    void* data = nullptr;
    std::int32_t direction = 0;  // +1 upward, -1 downward, 0 one sub-buffer and move on
    std::int32_t subBufferCount = 0;
    std::int32_t valuesPerSubBuffer = 0;
    std::int32_t firstFilled = -1;
    std::int32_t lastFilled = -1;
};

// The current buffer's record and, when it matches in size and holds data, the previous one's.
struct DataFrameInfo {
    DataBufferRecord buffers[2];
};

class DataChannel {
public:
    static constexpr int kEventTypes = 6;

    // No buffers, type 0, alternating.
    DataChannel();
    // One buffer over the given data (adopted: freed with the channel unless forgotten), type 5.
    DataChannel(void* data, std::int32_t values, std::int32_t subBuffers);
    // An image channel: type 5, alternating.
    DataChannel(std::int32_t values, std::int32_t subBuffers, std::int32_t buffers);
    DataChannel(std::int32_t type, std::int32_t values, std::int32_t subBuffers,
                std::int32_t buffers, bool alternate);
    virtual ~DataChannel();
    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;

    // A negative buffer index means the current buffer (not in BufferBytes and ForgetBuffer).
    virtual void* Buffer(std::int32_t i = -1) const;
    virtual std::int32_t BufferBytes(std::int32_t i) const;
    virtual void GetFrameInfo(DataFrameInfo& info) const;
    virtual std::int32_t FirstFilled(std::int32_t i = -1) const;
    virtual void* LatestFullBuffer() const;
    virtual std::int32_t LastFilled(std::int32_t i = -1) const;
    virtual std::int32_t FilledCount(std::int32_t i = -1) const;
    virtual void* SubBuffer(std::int32_t s, std::int32_t i = -1) const;
    virtual std::int32_t SubBufferBytes(std::int32_t i = -1) const;
    virtual std::int32_t SubBufferCount(std::int32_t i = -1) const;
    virtual std::int32_t ValuesPerSubBuffer(std::int32_t i = -1) const;
    virtual std::int32_t ElementSize() const;
    virtual void ForgetBuffer(std::int32_t i);

    bool IsValidBuffer(std::int32_t i) const;
    static std::int32_t EventIndex(std::int32_t type);
    static std::int32_t ElementSizeOf(std::int32_t type);

    // Registries.
    bool Register(DataSink* sink, std::int32_t type);
    void UnRegister(DataSink* sink, std::int32_t type);
    bool IsRegistered(const DataSink* sink, std::int32_t type) const;
    std::int32_t GetNumRegistered() const;
    void NotifyRegisteredObservers(std::int32_t type);
    void CancelAllRegistrations();
    void NewDataHandler(bool suppress = false);

    // Writing.
    void WriteSubBuffer(const void* data);
    void Advance();

    // The line generator: one sine line per tick of a timer on the core thread.
    void SimulatePeriodicData(double period, bool reset);
    void StopSimulatePeriodicData();
    void WriteSimulatedData();
    bool IsSimulating() const { return timer_ != nullptr; }

    DataSource* Source() const { return source_; }
    void SetSource(DataSource* source) { source_ = source; }
    std::int32_t DataType() const { return type_; }
    std::int32_t CurrentBuffer() const { return curBuffer_; }
    std::int32_t CurrentSubBuffer() const { return curSubBuffer_; }
    std::int32_t DirectionFactor() const { return directionFactor_; }
    std::int32_t BufferCount() const { return bufferCount_; }
    std::int32_t Direction(std::int32_t i = -1) const;

    bool logging = true;

protected:
    // Makes the records; data null allocates every buffer, else buffer 0 adopts it.
    void Init(std::int32_t values, std::int32_t subBuffers, void* data);
    void* AllocBuffer(std::int32_t i);

private:
    std::int32_t Index(std::int32_t i) const { return i < 0 ? curBuffer_ : i; }
    const DataBufferRecord* Record(std::int32_t i) const;
    void MoveToNextBuffer(std::int32_t direction, std::int32_t endSubBuffer);
    void Enlist();

    std::vector<DataBufferRecord> records_;
    DataSource* source_ = nullptr;
    std::int32_t curBuffer_ = 0;
    std::int32_t curSubBuffer_ = 0;
    std::int32_t directionFactor_ = -1;
    std::int32_t bufferCount_ = 0;
    std::int32_t type_ = 0;
    std::unique_ptr<Timer> timer_;
    std::uint32_t serial_ = 0;
    std::set<DataSink*> registries_[kEventTypes];
};

class DataSink {
public:
    struct Registration {
        DataChannel* channel;
        DataSource* source;
    };

    DataSink();
    virtual ~DataSink();
    DataSink(const DataSink&) = delete;
    DataSink& operator=(const DataSink&) = delete;

    bool Register(DataChannel* channel, std::int32_t type);
    void UnRegister(DataChannel* channel, std::int32_t type);
    bool IsRegistered(const DataChannel* channel) const;
    void CancelRegistrations();
    virtual void DataEvent(DataChannel* channel, std::int32_t type);

    const std::vector<Registration>& Registrations() const { return records_; }

    bool logging = true;

private:
    std::vector<Registration> records_;
};

class DataSource {
public:
    DataSource();
    DataSource(std::int32_t values, std::int32_t subBuffers, std::int32_t buffers);
    DataSource(std::int32_t type, std::int32_t values, std::int32_t subBuffers,
               std::int32_t buffers, bool alternate);
    // A source over a data file: one channel per image, over the file's own data blocks. A file
    // without usable header lists gives a source without file and channels.
    explicit DataSource(const FileName& file);
    virtual ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    DataChannel* Channel(std::int32_t i) const;
    std::int32_t ChannelCount() const { return static_cast<std::int32_t>(channels_.size()); }
    // The channel that slot i held is deleted; a channel for no slot (i < 0) too.
    void SetChannel(std::int32_t i, std::unique_ptr<DataChannel> channel);
    DataChannel* MakeChannel(std::int32_t i, std::int32_t type, std::int32_t values,
                             std::int32_t subBuffers, std::int32_t buffers, bool alternate);
    DataChannel* MakeImageChannel(std::int32_t i, std::int32_t values, std::int32_t subBuffers,
                                  std::int32_t buffers);
    DataChannel* MakeDataChannel(std::int32_t i, void* data, std::int32_t values,
                                 std::int32_t subBuffers);
    void DeleteChannel(std::int32_t i);

    bool Register(DataSink* sink, std::int32_t i);
    void UnRegister(DataSink* sink, std::int32_t i);
    void CancelRegistrations();

    // The open file's header list set, else the one stored here (not owned).
    ::ListSet* ListSet() const;
    void SetListSet(::ListSet* lists);
    // The header list of image i, null without a list set.
    parmlist* ImageHeader(std::int32_t i) const;
    // Writes the source to its file ("tmp.tmp" when it has none); the file gets a copy of each
    // channel's current buffer. False when the file could not be written.
    bool Save();
    filehand* File() const { return file_.get(); }
    const FileName& FileNameOf() const { return fileName_; }

    // -1 when channel i does not exist.
    std::int32_t Lines(std::int32_t i, std::int32_t buffer = -1) const;
    std::int32_t SamplesPerLine(std::int32_t i, std::int32_t buffer = -1) const;

    bool logging = true;

private:
    std::vector<std::unique_ptr<DataChannel>> channels_;
    FileName fileName_;
    std::unique_ptr<filehand> file_;
    ::ListSet* listSet_ = nullptr;
};

// The sources opened on files, from start-up to exit.
void FileDataSourcesInit();
void FileDataSourcesClose();  // deletes every source still open
// Makes a source on the file and adds it (a file without usable headers gives a source without
// channels).
DataSource* OpenFileDataSource(const FileName& file);
DataSource* OpenFileDataSource(const DirName& dir, const FileBase& file);
DataSource* OpenFileDataSource(const char* path);
// Removes the source from the set and deletes it; false when it is not in the set.
bool CloseFileDataSource(DataSource* source);
std::int32_t FileDataSourceCount();

class ImageDataSource : public DataSource {
public:
    explicit ImageDataSource(const char* name);
    ImageDataSource(std::int32_t values, std::int32_t subBuffers, std::int32_t channels,
                    std::int32_t buffers);
    bool imageLogging = true;
};

class SPMDataSource : public ImageDataSource {
public:
    SPMDataSource(std::int32_t values, std::int32_t subBuffers, std::int32_t channels,
                  std::int32_t buffers);
    bool spmLogging = true;
};
