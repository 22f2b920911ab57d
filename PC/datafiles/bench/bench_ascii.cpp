// Raw ASCII export and import of a 2048 x 2048 image (target: under 0.5 s each), and the text
// export of a 512 x 512 electrochemistry image block (target: at least 50 MB/s of text).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/asciiexport.h"
#include "PC/datafiles/asciiimport.h"
#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/ecforceexport.h"
#include "PC/datafiles/filehand.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/toolkit/messages.h"
#include "System/heap.h"
#include "System/tests/instrumentroot.h"

namespace {

constexpr int kSide = 2048;

struct Setup {
    Setup() {
        InstallScanListKinds();
        InstallScannerListKinds();
        InstallDataListKinds();
        DataFileLayerInit();
        SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return true; });
        const std::string lists =
            "\\*File list\r\n\\Version: 0x05310001\r\n\\Start context: OL\r\n"
            "\\*Dadi scan list\r\n\\Samps/line: 2048\r\n\\Lines: 2048\r\n"
            "\\*Scanner list\r\n\\@Sens. Zscan: V 18.46 nm/V\r\n"
            "\\*Dadi image list\r\n\\Bytes/pixel: 2\r\n\\Samps/line: 2048\r\n"
            "\\Number of lines: 2048\r\n\\Data length: 8388608\r\n"
            "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n\\*File list end\r\n\x1a";
        std::string header = lists;
        header.resize(kDataFileHeaderSize, '\0');
        heap* h = new (heap::Default()) heap("bench set", heap::Growable);
        char* cursor = header.data();
        ListSet* set = ReadFileHeader(h, cursor, header.data(), header.data() + header.size());
        std::vector<std::int16_t> samples(static_cast<std::size_t>(kSide) * kSide);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
        filehand out{FileName("c:\\big.dat")};
        out.Clear().SetPlists(set).SelectList(set->DataList(0));
        out.SetData(samples.data(), samples.size() * 2);
        out.Save();
        out.Close();
    }
    ScopedInstrumentRoot root{"quill_asciibench"};
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_AsciiExportRaw(benchmark::State& state) {
    Shared();
    filehand file{FileName("c:\\big.dat")};
    file.Open();
    file.GetPlists();
    for (auto _ : state) {
        AsciiExport job(file, FileName("c:\\big.txt"));
        job.SetColumns(512);
        if (!job.Run()) state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_AsciiExportRaw)->Unit(benchmark::kMillisecond);

void BM_AsciiImportRaw(benchmark::State& state) {
    Shared();
    {
        filehand file{FileName("c:\\big.dat")};
        file.Open();
        file.GetPlists();
        AsciiExport job(file, FileName("c:\\big.txt"));
        job.SetColumns(512);
        job.Run();
    }
    for (auto _ : state) {
        AsciiImport job{FileName("c:\\big.txt"), FileName("c:\\back.dat")};
        if (!job.Run()) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_AsciiImportRaw)->Unit(benchmark::kMillisecond);

void BM_EcImageExport(benchmark::State& state) {
    Shared();
    static const bool saved = [] {
        const std::string lists =
            "\\*File list\r\n\\Version: 0x05310001\r\n\\Start context: OL\r\n"
            "\\*Dadi scan list\r\n\\Samps/line: 512\r\n\\Lines: 512\r\n"
            "\\*Scanner list\r\n\\@Sens. Zscan: V 18.46 nm/V\r\n"
            "\\*Dadi image list\r\n\\Bytes/pixel: 2\r\n\\Samps/line: 512\r\n"
            "\\Number of lines: 512\r\n\\Data length: 524288\r\n"
            "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n\\*File list end\r\n\x1a";
        std::string header = lists;
        header.resize(kDataFileHeaderSize, '\0');
        heap* h = new (heap::Default()) heap("bench ec set", heap::Growable);
        char* cursor = header.data();
        ListSet* set = ReadFileHeader(h, cursor, header.data(), header.data() + header.size());
        std::vector<std::int16_t> samples(512 * 512);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
        filehand out{FileName("c:\\ec.dat")};
        out.Clear().SetPlists(set).SelectList(set->DataList(0));
        out.SetData(samples.data(), samples.size() * 2);
        out.Save();
        out.Close();
        return true;
    }();
    (void)saved;
    filehand file{FileName("c:\\ec.dat")};
    file.Open();
    file.GetPlists();
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    EcExportSettings settings;
    settings.columns = 512;
    settings.ecData = false;
    settings.imageData = true;
    settings.descriptor = fd;
    for (auto _ : state) {
        EcTextWriter writer(file, settings);
        if (!writer.Write()) state.SkipWithError("export failed");
    }
    ::close(fd);
    // Each sample is "%8hd, ": ten characters, and CR LF per line of 512.
    state.SetBytesProcessed(state.iterations() * (512 * 512 * 10 + 512 * 2));
}
BENCHMARK(BM_EcImageExport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
