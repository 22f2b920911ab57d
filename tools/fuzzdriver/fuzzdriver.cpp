// The fuzz targets' driver in the ordinary build: runs the target over every file of its seed
// folders, then over a fixed sequence of mutations of those seeds (truncations, byte flips,
// huge numbers, deep nesting, repeated blocks, splices), the same on every run. A crash, or an
// input that runs longer than 10 seconds, ends the process (the input is left in
// "<target>.crash" in the working directory). Built with libFuzzer instead, a target links libFuzzer's own main.
//
//   <target> [--runs N] <seed folder or file> ...
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// The input being run, for the crash handler.
const Bytes* gCurrent = nullptr;
char gCrashPath[4096] = {};

extern "C" void OnCrash(int sig) {
    if (gCurrent != nullptr) {
        const int fd = ::open(gCrashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            const ssize_t n = ::write(fd, gCurrent->data(), gCurrent->size());
            (void)n;
            ::close(fd);
        }
        const char note[] = "fuzz driver: the input that crashed or hung is in ";
        ssize_t n = ::write(2, note, sizeof note - 1);
        n = ::write(2, gCrashPath, std::strlen(gCrashPath));
        n = ::write(2, "\n", 1);
        (void)n;
    }
    std::signal(sig, SIG_DFL);
    if (sig == SIGALRM) std::abort();
    std::raise(sig);
}

constexpr unsigned kInputSeconds = 10;

void Run(const Bytes& input) {
    gCurrent = &input;
    ::alarm(kInputSeconds);
    // An empty vector may have no storage: the target always gets a valid pointer.
    static const std::uint8_t none = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &none : input.data(), input.size());
    ::alarm(0);
    gCurrent = nullptr;
}

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void CollectSeeds(const std::filesystem::path& path, std::vector<Bytes>& seeds) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(path, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());  // the same order on every run
        for (const auto& f : files) seeds.push_back(ReadAll(f));
    } else if (std::filesystem::is_regular_file(path, ec)) {
        seeds.push_back(ReadAll(path));
    } else {
        std::fprintf(stderr, "fuzz driver: no seeds at %s\n", path.c_str());
        std::exit(2);
    }
}

// The mutations. Each takes the generator and changes the input in place.
class Mutator {
public:
    Mutator(const std::vector<Bytes>& seeds, std::uint32_t seed) : seeds_(seeds), rng_(seed) {}

    Bytes Next() {
        Bytes b = seeds_[Below(seeds_.size())];
        const int steps = 1 + static_cast<int>(Below(4));
        for (int i = 0; i < steps; ++i) Mutate(b);
        return b;
    }

private:
    std::size_t Below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    std::size_t Pos(const Bytes& b) { return Below(b.size() + 1); }

    void Insert(Bytes& b, std::size_t at, const std::string& text) {
        b.insert(b.begin() + static_cast<long>(at), text.begin(), text.end());
    }

    void Mutate(Bytes& b) {
        switch (Below(10)) {
        case 0:  // truncation
            b.resize(Pos(b));
            break;
        case 1:  // byte flips
            for (int i = 0, n = 1 + static_cast<int>(Below(8)); i < n && !b.empty(); ++i)
                b[Below(b.size())] ^= static_cast<std::uint8_t>(1u << Below(8));
            break;
        case 2:  // random bytes
            for (int i = 0, n = 1 + static_cast<int>(Below(8)); i < n && !b.empty(); ++i)
                b[Below(b.size())] = static_cast<std::uint8_t>(Below(256));
            break;
        case 3: {  // a huge or extreme number, as text
            static const char* const numbers[] = {"4294967295", "-2147483648",
                                                  "2147483647", "99999999999999999999999",
                                                  "1e308",      "-1e308",
                                                  "nan",        "inf",
                                                  "0x7fffffff", "0xffffffff",
                                                  "65535",      "-1",
                                                  "0",          "18446744073709551615"};
            Insert(b, Pos(b), numbers[Below(std::size(numbers))]);
            break;
        }
        case 4: {  // a huge or extreme binary word over existing bytes
            static const std::uint32_t words[] = {0xffffffffu, 0x7fffffffu, 0x80000000u, 0xffffu,
                                                  0x8000u,     0u,          0x10000u};
            const std::uint32_t w = words[Below(std::size(words))];
            const std::size_t width = Below(2) == 0 ? 2 : 4;
            if (b.size() < width) break;
            const std::size_t at = Below(b.size() - width + 1);
            for (std::size_t i = 0; i < width; ++i)
                b[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
            break;
        }
        case 5: {  // deep nesting of braces, sections, brackets
            static const char* const openers[] = {
                "S\r\n{\r\n", "{", "(", "[", "\\*Dadi scan list\r\n", "\\&"};
            const std::string unit = openers[Below(std::size(openers))];
            std::string run;
            const std::size_t depth = std::size_t{1} << (4 + Below(9));  // 16 .. 4096
            for (std::size_t i = 0; i < depth; ++i) run += unit;
            Insert(b, Pos(b), run);
            break;
        }
        case 6: {  // a repeated block
            if (b.empty()) break;
            const std::size_t at = Below(b.size());
            const std::size_t len = 1 + Below(std::min<std::size_t>(b.size() - at, 256));
            const Bytes block(b.begin() + static_cast<long>(at),
                              b.begin() + static_cast<long>(at + len));
            const std::size_t times = 1 + Below(64);
            for (std::size_t i = 0; i < times; ++i)
                b.insert(b.begin() + static_cast<long>(at), block.begin(), block.end());
            break;
        }
        case 7: {  // a splice with another seed
            const Bytes& other = seeds_[Below(seeds_.size())];
            const std::size_t from = Below(other.size() + 1);
            b.resize(Pos(b));
            b.insert(b.end(), other.begin() + static_cast<long>(from), other.end());
            break;
        }
        case 8: {  // a deleted range
            if (b.empty()) break;
            const std::size_t at = Below(b.size());
            const std::size_t len = 1 + Below(std::min<std::size_t>(b.size() - at, 64));
            b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
            break;
        }
        default: {  // a special byte: NUL, line ends, Ctrl-Z, separators
            static const char specials[] = {'\0', '\r', '\n', '\x1a', '=',   '\\',
                                            '{',  '}',  '~',  ':',    '\xff'};
            Insert(b, Pos(b), std::string(1 + Below(3), specials[Below(std::size(specials))]));
            break;
        }
        }
    }

    const std::vector<Bytes>& seeds_;
    std::mt19937 rng_;
};

}  // namespace

int main(int argc, char** argv) {
    long runs = 2000;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::strtol(argv[++i], nullptr, 10);
        } else {
            CollectSeeds(argv[i], seeds);
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "usage: %s [--runs N] <seed folder or file> ...\n", argv[0]);
        return 2;
    }
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    std::snprintf(gCrashPath, sizeof gCrashPath, "%s/%s.crash",
                  std::filesystem::current_path().c_str(), name.c_str());
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM}) std::signal(sig, OnCrash);

    for (const Bytes& seed : seeds) Run(seed);
    Mutator mutator(seeds, 20261217u);
    for (long i = 0; i < runs; ++i) Run(mutator.Next());
    std::printf("%s: %zu seeds and %ld mutations ran\n", name.c_str(), seeds.size(), runs);
    return 0;
}
