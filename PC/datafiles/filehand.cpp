#include "PC/datafiles/filehand.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "PC/accessories/ecplots.h"
#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/datahooks.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/safefile.h"

namespace {

constexpr std::size_t kHeaderBytes = kDataFileHeaderSize;

constexpr std::int32_t kTagDataOffset = 0x2000;
constexpr std::int32_t kTagDataLength = 0x2001;
constexpr std::int32_t kTagSampsLine = 0x200e;
constexpr std::int32_t kTagLines = 0x200f;
constexpr std::int32_t kTagValidStartX = 0x2018;
constexpr std::int32_t kTagValidStartY = 0x2019;

std::int64_t Value(parmlist* list, std::int32_t tag, std::int64_t otherwise) {
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    return p != nullptr ? p->AsLong() : otherwise;
}

// Sets a number the writer lays out, without the parameter's limits.
void SetValue(parmlist* list, std::int32_t tag, std::int32_t value) {
    parm* p = list->search(tag, false);
    if (auto* number = dynamic_cast<parm_long*>(p))
        number->set_value(value, 1, 0);
    else if (p != nullptr)
        p->SetLong(value);
}

bool BeginsBinary(const void* block) {
    const auto* b = static_cast<const char*>(block);
    return b != nullptr && b[0] == '\\' && b[1] == '&';
}

// The size of a file on the host; false when it cannot be asked.
bool HostFileSize(const std::string& host, std::uint64_t& size) {
    struct stat st {};
    if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// The heap of a header read from a file: named after the file's stem and extension.
heap* NewListHeap(const FileName& name) {
    const char* file = name.File().Name();
    return new (heap::Default()) heap(*file != '\0' ? file : "header", heap::Growable);
}

// The heap a handle takes over with a list set given to it; never one of the program's own.
heap* HeapToOwn(const ListSet* set) {
    heap* h = heap::Owner(set);
    if (h == nullptr || h == heap::Main() || h == heap::Default() || h == FileHeap())
        return nullptr;
    return h;
}

// Deletes a header the handle read, and forgets the current electrochemistry plots when they
// are lists of it.
void DeleteLists(ListSet* set) {
    if (set == nullptr) return;
    for (int i = 0; i < 2; ++i) {
        if (set->DataListIndex(CurrentEcPlotList(i)) >= 0) {
            SetCurrentEcPlotLists(nullptr, nullptr);
            break;
        }
    }
    DeleteHeaderLists(set);
}

// What a save writes of one data list: its whole block, or the rows of an image window.
struct Stored {
    parmlist* list = nullptr;
    const char* block = nullptr;
    std::int64_t bytes = 0;  // stored length
    std::int64_t first = 0;  // offset of the first row in the block
    std::int64_t rowBytes = 0;
    std::int64_t stride = 0;  // between rows in the block; 0: one piece
    std::int64_t rows = 1;
    std::int32_t x0 = 0, y0 = 0;  // window start kept in memory
};

}  // namespace

bool FileNameExists(const FileName& name) {
    if (!name.IsValid()) return false;
    FileName resolved = name;
    ResolveCaptureDir(resolved);
    const std::string host = resolved.HostPath();
    std::error_code ec;
    return !host.empty() && std::filesystem::exists(host, ec);
}

ListSet* CopyListSet(ListSet& set) {
    std::vector<char> buffer(kHeaderBytes, '\0');
    char* cursor = buffer.data();
    if (set.WriteHeaderBinary(cursor, buffer.data(), buffer.data() + buffer.size() - 1) != 0)
        return nullptr;
    heap* h = new (heap::Default()) heap("header copy", heap::Growable);
    cursor = buffer.data();
    ListSet* copy = ReadFileHeader(h, cursor, buffer.data(), buffer.data() + buffer.size());
    if (copy == nullptr) delete h;
    return copy;
}

bool IsHiddenCapture(const FileName& name) {
    FileName resolved = name;
    ResolveCaptureDir(resolved);
    const DirName& captureDir = driveTable.CaptureDir();
    if (!captureDir.IsValid() || !resolved.IsValid() || !(resolved.Dir() == captureDir))
        return false;
    char head[2] = {};
    const FilePart parts[] = {{head, 0, 2}, {nullptr, 0, 0}};
    return ReadFileParts(resolved.HostPath().c_str(), parts, nullptr) && BeginsBinary(head);
}

filehand::~filehand() { Close(); }

// ---- slots ----

void* filehand::Slot(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < blocks_.size()
               ? blocks_[static_cast<std::size_t>(index)]
               : nullptr;
}

void*& filehand::SlotRef(int index) {
    if (static_cast<std::size_t>(index) >= blocks_.size())
        blocks_.resize(static_cast<std::size_t>(index) + 1, nullptr);
    return blocks_[static_cast<std::size_t>(index)];
}

bool filehand::AnyBlock() const {
    return std::any_of(blocks_.begin(), blocks_.end(), [](void* b) { return b != nullptr; });
}

void filehand::FreeBlocks() {
    std::vector<void*> blocks;
    blocks.swap(blocks_);
    for (void* block : blocks) HeapFree(block);
}

void filehand::DeleteListHeap() {
    // A set the handle does not own (its heap is another's) is left as it is.
    if (listHeap_ != nullptr) {
        DeleteLists(lists_);
        delete listHeap_;
    }
    listHeap_ = nullptr;
    lists_ = nullptr;
    current_ = nullptr;
}

// ---- open, clear, close ----

filehand& filehand::Open() {
    if (!name_.IsValid() || name_.IsEmpty()) {
        Debug("invalid path %s\n", name_.FullPath());
        error_ = true;
        return *this;
    }
    if (open_) {
        Debug("already open\n");
        error_ = true;
        return *this;
    }
    Close();
    error_ = false;
    if (name_.FullPath()[0] == '&' || FileNameExists(name_)) {
        Register();
        modified_ = false;
        index_ = 0;
        return *this;
    }
    Debug("file doesn't exist\n");
    error_ = true;
    return *this;
}

filehand& filehand::Clear() {
    if (open_) {
        error_ = true;
        return *this;
    }
    Close();
    error_ = false;
    Register();
    modified_ = true;
    index_ = 0;
    return *this;
}

filehand& filehand::Close() {
    Unregister();
    HeapFree(undo_);
    undo_ = nullptr;
    FreeBlocks();
    DeleteListHeap();
    index_ = 0;
    legacy_ = false;
    return *this;
}

bool filehand::IsModified() {
    if (!open_) {
        error_ = true;
        return false;
    }
    const bool modified = modified_ || (lists_ != nullptr && lists_->IsModified());
    modified_ = modified;
    return modified;
}

OpenFileRow filehand::Row() {
    OpenFileRow row = filehand_base::Row();
    row.modified = modified_ || (lists_ != nullptr && lists_->IsModified());
    return row;
}

// ---- reading ----

ListSet* filehand::GetPlists() {
    if (error_ || (lists_ == nullptr && AnyBlock())) {
        Debug(error_ ? "io error\n" : "not open\n");
        error_ = true;
        return nullptr;
    }
    if (lists_ != nullptr) return lists_;
    if (!ReadHeader()) {
        Debug("error opening file %s\n", name_.FullPath());
        error_ = true;
        DeleteListHeap();
        return nullptr;
    }
    modified_ = false;
    index_ = 1;
    current_ = lists_->DataList(0);
    return lists_;
}

filehand& filehand::Header(ListSet*& set) {
    set = GetPlists();
    return *this;
}

bool filehand::ReadHeader() {
    error_ = true;
    if (AnyBlock()) return false;
    FileName name = name_;
    ResolveCaptureDir(name);
    const std::string host = name.IsValid() ? name.HostPath() : std::string();
    std::uint64_t fileBytes = 0;
    if (!HostFileSize(host, fileBytes)) {
        Debug("can't read %s\n", name.FullPath());
        return false;
    }
    if (CaptureLockHeld(host)) {
        Debug("%s is being captured\n", name.FullPath());
        return false;
    }
    // The limit is checked before anything is read: a larger file is refused, not a heap fault.
    if (fileBytes > kFileHeapLimit || !FileHeapHasRoom(kHeaderBytes)) {
        Debug("%s: %llu bytes do not fit the file heap\n", name.FullPath(),
              static_cast<unsigned long long>(fileBytes));
        return false;
    }
    void* header = SlotRef(0) = FileHeapAlloc(kHeaderBytes);
    const auto headerBytes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(fileBytes, kHeaderBytes));
    const FilePart headerPart[] = {{header, 0, headerBytes}, {nullptr, 0, 0}};
    if (!ReadFileParts(host.c_str(), headerPart, nullptr)) {
        Debug("can't read %s\n", name.FullPath());
        return false;
    }
    // A time that has no packed form (before 1980) is none: a save then dates the file anew.
    fileTime_ = FileTimeOf(host.c_str());
    const bool binary = BeginsBinary(header);
    if (!BuildPlists() || lists_->Count() == 0) {
        Debug("Couldn't build plists!\n");
        return false;
    }
    const bool capture = binary && !legacy_;

    const int count = lists_->Count();
    std::vector<FilePart> parts;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        parmlist* list = lists_->DataList(i);
        const std::int64_t offset = Value(list, kTagDataOffset, 0);
        const std::int64_t length = Value(list, kTagDataLength, 0);
        if (length < 1) {
            Debug("bad size in data plist #%d\n", i);
            return false;
        }
        if (offset < 0 || static_cast<std::uint64_t>(offset + length) > fileBytes) {
            Debug("data plist #%d: its block lies past the end of the file\n", i);
            return false;
        }
        total += static_cast<std::uint64_t>(length);
    }
    if (!FileHeapHasRoom(total)) {
        Debug("%s: %llu bytes of data do not fit the file heap\n", name.FullPath(),
              static_cast<unsigned long long>(total));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        parmlist* list = lists_->DataList(i);
        const auto length = static_cast<std::uint32_t>(Value(list, kTagDataLength, 0));
        void* block = SlotRef(i + 1) = FileHeapAlloc(length);
        parts.push_back(
            {block, static_cast<std::uint32_t>(Value(list, kTagDataOffset, 0)), length});
    }
    parts.push_back({nullptr, 0, 0});
    if (!ReadFileParts(host.c_str(), parts.data(), nullptr)) {
        Debug("can't read the data blocks of %s\n", name.FullPath());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        void*& block = SlotRef(i + 1);
        if (RunDataHook(lists_->DataList(i), lists_, block, HeapBlockSize(block)) == 2)
            return false;
    }
    error_ = false;
    if (capture && !WriteDataFile()) {
        Debug("Couldn't save after plane fit!\n");
        error_ = true;
        return false;
    }
    return HeaderToBinary();
}

bool filehand::BuildPlists() {
    char* header = static_cast<char*>(Slot(0));
    if (header == nullptr || HeapBlockSize(header) < kHeaderBytes) return false;
    legacy_ = IsLegacyHeader(header, kHeaderBytes);
    const bool text = !BeginsBinary(header);
    if (listHeap_ != nullptr) DeleteLists(lists_);
    lists_ = nullptr;
    current_ = nullptr;
    if (listHeap_ == nullptr) listHeap_ = NewListHeap(name_);
    char* cursor = header;
    ListSet* set = ReadFileHeader(listHeap_, cursor, header, header + kHeaderBytes);
    // The lists in memory always come from the binary form, as undo rebuilds them.
    if (set != nullptr && text) {
        lists_ = set;
        const bool snapshot = HeaderToBinary();
        DeleteLists(set);
        lists_ = nullptr;
        cursor = header;
        set = snapshot ? ReadFileHeader(listHeap_, cursor, header, header + kHeaderBytes) : nullptr;
    }
    if (set == nullptr) {
        DeleteListHeap();
        return false;
    }
    lists_ = set;
    return true;
}

bool filehand::HeaderToBinary() {
    if (lists_ == nullptr) return false;
    void*& slot = SlotRef(0);
    if (slot != nullptr && HeapBlockSize(slot) < kHeaderBytes) {
        HeapFree(slot);
        slot = nullptr;
    }
    if (slot == nullptr) slot = FileHeapAlloc(kHeaderBytes);
    char* header = static_cast<char*>(slot);
    std::memset(header, 0, kHeaderBytes);
    // The header reader keeps the last byte for its terminator.
    char* cursor = header;
    if (lists_->WriteHeaderBinary(cursor, header, header + kHeaderBytes - 1) != 0) {
        Debug("the header lists do not fit %u bytes\n", static_cast<unsigned>(kHeaderBytes));
        return false;
    }
    return true;
}

void* filehand::GetData() {
    if (error_ || !open_) {
        error_ = true;
        return nullptr;
    }
    if (Slot(index_) != nullptr || lists_ != nullptr) return Slot(index_);
    if (!ReadPlain()) {
        error_ = true;
        return nullptr;
    }
    return Slot(0);
}

bool filehand::ReadPlain() {
    FreeBlocks();
    FileName name = name_;
    ResolveCaptureDir(name);
    const std::string host = name.IsValid() ? name.HostPath() : std::string();
    if (CaptureLockHeld(host)) {
        Debug("%s is being captured\n", name.FullPath());
        return false;
    }
    if (IsHiddenCapture(name)) {
        Debug(dtFileMan, "Converting %s\n", name.FullPath());
        filehand capture(name);
        capture.Open().GetPlists();
        capture.TakeError();
    }
    std::uint64_t fileBytes = 0;
    if (!HostFileSize(host, fileBytes) || fileBytes > kMaxPlainBytes) return false;
    const bool text = (kind_ & kText) != 0;
    if (!FileHeapHasRoom(fileBytes + 1)) return false;
    auto* content = static_cast<char*>(FileHeapAlloc(fileBytes + (text ? 1 : 0)));
    SlotRef(0) = content;
    const FilePart parts[] = {{content, 0, static_cast<std::uint32_t>(fileBytes)}, {nullptr, 0, 0}};
    if (!ReadFileParts(host.c_str(), parts, nullptr)) return false;
    fileTime_ = FileTimeOf(host.c_str());
    if (!text) return true;
    // A text ends at its first Ctrl-Z or zero byte, with its zero byte.
    bool changed = false;
    if (char* ctrlZ = static_cast<char*>(std::memchr(content, 0x1A, fileBytes))) {
        *ctrlZ = '\0';
        changed = true;
    }
    const std::size_t length = strnlen(content, fileBytes) + 1;
    if (length != fileBytes + 1) {
        // The file heap follows the block into this handle's slot.
        HeapRealloc(content, length);
        changed = true;
    }
    if (changed) modified_ = true;
    return true;
}

// ---- selecting and setting ----

filehand& filehand::SelectHeader(ListSet* set) {
    if (open_ && lists_ != nullptr && set == lists_)
        index_ = 0;
    else
        error_ = true;
    return *this;
}

filehand& filehand::SelectList(parmlist* dataList) {
    if (!open_ || lists_ == nullptr) {
        error_ = true;
        return *this;
    }
    if (dataList == nullptr) {
        index_ = lists_->Count() + 1;
        current_ = nullptr;
        return *this;
    }
    const int i = lists_->DataListIndex(dataList);
    if (i < 0) {
        error_ = true;
        return *this;
    }
    index_ = i + 1;
    current_ = dataList;
    return *this;
}

filehand& filehand::GetImage(parmlist*& list) {
    list = current_;
    return *this;
}

filehand& filehand::SetPlists(ListSet* set) {
    if (!open_ || (lists_ == nullptr && AnyBlock()) || OpenFileListHoldsSet(set, this)) {
        error_ = true;
        return *this;
    }
    if (set != lists_) {
        DeleteListHeap();
        lists_ = set;
        listHeap_ = HeapToOwn(set);
    }
    current_ = lists_ != nullptr && index_ > 0 ? lists_->DataList(index_ - 1) : nullptr;
    if (lists_ != nullptr && !HeaderToBinary()) error_ = true;
    modified_ = true;
    return *this;
}

filehand& filehand::SetData(void* block) {
    if (!open_) {
        error_ = true;
        return *this;
    }
    modified_ = true;
    void*& slot = SlotRef(index_);
    if (block == slot) return *this;
    HeapFree(slot);
    slot = nullptr;
    if (block == nullptr) return *this;
    heap* owner = heap::Owner(block);
    if (owner == nullptr) {
        error_ = true;
        return *this;
    }
    if (owner == FileHeap() && !OpenFileListHolds(block)) {
        slot = block;
        return *this;
    }
    const std::size_t bytes = HeapBlockSize(block);
    if (!FileHeapHasRoom(bytes)) {
        error_ = true;
        return *this;
    }
    void* copy = FileHeapAlloc(bytes);
    std::memcpy(copy, block, bytes);
    if (owner != FileHeap()) HeapFree(block);
    SlotRef(index_) = copy;
    return *this;
}

filehand& filehand::SetData(const void* bytes, std::size_t count) {
    if (!open_) Clear();
    const bool text = (kind_ & kText) != 0;
    if (!FileHeapHasRoom(count + 1)) {
        error_ = true;
        return *this;
    }
    void* block = FileHeapAlloc(count + (text ? 1 : 0));
    if (count != 0) std::memcpy(block, bytes, count);
    return SetData(block);
}

filehand& filehand::SetFileName(const FileName& name) {
    filehand_base::SetFileName(name);
    return *this;
}

// ---- undo ----

void filehand::SaveUndo() {
    if (!open_ || !AnyBlock()) {
        error_ = true;
        return;
    }
    IsModified();
    if (lists_ != nullptr) HeaderToBinary();
    HeapFree(undo_);
    undo_ = nullptr;
    if (void* current = Slot(index_)) {
        const std::size_t bytes = HeapBlockSize(current);
        undo_ = FileHeapAlloc(bytes);
        std::memcpy(undo_, current, bytes);
    }
    savedModified_ = modified_;
}

void filehand::DiscardUndo() {
    if (!open_ || !AnyBlock()) {
        error_ = true;
        return;
    }
    HeapFree(undo_);
    undo_ = nullptr;
}

void filehand::undo() {
    if (!open_ || !AnyBlock()) {
        error_ = true;
        return;
    }
    if (undo_ == nullptr) return;
    if (lists_ != nullptr) {
        if (!BuildPlists()) sys_abort("filehand::undo: lost our file plist!");
        current_ = index_ > 0 ? lists_->DataList(index_ - 1) : nullptr;
    }
    void* restored = undo_;
    undo_ = nullptr;
    SetData(restored);
    modified_ = savedModified_;
    SaveUndo();
}

// ---- writing ----

filehand& filehand::Save() {
    FileName name = name_;
    ResolveCaptureDir(name);
    if (!name.IsValid() || name.File().IsEmpty() || !open_ || !AnyBlock()) {
        error_ = true;
        return *this;
    }
    if (IsModified()) fileTime_ = DosTime::FromTimeT(DataFileNow());
    const bool written = lists_ != nullptr ? WriteDataFile() : WritePlain();
    if (!written) {
        error_ = true;
        return *this;
    }
    modified_ = false;
    return *this;
}

bool filehand::WritePlain() {
    const char* content = static_cast<const char*>(Slot(0));
    if (content == nullptr) return false;
    std::size_t length = HeapBlockSize(content);
    if ((kind_ & kText) != 0) {
        length = strnlen(content, length);
        modified_ = true;
    }
    FileName name = name_;
    ResolveCaptureDir(name);
    const FilePart parts[] = {{content, 0, static_cast<std::uint32_t>(length)}, {nullptr, 0, 0}};
    return SafeWriteFile(name.HostPath().c_str(), parts, fileTime_);
}

bool filehand::WriteDataFile() {
    error_ = true;
    int blocks = 0;
    while (blocks < kMaxDataLists && Slot(blocks + 1) != nullptr) ++blocks;
    if (lists_->Count() != blocks) {
        Debug("%s: %d data lists but %d data blocks; nothing written\n", name_.FullPath(),
              lists_->Count(), blocks);
        return false;
    }
    char* header = static_cast<char*>(Slot(0));
    if (header == nullptr && !HeaderToBinary()) return false;
    header = static_cast<char*>(Slot(0));
    const std::size_t headerBytes = HeapBlockSize(header);
    SetValue(lists_, ListSet::kTagDataLength, static_cast<std::int32_t>(headerBytes));

    // Lay the blocks out after the header; an image list stores its valid window only.
    std::vector<Stored> stored;
    std::int64_t offset = static_cast<std::int64_t>(headerBytes);
    for (int i = 0; i < blocks; ++i) {
        parmlist* list = lists_->DataList(i);
        if (!lists_->InFile(list)) continue;
        Stored s;
        s.list = list;
        s.block = static_cast<const char*>(Slot(i + 1));
        const auto size = static_cast<std::int64_t>(HeapBlockSize(s.block));
        s.bytes = s.rowBytes = size;
        ImageWindow w;
        if (IsImageListKind(list->Kind()) && list->search(kTagValidStartX, false) != nullptr) {
            if (!ValidWindow(list, static_cast<std::size_t>(size), w)) {
                Debug("data plist #%d: its valid window lies outside its block; nothing written\n",
                      i);
                return false;
            }
            s.bytes = w.StoredBytes();
            s.first = w.StartOffset();
            s.rowBytes = w.lx * w.bytesPixel;
            s.rows = w.ly;
            s.stride = w.stride * w.bytesPixel;
            if (w.lx == w.stride) {  // whole rows: one piece
                s.rowBytes = s.bytes;
                s.rows = 1;
                s.stride = 0;
            }
            s.x0 = static_cast<std::int32_t>(w.x0);
            s.y0 = static_cast<std::int32_t>(w.y0);
        }
        if (offset + s.bytes > static_cast<std::int64_t>(kFileHeapLimit + kHeaderBytes)) {
            Debug("%s: too large to write\n", name_.FullPath());
            return false;
        }
        SetValue(list, kTagDataOffset, static_cast<std::int32_t>(offset));
        SetValue(list, kTagDataLength, static_cast<std::int32_t>(s.bytes));
        offset += s.bytes;
        stored.push_back(s);
    }

    // The file carries the windows from 0,0; memory keeps them where they were.
    for (const Stored& s : stored) {
        if (s.x0 != 0 || s.y0 != 0) {
            SetValue(s.list, kTagValidStartX, 0);
            SetValue(s.list, kTagValidStartY, 0);
        }
    }
    char* cursor = header;
    const bool fits = lists_->WriteHeaderText(cursor, header, header + headerBytes) == 0;
    for (const Stored& s : stored) {
        if (s.x0 != 0 || s.y0 != 0) {
            SetValue(s.list, kTagValidStartX, s.x0);
            SetValue(s.list, kTagValidStartY, s.y0);
        }
    }
    if (!fits) {
        Debug("%s: the header does not fit %u bytes; nothing written\n", name_.FullPath(),
              static_cast<unsigned>(headerBytes));
        HeaderToBinary();
        return false;
    }

    std::vector<FilePart> parts;
    parts.push_back({header, 0, static_cast<std::uint32_t>(headerBytes)});
    std::int64_t at = static_cast<std::int64_t>(headerBytes);
    for (const Stored& s : stored) {
        for (std::int64_t r = 0; r < s.rows; ++r) {
            parts.push_back({s.block + s.first + r * s.stride, static_cast<std::uint32_t>(at),
                             static_cast<std::uint32_t>(s.rowBytes)});
            at += s.rowBytes;
        }
    }
    parts.push_back({nullptr, 0, 0});
    FileName name = name_;
    ResolveCaptureDir(name);
    const bool written = SafeWriteFile(name.HostPath().c_str(), parts.data(), fileTime_);
    const bool snapshot = HeaderToBinary();
    if (!written || !snapshot) return false;
    error_ = false;
    return true;
}

// ---- the blocks ----

std::size_t filehand::DataSize() const {
    const void* block = Slot(index_);
    if (block == nullptr) return 0;
    const std::size_t size = HeapBlockSize(block);
    if ((kind_ & kText) != 0 && lists_ == nullptr)
        return strnlen(static_cast<const char*>(block), size);
    return size;
}

void* filehand::ImageBlock(int i) const { return lists_ != nullptr ? Slot(i + 1) : nullptr; }

std::size_t filehand::ImageBlockSize(int i) const {
    const void* block = ImageBlock(i);
    return block != nullptr ? HeapBlockSize(block) : 0;
}

std::int32_t filehand::SamplesPerLine(int i) const {
    return lists_ != nullptr
               ? static_cast<std::int32_t>(Value(lists_->DataList(i), kTagSampsLine, 0))
               : 0;
}

std::int32_t filehand::Lines(int i) const {
    return lists_ != nullptr ? static_cast<std::int32_t>(Value(lists_->DataList(i), kTagLines, 0))
                             : 0;
}
