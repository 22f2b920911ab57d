#include "PC/toolkit/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "System/debug.h"
#include "System/fatal.h"
#include "System/filename.h"

UI_STORAGE* uiStorage = nullptr;

namespace {

// Superblock layout.
constexpr char kSignature[] = "Quelt Data File Version 3.1";
constexpr std::uint8_t kSignatureEnd = 0x1A;
constexpr int kMajorAt = 64;
constexpr int kMinorAt = 65;
constexpr int kMagicAt = 66;
constexpr int kCreatedAt = 68;
constexpr int kModifiedAt = 72;
constexpr int kFreeInodeHighAt = 80;
constexpr int kOpenCountAt = 82;
constexpr int kFreeInodeLowAt = 84;
constexpr int kFreeBlocksAt = 86;
constexpr int kChunkTableAt = 88;
constexpr std::uint32_t kSuperChunks = 82;   // chunks found through the superblock
constexpr std::uint32_t kIndexChunks = 512;  // entries of an index chunk
constexpr std::uint32_t kSecondLevelStart = kSuperChunks + kIndexChunks;  // 594

constexpr int kInodeSize = 64;
constexpr int kInodesPerChunk = 16;
constexpr int kChunkSize = kInodeSize * kInodesPerChunk;  // 1024, four blocks
constexpr int kChunkBlocks = kChunkSize / kStorageBlockSize;
constexpr std::uint16_t kDirectoryBit = 0x8000;
constexpr std::uint16_t kLinkMask = 0x7FFF;
constexpr int kFreeListEntries = 127;  // entry 127 links to the next list block
constexpr std::size_t kCopyPiece = 4096;
constexpr int kSlotGrowth = 5;
constexpr std::uint32_t kMaxBlock = 0xFFFF;

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

StorageClock& Clock() {
    static StorageClock clock = nullptr;
    return clock;
}

std::vector<std::string>& SearchPath() {
    static std::vector<std::string> path;
    return path;
}

bool HostExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Stored paths (a drive letter, or a leading backslash on the current drive) go through the
// drive table; anything else is a host path.
std::string ResolvePath(const std::string& text) {
    if (text.empty()) return {};
    if ((text.size() >= 2 && text[1] == ':' && IsDriveLetter(text[0])) || text[0] == '\\')
        return FileName(text.c_str()).HostPath();
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(text, ec);
    return ec ? std::string() : absolute.lexically_normal().string();
}

// A private file next to `target`, for its working copy or its next content (mode 0600).
int CreateSibling(const std::string& dir, const std::string& file, std::string& name) {
    std::string pattern = dir + "/.~" + file + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) name = pattern;
    return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Copies all of `from` into `to` in pieces of 4096 bytes; false with errno set.
bool CopyFile(int from, int to) {
    std::vector<std::uint8_t> piece(kCopyPiece);
    std::uint64_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(from, piece.data(), piece.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!WriteAll(to, piece.data(), static_cast<std::size_t>(n), offset)) return false;
        offset += static_cast<std::uint64_t>(n);
    }
}

// '?' one character, '*' any run (possibly empty); the pattern and the name end together.
bool Matches(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
        for (const char* n = name;; ++n) {
            if (Matches(pattern + 1, n)) return true;
            if (*n == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*pattern != '?' && *pattern != *name) return false;
    return Matches(pattern + 1, name + 1);
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tilde = path.find('~', start);
        parts.push_back(
            path.substr(start, tilde == std::string::npos ? std::string::npos : tilde - start));
        if (tilde == std::string::npos) break;
        start = tilde + 1;
    }
    return parts;
}

}  // namespace

void SetStorageClock(StorageClock clock) { Clock() = clock; }
void SetStorageSearchPath(std::vector<std::string> directories) {
    SearchPath() = std::move(directories);
}

// ------------------------------------------------------------------ directory entries

std::vector<std::uint8_t> StorageEncodeEntry(const StorageEntry& entry) {
    std::vector<std::uint8_t> out;
    auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    if (entry.inode < 0xFFFF) {
        put16(static_cast<std::uint16_t>(entry.inode));
    } else {
        put16(0xFFFF);
        put16(static_cast<std::uint16_t>(entry.inode));
        put16(static_cast<std::uint16_t>(entry.inode >> 16));
    }
    put16(entry.classValue);
    put16(entry.word1);
    put16(entry.word2);
    put16(static_cast<std::uint16_t>(entry.name.size()));
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    return out;
}

std::optional<StorageEntry> StorageDecodeEntry(const std::uint8_t* data, std::size_t size,
                                               std::size_t& length) {
    length = 0;
    StorageEntry entry;
    std::size_t at = 0;
    auto get16 = [&](std::uint16_t& v) {
        if (at + 2 > size) return false;
        v = Get16(data + at);
        at += 2;
        return true;
    };
    std::uint16_t first = 0;
    if (!get16(first)) return std::nullopt;
    entry.inode = first;
    if (first == 0xFFFF) {
        if (at + 4 > size) return std::nullopt;
        entry.inode = Get32(data + at);
        at += 4;
    }
    std::uint16_t nameLength = 0;
    if (!get16(entry.classValue) || !get16(entry.word1) || !get16(entry.word2) ||
        !get16(nameLength))
        return std::nullopt;
    if (nameLength == 0 || nameLength > kStorageNameMax || at + nameLength > size)
        return std::nullopt;
    entry.name.assign(reinterpret_cast<const char*>(data + at), nameLength);
    length = at + nameLength;
    return entry;
}

// ------------------------------------------------------------------ the storage

std::uint32_t UI_STORAGE::Now() const {
    return Clock() != nullptr ? Clock()() : static_cast<std::uint32_t>(std::time(nullptr));
}

UI_STORAGE::UI_STORAGE(const char* path, int flags) {
    if (path == nullptr || !SetNames(path)) {
        error_ = EINVAL;
        return;
    }
    Open(flags);
}

UI_STORAGE::~UI_STORAGE() {
    Flush();
    current_.reset();
    for (StorageObject* o : objects_) {
        o->storage_ = nullptr;
        o->slot_ = -1;
    }
    objects_.clear();
    Close();
}

bool UI_STORAGE::SetNames(const char* path) {
    std::string text(path);
    const std::size_t tilde = text.find('~');
    if (tilde != std::string::npos) text.resize(tilde);
    const std::string host = ResolvePath(text);
    const std::size_t slash = host.find_last_of('/');
    if (host.empty() || slash == std::string::npos || slash + 1 == host.size()) return false;
    dirName_ = slash == 0 ? std::string("/") : host.substr(0, slash);
    fileName_ = host.substr(slash + 1);
    return true;
}

std::string UI_STORAGE::FilePath() const {
    return dirName_ == "/" ? "/" + fileName_ : dirName_ + "/" + fileName_;
}

std::string UI_STORAGE::BackupName(int k) const {
    std::string name = fileName_;
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    name += ".BK";
    name += static_cast<char>('0' + k);
    return (dirName_ == "/" ? "/" : dirName_ + "/") + name;
}

bool UI_STORAGE::Open(int flags) {
    if ((flags & UIS_OPENCREATE) != 0) flags |= UIS_READWRITE;
    bool creating = (flags & UIS_CREATE) != 0;
    if (!creating) {
        if (!HostExists(FilePath())) {
            for (const std::string& dir : SearchPath()) {
                const std::string candidate = dir + "/" + fileName_;
                if (HostExists(candidate)) {
                    dirName_ = ResolvePath(dir);
                    break;
                }
            }
        }
        if (!HostExists(FilePath()) && (flags & UIS_OPENCREATE) != 0) {
            creating = true;
            flags |= UIS_CREATE;
        }
    }
    // Only a working copy can be created; a read-only open of a missing file fails below.
    if ((flags & UIS_READWRITE) == 0) {
        creating = false;
        flags &= ~(UIS_CREATE | UIS_OPENCREATE);
    }
    flags_ = flags;

    if ((flags & UIS_READWRITE) != 0) {
        fd_ = CreateSibling(dirName_, fileName_, workName_);
        if (fd_ < 0) {
            error_ = errno;
            return false;
        }
        if (!creating) {
            const int source = ::open(FilePath().c_str(), O_RDONLY | O_CLOEXEC);
            const bool copied = source >= 0 && CopyFile(source, fd_);
            const int failure = errno;
            if (source >= 0) ::close(source);
            if (!copied) {
                error_ = failure != 0 ? failure : EIO;
                Close();
                return false;
            }
        }
    } else {
        fd_ = ::open(FilePath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return false;
        }
    }

    if (creating) {
        super_.fill(0);
        std::memcpy(super_.data(), kSignature, sizeof kSignature - 1);
        super_[sizeof kSignature - 1] = kSignatureEnd;
        super_[kMajorAt] = 3;
        super_[kMinorAt] = 1;
        Put16(&super_[kMagicAt], kStorageMagic);
        Put32(&super_[kCreatedAt], Now());
        if (!WriteAt(0, super_.data(), super_.size())) {
            Close();
            return false;
        }
    }

    const bool read = ReadAt(0, super_.data(), super_.size());
    if (read && super_[kMajorAt] == 3 && super_[kMinorAt] == 0) {
        // 3.0 kept the free inode number in 16 bits.
        Put16(&super_[kFreeInodeHighAt], 0);
        super_[kMinorAt] = 1;
    }
    if (!read || Get16(&super_[kMagicAt]) != kStorageMagic || super_[kMajorAt] < 3) {
        error_ = EINVAL;
        Close();
        return false;
    }
    Put16(&super_[kOpenCountAt], static_cast<std::uint16_t>(Get16(&super_[kOpenCountAt]) + 1));

    buffers_.assign(storageCacheBlocks, {});
    cache_.clear();
    for (int i = 0; i < storageCacheBlocks; ++i) cache_.push_back(CacheEntry{i, 0, false, 0});
    slots_.assign(kSlotGrowth, Slot{});
    backupsPending_ = true;
    changed_ = creating;

    if (creating && MakeDirectory(nullptr, "~") != 0) {
        if (error_ == 0) error_ = EINVAL;
        return false;
    }
    current_ = OpenInode(0, 0, "~");
    if (!current_) {
        if (error_ == 0) error_ = EINVAL;
        return false;
    }
    return true;
}

void UI_STORAGE::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!workName_.empty()) ::unlink(workName_.c_str());
    workName_.clear();
}

int UI_STORAGE::Version() const { return super_[kMajorAt] * 100 + super_[kMinorAt]; }

void UI_STORAGE::Stamp() { Put32(&super_[kModifiedAt], Now()); }

// ------------------------------------------------------------------ file blocks and the cache

bool UI_STORAGE::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool UI_STORAGE::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!WriteAll(fd_, static_cast<const std::uint8_t*>(data), size, offset)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

std::uint8_t* UI_STORAGE::GetBlock(std::uint16_t block) {
    if (error_ != 0 || fd_ < 0 || block == 0) return nullptr;
    for (std::size_t i = 0; i < cache_.size(); ++i) {
        if (cache_[i].block != block) continue;
        CacheEntry e = cache_[i];
        cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(i));
        ++e.inUse;
        cache_.insert(cache_.begin(), e);
        return buffers_[static_cast<std::size_t>(e.buffer)].data();
    }
    // The least recently used entry that nobody holds takes the block.
    auto victim = std::find_if(cache_.rbegin(), cache_.rend(),
                               [](const CacheEntry& e) { return e.inUse == 0; });
    if (victim == cache_.rend()) {
        error_ = ENOMEM;
        return nullptr;
    }
    CacheEntry e = *victim;
    cache_.erase(std::next(victim).base());
    std::uint8_t* buffer = buffers_[static_cast<std::size_t>(e.buffer)].data();
    if (e.dirty && !WriteAt(static_cast<std::uint64_t>(e.block) * kStorageBlockSize, buffer,
                            kStorageBlockSize)) {
        cache_.push_back(e);
        return nullptr;
    }
    if (!ReadAt(static_cast<std::uint64_t>(block) * kStorageBlockSize, buffer, kStorageBlockSize)) {
        cache_.push_back(CacheEntry{e.buffer, 0, false, 0});
        return nullptr;
    }
    cache_.insert(cache_.begin(), CacheEntry{e.buffer, block, false, 1});
    return buffer;
}

void UI_STORAGE::ReleaseBlock(std::uint8_t* buffer, bool written) {
    if (buffer == nullptr) return;
    int index = -1;
    for (std::size_t i = 0; i < buffers_.size(); ++i)
        if (buffers_[i].data() == buffer) index = static_cast<int>(i);
    if (index < 0) {
        error_ = ERANGE;
        sys_abort("Fatal internal UI_STORAGE error.");
    }
    for (CacheEntry& e : cache_) {
        if (e.buffer != index) continue;
        if (e.inUse > 0) --e.inUse;
        if (written && IsWritable()) e.dirty = true;
        return;
    }
    sys_abort("Fatal internal UI_STORAGE error.");
}

class UI_STORAGE::BlockRef {
public:
    BlockRef(UI_STORAGE* s, std::uint16_t block) : s_(s), p_(s->GetBlock(block)) {}
    ~BlockRef() { s_->ReleaseBlock(p_, written_); }
    BlockRef(const BlockRef&) = delete;
    BlockRef& operator=(const BlockRef&) = delete;
    std::uint8_t* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void Written() { written_ = true; }

private:
    UI_STORAGE* s_;
    std::uint8_t* p_;
    bool written_ = false;
};

std::uint16_t UI_STORAGE::AppendBlocks(int count) {
    if (error_ != 0 || fd_ < 0) return 0;
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
        error_ = errno;
        return 0;
    }
    const std::uint64_t first =
        (static_cast<std::uint64_t>(end) + kStorageBlockSize - 1) / kStorageBlockSize;
    if (first + static_cast<std::uint64_t>(count) - 1 > kMaxBlock)
        return 0;  // the file cannot grow
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(count) * kStorageBlockSize, 0);
    if (!WriteAt(first * kStorageBlockSize, zeros.data(), zeros.size())) return 0;
    return static_cast<std::uint16_t>(first);
}

std::uint16_t UI_STORAGE::AllocBlock() {
    if (error_ != 0) return 0;
    std::uint16_t block = 0;
    const std::uint16_t head = Get16(&super_[kFreeBlocksAt]);
    if (head != 0) {
        std::uint16_t next = 0;
        {
            BlockRef list(this, head);
            if (!list) return 0;
            for (int i = 0; i < kFreeListEntries && block == 0; ++i) {
                block = Get16(list.get() + 2 * i);
                if (block != 0) {
                    Put16(list.get() + 2 * i, 0);
                    list.Written();
                }
            }
            next = Get16(list.get() + 2 * kFreeListEntries);
        }
        if (block == 0) {
            // An empty list block is itself the block taken.
            block = head;
            Put16(&super_[kFreeBlocksAt], next);
        }
        // A block from the list holds old bytes (a list block its link): index blocks must
        // start as all "none".
        BlockRef fresh(this, block);
        if (!fresh) return 0;
        std::memset(fresh.get(), 0, kStorageBlockSize);
        fresh.Written();
    } else {
        block = AppendBlocks(1);
    }
    if (block != 0) changed_ = true;
    return block;
}

void UI_STORAGE::FreeBlock(std::uint16_t block) {
    if (block == 0 || error_ != 0) return;
    BlockRef freed(this, block);
    if (!freed) return;
    std::memset(freed.get(), 0, 2 * kFreeListEntries);
    freed.Written();
    changed_ = true;
    const std::uint16_t head = Get16(&super_[kFreeBlocksAt]);
    if (head != 0) {
        BlockRef list(this, head);
        if (!list) return;
        for (int i = 0; i < kFreeListEntries; ++i) {
            if (Get16(list.get() + 2 * i) != 0) continue;
            Put16(list.get() + 2 * i, block);
            list.Written();
            return;
        }
    }
    // No head, or a full one: the freed block heads the list.
    Put16(freed.get() + 2 * kFreeListEntries, head);
    Put16(&super_[kFreeBlocksAt], block);
}

void UI_STORAGE::FreeBlocks(Inode& inode) {
    for (std::uint16_t& b : inode.direct) {
        FreeBlock(b);
        b = 0;
    }
    auto entries = [this](std::uint16_t block) {
        std::array<std::uint16_t, 128> out{};
        BlockRef index(this, block);
        if (index)
            for (int i = 0; i < 128; ++i)
                out[static_cast<std::size_t>(i)] = Get16(index.get() + 2 * i);
        return out;
    };
    if (inode.single != 0) {
        for (std::uint16_t b : entries(inode.single)) FreeBlock(b);
        FreeBlock(inode.single);
        inode.single = 0;
    }
    if (inode.dbl != 0) {
        for (std::uint16_t level2 : entries(inode.dbl)) {
            if (level2 == 0) continue;
            for (std::uint16_t b : entries(level2)) FreeBlock(b);
            FreeBlock(level2);
        }
        FreeBlock(inode.dbl);
        inode.dbl = 0;
    }
}

// ------------------------------------------------------------------ the inode table

std::uint32_t UI_STORAGE::FirstFreeInode() const {
    return (static_cast<std::uint32_t>(Get16(&super_[kFreeInodeHighAt])) << 16) |
           Get16(&super_[kFreeInodeLowAt]);
}

void UI_STORAGE::SetFirstFreeInode(std::uint32_t number) {
    Put16(&super_[kFreeInodeHighAt], static_cast<std::uint16_t>(number >> 16));
    Put16(&super_[kFreeInodeLowAt], static_cast<std::uint16_t>(number));
}

std::uint16_t UI_STORAGE::NewChunk(std::uint32_t firstInode) {
    if (error_ != 0) return 0;
    std::array<std::uint8_t, kChunkSize> chunk{};
    for (int i = 0; i < kInodesPerChunk; ++i) {
        const std::uint32_t next = firstInode + static_cast<std::uint32_t>(i) + 1;
        std::uint8_t* p = chunk.data() + i * kInodeSize;
        Put16(p + 58, static_cast<std::uint16_t>(next >> 16));
        Put16(p + 62, static_cast<std::uint16_t>(next));
    }
    const std::uint16_t block = AppendBlocks(kChunkBlocks);
    if (block == 0) {
        if (error_ == 0) error_ = EINVAL;  // the file is full: no more inodes
        return 0;
    }
    if (!WriteAt(static_cast<std::uint64_t>(block) * kStorageBlockSize, chunk.data(), chunk.size()))
        return 0;
    if (firstInode != 0) SetFirstFreeInode(firstInode);
    changed_ = true;
    return block;
}

std::uint16_t UI_STORAGE::ChunkBlock(std::uint32_t chunk, bool create) {
    if (error_ != 0) return 0;
    if (chunk < kSuperChunks) {
        std::uint8_t* entry = &super_[kChunkTableAt + 2 * chunk];
        std::uint16_t block = Get16(entry);
        if (block == 0 && create) {
            block = NewChunk(chunk * kInodesPerChunk);
            Put16(entry, block);
        }
        return block;
    }
    if (chunk >= kStorageMaxChunks) {
        if (create) error_ = EINVAL;  // the inode table is full
        return 0;
    }
    // An index chunk of 512 first-block numbers; created empty when missing.
    auto indexOf = [this, create](std::uint8_t* entry) -> std::uint16_t {
        std::uint16_t block = Get16(entry);
        if (block == 0 && create) {
            block = AppendBlocks(kChunkBlocks);
            Put16(entry, block);
        }
        return block;
    };
    auto lookup = [this, create](std::uint16_t indexBlock, std::uint32_t at,
                                 auto make) -> std::uint16_t {
        std::array<std::uint8_t, kChunkSize> index{};
        const std::uint64_t offset = static_cast<std::uint64_t>(indexBlock) * kStorageBlockSize;
        if (!ReadAt(offset, index.data(), index.size())) return 0;
        std::uint16_t block = Get16(&index[2 * at]);
        if (block == 0 && create) {
            block = make();
            if (block == 0) return 0;
            Put16(&index[2 * at], block);
            if (!WriteAt(offset, index.data(), index.size())) return 0;
        }
        return block;
    };
    auto newChunk = [this, chunk] { return NewChunk(chunk * kInodesPerChunk); };
    if (chunk < kSecondLevelStart) {
        const std::uint16_t index = indexOf(&super_[kChunkTableAt + 2 * 82]);
        return index == 0 ? 0 : lookup(index, chunk - kSuperChunks, newChunk);
    }
    const std::uint16_t second = indexOf(&super_[kChunkTableAt + 2 * 83]);
    if (second == 0) return 0;
    const std::uint16_t index = lookup(second, 0, [this] { return AppendBlocks(kChunkBlocks); });
    return index == 0 ? 0 : lookup(index, chunk - kSecondLevelStart, newChunk);
}

bool UI_STORAGE::InodeIO(std::uint32_t number, Inode& inode, bool write, bool create) {
    const std::uint16_t block = ChunkBlock(number / kInodesPerChunk, create);
    if (block == 0) return false;
    const std::uint64_t offset = static_cast<std::uint64_t>(block) * kStorageBlockSize +
                                 (number % kInodesPerChunk) * kInodeSize;
    std::array<std::uint8_t, kInodeSize> raw{};
    if (!write) {
        if (!ReadAt(offset, raw.data(), raw.size())) return false;
        inode.size = Get32(&raw[0]);
        inode.created = Get32(&raw[4]);
        inode.modified = Get32(&raw[8]);
        for (std::size_t i = 0; i < inode.direct.size(); ++i)
            inode.direct[i] = Get16(&raw[12 + 2 * i]);
        inode.single = Get16(&raw[54]);
        inode.dbl = Get16(&raw[56]);
        inode.freeHigh = Get16(&raw[58]);
        inode.link = Get16(&raw[60]);
        inode.freeLow = Get16(&raw[62]);
        return true;
    }
    Put32(&raw[0], inode.size);
    Put32(&raw[4], inode.created);
    Put32(&raw[8], inode.modified);
    for (std::size_t i = 0; i < inode.direct.size(); ++i) Put16(&raw[12 + 2 * i], inode.direct[i]);
    Put16(&raw[54], inode.single);
    Put16(&raw[56], inode.dbl);
    Put16(&raw[58], inode.freeHigh);
    Put16(&raw[60], inode.link);
    Put16(&raw[62], inode.freeLow);
    return WriteAt(offset, raw.data(), raw.size());
}

std::optional<std::uint32_t> UI_STORAGE::AllocInode() {
    if (error_ != 0) return std::nullopt;
    const std::uint32_t number = FirstFreeInode();
    Inode inode;
    if (!InodeIO(number, inode, false, true)) return std::nullopt;
    SetFirstFreeInode((static_cast<std::uint32_t>(inode.freeHigh) << 16) | inode.freeLow);
    changed_ = true;
    return number;
}

void UI_STORAGE::FreeInode(std::uint32_t number, Inode& inode) {
    const std::uint32_t next = FirstFreeInode();
    inode = Inode{};
    inode.freeHigh = static_cast<std::uint16_t>(next >> 16);
    inode.freeLow = static_cast<std::uint16_t>(next);
    if (InodeIO(number, inode, true)) SetFirstFreeInode(number);
    changed_ = true;
}

// ------------------------------------------------------------------ open-inode slots

int UI_STORAGE::FindSlot(std::uint32_t inode) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].use > 0 && slots_[i].inode == inode) return static_cast<int>(i);
    return -1;
}

int UI_STORAGE::OpenSlot(std::uint32_t inode) {
    if (error_ != 0) return -1;
    const int open = FindSlot(inode);
    if (open >= 0) {
        ++slots_[static_cast<std::size_t>(open)].use;
        return open;
    }
    auto free =
        std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.use == 0; });
    if (free == slots_.end()) {
        slots_.resize(slots_.size() + kSlotGrowth);
        free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.use == 0; });
    }
    Slot slot;
    slot.inode = inode;
    // An entry may name an inode the table never had (it is not made for it).
    if (!InodeIO(inode, slot.data, false)) {
        if (error_ != 0) return -1;
        Debug("UI_STORAGE: %s: no inode %u\n", fileName_.c_str(), inode);
        return kBadInode;
    }
    // Every later read trusts the size: a damaged one would cost its claim in memory and time.
    if (!SizeFits(slot.data.size)) {
        Debug("UI_STORAGE: %s: inode %u claims %u bytes, more than the file holds\n",
              fileName_.c_str(), inode, slot.data.size);
        return kBadInode;
    }
    slot.use = 1;
    *free = slot;
    return static_cast<int>(free - slots_.begin());
}

bool UI_STORAGE::SizeFits(std::uint32_t size) const {
    if (size > std::uint64_t{kStorageMaxObjectBlocks} * kStorageBlockSize) return false;
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && size <= static_cast<std::uint64_t>(st.st_size);
}

void UI_STORAGE::CloseSlot(int index, bool writable, bool written) {
    if (index < 0 || static_cast<std::size_t>(index) >= slots_.size()) return;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (slot.use <= 0 || --slot.use > 0) return;
    if (!IsWritable() || (!writable && !slot.modified)) return;
    if (written) slot.data.modified = Now();
    if (error_ == 0) InodeIO(slot.inode, slot.data, true);
}

bool UI_STORAGE::ChangeLinks(std::uint32_t inode, int delta, std::uint16_t* linkWord) {
    auto apply = [delta](std::uint16_t& link) {
        const int count = static_cast<int>(link & kLinkMask) + delta;
        link = static_cast<std::uint16_t>(
            (link & kDirectoryBit) | (static_cast<std::uint16_t>(std::max(count, 0)) & kLinkMask));
    };
    const int open = FindSlot(inode);
    if (open >= 0) {
        Slot& slot = slots_[static_cast<std::size_t>(open)];
        apply(slot.data.link);
        slot.modified = true;
        if (linkWord != nullptr) *linkWord = slot.data.link;
        changed_ = true;
        return true;
    }
    Inode data;
    if (!InodeIO(inode, data, false)) return false;
    apply(data.link);
    if (linkWord != nullptr) *linkWord = data.link;
    changed_ = true;
    return InodeIO(inode, data, true);
}

// ------------------------------------------------------------------ directories

std::unique_ptr<StorageObject> UI_STORAGE::OpenInode(std::uint32_t inode, std::uint16_t classValue,
                                                     const std::string& name) {
    auto object = std::make_unique<StorageObject>();
    if (object->OpenSlotOn(this, inode, classValue, name,
                           IsWritable() ? UIS_READWRITE : UIS_READ) != 0)
        return nullptr;
    return object;
}

std::vector<std::pair<StorageEntry, std::uint32_t>> UI_STORAGE::Entries(StorageObject& dir) {
    std::vector<std::pair<StorageEntry, std::uint32_t>> out;
    std::vector<std::uint8_t> data(dir.Size());
    dir.Seek(0);
    if (!data.empty() &&
        dir.Read(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size()))
        return out;
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t length = 0;
        auto entry = StorageDecodeEntry(data.data() + at, data.size() - at, length);
        if (!entry) {
            // A damaged entry: nothing after it can be found, and nothing is read past it.
            Debug("UI_STORAGE: %s: bad directory entry at %zu of inode %u\n", fileName_.c_str(), at,
                  dir.Stats().inode);
            break;
        }
        out.emplace_back(std::move(*entry), static_cast<std::uint32_t>(at));
        at += length;
    }
    return out;
}

std::optional<std::pair<StorageEntry, std::uint32_t>> UI_STORAGE::FindEntry(
    StorageObject& dir, const std::string& name) {
    for (auto& e : Entries(dir))
        if (e.first.name == name) return e;
    return std::nullopt;
}

bool UI_STORAGE::AppendEntry(StorageObject& dir, const StorageEntry& entry) {
    const std::vector<std::uint8_t> bytes = StorageEncodeEntry(entry);
    dir.Seek(dir.Size());
    return dir.Write(bytes.data(), static_cast<int>(bytes.size())) ==
           static_cast<int>(bytes.size());
}

bool UI_STORAGE::RemoveEntry(StorageObject& dir, std::uint32_t offset) {
    std::vector<std::uint8_t> data(dir.Size());
    dir.Seek(0);
    if (dir.Read(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size()))
        return false;
    std::size_t length = 0;
    if (!StorageDecodeEntry(data.data() + offset, data.size() - offset, length)) return false;
    // The later entries move forward over it.
    const std::size_t tail = data.size() - offset - length;
    dir.Seek(offset);
    if (tail > 0 &&
        dir.Write(data.data() + offset + length, static_cast<int>(tail)) != static_cast<int>(tail))
        return false;
    return dir.Truncate(static_cast<std::uint32_t>(data.size() - length));
}

bool UI_STORAGE::ValidEntryName(const std::string& name) {
    return !name.empty() && name.size() <= static_cast<std::size_t>(kStorageNameMax) &&
           name.find('~') == std::string::npos;
}

std::unique_ptr<StorageObject> UI_STORAGE::WalkDirectory(const char* path, bool stopBeforeLast,
                                                         std::string& last) {
    last.clear();
    if (error_ != 0 || !current_) return nullptr;
    std::string rest(path);
    std::unique_ptr<StorageObject> dir;
    if (!rest.empty() && rest[0] == '~') {
        dir = OpenInode(0, 0, "~");
        rest.erase(0, 1);
    } else {
        dir = OpenInode(current_->Stats().inode, current_->ClassValue(), current_->Name());
    }
    if (!dir) return nullptr;
    std::vector<std::string> parts;
    if (!rest.empty()) parts = SplitPath(rest);
    if (stopBeforeLast) {
        if (parts.empty()) return dir;
        last = parts.back();
        parts.pop_back();
    }
    for (const std::string& part : parts) {
        auto entry = FindEntry(*dir, part);
        if (!entry) return nullptr;
        auto next = OpenInode(entry->first.inode, entry->first.classValue, part);
        if (!next || (next->Stats().linkWord & kDirectoryBit) == 0) return nullptr;
        dir = std::move(next);
    }
    return dir;
}

int UI_STORAGE::MakeDirectory(StorageObject* parent, const std::string& name) {
    if (parent != nullptr && (!ValidEntryName(name) || FindEntry(*parent, name))) return -1;
    const auto number = AllocInode();
    if (!number) return -1;
    Inode inode;
    inode.link = 1;
    inode.created = inode.modified = Now();
    Put32(&super_[kModifiedAt], inode.modified);
    if (!InodeIO(*number, inode, true)) return -1;
    auto dir = OpenInode(*number, 0, parent != nullptr ? name : std::string("~"));
    if (!dir) return -1;
    if (!AppendEntry(*dir, StorageEntry{*number, 0, 0, 0, "."})) return -1;
    std::uint32_t up = 0;
    if (parent != nullptr) {
        up = parent->Stats().inode;
        if (!AppendEntry(*parent, StorageEntry{*number, 0, 0, 0, name}) || !ChangeLinks(up, +1))
            return -1;
    }
    if (!AppendEntry(*dir, StorageEntry{up, 0, 0, 0, ".."})) return -1;
    Slot& slot = slots_[static_cast<std::size_t>(dir->slot_)];
    slot.data.link = static_cast<std::uint16_t>(((slot.data.link & kLinkMask) + 1) | kDirectoryBit);
    slot.modified = true;
    changed_ = true;
    return 0;
}

int UI_STORAGE::UnlinkEntry(StorageObject& dir, const std::string& name, bool directoryAllowed) {
    auto entry = FindEntry(dir, name);
    if (!entry || FindSlot(entry->first.inode) >= 0) return -1;  // missing or open: nothing happens
    const std::uint32_t number = entry->first.inode;
    Inode inode;
    if (!InodeIO(number, inode, false)) return -1;
    if ((inode.link & kDirectoryBit) != 0 && !directoryAllowed) {
        error_ = EACCES;
        return -1;
    }
    if ((inode.link & kLinkMask) == 0) {
        error_ = EINVAL;
        return -1;
    }
    if (!RemoveEntry(dir, entry->second)) return -1;
    inode.link =
        static_cast<std::uint16_t>((inode.link & kDirectoryBit) | ((inode.link & kLinkMask) - 1));
    changed_ = true;
    if ((inode.link & kLinkMask) != 0) return InodeIO(number, inode, true) ? 1 : -1;
    FreeBlocks(inode);
    FreeInode(number, inode);
    return error_ == 0 ? 0 : -1;
}

int UI_STORAGE::ChDir(const char* path) {
    if (error_ != 0 || path == nullptr) return -1;
    std::string unused;
    auto dir = WalkDirectory(path, false, unused);
    if (!dir) return -1;
    current_ = std::move(dir);
    return 0;
}

int UI_STORAGE::MkDir(const char* path) {
    if (error_ != 0 || path == nullptr || !IsWritable()) return -1;
    std::string name;
    auto parent = WalkDirectory(path, true, name);
    if (!parent || name.empty()) return -1;
    return MakeDirectory(parent.get(), name);
}

int UI_STORAGE::RmDir(const char* path) {
    if (error_ != 0 || path == nullptr) return -1;
    if (!IsWritable()) {
        error_ = EACCES;
        return -1;
    }
    std::string name;
    auto parent = WalkDirectory(path, true, name);
    if (!parent || name.empty()) return -1;
    auto entry = FindEntry(*parent, name);
    if (!entry) return -1;
    const std::uint32_t number = entry->first.inode;
    if (name == "." || name == ".." || number == 0 || number == current_->Stats().inode ||
        FindSlot(number) >= 0) {
        error_ = EACCES;
        return -1;
    }
    Inode inode;
    if (!InodeIO(number, inode, false)) return -1;
    bool empty = false;
    if (inode.link == (kDirectoryBit | 2)) {
        // Its entries other than "." and ".." would lose their only name.
        auto dir = OpenInode(number, entry->first.classValue, name);
        if (!dir) return -1;
        const auto entries = Entries(*dir);
        empty = std::all_of(entries.begin(), entries.end(), [](const auto& e) {
            return e.first.name == "." || e.first.name == "..";
        });
    }
    if (!empty) {
        error_ = EACCES;
        return -1;
    }
    inode.link = 1;
    if (!InodeIO(number, inode, true) || !ChangeLinks(parent->Stats().inode, -1)) return -1;
    return UnlinkEntry(*parent, name, true) == 0 ? 0 : -1;
}

int UI_STORAGE::Unlink(const char* path) {
    if (error_ != 0 || path == nullptr) return -1;
    if (!IsWritable()) {
        error_ = EACCES;
        return -1;
    }
    std::string name;
    auto dir = WalkDirectory(path, true, name);
    if (!dir || name.empty()) return -1;
    return UnlinkEntry(*dir, name, false);
}

int UI_STORAGE::Link(const char* path, const char* newPath) {
    if (error_ != 0 || path == nullptr || newPath == nullptr) return -1;
    if (!IsWritable()) {
        error_ = EACCES;
        return -1;
    }
    std::string name;
    auto dir = WalkDirectory(path, true, name);
    if (!dir) return -1;
    auto entry = FindEntry(*dir, name);
    if (!entry) {
        error_ = ENOENT;
        return -1;
    }
    std::uint16_t link = 0;
    {
        const int open = FindSlot(entry->first.inode);
        Inode inode;
        if (open >= 0)
            link = slots_[static_cast<std::size_t>(open)].data.link;
        else if (InodeIO(entry->first.inode, inode, false))
            link = inode.link;
        else
            return -1;
    }
    std::string newName;
    auto newDir = WalkDirectory(newPath, true, newName);
    if (!newDir) return -1;
    if ((link & kDirectoryBit) != 0 || FindEntry(*newDir, newName)) {
        error_ = EACCES;
        return -1;
    }
    if (!ValidEntryName(newName)) {
        error_ = EINVAL;
        return -1;
    }
    StorageEntry copy = entry->first;
    copy.name = newName;
    if (!AppendEntry(*newDir, copy)) return -1;
    return ChangeLinks(copy.inode, +1) ? 0 : -1;
}

int UI_STORAGE::Rename(const char* oldName, const char* newName) {
    if (error_ != 0 || oldName == nullptr || newName == nullptr || !current_) return -1;
    if (!IsWritable()) {
        error_ = EACCES;
        return -1;
    }
    auto entry = FindEntry(*current_, oldName);
    if (!entry) {
        error_ = ENOENT;
        return -1;
    }
    if (FindEntry(*current_, newName) || FindSlot(entry->first.inode) >= 0) {
        error_ = EACCES;
        return -1;
    }
    if (!ValidEntryName(newName)) {
        error_ = EINVAL;
        return -1;
    }
    if (!RemoveEntry(*current_, entry->second)) return -1;
    entry->first.name = newName;
    return AppendEntry(*current_, entry->first) ? 0 : -1;
}

// ------------------------------------------------------------------ searches

const char* UI_STORAGE::FindStep() {
    while (findNext_ < found_.size()) {
        const StorageEntry& e = found_[findNext_++];
        const bool match = findClass_ ? e.classValue == *findClass_
                                      : Matches(findPattern_.c_str(), e.name.c_str());
        if (!match) continue;
        std::snprintf(findName_, sizeof findName_, "%s", e.name.c_str());
        return findName_;
    }
    return nullptr;
}

const char* UI_STORAGE::FindFirstName(const char* pattern) {
    found_.clear();
    findNext_ = 0;
    if (error_ != 0 || pattern == nullptr || !current_) return nullptr;
    for (auto& e : Entries(*current_)) found_.push_back(std::move(e.first));
    findPattern_ = pattern;
    findClass_.reset();
    return FindStep();
}

const char* UI_STORAGE::FindNextName() { return findClass_ ? nullptr : FindStep(); }

const char* UI_STORAGE::FindFirstClass(std::uint16_t classValue) {
    found_.clear();
    findNext_ = 0;
    if (error_ != 0 || !current_) return nullptr;
    for (auto& e : Entries(*current_)) found_.push_back(std::move(e.first));
    findClass_ = classValue;
    return FindStep();
}

const char* UI_STORAGE::FindNextClass() { return findClass_ ? FindStep() : nullptr; }

// ------------------------------------------------------------------ flushing and saving

void UI_STORAGE::Flush() {
    if (error_ != 0 || fd_ < 0 || !IsWritable()) return;
    for (CacheEntry& e : cache_) {
        if (!e.dirty || e.block == 0) continue;
        if (!WriteAt(static_cast<std::uint64_t>(e.block) * kStorageBlockSize,
                     buffers_[static_cast<std::size_t>(e.buffer)].data(), kStorageBlockSize))
            return;
        e.dirty = false;
    }
    if (!WriteAt(0, super_.data(), super_.size())) return;
    for (Slot& slot : slots_) {
        if (slot.use < 1) continue;
        if (!InodeIO(slot.inode, slot.data, true)) return;
    }
}

int UI_STORAGE::Save(int backups) {
    if (error_ != 0) return -1;
    if (fd_ < 0 || !IsWritable()) {
        error_ = EACCES;
        return -1;
    }
    backups = std::clamp(backups, 0, 9);
    if (changed_) Stamp();
    Flush();
    if (error_ != 0) return -1;

    // The new content goes to a file of its own next to the storage file, which it replaces
    // only once it is complete.
    std::string next;
    const int out = CreateSibling(dirName_, fileName_, next);
    if (out < 0) {
        error_ = errno;
        return -1;
    }
    const bool copied = CopyFile(fd_, out) && ::fsync(out) == 0;
    const int failure = errno;
    ::close(out);
    if (!copied) {
        ::unlink(next.c_str());
        error_ = failure != 0 ? failure : EIO;
        return -1;
    }
    const std::string target = FilePath();
    if (backupsPending_ && backups > 0) {
        ::unlink(BackupName(backups).c_str());
        for (int k = backups - 1; k >= 1; --k)
            ::rename(BackupName(k).c_str(), BackupName(k + 1).c_str());
        ::rename(target.c_str(), BackupName(1).c_str());
    }
    if (::rename(next.c_str(), target.c_str()) != 0) {
        error_ = errno;
        ::unlink(next.c_str());
        return -1;
    }
    backupsPending_ = false;
    changed_ = false;
    return 0;
}

int UI_STORAGE::SaveAs(const char* path, int backups) {
    if (error_ != 0) return -1;
    if (fd_ < 0 || !IsWritable()) {
        error_ = EACCES;
        return -1;
    }
    if (path == nullptr || !SetNames(path)) {
        error_ = EINVAL;
        return -1;
    }
    backupsPending_ = true;
    return Save(backups);
}

void UI_STORAGE::Stats(StorageStats& stats) const {
    stats = StorageStats{};
    stats.created = Get32(&super_[kCreatedAt]);
    stats.modified = Get32(&super_[kModifiedAt]);
    stats.openCount = Get16(&super_[kOpenCountAt]);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) stats.length = static_cast<std::uint32_t>(st.st_size);
}

bool UI_STORAGE::ValidName(const char* path, bool forWriting) {
    if (path == nullptr) return false;
    const std::string host = ResolvePath(path);
    if (host.empty()) return false;
    if (HostExists(host)) return ::access(host.c_str(), forWriting ? (R_OK | W_OK) : R_OK) == 0;
    const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(host.c_str());
    return true;
}

// ------------------------------------------------------------------ objects

StorageObject::StorageObject(UI_STORAGE* storage, const char* path, std::uint16_t classValue,
                             int flags) {
    Open(storage, path, classValue, flags);
}

StorageObject::~StorageObject() { Close(); }

UI_STORAGE::Inode& StorageObject::InodeData() const {
    return storage_->slots_[static_cast<std::size_t>(slot_)].data;
}

std::uint32_t StorageObject::Size() const { return IsOpen() ? InodeData().size : 0; }

int StorageObject::OpenSlotOn(UI_STORAGE* storage, std::uint32_t inode, std::uint16_t classValue,
                              const std::string& name, int flags) {
    const int slot = storage->OpenSlot(inode);
    if (slot < 0) {
        error_ = slot == UI_STORAGE::kBadInode ? EINVAL
                 : storage->error_ != 0        ? storage->error_
                                               : EBADF;
        return -1;
    }
    storage_ = storage;
    slot_ = slot;
    classValue_ = classValue;
    std::snprintf(name_, sizeof name_, "%s", name.c_str());
    flags_ = flags;
    position_ = 0;
    written_ = false;
    mapCount_ = 0;
    storage->objects_.push_back(this);
    return 0;
}

int StorageObject::Open(UI_STORAGE* storage, const char* path, std::uint16_t classValue,
                        int flags) {
    Close();
    if (error_ != 0) return -1;
    if (storage == nullptr || path == nullptr) {
        error_ = EINVAL;
        return -1;
    }
    if (storage->error_ != 0 || !storage->current_) {
        error_ = storage->error_ != 0 ? storage->error_ : EBADF;
        return -1;
    }
    if (!storage->IsWritable()) {
        flags |= UIS_READ;
        flags &= ~(UIS_READWRITE | UIS_CREATE | UIS_OPENCREATE);
    }
    if ((flags & (UIS_CREATE | UIS_OPENCREATE)) != 0) flags = (flags | UIS_READWRITE) & ~UIS_READ;

    std::string name;
    auto dir = storage->WalkDirectory(path, true, name);
    if (!dir) {
        error_ = storage->error_ != 0 ? storage->error_ : ENOENT;
        return -1;
    }
    if (!storage->ValidEntryName(name)) {
        error_ = EINVAL;
        return -1;
    }
    auto entry = storage->FindEntry(*dir, name);
    if (entry && (flags & UIS_CREATE) != 0) {
        // A new, empty object replaces the old one; a directory or an open object stays.
        UI_STORAGE::Inode old;
        if (storage->FindSlot(entry->first.inode) >= 0 ||
            (storage->InodeIO(entry->first.inode, old, false) && (old.link & kDirectoryBit) != 0)) {
            error_ = EACCES;
            return -1;
        }
        if (storage->UnlinkEntry(*dir, name, false) < 0) {
            error_ = storage->error_ != 0 ? storage->error_ : EACCES;
            return -1;
        }
        entry.reset();
    }
    if (entry) {
        if (OpenSlotOn(storage, entry->first.inode, entry->first.classValue, entry->first.name,
                       flags) != 0)
            return -1;
        UI_STORAGE::Slot& slot = storage->slots_[static_cast<std::size_t>(slot_)];
        slot.word1 = entry->first.word1;
        slot.word2 = entry->first.word2;
        if ((slot.data.link & kLinkMask) == 0 || (slot.data.link & kDirectoryBit) != 0) {
            const int code = (slot.data.link & kLinkMask) == 0 ? ENOENT : EACCES;
            Close();
            error_ = code;
            return -1;
        }
        return 0;
    }
    if ((flags & (UIS_CREATE | UIS_OPENCREATE)) == 0) {
        error_ = ENOENT;
        return -1;
    }
    const auto number = storage->AllocInode();
    if (!number) {
        error_ = storage->error_ != 0 ? storage->error_ : EINVAL;
        return -1;
    }
    UI_STORAGE::Inode inode;
    inode.link = 1;
    inode.created = storage->Now();
    if (!storage->InodeIO(*number, inode, true) ||
        !storage->AppendEntry(*dir, StorageEntry{*number, classValue, 0, 0, name})) {
        error_ = storage->error_ != 0 ? storage->error_ : EIO;
        return -1;
    }
    if (OpenSlotOn(storage, *number, classValue, name, flags) != 0) return -1;
    if ((flags & UIS_CREATE) != 0) Put32(&storage->super_[kModifiedAt], storage->Now());
    storage->changed_ = true;
    return 0;
}

void StorageObject::Close() {
    if (storage_ != nullptr) {
        auto& list = storage_->objects_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (slot_ >= 0) storage_->CloseSlot(slot_, (flags_ & UIS_READWRITE) != 0, written_);
    }
    storage_ = nullptr;
    slot_ = -1;
    mapCount_ = 0;
    written_ = false;
}

std::uint16_t StorageObject::BlockFor(std::uint32_t index, bool allocate) {
    for (int i = 0; i < mapCount_; ++i) {
        if (map_[static_cast<std::size_t>(i)].first != index) continue;
        const auto hit = map_[static_cast<std::size_t>(i)];
        std::move_backward(map_.begin(), map_.begin() + i, map_.begin() + i + 1);
        map_[0] = hit;
        return hit.second;
    }
    UI_STORAGE& s = *storage_;
    UI_STORAGE::Inode& d = InodeData();
    bool changedInode = false;
    // A block number held in an inode field, allocated when 0 and allowed.
    auto field = [&](std::uint16_t& f) -> std::uint16_t {
        if (f == 0 && allocate) {
            f = s.AllocBlock();
            changedInode = f != 0;
        }
        return f;
    };
    // Entry i of an index block, allocated when 0 and allowed.
    auto entry = [&](std::uint16_t indexBlock, std::uint32_t i) -> std::uint16_t {
        std::uint16_t b = 0;
        {
            UI_STORAGE::BlockRef index(&s, indexBlock);
            if (!index) return 0;
            b = Get16(index.get() + 2 * i);
        }
        if (b != 0 || !allocate) return b;
        b = s.AllocBlock();
        if (b == 0) return 0;
        UI_STORAGE::BlockRef index(&s, indexBlock);
        if (!index) return 0;
        Put16(index.get() + 2 * i, b);
        index.Written();
        return b;
    };
    std::uint16_t block = 0;
    if (index < 21) {
        block = field(d.direct[index]);
    } else if (index < 21 + 128) {
        const std::uint16_t single = field(d.single);
        if (single != 0) block = entry(single, index - 21);
    } else if (index < kStorageMaxObjectBlocks) {
        const std::uint16_t dbl = field(d.dbl);
        const std::uint16_t level2 = dbl != 0 ? entry(dbl, (index - 149) / 128) : 0;
        if (level2 != 0) block = entry(level2, (index - 21) % 128);
    }
    if (changedInode) storage_->slots_[static_cast<std::size_t>(slot_)].modified = true;
    if (block != 0) {
        if (mapCount_ < static_cast<int>(map_.size())) ++mapCount_;
        std::move_backward(map_.begin(), map_.begin() + mapCount_ - 1, map_.begin() + mapCount_);
        map_[0] = {index, block};
    }
    return block;
}

int StorageObject::Read(void* buffer, int length) {
    if (error_ != 0 || !IsOpen() || storage_->error_ != 0 || length < 0 ||
        (buffer == nullptr && length > 0))
        return -1;
    if (length == 0) return 0;
    const std::uint32_t size = InodeData().size;
    if (position_ >= size) return 0;
    const std::uint32_t count =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(length), size - position_);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t at = position_ + done;
        const std::uint32_t offset = at % kStorageBlockSize;
        const std::uint32_t piece =
            std::min<std::uint32_t>(kStorageBlockSize - offset, count - done);
        const std::uint16_t block = BlockFor(at / kStorageBlockSize, storage_->IsWritable());
        if (block == 0) return -1;
        UI_STORAGE::BlockRef data(storage_, block);
        if (!data) return -1;
        std::memcpy(out + done, data.get() + offset, piece);
        done += piece;
    }
    position_ += count;
    return static_cast<int>(count);
}

int StorageObject::Write(const void* buffer, int length) {
    if (error_ != 0 || !IsOpen() || storage_->error_ != 0 || length < 0 ||
        (buffer == nullptr && length > 0))
        return -1;
    if ((flags_ & UIS_READWRITE) == 0) {
        error_ = EACCES;
        return -1;
    }
    if (length == 0) return 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const auto count = static_cast<std::uint32_t>(length);
    if (count > UINT32_MAX - position_) return -1;
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t at = position_ + done;
        const std::uint32_t offset = at % kStorageBlockSize;
        const std::uint32_t piece =
            std::min<std::uint32_t>(kStorageBlockSize - offset, count - done);
        const std::uint16_t block = BlockFor(at / kStorageBlockSize, true);
        if (block == 0) return -1;
        UI_STORAGE::BlockRef data(storage_, block);
        if (!data) return -1;
        std::memcpy(data.get() + offset, in + done, piece);
        data.Written();
        done += piece;
    }
    position_ += count;
    UI_STORAGE::Slot& slot = storage_->slots_[static_cast<std::size_t>(slot_)];
    if (position_ > slot.data.size) slot.data.size = position_;
    slot.modified = true;
    written_ = true;
    storage_->changed_ = true;
    return length;
}

bool StorageObject::Truncate(std::uint32_t size) {
    if (!IsOpen()) return false;
    UI_STORAGE::Slot& slot = storage_->slots_[static_cast<std::size_t>(slot_)];
    slot.data.size = size;
    slot.modified = true;
    written_ = true;
    storage_->changed_ = true;
    if (position_ > size) position_ = size;
    return true;
}

bool StorageObject::Read(std::int16_t& value) { return Read(&value, 2) == 2; }
bool StorageObject::Read(std::uint16_t& value) { return Read(&value, 2) == 2; }
bool StorageObject::Read(std::int32_t& value) { return Read(&value, 4) == 4; }
bool StorageObject::Read(std::uint32_t& value) { return Read(&value, 4) == 4; }
bool StorageObject::Write(std::int16_t value) { return Write(&value, 2) == 2; }
bool StorageObject::Write(std::uint16_t value) { return Write(&value, 2) == 2; }
bool StorageObject::Write(std::int32_t value) { return Write(&value, 4) == 4; }
bool StorageObject::Write(std::uint32_t value) { return Write(&value, 4) == 4; }

bool StorageObject::WriteString(const char* text) {
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > 0xFFFF) return false;
    if (!Write(static_cast<std::uint16_t>(length))) return false;
    return length == 0 || Write(text, static_cast<int>(length)) == static_cast<int>(length);
}

bool StorageObject::ReadString(char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return false;
    const std::uint32_t start = position_;
    std::uint16_t length = 0;
    if (!Read(length)) return false;
    if (static_cast<int>(length) + 1 > capacity) {
        position_ = start;
        return false;
    }
    if (length > 0 && Read(buffer, length) != length) return false;
    buffer[length] = '\0';
    return true;
}

std::unique_ptr<char[]> StorageObject::ReadStringAlloc() {
    std::uint16_t length = 0;
    if (!Read(length) || length == 0) return nullptr;
    auto text = std::make_unique<char[]>(static_cast<std::size_t>(length) + 1);
    if (Read(text.get(), length) != length) return nullptr;
    text[length] = '\0';
    return text;
}

void StorageObject::Touch() {
    if (!IsOpen() || error_ != 0) return;
    const std::uint32_t now = storage_->Now();
    UI_STORAGE::Slot& slot = storage_->slots_[static_cast<std::size_t>(slot_)];
    slot.data.modified = now;
    slot.modified = true;
    Put32(&storage_->super_[kModifiedAt], now);
    written_ = false;
    storage_->changed_ = false;
}

void StorageObject::Stats(StorageObjectStats& stats) const {
    stats = StorageObjectStats{};
    if (!IsOpen()) return;
    const UI_STORAGE::Slot& slot = storage_->slots_[static_cast<std::size_t>(slot_)];
    stats.size = slot.data.size;
    stats.created = slot.data.created;
    stats.modified = slot.data.modified;
    stats.linkWord = slot.data.link;
    stats.word1 = slot.word1;
    stats.word2 = slot.word2;
    stats.inode = slot.inode;
}
