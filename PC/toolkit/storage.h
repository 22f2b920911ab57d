// The storage file: a small file system inside one ordinary file. A tree of directories holds
// named objects (byte streams), each tagged with a 16-bit class value chosen by its writer.
//
// The file is an array of 256-byte blocks (16-bit block numbers, little-endian numbers):
// block 0 the superblock ("Quelt Data File Version 3.1", 0x1A, version 3.1, magic 1455, times,
// open count, the free-inode chain, the free-block list and the table of inode chunks), chunks
// of 16 inodes of 64 bytes (four blocks each), directory and object data, free-list blocks.
//
// A storage opened read-only reads the file itself. A writable one works on a private working
// copy in the file's directory; Save copies the working copy back (through a temporary file that
// is renamed over the storage file, so a failed save leaves the file as it was), the first save
// of an opening turning the old file into numbered backups (".BK1", ".BK2", ...). Closing
// without saving discards the changes.
//
// Paths inside a storage use '~' as separator: "~UI_BITMAP" is the directory UI_BITMAP at the
// root, a path without a leading '~' starts at the current directory. Names are compared
// exactly and hold at most 33 characters.
//
// Every operation does nothing while the storage (or object) holds an error code, which stays
// until the caller clears it: 2 not found, 9 object without a slot, 12 out of memory, 13
// refused (read-only, name exists, directory where an object is expected, directory not empty,
// object open), 22 invalid (bad superblock, null path, inode table full, name too long), or the
// error number of a failed file call. A storage is used from one thread.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Open flags of a storage and of an object.
enum StorageFlags : int {
    UIS_READ = 0x01,        // object: read only
    UIS_READWRITE = 0x02,   // storage: work on a temporary copy; object: writable
    UIS_CREATE = 0x04,      // create (a storage: with UIS_READWRITE)
    UIS_OPENCREATE = 0x08,  // open when found, else create (implies UIS_READWRITE)
};

constexpr int storageCacheBlocks = 32;
constexpr int kStorageBlockSize = 256;
constexpr int kStorageNameMax = 33;
constexpr std::uint16_t kStorageMagic = 1455;
constexpr int kStorageVersion = 301;
// Logical blocks an object can reach: 21 direct, 128 single-indirect, 128 x 128 double-indirect.
constexpr std::uint32_t kStorageMaxObjectBlocks = 21 + 128 + 128 * 128;
// Inode chunks reachable through the superblock (82), the index chunk (512) and the first
// entry of the second-level index (512).
constexpr std::uint32_t kStorageMaxChunks = 1106;

// The clock of the time stamps (seconds since 1970); null: the C library's time.
using StorageClock = std::uint32_t (*)();
void SetStorageClock(StorageClock clock);

// Host directories searched for a storage file that is not found where its path says, in order.
void SetStorageSearchPath(std::vector<std::string> directories);

// One directory entry as stored: the inode number (16 bits, or 0xFFFF and 32 bits from 0xFFFF
// on), the class value, two further words, a 16-bit length and the name without terminator.
struct StorageEntry {
    std::uint32_t inode = 0;
    std::uint16_t classValue = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
    std::string name;
};
std::vector<std::uint8_t> StorageEncodeEntry(const StorageEntry& entry);
// The entry at the start of `data`, and its encoded length; nothing when it runs past the end or
// its name is empty or longer than kStorageNameMax (the directory is read no further).
std::optional<StorageEntry> StorageDecodeEntry(const std::uint8_t* data, std::size_t size,
                                               std::size_t& length);

struct StorageStats {
    std::uint32_t created = 0;
    std::uint32_t modified = 0;
    std::uint32_t length = 0;  // of the open file, in bytes
    std::uint16_t openCount = 0;
};

struct StorageObjectStats {
    std::uint32_t size = 0;
    std::uint32_t created = 0;
    std::uint32_t modified = 0;
    std::uint16_t linkWord = 0;  // bits 0-14 links, 0x8000 directory
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
    std::uint32_t inode = 0;
};

class StorageObject;

class UI_STORAGE {
public:
    // Opens the storage at `path` (up to its first '~'). A path with a drive letter or a
    // leading backslash is a stored path and goes through the drive table; anything else is a
    // host path (relative to the working directory).
    UI_STORAGE(const char* path, int flags);
    ~UI_STORAGE();
    UI_STORAGE(const UI_STORAGE&) = delete;
    UI_STORAGE& operator=(const UI_STORAGE&) = delete;

    int Error() const { return error_; }
    void ClearError() { error_ = 0; }
    bool IsOpen() const { return fd_ >= 0; }
    bool IsWritable() const { return (flags_ & UIS_READWRITE) != 0; }

    // Writes the dirty cached blocks, the superblock and the inodes of the open objects.
    void Flush();
    // Copies the working copy back over the storage file, keeping `backups` numbered backups
    // (made once per opening); 0 or -1.
    int Save(int backups = 0);
    // The same to another file; the backups of that file are made at this save.
    int SaveAs(const char* path, int backups = 0);
    // Major x 100 + minor of the open file (301).
    int Version() const;

    // 0 on success, -1 otherwise.
    int ChDir(const char* path);
    int MkDir(const char* path);
    // Only an empty directory that is neither open nor current.
    int RmDir(const char* path);
    // 0 when the object was freed, 1 when the entry went and the object keeps other names, -1
    // when nothing was removed (missing, open, a directory, no links).
    int Unlink(const char* path);
    int Link(const char* path, const char* newPath);
    // Renames an entry of the current directory.
    int Rename(const char* oldName, const char* newName);

    // The names of the current directory's entries matching the pattern ('?' one character,
    // '*' any run), or of a class value, one per step; null at the end.
    const char* FindFirstName(const char* pattern);
    const char* FindNextName();
    const char* FindFirstClass(std::uint16_t classValue);
    const char* FindNextClass();

    void Stats(StorageStats& stats) const;

    // True when a file at the host or stored path can be created (the test file is removed
    // again), or, when it exists, opened for reading and writing (or reading only).
    static bool ValidName(const char* path, bool forWriting);

    // Where the storage file and its working copy are (host paths; the working copy is empty
    // for a read-only storage).
    const std::string& DirectoryName() const { return dirName_; }
    const std::string& BaseName() const { return fileName_; }
    const std::string& WorkingCopyName() const { return workName_; }
    // The backup file of number k.
    std::string BackupName(int k) const;

private:
    friend class StorageObject;

    struct Inode {
        std::uint32_t size = 0;
        std::uint32_t created = 0;
        std::uint32_t modified = 0;
        std::array<std::uint16_t, 21> direct{};
        std::uint16_t single = 0;
        std::uint16_t dbl = 0;
        std::uint16_t freeHigh = 0;
        std::uint16_t link = 0;
        std::uint16_t freeLow = 0;
    };
    struct Slot {
        int use = 0;
        bool modified = false;
        std::uint32_t inode = 0;
        Inode data;
        std::uint16_t word1 = 0;
        std::uint16_t word2 = 0;
    };
    struct CacheEntry {
        int buffer = 0;
        std::uint16_t block = 0;
        bool dirty = false;
        int inUse = 0;
    };
    // A cached block held for the life of a scope.
    class BlockRef;

    bool Open(int flags);
    void Close();
    bool SetNames(const char* path);
    std::string FilePath() const;

    // file blocks
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size);
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint8_t* GetBlock(std::uint16_t block);
    void ReleaseBlock(std::uint8_t* buffer, bool written);
    std::uint16_t AppendBlocks(int count);
    std::uint16_t AllocBlock();
    void FreeBlock(std::uint16_t block);
    void FreeBlocks(Inode& inode);

    // inode table
    // The first block of an inode chunk; a missing chunk is made only with `create` (for the
    // inode being allocated), never for a number read from a directory.
    std::uint16_t ChunkBlock(std::uint32_t chunk, bool create);
    std::uint16_t NewChunk(std::uint32_t firstInode);
    bool InodeIO(std::uint32_t number, Inode& inode, bool write, bool create = false);
    std::optional<std::uint32_t> AllocInode();
    void FreeInode(std::uint32_t number, Inode& inode);
    std::uint32_t FirstFreeInode() const;
    void SetFirstFreeInode(std::uint32_t number);

    // open-inode slots
    // The slot of the inode, or -1 (the storage's error says why), or kBadInode for an inode
    // the table does not hold or whose size the file cannot hold.
    static constexpr int kBadInode = -2;
    int OpenSlot(std::uint32_t inode);
    // True when an object of this size fits the format and the file as it is now.
    bool SizeFits(std::uint32_t size) const;
    int FindSlot(std::uint32_t inode) const;
    void CloseSlot(int slot, bool writable, bool written);

    // directories
    std::unique_ptr<StorageObject> OpenInode(std::uint32_t inode, std::uint16_t classValue,
                                             const std::string& name);
    std::unique_ptr<StorageObject> WalkDirectory(const char* path, bool stopBeforeLast,
                                                 std::string& last);
    std::vector<std::pair<StorageEntry, std::uint32_t>> Entries(StorageObject& dir);
    std::optional<std::pair<StorageEntry, std::uint32_t>> FindEntry(StorageObject& dir,
                                                                    const std::string& name);
    bool AppendEntry(StorageObject& dir, const StorageEntry& entry);
    bool RemoveEntry(StorageObject& dir, std::uint32_t offset);
    bool ChangeLinks(std::uint32_t inode, int delta, std::uint16_t* linkWord = nullptr);
    int MakeDirectory(StorageObject* parent, const std::string& name);
    int UnlinkEntry(StorageObject& dir, const std::string& name, bool directoryAllowed);
    const char* FindStep();

    void Stamp();
    std::uint32_t Now() const;
    bool ValidEntryName(const std::string& name);

    int error_ = 0;
    std::vector<Slot> slots_;
    std::unique_ptr<StorageObject> current_;
    int fd_ = -1;
    std::string dirName_;
    std::string fileName_;
    std::string workName_;
    bool backupsPending_ = false;
    int flags_ = 0;
    bool changed_ = false;
    std::array<std::uint8_t, kStorageBlockSize> super_{};
    std::vector<std::array<std::uint8_t, kStorageBlockSize>> buffers_;
    std::vector<CacheEntry> cache_;  // most recently used first
    // The objects open on this storage (detached should the storage go first).
    std::vector<StorageObject*> objects_;

    // the name and class searches
    std::vector<StorageEntry> found_;
    std::size_t findNext_ = 0;
    std::string findPattern_;
    std::optional<std::uint16_t> findClass_;
    char findName_[64] = {};
};

class StorageObject {
public:
    StorageObject() = default;
    // Open at once; see Open.
    StorageObject(UI_STORAGE* storage, const char* path, std::uint16_t classValue, int flags);
    ~StorageObject();
    StorageObject(const StorageObject&) = delete;
    StorageObject& operator=(const StorageObject&) = delete;

    // Opens the object at the path (its last part names it in the directory the rest leads to).
    // UIS_CREATE first unlinks an object of that name and makes a new, empty, writable one;
    // UIS_OPENCREATE opens or creates; a missing object is otherwise error 2. On a read-only
    // storage the object is read-only. 0 or -1.
    int Open(UI_STORAGE* storage, const char* path, std::uint16_t classValue, int flags);
    void Close();

    int Error() const { return error_; }
    void ClearError() { error_ = 0; }
    bool IsOpen() const { return storage_ != nullptr && slot_ >= 0; }
    std::uint16_t ClassValue() const { return classValue_; }
    const char* Name() const { return name_; }

    // The position is a byte offset in the object.
    std::uint32_t Position() const { return position_; }
    void Seek(std::uint32_t position) { position_ = position; }
    std::uint32_t Size() const;

    // The bytes moved, 0 for a length of 0, -1 for an object in error or when a block cannot be
    // had (the bytes copied stay copied; position and size are then not updated).
    int Read(void* buffer, int length);
    int Write(const void* buffer, int length);

    // Values as raw little-endian bytes; counted texts as a 16-bit length and the bytes.
    bool Read(std::int16_t& value);
    bool Read(std::uint16_t& value);
    bool Read(std::int32_t& value);
    bool Read(std::uint32_t& value);
    bool Write(std::int16_t value);
    bool Write(std::uint16_t value);
    bool Write(std::int32_t value);
    bool Write(std::uint32_t value);
    bool WriteString(const char* text);
    // Reads a counted text and ends it with a NUL; when it does not fit the capacity the
    // position goes back over the length and nothing is read (false).
    bool ReadString(char* buffer, int capacity);
    // A counted text in a new block; null for the empty text (or an error).
    std::unique_ptr<char[]> ReadStringAlloc();

    // Stamps the object and the storage modified now.
    void Touch();
    void Stats(StorageObjectStats& stats) const;
    StorageObjectStats Stats() const {
        StorageObjectStats stats;
        Stats(stats);
        return stats;
    }

private:
    friend class UI_STORAGE;

    int OpenSlotOn(UI_STORAGE* storage, std::uint32_t inode, std::uint16_t classValue,
                   const std::string& name, int flags);
    UI_STORAGE::Inode& InodeData() const;
    std::uint16_t BlockFor(std::uint32_t index, bool allocate);
    bool Truncate(std::uint32_t size);

    int error_ = 0;
    std::uint16_t classValue_ = 0;
    char name_[kStorageNameMax + 1] = {};
    UI_STORAGE* storage_ = nullptr;
    int slot_ = -1;
    std::uint32_t position_ = 0;
    int flags_ = 0;
    bool written_ = false;
    // The last logical-to-physical answers, most recent first.
    std::array<std::pair<std::uint32_t, std::uint16_t>, 5> map_{};
    int mapCount_ = 0;
};

// The program's storage, if any (none is opened at present); the Gui deletes it.
extern UI_STORAGE* uiStorage;
