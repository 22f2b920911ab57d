#include "PC/params/instrhandle.h"

#include <algorithm>
#include <cstring>

#include "System/binfile.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/safefile.h"

constinit HandleList handleList;

// ------------------------------------------------------------------------------- InstrRecord

InstrRecord::InstrRecord(const char* key, const char* value, std::int32_t line) : line_(line) {
    Store(key_, key);
    Store(value_, value);
}

InstrRecord::InstrRecord(const InstrRecord& other) : line_(other.line_) {
    Store(key_, other.Key());
    Store(value_, other.Value());
}

InstrRecord::~InstrRecord() {
    HeapFree(key_.heap);
    HeapFree(value_.heap);
}

void InstrRecord::Store(Text& text, const char* value) {
    if (value == nullptr) value = "";
    const std::size_t n = std::strlen(value);
    if (n <= static_cast<std::size_t>(kInlineMax)) {
        std::memmove(text.inline_, value, n + 1);
        HeapFree(text.heap);
        text.heap = nullptr;
        return;
    }
    if (text.heap != nullptr && HeapBlockSize(text.heap) >= n + 1) {
        std::memmove(text.heap, value, n + 1);
        return;
    }
    auto* block = static_cast<char*>(HeapNewNear(n + 1, this));
    std::memcpy(block, value, n + 1);
    HeapFree(text.heap);
    text.heap = block;
}

void InstrRecord::Write(InstrTextBuffer& out, int level) const {
    out.WriteRecord(level, Key(), Value());
}

InstrRecord* InstrRecord::FromElt(DLlistElt* element) {
    if (element == nullptr) return nullptr;
    if (element->IsList()) return static_cast<InstrSection*>(static_cast<DLlist*>(element));
    return static_cast<InstrRecordElt*>(element);
}

DLlistElt* InstrRecordElt::DupElt(heap* h) const {
    return h != nullptr ? new (h) InstrRecordElt(*this) : new InstrRecordElt(*this);
}

// ------------------------------------------------------------------------------ InstrSection

InstrSection::~InstrSection() { FreeItems(); }

void InstrSection::FreeItems() {
    if (!OwnsElements()) return;
    // Each section is emptied before it is deleted, so no destructor reaches a deeper level.
    std::vector<DLlistElt*> pending;
    auto take = [&pending](DLlist& list) {
        while (DLlistElt* e = list.Head()) {
            list.Unlink(e, true);
            pending.push_back(e);
        }
    };
    take(*this);
    while (!pending.empty()) {
        DLlistElt* e = pending.back();
        pending.pop_back();
        if (e->IsList()) {
            auto* section = static_cast<InstrSection*>(static_cast<DLlist*>(e));
            if (section->OwnsElements()) take(*section);
        }
        delete e;
    }
}

void InstrSection::Write(InstrTextBuffer& out, int level) const {
    // The walk follows the links instead of recursing: a tree the program built may nest
    // deeper than a fiber's stack allows. Unnamed sections write no braces and keep the level.
    auto named = [](const InstrSection* s) { return *s->Key() != 0; };
    if (named(this)) out.WriteSectionOpen(level, Key(), Value());
    int inner = named(this) ? level + 1 : level;
    const DLlistElt* e = Head();
    while (e != nullptr) {
        const InstrRecord* item = InstrRecord::FromElt(const_cast<DLlistElt*>(e));
        if (item->IsSection()) {
            const auto* section = static_cast<const InstrSection*>(item);
            if (named(section)) out.WriteSectionOpen(inner, section->Key(), section->Value());
            if (section->Head() != nullptr) {
                if (named(section)) ++inner;
                e = section->Head();
                continue;
            }
            if (named(section)) out.WriteSectionClose(inner);
        } else {
            item->Write(out, inner);
        }
        // Past the last item of a section: close it and go on behind it.
        while (e->Next() == nullptr && e->Owner() != this) {
            const auto* section = static_cast<const InstrSection*>(e->Owner());
            if (named(section)) out.WriteSectionClose(--inner);
            e = section;
        }
        e = e->Next();
    }
    if (named(this)) out.WriteSectionClose(level);
}

DLlistElt* InstrSection::DupElt(heap* h) const {
    return h != nullptr ? new (h) InstrSection(Key(), Value(), Line())
                        : new InstrSection(Key(), Value(), Line());
}

InstrSection* InstrSectionIter::Section() const {
    DLlist* list = List();
    return list != nullptr ? static_cast<InstrSection*>(list) : nullptr;
}

// ------------------------------------------------------------------------------- InstrHandle

// The parse builds at the cursor: items go in behind it, sections are entered and left.
class InstrHandle::Builder : public InstrParseSink {
public:
    explicit Builder(InstrHandle& h) : h_(h) {}
    void Record(const char* key, const char* value, int line) override {
        h_.DLlistIter::Insert(new InstrRecordElt(key, value, line));
    }
    void OpenSection(const char* name, const char* value, int line) override {
        h_.DLlistIter::Insert(new InstrSection(name, value, line));
        h_.Down();
    }
    void CloseSection() override { h_.Up(); }

private:
    InstrHandle& h_;
};

InstrHandle::InstrHandle(const FileName& name) : file_(name) {
    Init();
    if (!file_.IsValid()) error_ = true;
}

InstrHandle::InstrHandle(const char* path) : file_(path) {
    Init();
    if (!file_.IsValid()) error_ = true;
}

InstrHandle::InstrHandle(InstrMemoryText text) {
    Init();
    if (text.data == nullptr) {
        error_ = true;
        return;
    }
    memText_.emplace(text.data, strnlen(text.data, text.size));
}

InstrHandle::InstrHandle() { Init(); }

InstrHandle::InstrHandle(const InstrHandle& other)
    : InstrSectionIter(other),
      file_(other.file_),
      memText_(other.memText_),
      root_(other.root_),
      header_(other.header_),
      error_(other.error_),
      errorText_(other.errorText_),
      lineCount_(other.lineCount_),
      readFailed_(other.readFailed_) {
    handleList.Register(this);
}

InstrHandle::~InstrHandle() {
    Detach();
    handleList.Unregister(this);
}

void InstrHandle::Init() {
    memText_.reset();
    error_ = false;
    errorText_ = nullptr;
    header_ = kInstrDataFileHeader;
    root_ = std::make_shared<InstrSection>("", "");
    Attach(root_.get());
    handleList.Register(this);
}

void InstrHandle::SetHeader(const char* text) {
    if (text != nullptr)
        header_ = text;
    else
        header_.reset();
}

void InstrHandle::Rename(const FileName& name) {
    file_ = name;
    memText_.reset();
}

bool InstrHandle::Read(std::int32_t flags) {
    Detach();
    handleList.ReleaseTree(this);
    root_ = std::make_shared<InstrSection>("", "");
    Attach(root_.get());
    lineCount_ = 0;
    errorText_ = nullptr;
    error_ = false;
    readFailed_ = false;

    std::string text;
    if (memText_) {
        text = std::move(*memText_);
        memText_.reset();
    } else {
        if (!file_.IsValid()) {
            error_ = readFailed_ = true;
            return false;
        }
        if ((flags & IHReadShare) != 0 && handleList.ShareTree(this)) return true;
        BinFile image(file_.FullPath());
        image.Load();
        if (image.Data() == nullptr) {
            if ((flags & IHReadMustExist) != 0) {
                errorText_ = kInstrBadFile;
                error_ = readFailed_ = true;
            }
            return !error_;
        }
        text.assign(static_cast<const char*>(image.Data()), image.Size());
    }

    Builder builder(*this);
    const InstrParseResult result = InstrParse(text.data(), Header(), builder);
    Attach(root_.get());
    lineCount_ = result.lineCount;
    errorText_ = result.error;
    error_ = readFailed_ = errorText_ != nullptr;
    return !error_;
}

bool InstrHandle::Write() {
    if (memText_ || !root_) {
        error_ = true;
        return false;
    }
    if (errorText_ == kInstrUnreadableValue) errorText_ = nullptr;
    InstrTextBuffer out;
    if (header_) {
        out.Append(header_->c_str());
        out.Append("\r\n");
    }
    root_->Write(out, 0);
    out.Append("\r\n");

    const std::string host = file_.HostPath();
    bool written = false;
    if (!host.empty()) {
        const FilePart parts[] = {{out.Data(), 0, static_cast<std::uint32_t>(out.Length())},
                                  {nullptr, 0, 0}};
        written = SafeWriteFile(host.c_str(), parts, 0);
    }
    error_ = !written;
    // The format has no escapes: say so rather than leave a file that reads back otherwise.
    if (out.UnreadableCount() > 0) {
        Debug("Instruction file %s: %d item(s) will not read back as written, first \"%s\"\n",
              file_.FullPath(), out.UnreadableCount(), out.FirstUnreadableKey().c_str());
        errorText_ = kInstrUnreadableValue;
        error_ = true;
    }
    return !error_;
}

std::int32_t InstrHandle::LineNumber() const {
    if (readFailed_) return lineCount_;
    if (const InstrRecord* item = CurrentRecord()) return item->Line();
    const InstrSection* section = Section();
    if (section == nullptr) return 0;
    if (section->IsRoot()) return AtStartForward() ? 0 : lineCount_;
    return section->Line();
}

// -------------------------------------------------------------------------------- cursor

InstrRecord* InstrHandle::CurrentRecord() const { return InstrRecord::FromElt(Current()); }

bool InstrHandle::Seek(InstrType where) {
    switch (where) {
    case InstrStartOfFile:
        Top();
        Reset();
        return true;
    case InstrEndOfFile:
        Top();
        ResetBackward();
        return true;
    case InstrStartOfSection: Reset(); return true;
    case InstrEndOfSection: ResetBackward(); return true;
    case InstrDown:
        if (Current() == nullptr || !Current()->IsList()) return false;
        Down();
        return true;
    case InstrUp:
    case InstrUpToStart:
        if (Section() == nullptr || Section()->IsRoot()) return false;
        Up();
        if (where == InstrUpToStart) Reset();
        return true;
    case InstrItemRecord: return NextLeaf() != nullptr;
    default: return false;
    }
}

InstrType InstrHandle::Item(const char*& key, const char*& value) const {
    if (const InstrRecord* item = CurrentRecord()) {
        key = item->Key();
        value = item->Value();
        return item->IsSection() ? InstrItemSection : InstrItemRecord;
    }
    const InstrSection* section = Section();
    key = section != nullptr ? section->Key() : "";
    value = nullptr;
    const bool atRoot = section == nullptr || section->IsRoot();
    if (AtStartForward()) return atRoot ? InstrStartOfFile : InstrStartOfSection;
    return atRoot ? InstrEndOfFile : InstrEndOfSection;
}

InstrType InstrHandle::NextItem(const char*& key, const char*& value) {
    if (!AtStartBackward()) Next();
    return Item(key, value);
}

InstrType InstrHandle::PrevItem(const char*& key, const char*& value) {
    if (!AtStartForward()) Prev();
    return Item(key, value);
}

// -------------------------------------------------------------------------------- search

namespace {

bool Matches(DLlistElt* e, const char* name, bool sections, const char* name2) {
    if (e->IsList() != sections) return false;
    const char* key = InstrRecord::FromElt(e)->Key();
    return (name != nullptr && std::strcmp(key, name) == 0) ||
           (name2 != nullptr && std::strcmp(key, name2) == 0);
}

}  // namespace

bool InstrHandle::FindFirst(const char* name, bool sections) {
    Reset();
    return FindNext(name, sections);
}

bool InstrHandle::FindNext(const char* name, bool sections, const char* name2) {
    if (AtStartBackward()) return false;
    while (DLlistElt* e = Next())
        if (Matches(e, name, sections, name2)) return true;
    return false;
}

bool InstrHandle::FindPrev(const char* name, bool sections) {
    if (AtStartForward()) return false;
    while (DLlistElt* e = Prev())
        if (Matches(e, name, sections, nullptr)) return true;
    return false;
}

// --------------------------------------------------------------------------------- edits

void InstrHandle::Insert(InstrRecord* item) {
    if (item == nullptr) return;
    DLlistIter::Insert(item->AsListElt());
}

void InstrHandle::AddSection(const char* name, const char* value) {
    Insert(new InstrSection(name, value));
}

void InstrHandle::AddRecord(const char* key, const char* value) {
    Insert(new InstrRecordElt(key, value));
}

bool InstrHandle::ChangeStr(const char* text) {
    InstrRecord* item = CurrentRecord();
    if (item == nullptr) return false;
    item->SetValue(text);
    return true;
}

bool InstrHandle::ChangeSection(const char* name, const char* value) {
    InstrSection* section = Section();
    if (section == nullptr || section->IsRoot()) return false;
    section->SetKey(name);
    if (value != nullptr) section->SetValue(value);
    return true;
}

bool InstrHandle::SetSection(const char* name, const char* value) {
    if (!FirstSection(name))
        AddSection(name, value);
    else if (value != nullptr)
        ChangeStr(value);
    return true;
}

bool InstrHandle::DeleteItem() {
    if (Current() != nullptr) Remove(false);
    return true;
}

bool InstrHandle::ClearSection() {
    if (DLlist* list = List()) list->Clear();
    return true;
}

bool InstrHandle::DeleteSection() {
    if (!Seek(InstrUp)) return false;
    return DeleteItem();
}

// ---------------------------------------------------------------------------- HandleList

void HandleList::AddHandle(InstrHandle* handle) {
    if (handle == nullptr) sys_abort("Instrfil.cxx HandleList::AddHandle(): NULL handle insert!");
    if (Contains(handle)) sys_abort("Instrfil.cxx HandleList::AddHandle() handle already in list!");
    handles_.push_back(handle);
}

void HandleList::RemoveHandle(InstrHandle* handle) {
    // The newest handles are usually the first to go.
    auto it = std::find(handles_.rbegin(), handles_.rend(), handle);
    if (it == handles_.rend())
        sys_abort("instrfil.cxx HandleList::RemoveHandle() handle to remove not found!");
    handles_.erase(std::next(it).base());
}

void HandleList::Register(InstrHandle* handle) {
    if (live_) AddHandle(handle);
}

void HandleList::Unregister(InstrHandle* handle) {
    if (!live_) return;
    ReleaseTree(handle);
    RemoveHandle(handle);
}

bool HandleList::Contains(const InstrHandle* handle) const {
    return std::find(handles_.begin(), handles_.end(), handle) != handles_.end();
}

bool HandleList::ShareTree(InstrHandle* handle) {
    if (!live_ || handle == nullptr) return false;
    for (InstrHandle* other : handles_) {
        if (other == handle || !other->root_ || !other->file_.Compare(handle->file_)) continue;
        handle->Detach();
        ReleaseTree(handle);
        handle->root_ = other->root_;
        handle->Attach(handle->root_.get());
        return true;
    }
    return false;
}

void HandleList::ReleaseTree(InstrHandle* handle) {
    // The tree is deleted with its last holder; the handle's cursor leaves it first.
    if (handle == nullptr || !handle->root_) return;
    handle->Detach();
    handle->root_.reset();
}
