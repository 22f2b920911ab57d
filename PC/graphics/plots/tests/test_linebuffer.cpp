// LineBuffer on one thread: which frames are captured, the line-record ring as the reader sees
// it, and the positions the screens ask for.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PC/graphics/plots/linebuffer.h"

namespace {

constexpr std::size_t kLen = 8192;  // halves of 4,096 bytes

struct Line {
    std::int32_t lineBytes, lines, line, type, direction;
};

// The lines of one frame in writing order: the first of type 1, the last of type 2.
std::vector<Line> Frame(std::int32_t lineBytes, std::int32_t lines, std::int32_t direction = 0) {
    std::vector<Line> out;
    for (std::int32_t i = 0; i < lines; ++i) {
        const std::int32_t type = i == 0 ? 1 : (i == lines - 1 ? 2 : 0);
        out.push_back({lineBytes, lines, direction != 0 ? lines - 1 - i : i, type, direction});
    }
    return out;
}

// Writes the lines, each filled with `fill`; answers how many were refused.
int Write(LineBuffer& b, const std::vector<Line>& lines, std::int32_t frameId,
          std::uint8_t fill = 0) {
    int refused = 0;
    for (const Line& l : lines) {
        std::uint8_t* at = b.BeginLine(l.lineBytes, l.lines, l.line, l.type, l.direction, frameId);
        if (at == nullptr) {
            ++refused;
        } else {
            std::memset(at, fill, static_cast<std::size_t>(l.lineBytes));
        }
        b.EndLine(frameId, l.line);
    }
    return refused;
}

struct CaptureCase {
    const char* name;
    std::vector<Line> lines;
    bool armed;
    int refused;
    bool captured;
};

TEST(LineBufferCapture, OnlyAnIntactFrameIsCaptured) {
    auto longerHalfWay = Frame(64, 16);
    for (std::size_t i = 8; i < 16; ++i) longerHalfWay[i].lineBytes = 128;
    auto turnedHalfWay = Frame(64, 16);
    for (std::size_t i = 8; i < 16; ++i) turnedHalfWay[i].direction = 1;
    auto lineBeyondFrame = Frame(64, 16);
    lineBeyondFrame[5].line = 16;
    auto negativeLine = Frame(64, 16);
    negativeLine[5].line = -1;
    auto lastLineBeyondHalf = Frame(256, 16);  // 4,096 bytes: fills the half exactly
    lastLineBeyondHalf[15].lines = 17;
    lastLineBeyondHalf[15].line = 16;
    auto zeroBytes = Frame(64, 16);
    zeroBytes[3].lineBytes = 0;

    const CaptureCase cases[] = {
        {"intact frame", Frame(64, 16), true, 0, true},
        {"intact frame filling the half", Frame(256, 16), true, 0, true},
        {"intact frame written upward", Frame(64, 16, 1), true, 0, true},
        {"intact frame, not armed", Frame(64, 16), false, 0, false},
        {"line length changes half way", longerHalfWay, true, 0, false},
        {"direction changes half way", turnedHalfWay, true, 0, false},
        {"line number beyond the frame", lineBeyondFrame, true, 1, false},
        {"negative line number", negativeLine, true, 1, false},
        {"last line's frame larger than the half", lastLineBeyondHalf, true, 1, false},
        {"line of no bytes", zeroBytes, true, 1, false},
        {"frame larger than the half", Frame(512, 16), true, 16, false},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineBuffer b(kLen);
        if (c.armed) b.ArmCapture();
        EXPECT_EQ(Write(b, c.lines, 7), c.refused);
        EXPECT_EQ(b.RefusedLines(), static_cast<std::uint32_t>(c.refused));
        EXPECT_EQ(b.IsCaptured(), c.captured);
        std::int32_t size = -5;
        std::uint8_t* marked = b.TakeMarked(size);
        EXPECT_EQ(marked != nullptr, c.captured);
        if (c.captured) {
            EXPECT_EQ(LineBufferLastFrameId(), 7);
            EXPECT_EQ(size, c.lines[0].lineBytes * c.lines[0].lines);
        } else {
            EXPECT_EQ(size, -5);
        }
        EXPECT_EQ(b.TakeMarked(size), nullptr) << "a marked half is handed out once";
    }
}

TEST(LineBufferCapture, FirstIntactFrameAfterASpoiltOneIsTakenAndLeftAlone) {
    LineBuffer b(kLen);
    b.ArmCapture();
    auto spoilt = Frame(64, 16);
    spoilt[3].line = 99;
    Write(b, spoilt, 1, 0x11);  // refused line: half 0, not intact
    EXPECT_FALSE(b.IsCaptured());
    Write(b, Frame(64, 16), 2, 0x22);  // half 1
    EXPECT_TRUE(b.IsCaptured());
    EXPECT_EQ(LineBufferLastFrameId(), 2);
    b.DisarmCapture();

    // The next frame goes into the other half; the captured half keeps frame 2.
    ASSERT_EQ(Write(b, Frame(64, 16), 3, 0x33), 0);
    std::int32_t size = 0;
    ASSERT_FALSE(b.IsCaptured());
    std::int32_t offset = -1;
    b.ArmCapture();
    Write(b, Frame(64, 16), 4, 0x44);  // half 1 again: marked
    std::uint8_t* marked = b.TakeMarkedIfIntact(size, offset);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(size, 64 * 16);
    EXPECT_EQ(marked[0], 0x44);
    EXPECT_EQ(marked[size - 1], 0x44);
    b.DisarmCapture();
    Write(b, Frame(64, 16), 5, 0x55);  // half 0
    EXPECT_EQ(marked[0], 0x44);
    EXPECT_EQ(marked[size - 1], 0x44);
}

TEST(LineBufferCapture, FlagsAndTheSharedFrameId) {
    LineBuffer a(kLen);
    a.ArmCapture();
    Write(a, Frame(64, 16), 9);
    EXPECT_TRUE(a.IsCaptured());
    a.ClearCaptured();
    EXPECT_FALSE(a.IsCaptured());

    a.ArmCapture();
    Write(a, Frame(64, 16), 10);
    EXPECT_TRUE(a.IsCaptured());
    LineBuffer other(kLen);  // a new buffer forgets the last captured frame
    EXPECT_EQ(LineBufferLastFrameId(), -1);
    EXPECT_FALSE(a.IsCaptured());

    EXPECT_FALSE(a.CancelCapture());
    Write(a, Frame(64, 16), 11);
    EXPECT_FALSE(a.IsCaptured()) << "cancelled: no longer armed";

    // A frame being written is intact until its shape changes; ClearFrameState spoils it.
    a.BeginLine(64, 16, 0, 1, 0, 12);
    EXPECT_TRUE(a.IsFrameIntact());
    a.ClearFrameState();
    EXPECT_FALSE(a.IsFrameIntact());
    std::int32_t size = 0, offset = 0;
    EXPECT_EQ(a.TakeMarkedIfIntact(size, offset), nullptr);
    EXPECT_EQ(a.CurrentFrame(size, offset), nullptr);
    a.SetFrameIntact();
    EXPECT_TRUE(a.IsFrameIntact());
}

TEST(LineBufferCapture, MarkOtherHalfHandsOutThePreviousFrameInTheCurrentShape) {
    LineBuffer b(kLen);
    Write(b, Frame(64, 16), 1);       // half 0
    b.BeginLine(128, 8, 0, 1, 0, 2);  // half 1 now being written
    b.MarkOtherHalf();
    std::int32_t size = 0;
    std::uint8_t* marked = b.TakeMarked(size);
    std::int32_t line = 0, direction = 0;
    EXPECT_EQ(marked, b.CurrentLine(line, direction) - kLen / 2);
    EXPECT_EQ(size, 128 * 8);
}

struct PositionCase {
    const char* name;
    std::int32_t direction;
    int linesBegun;
    std::int32_t currentLine, linesWritten, frameSize, frameOffset;
};

TEST(LineBufferPositions, CurrentLineLinesWrittenAndCurrentFrame) {
    const PositionCase cases[] = {
        // five lines of 64 bytes of a 16-line frame: 0..4 downward, 15..11 upward
        {"downward", 0, 5, 4, 11, 5 * 64, 0},
        {"upward", 1, 5, 4, 11, 5 * 64, 11 * 64},
        {"downward, first line", 0, 1, 0, 15, 64, 0},
        {"upward, first line", 1, 1, 0, 15, 64, 15 * 64},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineBuffer b(kLen);
        const auto frame = Frame(64, 16, c.direction);
        Write(b, std::vector<Line>(frame.begin(), frame.begin() + c.linesBegun), 1);
        std::int32_t line = -1, direction = -1;
        std::uint8_t* half = b.CurrentLine(line, direction);
        EXPECT_EQ(line, c.currentLine);
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(b.LinesWritten(), c.linesWritten);
        std::int32_t size = 0, offset = 0;
        EXPECT_EQ(b.CurrentFrame(size, offset), half + c.frameOffset);
        EXPECT_EQ(size, c.frameSize);
        EXPECT_EQ(offset, c.frameOffset);
        b.ClearFrameState();
        EXPECT_EQ(b.LinesWritten(), c.linesWritten + 16) << "a spoilt frame counts its lines again";
    }
}

// The reader's view of the ring: lines in order, each once.
std::vector<std::int32_t> ReadAll(LineBuffer& b) {
    std::vector<std::int32_t> values;
    std::int32_t lineBytes, lines, line, tag, value, direction;
    while (b.ReadLine(lineBytes, lines, line, tag, value, direction) != nullptr) {
        values.push_back(value);
        b.NextLine();
    }
    return values;
}

std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = from; i < to; ++i) out.push_back(i);
    return out;
}

TEST(LineBufferRing, EmptyRingAnswersNoneAndLeavesTheOutputs) {
    LineBuffer b(kLen);
    std::int32_t lineBytes = 1, lines = 2, line = 3, tag = 4, value = 5, direction = 6;
    EXPECT_EQ(b.ReadLine(lineBytes, lines, line, tag, value, direction), nullptr);
    EXPECT_EQ(lineBytes + lines + line + tag + value + direction, 21);
    b.NextLine();  // nothing read: read stays on write
    b.BeginLine(64, 16, 0, 1, 0, 1);
    b.EndLine(1, 42);
    EXPECT_EQ(ReadAll(b), std::vector<std::int32_t>{42});
}

TEST(LineBufferRing, RecordsCarryTheirLineAndHalf) {
    LineBuffer b(kLen);
    std::uint8_t* first = b.BeginLine(64, 16, 3, 0, 1, 1);
    b.EndLine(77, 88);
    std::int32_t lineBytes, lines, line, tag, value, direction;
    EXPECT_EQ(b.ReadLine(lineBytes, lines, line, tag, value, direction), first);
    EXPECT_EQ(lineBytes, 64);
    EXPECT_EQ(lines, 16);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(tag, 77);
    EXPECT_EQ(value, 88);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(b.ReadLine(lineBytes, lines, line, tag, value, direction), first)
        << "reading does not consume";
}

TEST(LineBufferRing, FullRingKeepsTheNewest1023) {
    LineBuffer b(kLen);
    for (std::int32_t i = 0; i < 1500; ++i) {
        b.BeginLine(8, 16, i % 16, 0, 0, 1);
        b.EndLine(0, i);
    }
    EXPECT_EQ(ReadAll(b), Range(1500 - 1023, 1500));
}

TEST(LineBufferRing, RefusedLineLeavesNoRecord) {
    LineBuffer b(kLen);
    EXPECT_EQ(b.BeginLine(64, 16, 16, 0, 0, 1), nullptr);
    b.EndLine(1, 99);
    EXPECT_EQ(b.EndLine(1, 98), 0) << "an end without a line begun writes nothing";
    b.BeginLine(64, 16, 1, 0, 0, 1);
    b.EndLine(1, 1);
    EXPECT_EQ(ReadAll(b), std::vector<std::int32_t>{1});
}

TEST(LineBufferRing, NewShapeOrFirstLineWithoutLastDropsUnread) {
    struct Case {
        const char* name;
        bool firstEnds;  // the first frame gets its last line
        std::vector<Line> second;
        std::vector<std::int32_t> read;  // values: frame x 100 + line
    };
    const auto frame = Frame(64, 4);
    const Case cases[] = {
        {"next frame after a last line keeps the unread",
         true,
         Frame(64, 4),
         {100, 101, 102, 103, 200, 201, 202, 203}},
        {"first line without a last line drops them", false, {{64, 4, 0, 1, 0}}, {200}},
        {"middle line of another shape drops them", false, {{32, 4, 0, 0, 0}}, {200}},
        {"middle line of another direction drops them", false, {{64, 4, 0, 0, 1}}, {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineBuffer b(kLen);
        for (const Line& l :
             std::vector<Line>(frame.begin(), frame.end() - (c.firstEnds ? 0 : 1))) {
            b.BeginLine(l.lineBytes, l.lines, l.line, l.type, l.direction, 1);
            b.EndLine(1, 100 + l.line);
        }
        for (const Line& l : c.second) {
            b.BeginLine(l.lineBytes, l.lines, l.line, l.type, l.direction, 2);
            b.EndLine(2, 200 + l.line);
        }
        EXPECT_EQ(ReadAll(b), c.read);
    }
}

TEST(LineBufferRing, OldRecordReachingPastItsHalfIsPassedOver) {
    LineBuffer b(kLen);
    auto write = [&b](const std::vector<Line>& lines, std::int32_t frame) {
        for (const Line& l : lines) {
            b.BeginLine(l.lineBytes, l.lines, l.line, l.type, l.direction, frame);
            b.EndLine(frame, frame * 100 + l.line);
        }
    };
    write(Frame(256, 16), 1);        // half 0, filled, left unread
    write(Frame(64, 16), 2);         // half 1
    write({{2048, 2, 0, 1, 0}}, 3);  // half 0 again, lines of 2,048 bytes
    // Frame 1's lines now read as 2,048 bytes long: those from 2,048 bytes on would reach past
    // the half.
    std::vector<std::int32_t> expected = Range(100, 109);
    for (std::int32_t v : Range(200, 216)) expected.push_back(v);
    expected.push_back(300);
    EXPECT_EQ(ReadAll(b), expected);
}

TEST(LineBufferRing, RewindReadsAgainFromTheMark) {
    LineBuffer b(kLen);
    for (std::int32_t i = 0; i < 6; ++i) {
        b.BeginLine(64, 16, i, i == 0 ? 1 : 0, 0, 1);
        b.EndLine(1, i);
    }
    std::int32_t lineBytes, lines, line, tag, value, direction;
    for (int i = 0; i < 2; ++i) {
        b.ReadLine(lineBytes, lines, line, tag, value, direction);
        b.NextLine();
    }
    b.SetRewind(false);  // mark at line 2
    EXPECT_EQ(ReadAll(b), Range(2, 6));
    b.SetRewind(true);
    EXPECT_EQ(ReadAll(b), Range(2, 6));
    EXPECT_EQ(ReadAll(b), std::vector<std::int32_t>{}) << "a rewind is done once";
}

TEST(LineBufferRing, RewindGoesNoFurtherBackThanTwoFramesOfLines) {
    LineBuffer b(kLen);
    b.SetRewind(false);  // mark at the start
    for (std::int32_t i = 0; i < 40; ++i) {
        b.BeginLine(8, 8, i % 8, i % 8 == 0 ? 1 : (i % 8 == 7 ? 2 : 0), 0, 1);
        b.EndLine(1, i);
    }
    b.SetRewind(true);
    EXPECT_EQ(ReadAll(b), Range(24, 40));
}

TEST(LineBufferBase, EveryOperationHasAHarmlessBody) {
    BufferBase b;
    std::int32_t a = 1, c = 2, d = 3, e = 4, f = 5, g = 6;
    EXPECT_EQ(b.CurrentLine(a, c), nullptr);
    EXPECT_EQ(b.LinesWritten(), 0);
    EXPECT_EQ(b.BeginLine(64, 16, 0, 1, 0, 1), nullptr);
    EXPECT_EQ(b.ReadLine(a, c, d, e, f, g), nullptr);
    EXPECT_FALSE(b.CancelCapture());
    EXPECT_FALSE(b.IsCaptured());
    EXPECT_FALSE(b.IsFrameIntact());
    EXPECT_EQ(b.TakeMarked(a), nullptr);
    EXPECT_EQ(b.CurrentFrame(a, c), nullptr);
    EXPECT_EQ(b.TakeMarkedIfIntact(a, c), nullptr);
    EXPECT_EQ(a + c + d + e + f + g, 21) << "outputs untouched";
}

}  // namespace
