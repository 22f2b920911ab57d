// LineBuffer between a writer thread and a reader thread. The writer runs a fixed number of
// frames; the reader reads while it runs and drains the ring after it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PC/graphics/plots/linebuffer.h"

namespace {

struct Shape {
    std::int32_t lineBytes, lines, direction;
};

// Frames with a refused line among them are never intact.
bool Spoilt(std::int32_t frame) { return frame % 7 == 3; }
std::uint32_t SpoiltFrames(std::int32_t frames) {
    return static_cast<std::uint32_t>((frames + 3) / 7);
}

std::int32_t Value(std::int32_t frame, std::int32_t line) { return frame * 1000 + line; }

// Writes every frame with its shape; a spoilt frame gets a line outside it half way. With
// `last` the frame's last line is of type 2, so frames alternate between the halves.
void WriteFrames(LineBuffer& b, std::int32_t frames, Shape (*shapeOf)(std::int32_t), bool last,
                 std::atomic<bool>& done) {
    for (std::int32_t f = 0; f < frames; ++f) {
        const Shape s = shapeOf(f);
        for (std::int32_t i = 0; i < s.lines; ++i) {
            const std::int32_t type = i == 0 ? 1 : (last && i == s.lines - 1 ? 2 : 0);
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

// One record as ReadLine gave it.
struct Record {
    const std::uint8_t* address;
    std::int32_t lineBytes, lines, line, tag, value, direction;
};

// Runs the writer on its own thread and reads on this one; `check` answers what is wrong with
// a record (empty when nothing), `alsoEachPass` runs after every read attempt. Answers the first
// faults found.
std::vector<std::string> ReadWhileWriting(LineBuffer& b, std::int32_t frames,
                                          Shape (*shapeOf)(std::int32_t), bool last,
                                          const std::function<std::string(const Record&)>& check,
                                          const std::function<std::string()>& alsoEachPass,
                                          long& read) {
    std::atomic<bool> done{false};
    std::thread writer(WriteFrames, std::ref(b), frames, shapeOf, last, std::ref(done));
    std::vector<std::string> faults;
    auto note = [&faults](std::string fault) {
        if (!fault.empty() && faults.size() < 5) faults.push_back(std::move(fault));
    };
    for (;;) {
        const bool finished = done.load();  // then what is in the ring is the last word
        Record r;
        r.address = b.ReadLine(r.lineBytes, r.lines, r.line, r.tag, r.value, r.direction);
        if (r.address != nullptr) {
            ++read;
            note(r.value < 0 ? "a refused line was read" : check(r));
            b.NextLine();
        } else if (finished) {
            break;
        }  // no pause: the reader stays at the writer's heels, where the races are
        note(alsoEachPass());
    }
    writer.join();
    return faults;
}

// Every frame in half 0 with a shape of its own, and no last lines: each first line drops what
// the reader has not read, so any record read belongs to the frame being written and carries
// its shape. A record mixed with the next frame's shape can only come from a torn read.
Shape ChangingShape(std::int32_t f) { return {32 + 16 * (f % 5), 2 + f % 4, (f / 3) % 2}; }

TEST(LineBufferThreads, ReaderNeverSeesATornLine) {
    LineBuffer b(8192);
    std::int32_t line = 0, direction = 0;
    const std::uint8_t* block = b.CurrentLine(line, direction);
    auto check = [block](const Record& r) -> std::string {
        const Shape s = ChangingShape(r.tag);
        if (r.value != Value(r.tag, r.line)) return "line and value of different lines";
        if (r.lineBytes != s.lineBytes || r.lines != s.lines || r.direction != s.direction)
            return "record with another frame's shape";
        if (r.address != block + r.line * s.lineBytes) return "address of another line";
        return {};
    };
    auto current = [&b, block]() -> std::string {
        std::int32_t l = 0, d = 0;
        if (b.CurrentLine(l, d) != block) return "current line in the other half";
        return l >= 0 && l < 5 ? "" : "current line outside every frame";
    };
    long read = 0;
    constexpr std::int32_t kFrames = 300000;
    const auto faults = ReadWhileWriting(b, kFrames, ChangingShape, false, check, current, read);
    EXPECT_TRUE(faults.empty()) << faults.front() << " (" << faults.size() << " first faults)";
    EXPECT_GT(read, 0);
    EXPECT_EQ(b.RefusedLines(), SpoiltFrames(kFrames));
    RecordProperty("lines_read", std::to_string(read));
}

// Frames with last lines alternate between the halves; each half keeps one shape, so that
// lines left unread from two frames back still carry theirs.
Shape HalfShape(std::int32_t f) { return f % 2 == 0 ? Shape{96, 40, 0} : Shape{160, 24, 1}; }

TEST(LineBufferThreads, OnlyIntactFramesAreCapturedWhileWriting) {
    constexpr std::size_t kLen = 2 * 160 * 24;
    LineBuffer b(kLen);
    std::int32_t line = 0, direction = 0;
    const std::uint8_t* block = b.CurrentLine(line, direction);
    auto check = [block](const Record& r) -> std::string {
        const Shape s = HalfShape(r.tag);
        if (r.value != Value(r.tag, r.line)) return "line and value of different lines";
        if (r.lineBytes != s.lineBytes || r.lines != s.lines || r.direction != s.direction)
            return "shape of the other half";
        if (r.address != block + (r.tag % 2) * (kLen / 2) + r.line * s.lineBytes)
            return "address of another line";
        return {};
    };
    std::int32_t captured = 0;
    b.ArmCapture();
    auto capture = [&]() -> std::string {
        if (!b.IsCaptured()) return {};
        const std::int32_t id = LineBufferLastFrameId();
        std::int32_t size = 0;
        const std::uint8_t* marked = b.TakeMarked(size);
        ++captured;
        b.ArmCapture();
        if (Spoilt(id)) return "a spoilt frame was captured";
        // The writer may have captured a later frame meanwhile: the half tells the shape.
        const Shape s = HalfShape(marked == block ? 0 : 1);
        if (marked != nullptr && size != s.lineBytes * s.lines)
            return "captured half with the other half's size";
        return {};
    };
    long read = 0;
    constexpr std::int32_t kFrames = 4000;
    const auto faults = ReadWhileWriting(b, kFrames, HalfShape, true, check, capture, read);
    EXPECT_TRUE(faults.empty()) << faults.front() << " (" << faults.size() << " first faults)";
    EXPECT_GT(read, 0);
    EXPECT_EQ(b.RefusedLines(), SpoiltFrames(kFrames));
    RecordProperty("frames_captured", std::to_string(captured));
}

}  // namespace
