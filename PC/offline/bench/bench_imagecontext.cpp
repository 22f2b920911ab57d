// One draw of the ordinary offline screen (context OL) on a memory display: a 512 x 512 height
// image with its colour bar, frame, note, file name and listing, offscreen.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/offline/fileset.h"
#include "PC/offline/imagecontext.h"
#include "PC/params/listclasses.h"
#include "PC/params/listfiles.h"
#include "PC/plists/install.h"
#include "System/heap.h"
#include "System/panelstate.h"

namespace {

constexpr std::int32_t kN = 512;

class MemoryFile : public FileContext {
public:
    MemoryFile()
        : handle_(std::make_unique<filehand>(FileName("c:\\capture\\bench.001"))),
          text_(
              "\\*Image list\r\n\\Samps/line: 512\r\n\\Number of lines: 512\r\n"
              "\\Scan size: 10 10 ~m\r\n\\Note: benchmark image\r\n\\Image data: Height\r\n"
              "\\Z magnify image: 1\r\n\\Z scale: 2000 nm (65535)\r\n") {
        InstallDataListKinds();
        file_.SetDynamicChildren(true);
        char* cursor = text_.data();
        list_.reset(
            ReadListBlock(nullptr, cursor, text_.data(), text_.data() + text_.size(), &file_));
        if (list_ != nullptr) file_.Place(list_.get());
        handle_->SetPlists(&file_);
        auto* block =
            static_cast<std::int16_t*>(HeapNew(kN * kN * sizeof(std::int16_t), FileHeap()));
        for (std::int32_t i = 0; i < kN * kN; ++i)
            block[i] = static_cast<std::int16_t>((i % kN) * 128 + (i / kN) * 64 - 32768);
        handle_->SetImageBlock(0, block, kN, kN);
    }
    bool IsOpen() const override { return true; }
    filehand* Handle() const override { return handle_.get(); }

private:
    file_plist file_;
    std::unique_ptr<parmlist> list_;
    std::unique_ptr<filehand> handle_;
    std::string text_;
};

void BM_OfflineScreenDraw(benchmark::State& state) {
    panelState.SetPath(std::string());
    MemoryDisplay display;
    GrScreenDevice device(display);
    device.Open();
    grDevice = &device;
    MemoryFile file;
    FileSet::SetCurrent(&file);
    {
        OfflineImageContext screen;
        for (auto _ : state) {
            screen.Show(false, nullptr);
            device.Flush();
        }
    }
    FileSet::SetCurrent(nullptr);
    grDevice = nullptr;
}
BENCHMARK(BM_OfflineScreenDraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
