#include "PC/params/parmlist.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "PC/params/dynparm.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/perfprofile.h"
#include "System/safefile.h"
#include "System/settingsfile.h"

namespace {

constexpr int kPhaseGetDosFile = 14;
constexpr int kPhasePutDosFile = 15;

// The stamp of binary blocks and the "-v" override: process-wide, set once at start-up (or by
// tests).
bool stampFixed = false;
DosTime fixedStamp;
bool conversionOverride = false;
parmlist::ParameterPathSource parameterPathSource = nullptr;

// Appends a text, keeping room for its terminator; false (nothing written) when it does not fit.
bool Emit(char*& cursor, const char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    if (cursor >= end || static_cast<std::size_t>(end - cursor) <= n) return false;
    std::memcpy(cursor, text, n + 1);
    cursor += n;
    return true;
}

bool PutBytes(char*& cursor, const char* end, const void* bytes, std::size_t n) {
    if (cursor > end || static_cast<std::size_t>(end - cursor) < n) return false;
    std::memcpy(cursor, bytes, n);
    cursor += n;
    return true;
}

bool PutU32(char*& cursor, const char* end, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    return PutBytes(cursor, end, b, 4);
}

std::uint32_t GetU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

bool IsTextType(const parm* p) {
    const int type = p->Type();
    return type == 4 || type == 5;
}

// Where a value ends: the first LF, CR, Ctrl-Z or the terminator; for the text types the first
// CR LF that a backslash or the end of the text follows (or a Ctrl-Z, or the terminator).
const char* ValueEnd(const char* value, const char* end, bool wholeText) {
    const char* c = value;
    if (!wholeText) {
        while (c < end && *c != '\0' && *c != '\n' && *c != '\r' && *c != 0x1A) ++c;
        return c;
    }
    while (c < end && *c != '\0' && *c != 0x1A) {
        if (c[0] == '\r' && c + 1 < end && c[1] == '\n' &&
            (c + 2 >= end || c[2] == '\\' || c[2] == '\0' || c[2] == 0x1A))
            break;
        ++c;
    }
    return c;
}

// The first CR LF followed by `next` in [from, end) before the text's terminator, or null.
const char* FindLineStart(const char* from, const char* end, char next) {
    for (const char* c = from; c + 2 < end && *c != '\0'; ++c) {
        if (c[0] == '\r' && c[1] == '\n' && c[2] == next) return c;
    }
    return nullptr;
}

// Reads a file whole: its content up to its first Ctrl-Z. False when it cannot be read.
bool ReadWholeFile(const std::string& hostPath, std::string& content) {
    if (hostPath.empty()) return false;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    const std::size_t ctrlZ = content.find('\x1A');
    if (ctrlZ != std::string::npos) content.resize(ctrlZ);
    return true;
}

}  // namespace

// ---- the reader's tag index ----

// Open addressing over one vector: built once per read (the list may change between reads), so
// it is cheap to build, allocates twice and holds no per-entry objects.
class parmlist::TagIndex {
public:
    explicit TagIndex(std::size_t expected) {
        std::size_t size = 16;
        while (size < expected * 2) size *= 2;
        slots_.resize(size);
        keys_.reserve(expected * 16);
    }

    // False when the tag and index are there already.
    bool Insert(const char* tag, std::int32_t index, parm* p) {
        const std::size_t length = tag != nullptr ? std::strlen(tag) : 0;
        // The key goes in folded, hashed on the way; it is taken back when refused.
        const std::size_t offset = keys_.size();
        keys_.resize(offset + length);
        char* key = keys_.data() + offset;
        std::uint32_t h = kHashStart;
        for (std::size_t i = 0; i < length; ++i) {
            key[i] = Lower(tag[i]);
            h = Step(h, key[i]);
        }
        const std::uint32_t hash = Finish(h, index);
        Slot* slot = Probe(key, length, index, hash, true);
        if (slot->p != nullptr) {
            keys_.resize(offset);
            return false;
        }
        *slot = Slot{hash, index, static_cast<std::uint32_t>(offset),
                     static_cast<std::uint32_t>(length), p};
        return true;
    }

    parm* Find(const char* tag, std::int32_t index) const {
        const std::size_t length = std::strlen(tag);
        std::uint32_t h = kHashStart;
        for (std::size_t i = 0; i < length; ++i) h = Step(h, Lower(tag[i]));
        return const_cast<TagIndex*>(this)->Probe(tag, length, index, Finish(h, index), false)->p;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t index = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        parm* p = nullptr;
    };

    static constexpr std::uint32_t kHashStart = 2166136261u;
    // ASCII folding: the same as tolower in the C and UTF-8 locales, without a locale call per
    // character.
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
    static std::uint32_t Step(std::uint32_t h, char folded) {
        return (h ^ static_cast<unsigned char>(folded)) * 16777619u;
    }
    static std::uint32_t Finish(std::uint32_t h, std::int32_t index) {
        return h ^ (static_cast<std::uint32_t>(index) * 2654435761u);
    }
    bool Same(const Slot& slot, const char* tag, std::size_t length, std::int32_t index,
              bool folded) const {
        if (slot.index != index || slot.length != length) return false;
        const char* key = keys_.data() + slot.offset;
        if (folded) return std::memcmp(key, tag, length) == 0;
        for (std::size_t i = 0; i < length; ++i)
            if (key[i] != Lower(tag[i])) return false;
        return true;
    }
    // The slot that holds the key, or the empty slot where it would go. `folded`: the tag is
    // folded already.
    Slot* Probe(const char* tag, std::size_t length, std::int32_t index, std::uint32_t hash,
                bool folded) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.p == nullptr || (slot.hash == hash && Same(slot, tag, length, index, folded)))
                return &slot;
        }
    }

    std::vector<Slot> slots_;
    std::string keys_;
};

// ---- construction ----

parmlist::parmlist(parmlist* parent) : pi_list(parent) {}

parmlist::~parmlist() { DropTagHash(); }

const char* parmlist::KindName() const { return ListKindName(kind_); }

std::int32_t parmlist::KindCategory() const { return ListKindCategory(kind_); }

parmlist* parmlist::Parent() const { return dynamic_cast<parmlist*>(ParentList()); }

// ---- virtual operations ----

parm* parmlist::find(const char* tag, std::int32_t index) {
    if (tag == nullptr) return nullptr;
    // Straight over the blocks: each "\@" line of a data section searches up to three lists
    // whole, most often for a name none of them holds.
    for (const Block* block = FirstBlock(); block != nullptr; block = block->next) {
        for (const Item& item : block->items) {
            parm* p = item.p;
            if (p == nullptr) return nullptr;
            const char* t = p->Tag();
            if (t == nullptr || t[0] != tag[0] || std::strcmp(t, tag) != 0) continue;
            const std::int32_t i = p->Index();
            if (i == index || i == index + parm::kHandleBase) return p;
        }
    }
    return nullptr;
}

std::int32_t parmlist::DynamicTag(const char*) { return 0; }

void parmlist::InitExtra() {}

void parmlist::InitParms() {
    ResetChain();
    nextDynamicTag_ = -1;
}

void parmlist::Init() { InitParms(); }

void parmlist::InitParmsRealtime() { InitParms(); }

void parmlist::CheckAll() {
    for (Iter it(*this); it.Parm() != nullptr; it.Next()) it.Parm()->CheckLimits();
}

int parmlist::WriteFile(char*& cursor, const char* start, const char* end) {
    return WriteText(cursor, start, end);
}

int parmlist::ReadFile(const char*& cursor, const char* start, const char* end) {
    const int result = ReadText(cursor, start, end);
    SetAllSet(true);
    return result;
}

void parmlist::Directory(DirName& out) {
    const char* path = parameterPathSource != nullptr ? parameterPathSource() : nullptr;
    out = DirName();
    if (path != nullptr && *path != '\0') {
        out.Set(path);
    } else {
        out = DriveCurrentDir(CurrentDrive());
    }
}

// ---- searches ----

parm* parmlist::search(std::int32_t tag, bool abort) {
    parm* p = FindTag(tag);
    if (p == nullptr && abort)
        sys_abortf("parmlist::search: Didn't find @%08X, in %s", static_cast<unsigned>(tag),
                   KindName());
    return p;
}

std::int32_t parmlist::search(const parm* p, bool abort) {
    const std::int32_t tag = p != nullptr ? FindParm(p) : 0;
    if (tag == 0 && abort) {
        const char* text = p != nullptr ? p->StoredTagText() : nullptr;
        sys_abortf("parmlist::search: Didn't find %s, in %s", text != nullptr ? text : "",
                   KindName());
    }
    return tag;
}

// ---- text form ----

parm* parmlist::Resolved(parm* p, std::int32_t tag, bool* replaced) {
    parm* stand = p->Resolve(tag, -1);
    if (replaced != nullptr) *replaced = stand != nullptr;
    return stand != nullptr ? stand : p;
}

int parmlist::WriteText(char*& cursor, const char*, const char* end) {
    bool ok =
        Emit(cursor, end, "\\*") && Emit(cursor, end, KindName()) && Emit(cursor, end, "\r\n");
    const parmlist* parent = Parent();
    const bool standalone = parent == nullptr || !parent->DynamicChildren();
    for (Iter it(*this); ok && it.Parm() != nullptr; it.Next()) {
        const std::int32_t tag = it.Tag();
        bool replaced = false;
        parm* p = Resolved(it.Parm(), tag, &replaced);
        if (tag == -2) continue;
        if (standalone && (tag == -1 || replaced)) continue;
        ok = p->WriteLine(cursor, end);
    }
    if (cursor < end) *cursor = '\0';
    return ok ? 0 : 1;
}

void parmlist::BuildTagHash() {
    if (tagIndex_ != nullptr) return;
    tagIndex_ = std::make_unique<TagIndex>(static_cast<std::size_t>(ItemCount()));
    for (Iter it(*this); it.Parm() != nullptr; it.Next()) {
        parm* p = it.Parm();
        if (tagIndex_->Insert(p->Tag(), p->DynamicIndex(), p)) continue;
        // Linked selections may share a tag and index; the first one stays in the table.
        if (p->Type() == 7) continue;
        const char* tag = p->Tag();
        const std::int32_t handle = p->Handle();
        DropTagHash();
        sys_abortf("Parm tag %d:%s in plist %s multiple times\n", handle, tag != nullptr ? tag : "",
                   KindName());
    }
}

void parmlist::DropTagHash() { tagIndex_.reset(); }

parm* parmlist::HashLookup(const char* tag, std::int32_t index) const {
    if (tagIndex_ == nullptr || tag == nullptr) return nullptr;
    return tagIndex_->Find(tag, index);
}

int parmlist::ReadText(const char*& cursor, const char*, const char* end) {
    const parmlist* parent = Parent();
    if (parent != nullptr && parent->DynamicChildren()) dynamic_ = 1;

    if (!(cursor + 1 < end && cursor[0] == '\\' && cursor[1] == '*')) {
        const char* mark = FindLineStart(cursor, end, '\\');
        // Only a header ("\*") will do, not any line.
        while (mark != nullptr && !(mark + 3 < end && mark[3] == '*'))
            mark = FindLineStart(mark + 2, end, '\\');
        if (mark == nullptr) {
            Debug("couldn't find tag mark\n");
            return 1;
        }
        cursor = mark + 2;
    }

    BuildTagHash();
    // One tag and one value buffer for the whole read: their room is kept from line to line.
    std::string tag;
    std::string text;
    while (cursor < end) {
        const char* line = FindLineStart(cursor, end, '\\');
        if (line == nullptr) {
            cursor += strnlen(cursor, static_cast<std::size_t>(end - cursor));
            break;
        }
        const char* c = line + 3;  // after the backslash
        if (c < end && *c == '*') {
            cursor = line + 2;
            break;
        }
        bool dynamic = false;
        std::int32_t index = 0;
        if (c < end && *c == '@') {
            dynamic = true;
            ++c;
            if (c < end && std::isdigit(static_cast<unsigned char>(*c))) {
                index = static_cast<std::int32_t>(std::strtol(c, nullptr, 10));
                while (c < end && *c != ':' && *c != '\n' && *c != '\0') ++c;
                if (c >= end || *c != ':') {
                    Debug("couldn't find colon after dynamic indicator\n");
                    DropTagHash();
                    return 1;
                }
                ++c;
            }
        }
        const char* tagStart = c;
        while (c < end && *c != ':' && *c != '\n' && *c != '\0') ++c;
        if (c >= end || *c != ':') {
            cursor = tagStart;
            continue;
        }
        const std::size_t tagLength = static_cast<std::size_t>(c - tagStart);
        if (tagLength > kMaxTagLength) {
            Debug("tag too long\n");
            DropTagHash();
            return 1;
        }
        tag.assign(tagStart, tagLength);
        const char* value = c + 1;
        if (value < end && *value == ' ') ++value;
        cursor = value;

        parm* target = nullptr;
        if (!dynamic) {
            target = HashLookup(tag.c_str(), 0);
            if (target == nullptr) target = FindForRead(tag.c_str());
        }
        const char* valueEnd = ValueEnd(value, end, target != nullptr && IsTextType(target));
        if (valueEnd == value) continue;
        // The value as a terminated text of its own; the cursor follows what the reader used.
        text.assign(value, valueEnd);
        if (dynamic) {
            if (tag == "Sens. Zsens") tag = "Sens. Zscan";
            DynamicParmInit(tag.c_str(), text.c_str(), index);
        } else if (target != nullptr) {
            const char* p = text.c_str();
            target->ReadValue(p);
            cursor = value + (p - text.c_str());
            target->SetHandle(0);
        }
    }
    DropTagHash();
    return 0;
}

void parmlist::DynamicParmInit(const char* tag, const char* value, std::int32_t index) {
    parm* p = dynamic_ != 0 ? find(tag, index) : parmlist::find(tag, index);
    if (p != nullptr) {
        p->ReadValue(value);
        return;
    }
    if (dynamic_ == 0) return;
    if (nextDynamicTag_ < kFirstDynamicTag)
        sys_abortf("parmlist::DynamicParmInit: Bad dynamic index in %s", KindName());
    std::int32_t number = DynamicTag(tag);
    if (number == 0) number = nextDynamicTag_++;
    parm* created = nullptr;
    switch (value[0]) {
    case 'V': created = new (Near(this)) ParmValue(tag, nullptr, this); break;
    case 'C': created = new (Near(this)) ParmValueC(tag, nullptr, this); break;
    case 'S': created = new (Near(this)) ParmSelect(tag, nullptr, this); break;
    default: return;
    }
    created->SetHandle(index);
    try {
        pi_insert(number, created, false);
    } catch (...) {
        delete created;
        throw;
    }
    created->ReadValue(value);
    created->MarkSet(true);
}

// ---- binary form ----

DosTime parmlist::TimeStamp() { return stampFixed ? fixedStamp : ProgramFileStamp(); }

void parmlist::SetTimeStampForTest(DosTime stamp) {
    stampFixed = true;
    fixedStamp = stamp;
}

void parmlist::UseProgramTimeStamp() { stampFixed = false; }

void parmlist::SetConversionOverride(bool on) { conversionOverride = on; }

bool parmlist::ConversionOverride() { return conversionOverride; }

void parmlist::SetMainParameterPathSource(ParameterPathSource source) {
    parameterPathSource = source;
}

int parmlist::WriteBinary(char*& cursor, const char*, const char* end) {
    if (!PutBytes(cursor, end, "\\&", 2) ||
        !PutU32(cursor, end, static_cast<std::uint32_t>(kind_)) ||
        !PutU32(cursor, end, TimeStamp()))
        return 1;
    for (Iter it(*this); it.Parm() != nullptr; it.Next()) {
        const std::int32_t tag = it.Tag();
        parm* p = Resolved(it.Parm(), tag, nullptr);
        if (tag == -1 || tag == -2) continue;
        if (!p->WriteBinaryRecord(cursor, end)) return 1;
    }
    return 0;
}

int parmlist::ReadBinary(const char*& cursor, const char*, const char* end) {
    if (end - cursor < 10) return 1;
    cursor += 6;
    if (!conversionOverride && GetU32(cursor) != static_cast<std::uint32_t>(TimeStamp())) {
        Debug("mismatched timestamp!\n");
        return 1;
    }
    cursor += 4;
    for (Iter it(*this); it.Parm() != nullptr; it.Next()) {
        const std::int32_t tag = it.Tag();
        parm* p = Resolved(it.Parm(), tag, nullptr);
        if (tag == -1 || tag == -2) continue;
        // The writer puts "@tag" and a zero byte before the record of a dynamic type.
        const int type = p->Type();
        if ((type == 6 || type == 7) && cursor < end && *cursor == '@') {
            const void* zero = std::memchr(cursor, 0, static_cast<std::size_t>(end - cursor));
            if (zero == nullptr) return 1;
            cursor = static_cast<const char*>(zero) + 1;
        }
        if (!p->ReadBinaryRecord(cursor, end)) return 1;
    }
    while (cursor < end && *cursor == '@') {
        const char* tag = cursor + 1;
        const void* zero = std::memchr(tag, 0, static_cast<std::size_t>(end - tag));
        if (zero == nullptr) return 1;
        cursor = static_cast<const char*>(zero) + 1;
        std::int32_t number = DynamicTag(tag);
        if (number == 0) number = nextDynamicTag_++;
        const char letter = cursor < end ? *cursor : '\0';
        parm* created = nullptr;
        switch (letter) {
        case 'C': created = new (Near(this)) ParmValueC(tag, nullptr, this); break;
        case 'S': created = new (Near(this)) ParmSelect(tag, nullptr, this); break;
        case 'V': created = new (Near(this)) ParmValue(tag, nullptr, this); break;
        default: Debug("Bad dynamic parm %d\n", static_cast<int>(letter)); return 1;
        }
        try {
            pi_insert(number, created, false);
        } catch (...) {
            delete created;
            throw;
        }
        if (!created->ReadBinaryRecord(cursor, end)) return 1;
        created->MarkSet(true);
    }
    return 0;
}

// ---- files and snapshots ----

std::string parmlist::WriteTextGrowing(bool fileForm) {
    std::vector<char> buffer(kTextBufferSize);
    for (;;) {
        char* cursor = buffer.data();
        const char* end = buffer.data() + buffer.size();
        const int result = fileForm ? WriteFile(cursor, buffer.data(), end)
                                    : WriteText(cursor, buffer.data(), end);
        if (result == 0) return std::string(buffer.data(), cursor);
        buffer.assign(buffer.size() * 2, '\0');
    }
}

std::string parmlist::TextForm() { return WriteTextGrowing(); }

std::string parmlist::FileForm() { return WriteTextGrowing(true); }

std::string parmlist::HostFileOf(const char* name) {
    DirName dir;
    Directory(dir);
    FileName file(dir);
    file.Set(name);
    return file.IsValid() ? file.HostPath() : std::string();
}

int parmlist::Load(const char* name) {
    PerfProfile::Scope phase(kPhaseGetDosFile);
    const std::string host = HostFileOf(name);
    if (SettingsFileTooLarge(host)) {
        Debug("%s: %s is larger than %ju bytes and is not read\n", KindName(), host.c_str(),
              static_cast<std::uintmax_t>(kSettingsFileSizeLimit));
        return 1;
    }
    std::string content;
    if (!ReadWholeFile(host, content) || content.empty()) return 1;
    // Text lists edited with other tools: a byte-order mark, LF-only or CR-only line ends.
    DropByteOrderMark(content);
    if (content.rfind("\\*", 0) == 0) content = NormalizeSettingsText(std::move(content));
    if (ListKindOfHeader(content.c_str(), content.c_str() + content.size()) != kind_) return 1;
    const char* cursor = content.c_str();
    const int result = ReadText(cursor, content.c_str(), content.c_str() + content.size() + 1);
    AfterRead();
    return result;
}

int parmlist::Save(const char* name) {
    PerfProfile::Scope phase(kPhasePutDosFile);
    DirName dir;
    Directory(dir);
    FileName file(dir);
    file.Set(name);
    if (!file.IsValid()) return 1;
    const std::string text = WriteTextGrowing();
    const FilePart parts[] = {{text.data(), 0, static_cast<std::uint32_t>(text.size())},
                              {nullptr, 0, 0}};
    return SafeWriteFile(file.HostPath().c_str(), parts, DosTime()) ? 0 : 1;
}

void parmlist::Snapshot() {
    snapshot_ = WriteTextGrowing();
    hasSnapshot_ = true;
}

void parmlist::RestoreSnapshot() {
    if (!hasSnapshot_) return;
    const char* cursor = snapshot_.c_str();
    ReadText(cursor, snapshot_.c_str(), snapshot_.c_str() + snapshot_.size() + 1);
    snapshot_.clear();
    snapshot_.shrink_to_fit();
    hasSnapshot_ = false;
}

// ---- list-wide operations ----

void parmlist::AfterRead() {
    for (Iter it(*this); it.Parm() != nullptr; it.Next()) it.Parm()->AfterLoad();
}

bool parmlist::IsModified() {
    for (Iter it(*this); it.Parm() != nullptr; it.Next()) {
        if (it.Parm()->IsChanged()) return true;
    }
    return false;
}

void parmlist::SetAllSet(bool flag) {
    for (Iter it(*this); it.Parm() != nullptr; it.Next()) it.Parm()->MarkSet(flag);
}
