// Fuzz target: the storage file. The bytes are opened as a storage file: read-only, every
// directory walked (names, classes, sub-directories) and every object read through; then
// writable, a directory and an object added to it and its first object rewritten.
#include <cstdint>
#include <string>
#include <vector>

#include "PC/toolkit/storage.h"
#include "tools/fuzzdriver/fuzzfiles.h"

namespace {

constexpr int kMaxDepth = 8;
constexpr int kMaxEntries = 256;
// A damaged file may link a directory into itself: the walk visits this many paths at most.
constexpr int kMaxVisits = 128;

void ReadObject(UI_STORAGE& s, const std::string& path) {
    StorageObject object;
    if (object.Open(&s, path.c_str(), 0, UIS_READ) != 0) return;
    object.Stats();
    std::vector<std::uint8_t> buffer(4096);
    for (int i = 0; i < 64 && object.Read(buffer.data(), static_cast<int>(buffer.size())) > 0;
         ++i) {}
    object.Seek(0);
    char text[64];
    object.ReadString(text, sizeof text);
    object.Seek(0);
    object.ReadStringAlloc();
}

void Walk(UI_STORAGE& s, const std::string& dir, int depth, int& visits) {
    if (depth > kMaxDepth || ++visits > kMaxVisits || s.ChDir(dir.c_str()) != 0) return;
    std::vector<std::string> names;
    for (const char* n = s.FindFirstName("*"); n != nullptr && names.size() < kMaxEntries;
         n = s.FindNextName())
        names.emplace_back(n);
    for (const char* n = s.FindFirstClass(21); n != nullptr && names.size() < 2 * kMaxEntries;
         n = s.FindNextClass()) {}
    s.ClearError();
    for (const std::string& name : names) {
        const std::string path = (dir == "~" ? dir : dir + "~") + name;
        ReadObject(s, path);
        s.ClearError();
        Walk(s, path, depth + 1, visits);
        s.ClearError();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Root().Clear("ui");
    const std::string path = fuzz::Root().Put("ui/fuzz.dat", data, size);
    {
        UI_STORAGE s(path.c_str(), UIS_READ);
        if (!s.IsOpen()) return 0;
        StorageStats stats;
        s.Stats(stats);
        s.Version();
        int visits = 0;
        Walk(s, "~", 0, visits);
    }
    UI_STORAGE s(path.c_str(), UIS_READWRITE);
    if (!s.IsOpen()) return 0;
    s.MkDir("~FUZZ");
    s.ClearError();
    {
        StorageObject object(&s, "~FUZZ~new", 7, UIS_CREATE);
        object.Write(std::uint32_t{0x12345678});
        object.WriteString("written by the fuzz target");
    }
    s.ClearError();
    if (const char* first = s.FindFirstName("*"); first != nullptr) {
        const std::string name = std::string("~") + first;
        StorageObject object(&s, name.c_str(), 0, UIS_READWRITE);
        object.Write(std::uint16_t{1});
    }
    s.ClearError();
    s.Flush();
    return 0;
}
