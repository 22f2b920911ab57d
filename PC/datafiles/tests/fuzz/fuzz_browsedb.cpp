// Fuzz target: a "browse.dat" read when its data directory is selected, then the selected
// record's browse data fetched and replaced.
#include <cstdint>
#include <vector>

#include "PC/datafiles/browsedb.h"
#include "System/filename.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& root = fuzz::Root();
    static const bool made = [&] {
        const std::uint8_t bytes[] = {'d', 'a', 't', 'a'};
        root.Put("data/a.dat", bytes, sizeof bytes);
        root.Put("data/browse/a.dat", bytes, sizeof bytes);
        return true;
    }();
    (void)made;
    root.Put("data/browse/browse.dat", data, size);
    BrowseDb db;
    if (db.Select(FileName("c:\\data\\a.dat"))) {
        const void* thumb = nullptr;
        db.Get(thumb);
    }
    const std::vector<std::uint8_t> thumb(16, 1);
    db.Set(0, thumb.data(), thumb.size());
    db.Reset();
    return 0;
}
