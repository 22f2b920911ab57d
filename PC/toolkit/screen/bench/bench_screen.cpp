// Screen benchmarks on the real display (offscreen Qt, this thread is the GUI thread):
//  - a full redraw of a 1024 x 768 screen holding a window of 200 controls, drawn into the
//    screen window's backing store through the display requests, with and without waiting for
//    the window to present it;
//  - an update of the 1024 x 768 image window: the 8-bit image memory and the colour table
//    written, the whole image invalidated and presented.
// Presentation is not held back by Qt's update throttle (QT_QPA_UPDATE_IDLE_TIME=0), so the
// figures with presentation measure the work, not a timer. Those are timed by the wall clock:
// Qt converts the indexed image on pooled threads while this thread waits.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PC/toolkit/native/imagewindow.h"
#include "PC/toolkit/tests/screentestkit.h"

using namespace tkt;

namespace {

// The real display, counting the requests it sends.
class CountingDisplay : public UI_WIN32_DISPLAY {
public:
    using UI_WIN32_DISPLAY::UI_WIN32_DISPLAY;
    static inline long long requests = 0;
    static inline long long texts = 0;

protected:
    int Send(RequestRecord* record) override {
        ++requests;
        texts += record->code == DR_DRAW_TEXT;
        return UI_WIN32_DISPLAY::Send(record);
    }
};
UI_WIN32_DISPLAY* MakeCountingDisplay(const char* title) { return new CountingDisplay(title, 0); }

constexpr int kColumns = 8;
constexpr int kRows = 25;
constexpr int kControls = kColumns * kRows;
static_assert(kControls == 200);

// A framed window over the whole screen with a grid of prompts, push buttons and text fields,
// 8 columns of 18 cells by 25 lines.
UI_WINDOW* GridWindow(int width, int height) {
    auto* w = new UI_WINDOW(0, 0, width, height);
    w->woStatus |= OS_CONVERTED;
    w->windowStatus = DF_MINIMIZABLE | DF_MAXIMIZABLE;
    w->AddObject(new UI_BORDER(1));
    w->AddObject(new UI_MAXIMIZE_BUTTON());
    w->AddObject(new UI_MINIMIZE_BUTTON());
    w->AddObject(new UI_SYSTEM_BUTTON(SYF_GENERIC));
    w->AddObject(new UI_TITLE("Controls"));
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int n = row * kColumns + col;
            const int x = 1 + 18 * col;
            const int y = 1 + row;
            char text[32];
            switch ((row + col) % 3) {
            case 0:
                std::snprintf(text, sizeof text, "Label &%d:", n);
                w->AddObject(new UI_PROMPT(x, y, text));
                break;
            case 1:
                std::snprintf(text, sizeof text, "Button %d", n);
                w->AddObject(new UI_BUTTON(x, y, 16, text));
                break;
            default:
                std::snprintf(text, sizeof text, "%d.%03d ~m", n, 7 * n % 1000);
                w->AddObject(new UI_STRING(x, y, 16, text, 24, 0, OF_BORDER));
                break;
            }
        }
    }
    return w;
}

struct GridScreen {
    GridScreen() : kit(1024, 768, &MakeCountingDisplay) {
        if (!kit.Ready()) return;
        window = kit.PutUp(GridWindow(1024, 768));
        Spin(20);
    }
    ScreenToolkit kit;
    UI_WINDOW* window = nullptr;
};

void CountControls(benchmark::State& state, const UI_WINDOW* window) {
    int n = 0;
    for (const UI_OBJECT* o = window->First(); o; o = static_cast<const UI_OBJECT*>(o->Next())) ++n;
    state.counters["controls"] = n;
}

// The window manager's redisplay drawn into the backing store.
void BM_FullRedraw(benchmark::State& state) {
    GridScreen screen;
    if (!screen.window) {
        state.SkipWithError("no screen window");
        return;
    }
    CountControls(state, screen.window);
    CountingDisplay::requests = CountingDisplay::texts = 0;
    for (auto _ : state) screen.kit.Redisplay();
    state.counters["requests"] = benchmark::Counter(static_cast<double>(CountingDisplay::requests),
                                                    benchmark::Counter::kAvgIterations);
    state.counters["texts"] = benchmark::Counter(static_cast<double>(CountingDisplay::texts),
                                                 benchmark::Counter::kAvgIterations);
    state.counters["redraws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// The same, each redraw also presented by the screen window.
void BM_FullRedrawPresented(benchmark::State& state) {
    GridScreen screen;
    PresentCounter presents(QtWindowTitled(kScreenTitle));
    if (!screen.window || !presents.Attached()) {
        state.SkipWithError("no screen window");
        return;
    }
    CountControls(state, screen.window);
    for (auto _ : state) {
        const int seen = presents.Count();
        screen.kit.Redisplay();
        if (!presents.WaitBeyond(seen)) {
            state.SkipWithError("the screen window did not present the redraw");
            break;
        }
    }
    state.counters["redraws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRedrawPresented)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The image window ----

class ImageScreen {
public:
    ImageScreen() {
        StartGuiThread();
        ImageCreateRecord r;
        r.code = DR_IMAGE_CREATE;
        r.title = "Image";
        if (DisplayRequest(&r) != 1) return;
        window = r.window;
        pixels = r.pixels;
        table = r.colourTable;
        Spin(30);
    }
    ~ImageScreen() {
        if (!window) return;
        RequestRecord r;
        r.code = DR_WINDOW_DESTROY;
        r.window = window;
        DisplayRequest(&r);
        FlushDeletedWindows();
    }
    ImageScreen(const ImageScreen&) = delete;
    ImageScreen& operator=(const ImageScreen&) = delete;

    // A new frame as the drawing device writes one: every byte of the memory and all 256
    // colours (a moving gradient and a rotating ramp).
    void Write(int frame) {
        for (int y = 0; y < ImageWindow::kHeight; ++y) {
            std::uint8_t* row = pixels + static_cast<std::size_t>(y) * ImageWindow::kWidth;
            const int base = y + frame;
            for (int x = 0; x < ImageWindow::kWidth; ++x)
                row[x] = static_cast<std::uint8_t>((x >> 2) + base);
        }
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i + frame);
            table[i] = platform::ui::BgrxEntry{v, static_cast<std::uint8_t>(255 - v),
                                               static_cast<std::uint8_t>(v / 2), 0};
        }
    }
    void InvalidateAll() {
        InvalidateRecord r;
        r.code = DR_INVALIDATE;
        r.window = window;
        r.left = 0;
        r.right = ImageWindow::kWidth - 1;
        r.lowY = 0;
        r.highY = ImageWindow::kHeight - 1;
        DisplayRequest(&r);
    }

    NativeHandle window = 0;
    std::uint8_t* pixels = nullptr;
    platform::ui::BgrxEntry* table = nullptr;
};

// Writing a frame and the colour table only.
void BM_ImageWrite(benchmark::State& state) {
    ImageScreen image;
    if (!image.window) {
        state.SkipWithError("no image window");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        image.Write(++frame);
        benchmark::DoNotOptimize(image.pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * ImageWindow::kWidth * ImageWindow::kHeight);
}
BENCHMARK(BM_ImageWrite)->Unit(benchmark::kMillisecond);

// One whole update: the frame and the colour table written, the image invalidated and
// presented.
void BM_ImageUpdate(benchmark::State& state) {
    ImageScreen image;
    PresentCounter presents(QtWindowTitled("Image"));
    if (!image.window || !presents.Attached()) {
        state.SkipWithError("no image window");
        return;
    }
    const ImageWindow* object = ImageWindowObject();
    int frame = 0;
    for (auto _ : state) {
        const int seen = presents.Count();
        image.Write(++frame);
        image.InvalidateAll();
        if (!presents.WaitBeyond(seen)) {
            state.SkipWithError("the image window did not present the update");
            break;
        }
    }
    if (object && !(object->LastPaint() ==
                    platform::ui::Rect{0, 0, ImageWindow::kWidth, ImageWindow::kHeight}))
        state.SkipWithError("the image window painted less than the whole image");
    state.counters["updates/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImageUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QPA_UPDATE_IDLE_TIME", "0", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
