#include "PC/hardware/datachannel.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "System/tests/instrumentroot.h"
#include "System/timer.h"

namespace {

// A sink that records what it hears, and where the channel's write position was then.
class RecordingSink : public DataSink {
public:
    struct Heard {
        DataChannel* channel;
        std::int32_t type;
        std::int32_t buffer;
    };
    void DataEvent(DataChannel* channel, std::int32_t type) override {
        heard.push_back({channel, type, channel->CurrentBuffer()});
    }
    int Count(std::int32_t type) const {
        int n = 0;
        for (const auto& h : heard) n += h.type == type;
        return n;
    }
    std::vector<Heard> heard;
};

// Collects every say box.
class SayCatcher {
public:
    SayCatcher() {
        previous_ = SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            return true;
        });
    }
    ~SayCatcher() { SetMessageBoxAnswerHook(previous_); }
    std::vector<std::string> texts;

private:
    MessageBoxAnswerHook previous_;
};

std::string Hex(const void* p) {
    char b[32];
    std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)));
    return b;
}

}  // namespace

// ---- Sizes and indexes --------------------------------------------------------------------------

TEST(DataChannelLayout, ElementSizesByTypeCode) {
    const std::pair<int, int> table[] = {{0, 0},  {1, 1},  {4, 1},  {5, 2},  {8, 2},
                                         {9, 3},  {10, 3}, {11, 4}, {16, 4}, {17, 8},
                                         {18, 8}, {19, 0}, {-1, 0}};
    for (auto [type, size] : table) EXPECT_EQ(DataChannel::ElementSizeOf(type), size) << type;
}

TEST(DataChannelLayout, EventIndexFoldsUnknownTypesToAny) {
    EXPECT_EQ(DataChannel::EventIndex(3), 3);
    EXPECT_EQ(DataChannel::EventIndex(5), 5);
    EXPECT_EQ(DataChannel::EventIndex(6), 0);
    EXPECT_EQ(DataChannel::EventIndex(-1), 0);
}

TEST(DataChannelLayout, ImageChannelSizesAndDefaults) {
    DataChannel c(128, 16, 3);
    EXPECT_EQ(c.DataType(), 5);
    EXPECT_EQ(c.DirectionFactor(), -1);
    EXPECT_EQ(c.BufferCount(), 3);
    EXPECT_EQ(c.SubBufferBytes(), 256);
    EXPECT_EQ(c.BufferBytes(2), 256 * 16);
    EXPECT_EQ(c.SubBufferCount(1), 16);
    EXPECT_EQ(c.ValuesPerSubBuffer(), 128);
    EXPECT_EQ(c.FirstFilled(), -1);
    EXPECT_EQ(c.LastFilled(), -1);
    EXPECT_EQ(c.FilledCount(), 0);
    EXPECT_EQ(static_cast<char*>(c.SubBuffer(3, 1)) - static_cast<char*>(c.Buffer(1)), 3 * 256);
    EXPECT_EQ(c.LatestFullBuffer(), nullptr);
}

TEST(DataChannelLayout, ZeroCountsMeanSquareFramesAndOneBuffer) {
    DataChannel c(9, 32, 0, 0, false);
    EXPECT_EQ(c.DirectionFactor(), 1);
    EXPECT_EQ(c.BufferCount(), 1);
    EXPECT_EQ(c.SubBufferCount(), 32);
    EXPECT_EQ(c.SubBufferBytes(), 3 * 32);
}

TEST(DataChannelLayout, OutOfRangeIndexesGiveNullsZerosAndMinusOne) {
    DataChannel c(8, 4, 2);
    EXPECT_EQ(c.Buffer(2), nullptr);
    EXPECT_EQ(c.BufferBytes(-1), 0);  // no "current" meaning here
    EXPECT_EQ(c.SubBuffer(4, 0), nullptr);
    EXPECT_EQ(c.SubBuffer(-1, 0), nullptr);
    EXPECT_EQ(c.SubBufferCount(7), 0);
    EXPECT_EQ(c.FirstFilled(7), -1);
    EXPECT_EQ(c.LastFilled(7), -1);
    DataChannel empty;
    EXPECT_EQ(empty.Buffer(), nullptr);
    EXPECT_EQ(empty.SubBufferBytes(), 0);
    EXPECT_EQ(empty.LatestFullBuffer(), nullptr);
    DataFrameInfo info;
    empty.GetFrameInfo(info);
    EXPECT_EQ(info.buffers[0].data, nullptr);
    EXPECT_EQ(info.buffers[1].firstFilled, -1);
}

TEST(DataChannelLayout, ForgottenBufferIsNotFreed) {
    auto* data = static_cast<std::int16_t*>(HeapNew(4 * 4 * 2, nullptr));
    {
        DataChannel c(data, 4, 4);
        EXPECT_EQ(c.Buffer(0), data);
        EXPECT_EQ(c.DirectionFactor(), 0);
        c.ForgetBuffer(0);
        EXPECT_EQ(c.Buffer(0), nullptr);
    }
    data[15] = 7;  // still ours
    HeapFree(data);
}

// ---- Registries ----------------------------------------------------------------------------------

TEST(DataChannelRegistry, SinkForTwoTypesIsOnceInRegistryZero) {
    DataChannel c(4, 4, 2);
    RecordingSink s;
    EXPECT_TRUE(c.Register(&s, devtEndOfLine));
    EXPECT_TRUE(c.Register(&s, devtEndOfFrame));
    EXPECT_TRUE(c.IsRegistered(&s, 3));
    EXPECT_TRUE(c.IsRegistered(&s, 4));
    EXPECT_TRUE(c.IsRegistered(&s, 0));
    EXPECT_EQ(c.GetNumRegistered(), 1);
    c.NotifyRegisteredObservers(0);
    ASSERT_EQ(s.heard.size(), 1u);
    EXPECT_EQ(s.heard[0].type, 0);
}

TEST(DataChannelRegistry, SecondRegistrationIsRefusedWithErrorBox) {
    SayCatcher say;
    DataChannel c(4, 4, 2);
    RecordingSink s;
    EXPECT_TRUE(c.Register(&s, 3));
    EXPECT_FALSE(c.Register(&s, 3));
    ASSERT_EQ(say.texts.size(), 1u);
    EXPECT_EQ(say.texts[0], "DataSink observer already registered. " + Hex(&s) + "\n");
    // Type 7 acts as 0: the sink is already in registry 0.
    EXPECT_FALSE(c.Register(&s, 7));
    RecordingSink t;
    EXPECT_TRUE(c.Register(&t, 7));
    EXPECT_TRUE(c.IsRegistered(&t, 0));
    EXPECT_FALSE(c.IsRegistered(&t, 3));
    EXPECT_EQ(c.GetNumRegistered(), 2);
}

TEST(DataChannelRegistry, UnRegisterOneTypeOrAll) {
    DataChannel c(4, 4, 2);
    RecordingSink s;
    c.Register(&s, 3);
    c.Register(&s, 4);
    c.UnRegister(&s, 3);
    EXPECT_FALSE(c.IsRegistered(&s, 3));
    EXPECT_TRUE(c.IsRegistered(&s, 4));
    EXPECT_TRUE(c.IsRegistered(&s, 0));
    c.UnRegister(&s, 0);
    for (int t = 0; t < DataChannel::kEventTypes; ++t) EXPECT_FALSE(c.IsRegistered(&s, t)) << t;
    c.UnRegister(&s, 4);  // not registered: nothing happens
    EXPECT_EQ(c.GetNumRegistered(), 0);
}

TEST(DataChannelRegistry, SinkRecordsFollowTheChannel) {
    DataSource src(4, 4, 2);
    DataChannel* c = src.Channel(0);
    RecordingSink s;
    EXPECT_TRUE(s.Register(c, 3));
    EXPECT_TRUE(s.Register(c, 4));
    ASSERT_EQ(s.Registrations().size(), 2u);
    EXPECT_EQ(s.Registrations()[0].source, &src);
    EXPECT_TRUE(s.IsRegistered(c));
    s.UnRegister(c, 3);  // still in registry 0: records stay
    EXPECT_TRUE(s.IsRegistered(c));
    s.UnRegister(c, 0);
    EXPECT_FALSE(s.IsRegistered(c));
    EXPECT_EQ(s.Registrations()[0].channel, nullptr);
}

TEST(DataChannelRegistry, DeletingChannelClearsSinksAndSinkDeletionClearsChannel) {
    RecordingSink a, b, d;
    {
        DataChannel c(4, 4, 2);
        a.Register(&c, 3);
        b.Register(&c, 4);
        d.Register(&c, 0);
        EXPECT_EQ(c.GetNumRegistered(), 3);
    }
    for (RecordingSink* s : {&a, &b, &d}) {
        ASSERT_EQ(s->Registrations().size(), 1u);
        EXPECT_EQ(s->Registrations()[0].channel, nullptr);
    }
    DataChannel c(4, 4, 2);
    {
        RecordingSink gone;
        gone.Register(&c, 3);
        gone.Register(&c, 4);
    }
    EXPECT_EQ(c.GetNumRegistered(), 0);
    for (int t = 0; t < DataChannel::kEventTypes; ++t) EXPECT_FALSE(c.IsRegistered(&a, t));
}

// A sink that leaves the channel from its call-back, while the channel walks its registry.
class LeavingSink : public DataSink {
public:
    void DataEvent(DataChannel* channel, std::int32_t) override {
        ++calls;
        channel->UnRegister(this, 0);
        if (other) channel->UnRegister(other, 0);
    }
    int calls = 0;
    DataSink* other = nullptr;
};

TEST(DataChannelRegistry, SinkMayLeaveDuringNotification) {
    DataChannel c(4, 4, 2);
    LeavingSink x, y;
    x.other = &y;
    y.other = &x;
    c.Register(&x, 0);
    c.Register(&y, 0);
    c.NotifyRegisteredObservers(0);
    EXPECT_EQ(x.calls + y.calls, 1);  // the first removes the second before it is called
    EXPECT_EQ(c.GetNumRegistered(), 0);
}

// ---- Fill order ----------------------------------------------------------------------------------

namespace {

// Writes `count` lines, each value being the write's number, and records where each landed.
std::vector<std::pair<int, int>> WriteLines(DataChannel& c, int count,
                                            RecordingSink* sink = nullptr,
                                            std::vector<int>* frameAfter = nullptr) {
    std::vector<std::pair<int, int>> at;
    std::vector<std::int16_t> line(static_cast<std::size_t>(c.ValuesPerSubBuffer()));
    for (int w = 1; w <= count; ++w) {
        at.emplace_back(c.CurrentBuffer(), c.CurrentSubBuffer());
        std::fill(line.begin(), line.end(), static_cast<std::int16_t>(w));
        const int frames = sink ? sink->Count(devtEndOfFrame) : 0;
        c.WriteSubBuffer(line.data());
        if (sink && frameAfter && sink->Count(devtEndOfFrame) != frames) frameAfter->push_back(w);
    }
    return at;
}

}  // namespace

TEST(DataChannelFill, AlternatingRingGoesUpThenDown) {
    DataChannel c(5, 2, 4, 2, true);
    RecordingSink s;
    s.Register(&c, 3);
    s.Register(&c, 4);
    std::vector<int> frames;
    const auto at = WriteLines(c, 12, &s, &frames);
    const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2},
                                                   {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}};
    EXPECT_EQ(at, want);
    EXPECT_EQ(frames, (std::vector<int>{4, 8, 12}));
    EXPECT_EQ(s.Count(devtEndOfLine), 12);
    // The data landed where the position said: buffer 1, line 0 got the 8th write.
    EXPECT_EQ(static_cast<std::int16_t*>(c.SubBuffer(0, 1))[1], 8);
    EXPECT_EQ(static_cast<std::int16_t*>(c.SubBuffer(3, 1))[0], 5);
    // Back at buffer 1, going down again, nothing of this pass written yet.
    EXPECT_EQ(c.CurrentBuffer(), 1);
    EXPECT_EQ(c.CurrentSubBuffer(), 3);
    EXPECT_EQ(c.Direction(1), -1);
    EXPECT_EQ(c.FilledCount(1), 0);
    EXPECT_EQ(c.FilledCount(0), 4);
}

TEST(DataChannelFill, FactorOneFillsEveryBufferUpward) {
    DataChannel c(5, 2, 3, 2, false);
    const auto at = WriteLines(c, 7);
    const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 1}, {0, 2}, {1, 0},
                                                   {1, 1}, {1, 2}, {0, 0}};
    EXPECT_EQ(at, want);
}

TEST(DataChannelFill, SingleBufferNeverEndsAFrame) {
    DataChannel c(5, 2, 4, 1, true);
    RecordingSink s;
    s.Register(&c, 4);
    WriteLines(c, 9);
    EXPECT_EQ(s.Count(devtEndOfFrame), 0);
}

TEST(DataChannelFill, ChannelOverGivenDataStopsMoving) {
    auto* data = HeapNew(4 * 2 * 2, nullptr);
    DataChannel c(data, 2, 4);
    const auto at = WriteLines(c, 8);
    const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 1}, {0, 2}, {0, 3},
                                                   {0, 3}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(at, want);
}

TEST(DataChannelFill, LatestFullBufferAndFrameInfo) {
    DataChannel c(5, 2, 4, 2, true);
    WriteLines(c, 3);
    EXPECT_EQ(c.LatestFullBuffer(), nullptr);
    EXPECT_EQ(c.FilledCount(), 3);
    WriteLines(c, 1);
    EXPECT_EQ(c.LatestFullBuffer(), c.Buffer(0));
    DataFrameInfo info;
    c.GetFrameInfo(info);
    EXPECT_EQ(info.buffers[0].data, c.Buffer(1));
    EXPECT_EQ(info.buffers[0].direction, -1);
    EXPECT_EQ(info.buffers[0].firstFilled, -1);
    EXPECT_EQ(info.buffers[1].data, c.Buffer(0));
    EXPECT_EQ(info.buffers[1].firstFilled, 0);
    EXPECT_EQ(info.buffers[1].lastFilled, 3);
}

TEST(DataChannelFill, NullDataWritesNothing) {
    DataChannel c(5, 2, 4, 2, true);
    RecordingSink s;
    s.Register(&c, 0);
    c.WriteSubBuffer(nullptr);
    EXPECT_EQ(c.CurrentSubBuffer(), 0);
    EXPECT_TRUE(s.heard.empty());
    c.NewDataHandler(true);
    EXPECT_TRUE(s.heard.empty());
    c.NewDataHandler();
    EXPECT_EQ(s.heard.size(), 1u);
}

// ---- Sources -------------------------------------------------------------------------------------

TEST(DataChannelSource, ImageSourceMakesEqualChannels) {
    SPMDataSource src(128, 16, 3, 3);
    ASSERT_EQ(src.ChannelCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(src.Channel(i), nullptr);
        EXPECT_EQ(src.Channel(i)->Source(), &src);
        EXPECT_EQ(src.Lines(i), 16);
        EXPECT_EQ(src.SamplesPerLine(i), 128);
        EXPECT_EQ(src.Channel(i)->BufferCount(), 3);
    }
    EXPECT_EQ(src.Channel(3), nullptr);
    EXPECT_EQ(src.Channel(-1), nullptr);
    EXPECT_EQ(src.Lines(5), -1);
}

TEST(DataChannelSource, SetChannelGrowsAndReplaces) {
    DataSource src;
    EXPECT_EQ(src.ChannelCount(), 0);
    EXPECT_EQ(src.MakeImageChannel(-1, 4, 4, 1), nullptr);
    DataChannel* c = src.MakeChannel(2, 13, 4, 4, 1, false);
    ASSERT_EQ(src.ChannelCount(), 3);
    EXPECT_EQ(src.Channel(0), nullptr);
    EXPECT_EQ(src.Channel(2), c);
    EXPECT_EQ(c->ElementSize(), 4);
    RecordingSink s;
    s.Register(c, 3);
    src.MakeImageChannel(2, 8, 8, 1);  // the old channel goes, and tells the sink
    EXPECT_EQ(s.Registrations()[0].channel, nullptr);
    src.DeleteChannel(2);
    EXPECT_EQ(src.Channel(2), nullptr);
    EXPECT_EQ(src.ChannelCount(), 3);
}

TEST(DataChannelSource, RegisterThroughSourceHearsEverything) {
    ImageDataSource src(4, 4, 2, 2);
    RecordingSink s;
    EXPECT_TRUE(src.Register(&s, 1));
    EXPECT_FALSE(src.Register(&s, 5));
    src.Channel(1)->Register(&s, 3);
    src.UnRegister(&s, 1);
    for (int t = 0; t < DataChannel::kEventTypes; ++t)
        EXPECT_FALSE(src.Channel(1)->IsRegistered(&s, t));
    src.Register(&s, 0);
    src.CancelRegistrations();
    EXPECT_EQ(src.Channel(0)->GetNumRegistered(), 0);
}

// ---- The generator --------------------------------------------------------------------------------

TEST(DataChannelGenerator, SineLineValues) {
    DataChannel c(128, 4, 2);
    c.WriteSimulatedData();
    const auto* v = static_cast<const std::int16_t*>(c.SubBuffer(0, 0));
    const std::pair<int, int> want[] = {{0, 0},  {16, 14},  {32, 19},  {48, 14},
                                        {64, 0}, {96, -19}, {112, -14}};
    for (auto [i, value] : want) EXPECT_EQ(v[i], value) << i;
    EXPECT_EQ(c.CurrentSubBuffer(), 1);
}

TEST(DataChannelGenerator, ResetClearsBufferZeroAndWithoutTimerNothingIsNotified) {
    DataChannel c(8, 2, 2);
    auto* b = static_cast<std::int16_t*>(c.Buffer(0));
    for (int i = 0; i < 16; ++i) b[i] = 99;
    RecordingSink s;
    s.Register(&c, 0);
    c.WriteSimulatedData();  // no generator running: the line is written, nobody is told
    EXPECT_TRUE(s.heard.empty());
    coretest::RunOnCore([&] {
        c.SimulatePeriodicData(100.0, true);
        EXPECT_TRUE(c.IsSimulating());
        EXPECT_EQ(c.CurrentSubBuffer(), 0);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], 0) << i;
        c.StopSimulatePeriodicData();
        EXPECT_FALSE(c.IsSimulating());
    });
}

TEST(DataChannelGenerator, TicksWriteLinesAndNotify) {
    coretest::RunOnCore([] {
        DataChannel c(16, 4, 2);
        RecordingSink s;
        s.Register(&c, 3);
        s.Register(&c, 4);
        c.SimulatePeriodicData(0.005, true);
        Timer wait(1.0);
        while (s.Count(devtEndOfLine) < 5 && !wait.Expired()) Yield();
        c.StopSimulatePeriodicData();
        EXPECT_GE(s.Count(devtEndOfLine), 5);
        EXPECT_GE(s.Count(devtEndOfFrame), 1);
        const auto* v = static_cast<const std::int16_t*>(c.SubBuffer(0, 0));
        EXPECT_EQ(v[4], 20 - 1);  // sin(pi/2) just short of 1
        const int lines = s.Count(devtEndOfLine);
        Timer settle(0.03);
        while (!settle.Expired()) Yield();
        EXPECT_EQ(s.Count(devtEndOfLine), lines);  // stopped: no more ticks
    });
}

TEST(DataChannelGenerator, DeletingChannelStopsTicks) {
    coretest::RunOnCore([] {
        RecordingSink s;
        {
            SPMDataSource src(16, 4, 1, 2);
            s.Register(src.Channel(0), 3);
            src.Channel(0)->SimulatePeriodicData(0.002, false);
            Timer wait(1.0);
            while (s.heard.empty() && !wait.Expired()) Yield();
        }
        ASSERT_FALSE(s.heard.empty());
        // The channel took its registrations and its timer with it: a late tick reaches no one.
        const std::size_t heard = s.heard.size();
        Timer settle(0.03);
        while (!settle.Expired()) Yield();
        EXPECT_EQ(s.heard.size(), heard);
    });
}

// ---- Log lines -------------------------------------------------------------------------------------

namespace {
std::string* g_log = nullptr;
int CaptureLog(DebugType, const char* format, va_list args) {
    char b[512];
    const int n = std::vsnprintf(b, sizeof b, format, args);
    if (g_log) *g_log += b;
    return n;
}
}  // namespace

TEST(DataChannelLog, RegistrationEventAndGeneratorLines) {
    std::string log;
    g_log = &log;
    SetDebugOutputHook(&CaptureLog);
    DataChannel c(4, 2, 2);
    DataSink plain;
    c.Register(&plain, 3);
    c.NotifyRegisteredObservers(3);
    c.WriteSimulatedData();
    SetDebugOutputHook(nullptr);
    g_log = nullptr;
    EXPECT_EQ(log, "DataChannel::Register(...) called. dataSink: " + Hex(&plain) +
                       ", dataEvent: 3\n" + "DataSink::DataEvent() called: this = " + Hex(&plain) +
                       ", event = 3\n" + "\ncurBuffer = 0, curSubBuffer = 0\n");
}

// ---- Sources over data files -------------------------------------------------------------------

#include <filesystem>
#include <fstream>

#include "PC/datafiles/filehand.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/plists/install.h"
#include "System/filename.h"

namespace {

class FileSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDataListKinds();
        instrument_.emplace("quill_filesource");
        root_ = instrument_->String();
    }
    void TearDown() override { instrument_.reset(); }
    // A data file of the given image sizes (samples per line, lines); sample k of image i is
    // 1000 * i + k.
    void WriteDataFile(const char* name, const std::vector<std::pair<int, int>>& images) {
        std::string header = "\\*File list\r\n\\Version: 0x05310001\r\n\\Data length: 40960\r\n";
        int offset = 40960;
        for (const auto& [samples, lines] : images) {
            const int length = 2 * samples * lines;
            header += "\\*Dadi image list\r\n\\Data offset: " + std::to_string(offset) +
                      "\r\n\\Data length: " + std::to_string(length) +
                      "\r\n\\Samps/line: " + std::to_string(samples) +
                      "\r\n\\Number of lines: " + std::to_string(lines) +
                      "\r\n\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n";
            offset += length;
        }
        header += "\\*File list end\r\n\x1a";
        header.resize(40960, '\0');
        std::ofstream out(root_ + "/" + name, std::ios::binary);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        for (std::size_t i = 0; i < images.size(); ++i)
            for (int k = 0; k < images[i].first * images[i].second; ++k) {
                const auto v = static_cast<std::int16_t>(1000 * i + k);
                out.write(reinterpret_cast<const char*>(&v), 2);
            }
    }
    std::optional<ScopedInstrumentRoot> instrument_;
    std::string root_;
};

TEST_F(FileSourceTest, ChannelsFollowTheImageHeadersAndUseTheFilesBlocks) {
    WriteDataFile("scan.001", {{8, 4}, {16, 2}, {4, 4}});
    {
        DataSource source(FileName("c:\\scan.001"));
        ASSERT_NE(source.File(), nullptr);
        ASSERT_EQ(source.ChannelCount(), 3);
        const std::int32_t sizes[3][2] = {{8, 4}, {16, 2}, {4, 4}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(source.SamplesPerLine(i), sizes[i][0]);
            EXPECT_EQ(source.Lines(i), sizes[i][1]);
            EXPECT_EQ(source.Channel(i)->Buffer(0), source.File()->ImageBlock(i));
            EXPECT_EQ(static_cast<const std::int16_t*>(source.Channel(i)->Buffer(0))[1],
                      1000 * i + 1);
            EXPECT_EQ(source.ImageHeader(i), source.ListSet()->DataList(i));
        }
        EXPECT_EQ(source.ImageHeader(3), nullptr);
        // Writing through a channel changes the file's block; saving writes it back.
        std::int16_t line[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
        source.Channel(0)->WriteSubBuffer(line);
        EXPECT_TRUE(source.Save());
    }  // the file's blocks are freed once, by the file
    DataSource again(FileName("c:\\scan.001"));
    ASSERT_EQ(again.ChannelCount(), 3);
    EXPECT_EQ(static_cast<const std::int16_t*>(again.Channel(0)->Buffer(0))[0], -7);
    EXPECT_EQ(static_cast<const std::int16_t*>(again.Channel(2)->Buffer(0))[3], 2003);
}

TEST_F(FileSourceTest, FilesWithoutUsableHeadersGiveNoChannels) {
    std::ofstream(root_ + "/short.dat") << "not a data file";
    WriteDataFile("cut.dat", {{8, 4}});
    std::filesystem::resize_file(root_ + "/cut.dat", 40960 + 10);
    for (const char* name : {"c:\\missing.dat", "c:\\short.dat", "c:\\cut.dat"}) {
        DataSource source{FileName(name)};
        EXPECT_EQ(source.File(), nullptr) << name;
        EXPECT_EQ(source.ChannelCount(), 0) << name;
        EXPECT_EQ(source.ListSet(), nullptr) << name;
        EXPECT_EQ(source.ImageHeader(0), nullptr) << name;
    }
}

TEST_F(FileSourceTest, SaveWithoutFileCopiesTheCurrentBuffers) {
    WriteDataFile("src.001", {{4, 2}});
    DataSource lists(FileName("c:\\src.001"));
    ASSERT_NE(lists.ListSet(), nullptr);
    {
        // Two buffers; after three lines the current one is buffer 1, which the destructor never
        // forgets: the file must get its own copy, or the buffer would be freed twice.
        DataSource source(4, 2, 2);
        source.SetListSet(lists.ListSet());
        EXPECT_EQ(source.ListSet(), lists.ListSet());
        EXPECT_EQ(source.ImageHeader(0), lists.ListSet()->DataList(0));
        DataChannel* c = source.Channel(0);
        std::memset(c->Buffer(1), 0, static_cast<std::size_t>(c->BufferBytes(1)));
        const std::int16_t a[4] = {1, 1, 1, 1};
        const std::int16_t b[4] = {5, 6, 7, 8};
        c->WriteSubBuffer(a);
        c->WriteSubBuffer(a);
        c->WriteSubBuffer(b);
        ASSERT_EQ(c->CurrentBuffer(), 1);
        EXPECT_TRUE(source.Save());
        ASSERT_NE(source.File(), nullptr);
        EXPECT_NE(source.File()->ImageBlock(0), c->Buffer());
        // The file has a copy of the set: each set keeps one owner.
        ASSERT_NE(source.ListSet(), nullptr);
        EXPECT_NE(source.ListSet(), lists.ListSet());
        EXPECT_EQ(source.ListSet()->DataList(0)->Kind(), lists.ListSet()->DataList(0)->Kind());
    }  // each buffer freed once: the channel's by the channel, the copies by the file
    DataSource back(FileName("c:\\tmp.tmp"));
    ASSERT_EQ(back.ChannelCount(), 1);
    EXPECT_EQ(back.SamplesPerLine(0), 4);
    EXPECT_EQ(back.Lines(0), 2);
    const std::int16_t want[8] = {0, 0, 0, 0, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(back.Channel(0)->Buffer(0), want, sizeof want), 0);
}

TEST_F(FileSourceTest, RegistryOwnsItsSources) {
    WriteDataFile("a.001", {{4, 4}});
    FileDataSourcesInit();
    DataSource* a = OpenFileDataSource("c:\\a.001");
    DataSource* b = OpenFileDataSource(DirName("c:\\"), FileBase("a.001"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ChannelCount(), 1);
    EXPECT_EQ(b->ChannelCount(), 1);
    EXPECT_EQ(FileDataSourceCount(), 2);
    EXPECT_TRUE(CloseFileDataSource(a));
    EXPECT_FALSE(CloseFileDataSource(a));
    EXPECT_EQ(FileDataSourceCount(), 1);
    FileDataSourcesClose();
    EXPECT_EQ(FileDataSourceCount(), 0);
}

}  // namespace
