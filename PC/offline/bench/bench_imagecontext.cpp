// One draw of the ordinary offline screen (context OL) on a memory display: a 512 x 512 height
// image with its colour bar, frame, note, file name and listing, offscreen.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/params/listset.h"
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
        std::string header =
            "\\*File list\r\n\\Version: 0x05310001\r\n\\Start context: OL\r\n"
            "\\Data length: 40960\r\n" +
            text_ + "\\*File list end\r\n\x1a";
        header.resize(kDataFileHeaderSize, '\0');
        heap* h = new (heap::Default()) heap("bench image", heap::Growable);
        char* cursor = header.data();
        ListSet* set = ReadFileHeader(h, cursor, header.data(), header.data() + header.size());
        if (set == nullptr) delete h;
        handle_->Clear().SetPlists(set);
        if (set != nullptr && set->DataListCount() > 0) handle_->SelectList(set->DataList(0));
        std::vector<std::int16_t> block(static_cast<std::size_t>(kN) * kN);
        for (std::int32_t i = 0; i < kN * kN; ++i)
            block[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>((i % kN) * 128 + (i / kN) * 64 - 32768);
        handle_->SetData(block.data(), block.size() * sizeof(std::int16_t));
    }
    bool IsOpen() const override { return true; }
    filehand* Handle() const override { return handle_.get(); }

private:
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
