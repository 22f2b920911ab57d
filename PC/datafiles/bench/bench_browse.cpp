// One browse page: 24 thumbnails made from 512 x 512 data files (read, resampled to 128 x 128,
// coloured and kept in the browse database), on a memory file system where there is one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/browsedb.h"
#include "PC/datafiles/browsescreen.h"
#include "PC/datafiles/datafiles.h"
#include "PC/params/listfiles.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "System/filename.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 24;
constexpr int kSide = 512;

std::string DataFile() {
    const std::string lists =
        "\\*File list\r\n\\Version: 0x05310001\r\n\\Start context: OL\r\n"
        "\\*Dadi scan list\r\n\\Samps/line: 512\r\n\\Lines: 512\r\n"
        "\\*Scanner list\r\n\\@Sens. Zscan: V 18.46 nm/V\r\n"
        "\\*Dadi image list\r\n\\Data offset: 40960\r\n\\Data length: 524288\r\n"
        "\\Bytes/pixel: 2\r\n\\Samps/line: 512\r\n\\Number of lines: 512\r\n"
        "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n\\*File list end\r\n\x1a";
    std::string bytes = lists;
    bytes.resize(40960, '\0');
    std::string block(std::size_t{kSide} * kSide * 2, '\0');
    for (std::size_t k = 0; k < block.size(); ++k) block[k] = static_cast<char>(k * 7);
    return bytes + block;
}

class PageFiles : public BrowseFiles {
public:
    DirName CurrentDir() override { return DirName("c:\\data"); }
    std::vector<FileName> Files() override {
        std::vector<FileName> out;
        for (int i = 0; i < kFiles; ++i)
            out.emplace_back(("c:\\data\\img." + std::to_string(100 + i)).c_str());
        return out;
    }
};

void BrowsePage(benchmark::State& state) {
    std::string pattern = "/dev/shm/quill_browse_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) pattern = fs::temp_directory_path() / "quill_browse";
    const fs::path root = pattern;
    SetInstrumentRoot(root.string());
    ResetDriveTableForTest();
    InstallScanListKinds();
    InstallScannerListKinds();
    InstallDataListKinds();
    DataFileLayerInit();
    fs::create_directories(root / "data");
    const std::string bytes = DataFile();
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(root / "data" / ("img." + std::to_string(100 + i)), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    SetBrowseFiles(std::make_unique<PageFiles>());
    for (auto _ : state) {
        auto* screen = new BrowseScreen;
        screen->ShowPage(FileName("c:\\data\\img.100"));
        if (screen->PageCount() != kFiles) state.SkipWithError("the page is not full");
        delete screen;
    }
    browseDb.Reset();
    SetBrowseFiles(nullptr);
    fs::remove_all(root);
}
BENCHMARK(BrowsePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
