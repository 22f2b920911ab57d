// The JPEG export of a 2048 x 2048 image (target: under 100 ms), written into a private
// instrument directory; the palette is a colour ramp as the image screens load it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "PC/datafiles/jpegexport.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "System/filename.h"
#include "System/panelstate.h"

namespace {

constexpr std::int32_t kN = 2048;

void BM_JpegExportImage(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "quill_jpegbench_XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    SetInstrumentRoot(dir);
    ResetDriveTableForTest();
    panelState.SetPath(std::string());
    MemoryDisplay display;
    GrScreenDevice device(display);
    device.Open();
    for (int i = 0; i < 240; ++i) device.SetPaletteEntry(i, {i, 255 - i, (i * 5) % 256});
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kN) * kN);
    for (std::int32_t r = 0; r < kN; ++r)
        for (std::int32_t c = 0; c < kN; ++c)
            samples[static_cast<std::size_t>(r) * kN + c] =
                static_cast<std::int16_t>(c * 16 + r * 8 - 32768 + ((c * r) % 97) * 20);
    const JpegImage image{samples.data(), samples.size() * 2, kN, kN, 1};
    const FileName destination("c:\\bench.jpg");
    for (auto _ : state) {
        if (!JpegExport(destination).WriteImage(image, device)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_JpegExportImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
