// Helpers of the display tests: the GUI thread hand-shake, fresh window titles (so that no test
// finds another's stored placement), a display that keeps a copy of every request it sends, and
// pixel reads of the screen window's backing store.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "PC/toolkit/display/uiwin32display.h"
#include "PC/toolkit/native/displayrequest.h"
#include "platform/ui/surface.h"
#include "platform/ui/window.h"

namespace displaytest {

inline void StartGuiThread() {
    RequestRecord start;
    start.code = DR_THREAD_START;
    DisplayDriver(&start);
}

// Section names of the panel state are at most 32 characters.
inline std::string FreshTitle() {
    static int counter = 0;
    return "Display test " + std::to_string(++counter);
}

// One request as the display sent it.
struct SentRequest {
    std::int32_t code = 0;
    std::vector<std::uint8_t> bytes;   // the record
    std::string text;                  // DR_DRAW_TEXT: the text handed over
    std::vector<std::uint8_t> image;   // DR_PUT_IMAGE: the packed pixels (stride x height)

    template <class Record>
    Record As() const {
        static_assert(std::is_trivially_copyable_v<Record>);
        Record r;
        std::memcpy(static_cast<void*>(&r), bytes.data(), std::min(sizeof r, bytes.size()));
        return r;
    }
};

class WatchedDisplay : public UI_WIN32_DISPLAY {
public:
    using UI_WIN32_DISPLAY::UI_WIN32_DISPLAY;

    std::vector<SentRequest> sent;

    // The requests of one code sent since the last Forget.
    std::vector<SentRequest> Sent(std::int32_t code) const {
        std::vector<SentRequest> out;
        for (const auto& s : sent)
            if (s.code == code) out.push_back(s);
        return out;
    }
    void Forget() { sent.clear(); }

protected:
    int Send(RequestRecord* record) override {
        SentRequest s;
        s.code = record->code;
        const auto keep = [&](const auto& typed) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&typed);
            s.bytes.assign(p, p + sizeof typed);
        };
        switch (record->code) {
        case DR_PUT_IMAGE: {
            auto& r = *static_cast<PutImageRecord*>(record);
            keep(r);
            const std::size_t n = static_cast<std::size_t>(PackedImageStride(r.width)) * r.height;
            s.image.assign(r.pixels, r.pixels + n);
            break;
        }
        case DR_DRAW_TEXT: {
            auto& r = *static_cast<DrawTextRecord*>(record);
            keep(r);
            s.text.assign(r.text, static_cast<std::size_t>(r.length));
            break;
        }
        case DR_TEXT_EXTENT: keep(*static_cast<TextExtentRecord*>(record)); break;
        case DR_LINE: keep(*static_cast<LineRecord*>(record)); break;
        case DR_RECTANGLE: keep(*static_cast<RectangleRecord*>(record)); break;
        case DR_COPY_AREA: keep(*static_cast<CopyAreaRecord*>(record)); break;
        case DR_POLYGON: keep(*static_cast<PolygonRecord*>(record)); break;
        case DR_ELLIPSE: keep(*static_cast<EllipseRecord*>(record)); break;
        case DR_CARET: keep(*static_cast<CaretRecord*>(record)); break;
        default: keep(*record); break;
        }
        sent.push_back(std::move(s));
        return UI_WIN32_DISPLAY::Send(record);
    }
};

// 0xRRGGBB of a colour value red + green * 256 + blue * 65536.
inline std::uint32_t Rgb(std::uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

inline std::shared_ptr<platform::ui::Surface> SurfaceOf(const UI_WIN32_DISPLAY& display) {
    return platform::ui::SurfaceOf(display.screenHandle);
}

inline Region ClipRegion(const RequestClip& c) { return Region{c.left, c.top, c.right, c.bottom}; }

}  // namespace displaytest
