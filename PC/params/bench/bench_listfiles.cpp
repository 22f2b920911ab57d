// Reading the header lists of a data file: a file list, a scan list of 200 parameter lines, the
// equipment list and four image lists, from a fresh copy of the 40,960-byte header each time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "System/heap.h"

namespace {

std::vector<char> MakeHeader() {
    std::string text = "\\*File list\r\n\\Version: 0x05310001\r\n\\Data length: 40960\r\n";
    text += "\\*Dadi scan list\r\n";
    for (int i = 0; i < 200; ++i)
        text += "\\Parameter " + std::to_string(i) + ": " + std::to_string(i * 3) + "\r\n";
    text +=
        "\\*Equipment list\r\n\\Description: Bench head\r\n\\Robot: Genmark\r\n\\Microscope: Lark\r\n";
    for (int i = 0; i < 4; ++i)
        text += "\\*Dadi image list\r\n\\Samps/line: 512\r\n\\Number of lines: 512\r\n";
    text += "\\*File list end\r\n\x1a";
    std::vector<char> header(text.begin(), text.end());
    header.resize(kDataFileHeaderSize, '\0');
    return header;
}

void BM_ReadFileHeader(benchmark::State& state) {
    const std::vector<char> pristine = MakeHeader();
    std::vector<char> buffer(pristine.size());
    heap h("bench header", heap::Growable);
    for (auto _ : state) {
        buffer = pristine;  // the reader changes the buffer in place
        char* cursor = buffer.data();
        ListSet* list = ReadFileHeader(&h, cursor, buffer.data(), buffer.data() + buffer.size());
        if (list == nullptr) state.SkipWithError("header refused");
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataFileHeaderSize));
}
BENCHMARK(BM_ReadFileHeader);

}  // namespace
