// Data files on a memory file system (/dev/shm): opening (the header and every block) and saving
// a file of four N x N images, writing the same blocks as a capture does, the header parse alone,
// and a plain read and write of the same bytes for comparison. Each reports bytes per second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "System/filename.h"
#include "System/heap.h"

namespace {

namespace fs = std::filesystem;

constexpr int kImages = 4;

// The instrument directory on /dev/shm for the run, removed at exit.
class ShmRoot {
public:
    ShmRoot() {
        std::string pattern = "/dev/shm/quill_bench_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            pattern = fs::temp_directory_path() / "quill_bench";
        path_ = pattern;
        fs::create_directories(path_ / "capture");
        SetInstrumentRoot(path_.string());
        SetCaptureDir(DirName("c:\\capture"));
        InstallScanListKinds();
        InstallScannerListKinds();
        InstallDataListKinds();
        DataFileLayerInit();
    }
    ~ShmRoot() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

ShmRoot& Root() {
    static ShmRoot root;
    return root;
}

std::string Lists(int n) {
    std::string text =
        "\\*File list\r\n\\Version: 0x05310001\r\n\\Start context: OL\r\n"
        "\\*Dadi scan list\r\n\\Samps/line: 512\r\n\\Lines: 512\r\n"
        "\\*Scanner list\r\n\\@Sens. Zscan: V 18.46 nm/V\r\n";
    for (int i = 0; i < kImages; ++i)
        text += "\\*Dadi image list\r\n\\Samps/line: " + std::to_string(n) +
                "\r\n\\Number of lines: " + std::to_string(n) +
                "\r\n\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n";
    return text + "\\*File list end\r\n\x1a";
}

std::vector<char> Region(const std::string& lists) {
    std::vector<char> region(lists.begin(), lists.end());
    region.resize(kDataFileHeaderSize, '\0');
    return region;
}

ListSet* ReadSet(const std::string& lists) {
    std::vector<char> region = Region(lists);
    heap* h = new (heap::Default()) heap("bench set", heap::Growable);
    char* cursor = region.data();
    return ReadFileHeader(h, cursor, region.data(), region.data() + region.size());
}

std::size_t FileBytes(int n) {
    return kDataFileHeaderSize + static_cast<std::size_t>(kImages) * n * n * 2;
}

// The data file of four n x n images, written once per size.
FileName DataFile(int n) {
    const FileName name(("c:\\images" + std::to_string(n) + ".001").c_str());
    if (fs::exists(Root().Path() / ("images" + std::to_string(n) + ".001"))) return name;
    ListSet* set = ReadSet(Lists(n));
    filehand out(name);
    out.Clear().SetPlists(set);
    for (int i = 0; i < kImages; ++i) {
        void* block = FileHeapAlloc(static_cast<std::size_t>(n) * n * 2);
        std::memset(block, i + 1, static_cast<std::size_t>(n) * n * 2);
        out.SelectList(set->DataList(i)).SetData(block);
    }
    out.Save();
    return name;
}

void BM_Open(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const FileName name = DataFile(n);
    for (auto _ : state) {
        filehand h(name);
        if (h.Open().GetPlists() == nullptr) state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(h.ImageBlock(kImages - 1));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes(n)));
}
BENCHMARK(BM_Open)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    filehand h(DataFile(n));
    if (h.Open().GetPlists() == nullptr) state.SkipWithError("the file did not read");
    for (auto _ : state) {
        if (h.Save().TakeFailed()) state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes(n)));
}
BENCHMARK(BM_Save)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// A capture as a screen makes one: the header set and the blocks into the table, a new file,
// the binary header and the blocks written at their offsets, closed.
void BM_CaptureWrite(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    filehand source(DataFile(n));
    ListSet* set = source.Open().GetPlists();
    if (set == nullptr) state.SkipWithError("the file did not read");
    int serial = 0;
    for (auto _ : state) {
        const std::string name = "bench" + std::to_string(serial++ % 1000);
        CaptureFile capture(FileName(("!:\\" + name).c_str()));
        capture.ResetBlocks().SetHeader(set);
        for (int i = 0; i < kImages; ++i)
            capture.SelectList(set->DataList(i)).AddBlock(source.ImageBlock(i));
        capture.Create().WriteBlocks().Close();
        if (capture.TakeFailed()) state.SkipWithError("the capture failed");
        state.PauseTiming();
        fs::remove(Root().Path() / "capture" / name);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes(n)));
}
BENCHMARK(BM_CaptureWrite)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// The text of the header read into lists, from a fresh copy of the region.
void BM_HeaderParse(benchmark::State& state) {
    Root();
    const std::vector<char> region = Region(Lists(512));
    heap h("bench header", heap::Growable);
    for (auto _ : state) {
        std::vector<char> copy = region;
        char* cursor = copy.data();
        ListSet* set = ReadFileHeader(&h, cursor, copy.data(), copy.data() + copy.size());
        if (set == nullptr) state.SkipWithError("the header did not read");
        DeleteHeaderLists(set);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataFileHeaderSize));
}
BENCHMARK(BM_HeaderParse)->Unit(benchmark::kMicrosecond);

// What a handle does with a header: the text read, its binary form, and the lists read again
// from that form.
void BM_HeaderParseAndSnapshot(benchmark::State& state) {
    Root();
    const std::vector<char> region = Region(Lists(512));
    heap h("bench header", heap::Growable);
    std::vector<char> binary(kDataFileHeaderSize);
    for (auto _ : state) {
        std::vector<char> copy = region;
        char* cursor = copy.data();
        ListSet* set = ReadFileHeader(&h, cursor, copy.data(), copy.data() + copy.size());
        if (set == nullptr) state.SkipWithError("the header did not read");
        cursor = binary.data();
        set->WriteHeaderBinary(cursor, binary.data(), binary.data() + binary.size() - 1);
        DeleteHeaderLists(set);
        cursor = binary.data();
        set = ReadFileHeader(&h, cursor, binary.data(), binary.data() + binary.size());
        if (set == nullptr) state.SkipWithError("the snapshot did not read");
        DeleteHeaderLists(set);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataFileHeaderSize));
}
BENCHMARK(BM_HeaderParseAndSnapshot)->Unit(benchmark::kMicrosecond);

fs::path HostOf(int n) { return Root().Path() / ("images" + std::to_string(n) + ".001"); }

// The same file read whole into a new buffer.
void BM_PlainRead(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DataFile(n);
    const std::string path = HostOf(n).string();
    const std::size_t bytes = FileBytes(n);
    for (auto _ : state) {
        const std::unique_ptr<char[]> buffer(new char[bytes]);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t done = 0;
        while (done < bytes) {
            const ssize_t got =
                ::pread(fd, buffer.get() + done, bytes - done, static_cast<off_t>(done));
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        if (done != bytes) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PlainRead)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// The same bytes written to a new file.
void BM_PlainWrite(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<char> bytes(FileBytes(n), 'x');
    const std::string path = (Root().Path() / "plain.out").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (put <= 0) break;
            done += static_cast<std::size_t>(put);
        }
        ::close(fd);
        if (done != bytes.size()) state.SkipWithError("short write");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainWrite)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
