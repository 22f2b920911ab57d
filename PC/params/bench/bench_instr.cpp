// Instruction files of about 1 MB: parsing into the tree, building the text, and the whole
// safe write. Run: params_bench --benchmark_filter=Instr
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PC/params/instrhandle.h"
#include "System/filename.h"

namespace {

// Sites of a few records each, some nested, some values longer than the inline size.
const std::string& OneMegabyteText() {
    static const std::string text = [] {
        std::string s = "Corvane Data File\r\n\r\n";
        char line[160];
        for (int site = 0; s.size() < (1u << 20); ++site) {
            std::snprintf(line, sizeof line, "Site = %d\r\n{\r\n", site);
            s += line;
            std::snprintf(line, sizeof line, "\tx = %g\r\n\ty = %g\r\n\tz = %g\r\n", site * 0.5,
                          site * -1.25, 0.001 * site);
            s += line;
            s += "\tunit = refMicrons\r\n";
            std::snprintf(line, sizeof line,
                          "\trecipe = c:\\recipes\\wafer_inspection_%05d.rcp\r\n", site);
            s += line;
            s += "\tScan\r\n\t{\r\n\t\tscan size = 10\r\n\t\tlines = 512\r\n\t}\r\n}\r\n";
        }
        return s;
    }();
    return text;
}

void BM_InstrParse1MB(benchmark::State& state) {
    const std::string& text = OneMegabyteText();
    for (auto _ : state) {
        InstrHandle h(InstrMemoryText{text.data(), text.size()});
        if (!h.Read()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(h.Root());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_InstrParse1MB)->Unit(benchmark::kMillisecond);

void BM_InstrBuildText1MB(benchmark::State& state) {
    const std::string& text = OneMegabyteText();
    InstrHandle h(InstrMemoryText{text.data(), text.size()});
    h.Read();
    for (auto _ : state) {
        InstrTextBuffer out;
        out.Append(h.Header());
        out.Append("\r\n");
        h.Root()->Write(out, 0);
        out.Append("\r\n");
        if (out.Length() != text.size()) state.SkipWithError("text differs");
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_InstrBuildText1MB)->Unit(benchmark::kMillisecond);

// Text, temporary file, fsync and rename.
void BM_InstrWriteFile1MB(benchmark::State& state) {
    char pattern[] = "/tmp/bench_instr_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string oldRoot = InstrumentRoot();
    SetInstrumentRoot(pattern);
    ResetDriveTableForTest();
    const std::string& text = OneMegabyteText();
    {
        InstrHandle h(InstrMemoryText{text.data(), text.size()});
        h.Read();
        h.Rename(FileName("c:\\bench.txt"));
        for (auto _ : state)
            if (!h.Write()) state.SkipWithError("write failed");
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    }
    SetInstrumentRoot(oldRoot);
    ResetDriveTableForTest();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}
BENCHMARK(BM_InstrWriteFile1MB)->Unit(benchmark::kMillisecond);

// A file nested as deep as the argument: refused at the nesting cap, whatever the depth.
void BM_InstrParseDeep(benchmark::State& state) {
    std::string text = "Corvane Data File\r\n";
    for (std::int64_t i = 0; i < state.range(0); ++i) text += "S\r\n{\r\n";
    for (std::int64_t i = 0; i < state.range(0); ++i) text += "}\r\n";
    for (auto _ : state) {
        InstrHandle h(InstrMemoryText{text.data(), text.size()});
        if (h.Read()) state.SkipWithError("deep file accepted");
    }
}
BENCHMARK(BM_InstrParseDeep)->Arg(4000)->Arg(40000)->Unit(benchmark::kMicrosecond);

// A tree the program nests as deep as the argument, built and freed.
void BM_InstrBuildDeepTree(benchmark::State& state) {
    for (auto _ : state) {
        InstrHandle h;
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            h.AddSection("S");
            h.Seek(InstrDown);
        }
        benchmark::DoNotOptimize(h.Root());
    }
}
BENCHMARK(BM_InstrBuildDeepTree)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
