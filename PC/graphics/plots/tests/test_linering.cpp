// LineRing: writing across the wrap, the two-piece chunked read, the read position and the
// rescaling of the history to a new time span.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PC/graphics/plots/linering.h"

namespace {

std::vector<std::uint8_t> Bytes(std::int32_t from, std::int32_t to) {
    std::vector<std::uint8_t> out;
    for (std::int32_t i = from; i < to; ++i) out.push_back(static_cast<std::uint8_t>(i));
    return out;
}

// The pieces NextChunk hands out, and their concatenation.
struct Chunks {
    std::vector<std::int32_t> sizes;
    std::vector<std::uint8_t> bytes;
};

Chunks ReadChunks(LineRing& ring) {
    Chunks c;
    std::int32_t n = -1;
    while (const std::uint8_t* piece = ring.NextChunk(n)) {
        c.sizes.push_back(n);
        c.bytes.insert(c.bytes.end(), piece, piece + n);
    }
    EXPECT_EQ(n, 0);
    return c;
}

void WriteSamples(LineRing& ring, const std::vector<std::int16_t>& samples) {
    ring.Write(samples.data(), static_cast<std::int32_t>(samples.size() * 2));
}

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TEST(LineRingChunks, HistoryComesOldestFirstInOneOrTwoPieces) {
    struct Case {
        const char* name;
        std::int32_t written;  // bytes 0, 1, 2, ... into a ring of 16
        std::vector<std::int32_t> sizes;
        std::vector<std::uint8_t> history;
        bool wrapped;
    };
    const Case cases[] = {
        {"empty", 0, {}, {}, false},
        {"never wrapped", 10, {10}, Bytes(0, 10), false},
        {"one short of the end", 15, {15}, Bytes(0, 15), false},
        {"across the wrap", 20, {12, 4}, Bytes(4, 20), true},
        {"twice round", 37, {11, 5}, Bytes(21, 37), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineRing ring(16);
        const std::vector<std::uint8_t> source = Bytes(0, c.written);
        ring.Write(source.data(), c.written);
        EXPECT_EQ(ring.Wrapped(), c.wrapped);
        const Chunks first = ReadChunks(ring);
        EXPECT_EQ(first.sizes, c.sizes);
        EXPECT_EQ(first.bytes, c.history);
        EXPECT_EQ(ReadChunks(ring).bytes, c.history) << "a second chunked read starts over";
        std::int32_t n = -1;
        EXPECT_EQ(ring.TakeMarked(n) != nullptr, !c.sizes.empty()) << "taking is chunking";
        while (ring.NextChunk(n) != nullptr) {}
    }
}

TEST(LineRingPositions, RoomReadableSeekAndAt) {
    LineRing ring(16);
    std::int32_t n = -1;
    EXPECT_EQ(ring.ReadPointer(), nullptr);
    EXPECT_EQ(ring.Readable(n), nullptr);
    EXPECT_EQ(n, -1);
    EXPECT_NE(ring.Room(15), nullptr);
    EXPECT_EQ(ring.Room(16), nullptr) << "one byte always stays free";
    ring.Seek(2);
    EXPECT_EQ(ring.ReadPosition(), 0) << "nothing to skip on an empty ring";
    for (std::int32_t i = 0; i < 16; ++i) EXPECT_EQ(ring.At(i, false), nullptr);

    const std::vector<std::uint8_t> source = Bytes(0, 6);
    ring.Write(source.data(), 6);
    std::uint8_t* base = ring.Room(0) - 6;
    EXPECT_EQ(ring.Readable(n), base);
    EXPECT_EQ(n, 5) << "write - read - 1 before the wrap point";
    EXPECT_EQ(ring.At(0, false), nullptr) << "nothing read yet: read is 0";
    ring.Seek(4);
    EXPECT_EQ(ring.ReadPointer(), base + 4);
    EXPECT_EQ(ring.At(0, false), base);
    EXPECT_EQ(ring.At(0, true), base + 3);
    EXPECT_EQ(ring.At(3, true), base);
    EXPECT_EQ(ring.At(4, false), nullptr);
    EXPECT_EQ(ring.Room(14), nullptr);
    EXPECT_NE(ring.Room(13), nullptr) << "free up to one short of read";

    const std::vector<std::uint8_t> more = Bytes(6, 18);
    ring.Write(more.data(), 12);  // write 2: wrapped, oldest 3
    ring.Seek(8);                 // read 12
    EXPECT_EQ(ring.Readable(n), base + 12);
    EXPECT_EQ(n, 16 - 12 + 2 + 1) << "size - read + write + 1 across it";
    EXPECT_EQ(*ring.At(0, false), 3) << "oldest is one past write";
    EXPECT_EQ(*ring.At(0, true), 11);
    EXPECT_EQ(*ring.At(12, true), 15);
    EXPECT_EQ(ring.At(16, false), nullptr);
    ring.Seek(-1);
    EXPECT_EQ(ring.ReadPosition(), ring.WritePosition());
    EXPECT_EQ(ring.ReadPointer(), nullptr);

    ring.ArmCapture();
    ring.Reset();
    EXPECT_FALSE(ring.Armed());
    EXPECT_EQ(ReadChunks(ring).bytes, std::vector<std::uint8_t>{});
}

TEST(LineRingRescale, HistoryResampledToTheNewSpan) {
    struct Case {
        const char* name;
        std::int32_t size;  // bytes
        std::vector<std::int16_t> written;
        std::int32_t oldSpan, newSpan;
        std::vector<std::int16_t> after;
    };
    const std::vector<std::int16_t> four = {0, 100, 200, 300};
    const std::vector<std::int16_t> nine = {0, 100, 200, 300, 400, 500, 600, 700, 800};
    const Case cases[] = {
        // capacity 31 samples: both spans below it, the history becomes newSpan samples
        {"stretched within the ring", 64, four, 3, 5, {0, 50, 100, 150, 200}},
        {"squeezed within the ring", 64, four, 3, 2, {0, 200}},
        {"to one sample", 64, four, 3, 1, {0}},
        {"to no samples", 64, four, 3, 0, {}},
        // capacity 7: the wrapped history is samples 100..800, the newest dropped
        {"longer span keeps the newest part stretched",
         16,
         nine,
         10,
         20,
         {500, 533, 566, 599, 633, 666, 699}},
        {"shorter span squeezes everything", 16, nine, 20, 10, {100, 400, 700}},
        {"span so much longer that nothing is kept", 16, nine, 1, 100, {}},
        {"old span of nothing", 16, nine, 0, 20, {}},
        {"one sample: the newest is dropped", 64, {5}, 3, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineRing ring(c.size);
        WriteSamples(ring, c.written);
        ring.ArmCapture();
        ring.Rescale(c.oldSpan, c.newSpan);
        EXPECT_EQ(Samples(ReadChunks(ring).bytes), c.after);
        EXPECT_EQ(ring.WritePosition(), static_cast<std::int32_t>(2 * c.after.size()));
        EXPECT_EQ(ring.ReadPosition(), ring.WritePosition());
        EXPECT_EQ(ring.Oldest(), 0);
        EXPECT_FALSE(ring.Wrapped());
        EXPECT_FALSE(ring.Armed());
    }
}

TEST(LineRingRescale, EmptyRingIsLeftAsItIs) {
    LineRing ring(64);
    ring.ArmCapture();
    ring.Rescale(3, 5);
    EXPECT_TRUE(ring.Armed());
    EXPECT_EQ(ring.WritePosition(), 0);
}

TEST(LineRingCapture, FlagsOfTheInterface) {
    LineRing ring(64);
    EXPECT_TRUE(ring.IsFrameIntact());
    EXPECT_FALSE(ring.CancelCapture());
    ring.ArmCapture();
    ring.ClearFrameState();
    EXPECT_FALSE(ring.Armed());
    EXPECT_TRUE(ring.IsFrameIntact());
    EXPECT_FALSE(ring.IsCaptured());
    std::int32_t line = -1, direction = -1;
    EXPECT_EQ(ring.BeginLine(64, 16, 0, 1, 0, 1), nullptr) << "a ring takes no lines";
    EXPECT_EQ(ring.CurrentLine(line, direction), nullptr);
}

}  // namespace
