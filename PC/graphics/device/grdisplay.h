// Where the drawing device sends its window requests (create, repaint, placement, destroy): the
// native display layer in the program, or a memory display that owns a frame buffer of its own
// when there is no window system (headless runs and tests). The memory display answers the
// requests as the image window would and records them, so tests compare request lists. Fonts,
// text measuring and text in the picture need an application object (offscreen will do); without
// one those requests are refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PC/toolkit/native/displayrequest.h"

class GrDisplay {
public:
    virtual ~GrDisplay() = default;
    // Carries out one display request; true on success.
    virtual bool Request(RequestRecord* record) = 0;
};

// The native display layer (DisplayDriver).
class NativeGrDisplay : public GrDisplay {
public:
    bool Request(RequestRecord* record) override;
};

// An image window in memory: the 1024 x 768 picture with 32 spare rows above and below, its
// 256-entry palette and a placement that the window keeps.
class MemoryDisplay : public GrDisplay {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr int kSpareRows = 32;
    static constexpr NativeHandle kWindow = 0x1D0;

    // One request as it arrived (the four numbers are the request's own: the position and flags
    // of 785, the rectangle of 786; 770 the size, height, fixed-pitch flag and the font made;
    // 771 the font; 776 the font, angle, width and height; 796 the position, font and angle).
    struct Sent {
        std::int32_t code = 0;
        NativeHandle window = 0;
        std::int32_t a = 0, b = 0, c = 0, d = 0;
        std::string text = {};
        bool operator==(const Sent&) const = default;
    };
    // A text drawn into the picture (796) with all it was given.
    struct SentText {
        std::string text;
        NativeHandle font = 0;
        std::int32_t x = 0, y = 0;
        std::int32_t colour = 0, background = 0, opaque = 0, xorMode = 0, angle = 0;
        bool operator==(const SentText&) const = default;
    };

    MemoryDisplay();
    bool Request(RequestRecord* record) override;

    // Requests are recorded only while recording is on (headless runs leave it off).
    void SetRecording(bool on) { recording_ = on; }
    const std::vector<Sent>& Requests() const { return sent_; }
    const std::vector<SentText>& Texts() const { return texts_; }
    void ClearRequests() {
        sent_.clear();
        texts_.clear();
    }
    int Count(std::int32_t code) const;
    // Further creations fail (as a window system that refuses one).
    void FailCreate(bool fail) { failCreate_ = fail; }

    bool IsOpen() const { return open_; }
    const char* Title() const { return title_.c_str(); }
    std::uint8_t* Pixels() {
        return memory_.data() + static_cast<std::size_t>(kSpareRows) * kWidth;
    }
    // The pixel at (x, y), y upward from the bottom row.
    std::uint8_t Pixel(int x, int y) const {
        return memory_[static_cast<std::size_t>(kSpareRows + kHeight - 1 - y) * kWidth +
                       static_cast<std::size_t>(x)];
    }
    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    const platform::ui::BgrxEntry* Palette() const { return palette_; }
    // Where the window stands now (as moved by the user): x, y, width, height, state bits.
    void Place(int x, int y, int state) {
        left_ = x;
        top_ = y;
        state_ = state;
    }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int State() const { return state_; }

private:
    void Record(const RequestRecord* record, std::int32_t a, std::int32_t b, std::int32_t c,
                std::int32_t d, const char* text = nullptr);
    bool TextRequest(RequestRecord* record);

    std::vector<std::uint8_t> memory_;
    platform::ui::BgrxEntry palette_[256] = {};
    std::vector<Sent> sent_;
    std::vector<SentText> texts_;
    std::string title_;
    bool recording_ = false;
    bool failCreate_ = false;
    bool open_ = false;
    int left_ = 0, top_ = 0, state_ = 0;
};
