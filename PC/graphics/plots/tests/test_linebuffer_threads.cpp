// LineBuffer between a writer thread and a reader thread: every record the reader takes is one
// line's, whole, with its own half's shape; a refused line never shows; only intact frames are
// captured. The writer runs a fixed number of frames; the reader drains the ring after it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "PC/graphics/plots/linebuffer.h"

namespace {

// Each half always holds frames of its own shape, so a record read with the other half's shape,
// or a line outside its frame, can only come from a torn read.
struct Shape {
    std::int32_t lineBytes, lines, direction;
};
constexpr Shape kShapes[2] = {{96, 40, 0}, {160, 24, 1}};
constexpr std::size_t kLen = 2 * 160 * 24;
constexpr std::int32_t kFrames = 3000;

// Frames with a refused line among them are never intact.
bool Spoilt(std::int32_t frame) { return frame % 7 == 3; }

std::int32_t Value(std::int32_t frame, std::int32_t line) { return frame * 1000 + line; }

void Writer(LineBuffer& b, std::atomic<bool>& done) {
    for (std::int32_t f = 0; f < kFrames; ++f) {
        const Shape& s = kShapes[f % 2];
        for (std::int32_t i = 0; i < s.lines; ++i) {
            const std::int32_t type = i == 0 ? 1 : (i == s.lines - 1 ? 2 : 0);
            const std::int32_t line = s.direction != 0 ? s.lines - 1 - i : i;
            if (Spoilt(f) && i == s.lines / 2) {
                b.BeginLine(s.lineBytes, s.lines, s.lines + 5, type, s.direction, f);
                b.EndLine(f, -1);
            }
            std::uint8_t* at = b.BeginLine(s.lineBytes, s.lines, line, type, s.direction, f);
            std::memset(at, f & 0xFF, static_cast<std::size_t>(s.lineBytes));
            b.EndLine(f, Value(f, line));
        }
    }
    done.store(true);
}

// What is wrong with one record, or empty.
std::string Check(const std::uint8_t* address, const std::uint8_t* block, std::int32_t lineBytes,
                  std::int32_t lines, std::int32_t line, std::int32_t tag, std::int32_t value,
                  std::int32_t direction) {
    if (value < 0) return "a refused line was read";
    const std::int32_t frame = tag;
    const std::int32_t half = frame % 2;
    const Shape& s = kShapes[half];
    if (value != Value(frame, line)) return "line and value of different lines";
    if (lineBytes != s.lineBytes || lines != s.lines || direction != s.direction)
        return "shape of the other half";
    if (line < 0 || line >= lines) return "line outside its frame";
    const std::uint8_t* expected = block + half * (kLen / 2) + line * s.lineBytes;
    if (address != expected) return "address of another line";
    return {};
}

TEST(LineBufferThreads, ReaderNeverSeesATornLine) {
    LineBuffer b(kLen);
    std::int32_t line = 0, direction = 0;
    const std::uint8_t* block = b.CurrentLine(line, direction);  // half 0 starts the block
    std::atomic<bool> done{false};
    std::thread writer(Writer, std::ref(b), std::ref(done));

    long read = 0;
    std::vector<std::string> faults;
    std::int32_t capturedFrames = 0;
    b.ArmCapture();
    for (;;) {
        const bool finished = done.load();  // then whatever is in the ring is the last word
        std::int32_t lineBytes, lines, tag, value;
        const std::uint8_t* address = b.ReadLine(lineBytes, lines, line, tag, value, direction);
        if (address != nullptr) {
            ++read;
            const std::string fault =
                Check(address, block, lineBytes, lines, line, tag, value, direction);
            if (!fault.empty() && faults.size() < 5) faults.push_back(fault);
            b.NextLine();
        } else if (finished) {
            break;
        } else {
            std::this_thread::yield();
        }

        // The current line always belongs to one half with that half's direction.
        const std::uint8_t* half = b.CurrentLine(line, direction);
        const std::int32_t h = half == block ? 0 : 1;
        if (direction != kShapes[h].direction || line < 0 || line >= kShapes[h].lines)
            if (faults.size() < 5) faults.push_back("current line of the other half");

        if (b.IsCaptured()) {
            const std::int32_t id = LineBufferLastFrameId();
            std::int32_t size = 0;
            const std::uint8_t* marked = b.TakeMarked(size);
            if (Spoilt(id) && faults.size() < 5) faults.push_back("a spoilt frame was captured");
            // The writer may have captured a later frame meanwhile: the half tells the shape.
            const Shape& s = kShapes[marked == block ? 0 : 1];
            if (marked != nullptr && size != s.lineBytes * s.lines && faults.size() < 5)
                faults.push_back("captured half with the other half's size");
            ++capturedFrames;
            b.ArmCapture();
        }
    }
    writer.join();
    EXPECT_TRUE(faults.empty()) << faults.front() << " (" << faults.size() << " faults)";
    EXPECT_GT(read, 0);
    EXPECT_EQ(b.RefusedLines(), static_cast<std::uint32_t>((kFrames + 3) / 7));
    RecordProperty("lines_read", std::to_string(read));
    RecordProperty("frames_captured", std::to_string(capturedFrames));
}

}  // namespace
