#include "PC/datafiles/capturefile.h"

#include <fcntl.h>
#include <locale.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>

#include "PC/datafiles/datafiles.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

constexpr std::int32_t kTagDataOffset = 0x2000;
constexpr std::int32_t kTagDataLength = 0x2001;

// Close runs on the capture's worker thread; the names are read on the core thread.
std::mutex namesLock;
FileName capturing;     // the file being captured; empty when none
FileName lastCaptured;  // empty once reported
char lastBase[16] = "00000000";
int sequence = 1;

bool WriteWhole(int fd, const char* bytes, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t n = pwrite(fd, bytes, count, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Sets a number the table lays out, without the parameter's limits.
void SetNumber(parmlist* list, std::int32_t tag, std::int32_t value) {
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    if (auto* number = dynamic_cast<parm_long*>(p))
        number->set_value(value, 1, 0);
    else if (p != nullptr)
        p->SetLong(value);
}

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

}  // namespace

// ---- BlockList ----

bool BlockList::Append(const void* block, std::uint32_t length) {
    if (count_ >= kMaxEntries) return false;
    entries_[static_cast<std::size_t>(count_++)] = Entry{block, length};
    return true;
}

bool BlockList::Append(const BlockList& other) {
    if (count_ + other.count_ > kMaxEntries) return false;
    for (int i = 0; i < other.count_; ++i) Append(other[i].block, other[i].length);
    return true;
}

std::uint64_t BlockList::Total() const {
    std::uint64_t total = 0;
    for (int i = 0; i < count_; ++i) total += entries_[static_cast<std::size_t>(i)].length;
    return total;
}

// ---- CaptureFile ----

CaptureFile::CaptureFile() { capture_ = true; }
CaptureFile::CaptureFile(const FileName& name) : filehand_base(name) { capture_ = true; }
CaptureFile::CaptureFile(const FileBase& file) {
    capture_ = true;
    name_.SetFile(file);
}
CaptureFile::CaptureFile(const DirName& dir) : filehand_base(FileName(dir)) { capture_ = true; }

CaptureFile::~CaptureFile() { Close(); }

CaptureFile& CaptureFile::ResetBlocks() {
    table_ = BlockList();
    index_ = 0;
    current_ = nullptr;
    modified_ = false;
    headerFixed_ = false;
    return *this;
}

bool CaptureFile::GenerateHeader() {
    if (lists_ == nullptr) return false;
    header_.assign(kDataFileHeaderSize, '\0');
    // The header reader keeps the last byte for its terminator.
    char* cursor = header_.data();
    if (lists_->WriteHeaderBinary(cursor, header_.data(), header_.data() + header_.size() - 1) !=
        0) {
        Debug("capture %s: the header lists do not fit %u bytes\n", name_.FullPath(),
              static_cast<unsigned>(kDataFileHeaderSize));
        return false;
    }
    return true;
}

CaptureFile& CaptureFile::SetHeader(ListSet* set) {
    lists_ = set;
    current_ = nullptr;
    if (set == nullptr || !GenerateHeader()) {
        error_ = true;
        return *this;
    }
    index_ = 0;
    return SetBlockTable(BlockList(header_.data(), static_cast<std::uint32_t>(header_.size())));
}

CaptureFile& CaptureFile::SelectHeader(ListSet* set) {
    if (set != nullptr && set == lists_) {
        index_ = 0;
        current_ = nullptr;
    } else {
        error_ = true;
    }
    return *this;
}

CaptureFile& CaptureFile::SelectList(parmlist* dataList) {
    const int i = lists_ != nullptr ? lists_->DataListIndex(dataList) : -1;
    if (dataList == nullptr || i < 0) {
        error_ = true;
        return *this;
    }
    index_ = i + 1;
    current_ = dataList;
    return *this;
}

CaptureFile& CaptureFile::SetBlockTable(const BlockList& blocks) {
    const std::uint64_t offset = table_.Total();
    const std::uint64_t total = blocks.Total();
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (table_.Count() + blocks.Count() > kMaxBlocks) {
        Debug("capture %s: more than %d blocks\n", name_.FullPath(), kMaxBlocks);
        error_ = true;
        return *this;
    }
    if (offset + total > kLargest) {
        Debug("capture %s: more than %llu bytes\n", name_.FullPath(),
              static_cast<unsigned long long>(kLargest));
        error_ = true;
        return *this;
    }
    table_.Append(blocks);
    if (index_ == 0) {
        if (lists_ != nullptr) SetNumber(lists_, ListSet::kTagDataLength, std::int32_t(total));
    } else {
        SetNumber(current_, kTagDataOffset, static_cast<std::int32_t>(offset));
        SetNumber(current_, kTagDataLength, static_cast<std::int32_t>(total));
    }
    modified_ = true;
    return *this;
}

CaptureFile& CaptureFile::AddBlock(const void* block) {
    if (block == nullptr) {
        error_ = true;
        return *this;
    }
    return SetBlockTable(BlockList(block, static_cast<std::uint32_t>(HeapBlockSize(block))));
}

bool CaptureFile::OpenExclusive(const FileName& name, int& error) {
    const std::string path = name.HostPath();
    if (path.empty()) {
        error = EINVAL;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return false;
    }
    // Not shared: readers look for the lock and leave the file alone while it is held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    fd_ = fd;
    return true;
}

bool CaptureFile::CreateNamed() {
    int error = 0;
    if (OpenExclusive(name_, error)) return true;
    if (error == EEXIST)
        Debug("capture %s exists; it is not replaced\n", name_.FullPath());
    else
        Debug("capture %s cannot be created %d\n", name_.FullPath(), error);
    return false;
}

std::string CaptureFile::DateBase() const {
    std::tm when{};
    auto* date = lists_ != nullptr
                     ? dynamic_cast<DateParm*>(lists_->search(ListSet::kTagDate, false))
                     : nullptr;
    if (date != nullptr && date->GetText() != nullptr && date->GetText()[0] != '\0') {
        when = date->Parse();
    } else {
        const std::time_t now = DataFileNow();
        localtime_r(&now, &when);
    }
    char base[32] = {};
    if (CLocale() == nullptr || strftime_l(base, sizeof base, "%m%d%H%M", &when, CLocale()) == 0)
        return {};
    return base;
}

bool CaptureFile::CreateFromDate() {
    const std::string base = DateBase();
    if (base.empty() || base.size() > 8) {
        Debug("capture: no name can be made of the date\n");
        return false;
    }
    std::lock_guard g(namesLock);
    if (strcasecmp(base.c_str(), lastBase) != 0) {
        std::snprintf(lastBase, sizeof lastBase, "%s", base.c_str());
        sequence = 1;
    }
    // A name taken already (a restart within the minute, a clock set back) is skipped.
    for (; sequence <= kMaxSequence; ++sequence) {
        char file[32];
        std::snprintf(file, sizeof file, "%.8s.%03d", lastBase, sequence);
        name_.SetFile(FileBase(file));
        int error = 0;
        if (OpenExclusive(name_, error)) {
            ++sequence;
            return true;
        }
        if (error != EEXIST) {
            Debug("capture %s cannot be created %d\n", name_.FullPath(), error);
            return false;
        }
    }
    Debug("capture: every name of %s is taken\n", lastBase);
    return false;
}

CaptureFile& CaptureFile::Create(bool badHeader) {
    const DirName& captureDir = driveTable.CaptureDir();
    if (!captureDir.IsValid()) {
        Debug("No capture directory\n");
        error_ = true;
        return *this;
    }
    Close();
    name_.SetDir(captureDir);
    const FileBase& file = name_.File();
    if (!file.IsEmpty() && (!file.IsValid() || file.HasWildcards())) {
        Debug("capture %s: not the name of one file\n", name_.FullPath());
        error_ = true;
        return *this;
    }
    const bool created = !file.IsEmpty() ? CreateNamed() : CreateFromDate();
    if (!created) {
        error_ = true;
        return *this;
    }
    Register();
    {
        std::lock_guard g(namesLock);
        capturing = name_;
    }
    if (badHeader) WriteAt(kBadHeader, 0, sizeof kBadHeader - 1);
    modified_ = true;
    return *this;
}

CaptureFile& CaptureFile::WriteAt(const void* buffer, std::uint64_t offset, std::uint32_t length) {
    if (fd_ < 0 || buffer == nullptr ||
        !WriteWhole(fd_, static_cast<const char*>(buffer), length, static_cast<off_t>(offset))) {
        error_ = true;
        return *this;
    }
    modified_ = true;
    return *this;
}

CaptureFile& CaptureFile::WriteHeader() {
    if (!GenerateHeader()) {
        error_ = true;
        return *this;
    }
    return WriteAt(header_.data(), 0, static_cast<std::uint32_t>(header_.size()));
}

CaptureFile& CaptureFile::FixHeader() {
    if (!GenerateHeader()) {
        error_ = true;
        return *this;
    }
    headerFixed_ = true;
    return *this;
}

CaptureFile& CaptureFile::WriteBlocks() {
    // The header again, now that every offset and length is set; entry 0 points at it.
    if (!headerFixed_ && lists_ != nullptr && !GenerateHeader()) {
        error_ = true;
        return *this;
    }
    std::uint64_t offset = 0;
    for (int i = 0; i < table_.Count(); ++i) {
        const BlockList::Entry& e = table_[i];
        if (e.block == nullptr) break;
        WriteAt(e.block, offset, e.length);
        if (error_) break;
        offset += e.length;
    }
    return *this;
}

CaptureFile& CaptureFile::Close() {
    Unregister();
    if (fd_ < 0) return *this;
    if (::close(fd_) != 0) error_ = true;
    fd_ = -1;
    FileName last("!:\\");
    last.SetFile(name_.File());
    std::lock_guard g(namesLock);
    capturing.Clear();
    lastCaptured = last;
    return *this;
}

// ---- program-wide ----

const DirName& CaptureDirectory() { return driveTable.CaptureDir(); }

bool CaptureDirectoryValid() { return driveTable.CaptureDir().IsValid(); }

bool LastCapturedFile(FileName& name) {
    std::lock_guard g(namesLock);
    if (lastCaptured.IsEmpty()) return false;
    name = lastCaptured;
    lastCaptured.Clear();
    return true;
}

bool IsFileBeingCaptured(const FileName& name) {
    FileName resolved = name;
    ResolveCaptureDir(resolved);
    std::lock_guard g(namesLock);
    return !capturing.IsEmpty() && strcasecmp(resolved.FullPath(), capturing.FullPath()) == 0;
}

bool CaptureLockHeld(const std::string& hostPath) {
    if (hostPath.empty()) return false;
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void ResetCaptureNaming() {
    std::lock_guard g(namesLock);
    std::snprintf(lastBase, sizeof lastBase, "%s", "00000000");
    sequence = 1;
}
