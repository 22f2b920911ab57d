// Fuzz target: data-file header sections of the data-list family and electrochemistry program
// texts, read as the header reader reads them: block after block into new lists of their kinds,
// under a file list whose scan list is read first.
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "PC/params/parmlist.h"
#include "PC/plists/install.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = (InstallDataListKinds(), true);
    (void)installed;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const char* const end = text.data() + text.size();
    ListSet file;
    std::vector<std::unique_ptr<parmlist>> lists;
    char* cursor = text.data();
    for (int block = 0; block < 64 && cursor < end && *cursor != '\0'; ++block) {
        char* const before = cursor;
        std::unique_ptr<parmlist> list(ReadListBlock(nullptr, cursor, text.data(), end, &file));
        if (list == nullptr || cursor <= before) break;
        file.Place(list.get());
        // Write it back: every value a reader took must print.
        std::vector<char> out(1 << 16);
        char* o = out.data();
        list->WriteText(o, out.data(), out.data() + out.size());
        lists.push_back(std::move(list));
    }
    return 0;
}
