#include "PC/params/listfiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listkinds.h"
#include "PC/params/listset.h"
#include "PC/params/parmlist.h"
#include "PC/plists/scan/scanlist.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/safefile.h"

namespace {

LegacyHeaderReader legacyReader = nullptr;
OldRtSettingsServices oldRtServices;

// A list refused on the way is freed through its destructor, in whichever heap holds it.
void Discard(parmlist* list) { delete list; }

bool ReadText(const FileName& file, std::string& content) {
    if (!file.IsValid()) return false;
    std::ifstream in(file.HostPath(), std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::vector<parmlist*> Collect(parmlist* const* lists) {
    std::vector<parmlist*> out;
    for (; lists != nullptr && *lists != nullptr; ++lists) out.push_back(*lists);
    return out;
}

bool ReadLists(const FileName& file, const std::vector<parmlist*>& lists) {
    std::string content;
    if (!ReadText(file, content)) return false;
    const char* const text = content.c_str();
    const char* const textEnd = text + std::strlen(text);
    const char* cursor = text;
    while (*cursor != '\0') {
        const std::int32_t kind = ListKindOfHeader(cursor, textEnd);
        if (kind == kListKindInvalid) return false;
        const auto it = std::find_if(lists.begin(), lists.end(),
                                     [kind](parmlist* l) { return l->Kind() == kind; });
        if (it == lists.end()) return false;
        const char* before = cursor;
        if ((*it)->ReadFile(cursor, text, textEnd) != 0) return false;
        if (cursor == before) return false;  // a reader that takes nothing would loop forever
    }
    return true;
}

bool WriteLists(const FileName& file, const std::vector<parmlist*>& lists) {
    if (!file.IsValid()) return false;
    std::vector<char> buffer(std::max<std::size_t>(lists.size(), 1) * kSettingsBytesPerList, '\0');
    char* cursor = buffer.data();
    const char* const limit = buffer.data() + buffer.size() - 1;
    *cursor = '\0';
    for (parmlist* list : lists) {
        // A list that did not fit would leave a cut settings file: keep the old one instead.
        if (list->WriteFile(cursor, buffer.data(), limit) != 0) return false;
    }
    *cursor = '\0';
    const auto length = static_cast<std::uint32_t>(std::strlen(buffer.data()));
    const FilePart parts[] = {{buffer.data(), 0, length}, {nullptr, 0, 0}};
    return SafeWriteFile(file.HostPath().c_str(), parts, DosTime());
}

}  // namespace

std::int32_t ListCategoryOfHeader(const char* text, const char* end) {
    return ListKindCategory(ListKindOfHeader(text, end));
}
std::int32_t ListCategoryOfHeader(const char* text) {
    return ListKindCategory(ListKindOfHeader(text));
}

namespace {

// Past a header of the kind found there (invalid: stays put).
void SkipHeaderOfKind(const char*& cursor, std::int32_t kind) {
    if (kind == kListKindInvalid) return;
    cursor += cursor[1] == '&' ? 6 : std::strlen(ListKindName(kind)) + 4;
}

}  // namespace

void SkipListHeader(const char*& cursor, const char* end) {
    SkipHeaderOfKind(cursor, ListKindOfHeader(cursor, end));
}

void SkipListHeader(char*& cursor, const char* end) {
    const char* c = cursor;
    SkipListHeader(c, end);
    cursor += c - cursor;
}

void SkipListHeader(const char*& cursor) { SkipHeaderOfKind(cursor, ListKindOfHeader(cursor)); }

void SkipListHeader(char*& cursor) {
    const char* c = cursor;
    SkipListHeader(c);
    cursor += c - cursor;
}

parmlist* ReadListBlock(heap* h, char*& cursor, const char*, const char* end, parmlist* parent) {
    char* const blockStart = cursor;
    const bool prefix = end - cursor >= 2 && cursor[0] == '\\';
    const bool binary = prefix && cursor[1] == '&';
    if (!binary && !(prefix && cursor[1] == '*')) {
        Debug("no list prefix found! (%.*s)\n",
              static_cast<int>(std::min<std::ptrdiff_t>(20, end - cursor)), cursor);
        return nullptr;
    }
    const std::int32_t kind = ListKindOfHeader(cursor, end);
    parmlist* list = MakeListOfKind(kind, h, parent);
    if (list == nullptr) return nullptr;
    list->InitExtra();
    list->InitParms();

    if (binary) {
        const char* c = cursor;
        if (list->ReadBinary(c, blockStart, end) != 0) {
            Debug("%s::get_buf_header failed\n", ListKindName(kind));
            Discard(list);
            return nullptr;
        }
        cursor += c - cursor;
        return list;
    }

    // The text ends at its first zero byte, or at `end`; a Ctrl-Z before that ends it there.
    const auto room = static_cast<std::size_t>(end - cursor);
    char* textEnd = static_cast<char*>(std::memchr(cursor, 0, room));
    if (textEnd == nullptr) textEnd = cursor + room;
    if (char* ctrlZ = static_cast<char*>(
            std::memchr(cursor, '\x1a', static_cast<std::size_t>(textEnd - cursor)))) {
        *ctrlZ = '\0';
        textEnd = ctrlZ;
    }
    static constexpr char oldTag[] = "Sens. Zsens";
    static constexpr char newTag[] = "Sens. Zscan";
    for (char* hit = std::search(cursor, textEnd, oldTag, oldTag + sizeof oldTag - 1);
         hit != textEnd;
         hit = std::search(hit + sizeof oldTag - 1, textEnd, oldTag, oldTag + sizeof oldTag - 1))
        std::memcpy(hit, newTag, sizeof newTag - 1);

    char* blockEnd = textEnd;
    static constexpr char next[] = "\r\n\\*";
    if (textEnd - cursor > 2) {
        char* hit = std::search(cursor + 2, textEnd, next, next + 4);
        if (hit != textEnd) blockEnd = hit + 2;
    }
    const char* c = cursor;
    if (list->ReadText(c, blockStart, blockEnd) != 0) {
        Debug("%s::get_dos_header failed\n", ListKindName(kind));
        Discard(list);
        return nullptr;
    }
    cursor = blockEnd;
    return list;
}

void SetLegacyHeaderReader(LegacyHeaderReader reader) { legacyReader = reader; }

ListSet* ReadFileHeader(heap* h, char*& cursor, const char* start, const char* end) {
    // The header is text up to its last byte, which becomes its terminator; nothing at or past
    // `end` is read or written.
    if (cursor == nullptr || end == nullptr || end <= cursor) {
        Debug("get_header failed!\n");
        return nullptr;
    }
    const auto size = std::min(static_cast<std::size_t>(end - cursor), kDataFileHeaderSize);
    cursor[size - 1] = '\0';
    end = cursor + size;
    if (legacyReader != nullptr) {
        if (ListSet* converted = legacyReader(h, cursor)) return converted;
    }
    if (h != nullptr) h->Reset();
    parmlist* list = ReadListBlock(h, cursor, start, end, nullptr);
    if (list == nullptr) {
        Debug("get_header failed!\n");
        return nullptr;
    }
    // Lists of the other categories stay in the heap until it is reset.
    auto* set = list->Category() == 2 ? dynamic_cast<ListSet*>(list) : nullptr;
    if (set == nullptr) {
        Debug("bad file plist!\n");
        Discard(list);
        return nullptr;
    }
    // A refused header's lists go through their destructors; their heap is the caller's.
    if ((set->Version() >> 16) > (kProgramVersion >> 16)) {
        Debug("made by later version of program!\n");
        DeleteHeaderLists(set);
        return nullptr;
    }
    if (set->DataLength() > static_cast<std::int32_t>(kDataFileHeaderSize)) {
        Debug("Header too large!\n");
        DeleteHeaderLists(set);
        return nullptr;
    }
    if (!set->ReadSubLists(h, cursor, start, end)) {
        Debug("couldn't read sub plists!\n");
        DeleteHeaderLists(set);
        return nullptr;
    }
    return set;
}

bool ReadListsFromFile(const FileName& file, std::initializer_list<parmlist*> lists) {
    return ReadLists(file, std::vector<parmlist*>(lists));
}
bool ReadListsFromFile(const FileName& file, parmlist* const* lists) {
    return ReadLists(file, Collect(lists));
}
bool WriteListsToFile(const FileName& file, std::initializer_list<parmlist*> lists) {
    return WriteLists(file, std::vector<parmlist*>(lists));
}
bool WriteListsToFile(const FileName& file, parmlist* const* lists) {
    return WriteLists(file, Collect(lists));
}

void SetOldRtSettingsServices(const OldRtSettingsServices& services) { oldRtServices = services; }

bool ReadOldRtSettings(const FileName& file) {
    std::string content;
    if (!ReadText(file, content)) return false;
    content.resize(std::min(content.size(), content.find('\x1a')));
    const char* const text = content.c_str();
    const char* const textEnd = text + std::strlen(text);

    const OldRtSettingsServices& s = oldRtServices;
    dadi_scan_plist* realtime = s.realtimeScanList ? s.realtimeScanList() : nullptr;
    if (realtime == nullptr) {
        Debug("ReadOldRtSettings: no capture set to read into\n");
        return false;
    }
    // The old lists convert against a file list of their own, with hardware limits beside them.
    const auto temp = std::make_unique<ListSet>();
    const auto limits = std::make_unique<controller_plist>(temp.get());
    limits->InitParms();

    // Tags that the current scan list knows are taken over as they are.
    const char* whole = text;
    realtime->ReadText(whole, text, textEnd);

    const char* cursor = text;
    if (!HasScanListMaker()) {
        Debug("ReadOldRtSettings: no scan lists to read the old one into\n");
        return false;
    }
    const std::int32_t kind = ListKindOfHeader(cursor, textEnd);
    if (ListKindCategory(kind) != 6) return false;
    // Every kind of that category is made as a scan list.
    const std::unique_ptr<dadi_scan_plist> scan(
        static_cast<dadi_scan_plist*>(MakeListOfKind(kind, nullptr, temp.get())));
    scan->InitParms();
    if (scan->ReadText(cursor, text, textEnd) != 0) return false;
    // The old image lists complete themselves from the scan list of their set.
    temp->Place(limits.get());
    temp->Place(scan.get());
    scan->TransferOldScanPlist(realtime);

    for (int i = 0; i < 3; ++i) {
        if (parmlist* current = s.dataList ? s.dataList(i) : nullptr) {
            const char* copy = cursor;
            current->ReadText(copy, text, textEnd);
        }
        const std::unique_ptr<parmlist> image(MakeListOfKind(34, nullptr, temp.get()));
        image->InitParms();
        if (image->ReadText(cursor, text, textEnd) != 0 || image->Category() != 11) return false;
        if (s.transferOldImage) s.transferOldImage(image.get(), i);
    }
    if (s.requestUpdate) s.requestUpdate();
    return true;
}
