// Reading a data file's header set under its file list: the scan list and four signal-bound image
// sections with their "\@" Z-scale lines (the scanner list joins the set with its own library).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"

namespace {

std::string HeaderText() {
    dadi_scan_plist scan;
    scan.InitParms();
    std::string text = scan.TextForm();
    for (int i = 0; i < 4; ++i) {
        text +=
            "\\*Dadi image list\r\n\\Data offset: 40960\r\n\\Data length: 524288\r\n"
            "\\Bytes/pixel: 2\r\n\\Plane fit: 0 0 0 0\r\n\\Samps/line: 512\r\n"
            "\\Number of lines: 512\r\n\\Scan size: 10 10 ~m\r\n\\Line direction: Retrace\r\n"
            "\\Valid data len X: 512\r\n\\Valid data len Y: 512\r\n"
            "\\@2:Image Data: S [Height] \"Height\"\r\n"
            "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n"
            "\\@2:Z offset: V [Sens. Zscan] (0.006714 V/LSB) 0 V\r\n";
    }
    return text;
}

void BM_ReadHeaderSet(benchmark::State& state) {
    InstallDataListKinds();
    const std::string text = HeaderText();
    for (auto _ : state) {
        std::string copy = text;
        file_plist file;
        file.SetDynamicChildren(true);
        std::vector<std::unique_ptr<parmlist>> lists;
        char* cursor = copy.data();
        char* const end = copy.data() + copy.size();
        while (cursor < end && *cursor != '\0') {
            std::unique_ptr<parmlist> list(ReadListBlock(nullptr, cursor, copy.data(), end, &file));
            if (list == nullptr) break;
            file.Place(list.get());
            lists.push_back(std::move(list));
        }
        if (lists.size() != 5) state.SkipWithError("the header set was not read whole");
        benchmark::DoNotOptimize(lists.data());
    }
}
BENCHMARK(BM_ReadHeaderSet)->Unit(benchmark::kMicrosecond);

void BM_WriteImageSection(benchmark::State& state) {
    InstallDataListKinds();
    file_plist file;
    std::unique_ptr<parmlist> image(MakeListOfKind(34, nullptr, &file));
    image->InitParms();
    image->SetAllSet(true);
    std::vector<char> out(1 << 16);
    for (auto _ : state) {
        char* c = out.data();
        image->WriteText(c, out.data(), out.data() + out.size());
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_WriteImageSection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
