// Fuzz target: parameter-list blocks as settings files and data-file headers hold them. The bytes
// (with the terminating NUL the file readers add) are read block after block as the settings
// reader does: header recognised and skipped within the text, block read into a new list of its
// kind.
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/params/listfiles.h"
#include "PC/params/systemplist.h"
#include "PC/params/listkinds.h"
#include "PC/params/parmlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A system list block stores a password: one hashing round keeps the runs fast.
    static const bool cheap = (system_plist::SetPasswordHashRounds(1), true);
    (void)cheap;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const char* const end = text.data() + text.size();
    ListKindOfHeader(text.data(), end);
    const char* skipped = text.data();
    SkipListHeader(skipped, end);

    char* cursor = text.data();
    for (int block = 0; block < 64 && cursor < end && *cursor != '\0'; ++block) {
        char* const before = cursor;
        std::unique_ptr<parmlist> list(ReadListBlock(nullptr, cursor, text.data(), end, nullptr));
        if (list == nullptr || cursor <= before) break;
    }
    return 0;
}
