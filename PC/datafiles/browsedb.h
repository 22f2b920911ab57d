// The browse database: for every data file of a data directory one small record and at most one
// browse file holding its thumbnail, kept with the data file's time stamp so that it stays usable
// while the data file is unchanged. It lives in the subdirectory "browse" of the data directory:
//
//   browse.dat   raw little-endian bytes, no checksum:
//     0     4     signature 0x12345678
//     4     4     list version, written as 1; a list is accepted while it is below 100
//     8     4     record length, written as 52; 0 is refused
//     12    1012  reserved, zeros when made here, kept as read
//     1024  ...   the records, back to back; a partial record at the end is ignored
//   a record (52 bytes as written; a longer record length keeps its extra bytes as read):
//     0     36    name: stem.ext of the data file, NUL-terminated, at most 32 characters
//     36    4     the data file's last-write time (packed DosTime) when the record was set
//     40    4     record version, written as 1; 100 and above are refused
//     44    4     thumbnail type 0..11 (browsethumb.h); other values are refused
//     48    4     size of the browse file in bytes; 0: the record has no browse file
//   <stem.ext>   the record's browse data, exactly "size" raw bytes
//
// Any other file in "browse" is removed at the next switch to its data directory, and records
// whose data file is gone are dropped then. Record names come from a file on disk: they are used
// only as literal names of one file inside "browse" (never patterns, never paths), so a name
// with wildcards, separators or "..", or longer than 32 characters, is never removed by name.
//
// One database for the program (browseDb); the Browse panel uses it on the core thread. Every
// failure is only logged; a missing or bad list is replaced by an empty one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "System/filename.h"

class BrowseDb {
public:
    static constexpr std::uint32_t kSignature = 0x12345678;
    static constexpr std::uint32_t kListVersion = 1;
    static constexpr std::uint32_t kVersionLimit = 100;
    static constexpr std::size_t kHeaderSize = 1024;
    static constexpr std::size_t kRecordSize = 52;
    static constexpr std::size_t kNameField = 36;
    static constexpr std::size_t kNameMax = 32;
    // Get's answer when no browse data is available.
    static constexpr int kNoData = 12;
    static constexpr int kLastType = 11;

    BrowseDb() = default;
    // Writes the list when it changed.
    ~BrowseDb();
    BrowseDb(const BrowseDb&) = delete;
    BrowseDb& operator=(const BrowseDb&) = delete;

    // Called once at start-up; there is nothing to prepare.
    static void Start();

    // Makes the data file the selected one (switching directories when it lies elsewhere) and
    // finds its record; true when the record is valid and its data may be used.
    bool Select(const FileName& dataFile);
    // After Select: the record's type with `data` set to its browse data (owned here, valid until
    // the next Select, Set or Flush; null when the record has none), or kNoData.
    int Get(const void*& data, std::size_t* size = nullptr);
    // After Select: stores new browse data (null: none) for the selected file; true when stored.
    bool Set(int type, const void* data, std::size_t size);
    // The same with a block of one of the program's heaps (its block size is the data's size).
    bool Set(int type, const void* heapBlock);
    // Frees the loaded data and writes the list when it changed.
    void Flush();

    // Where "Cleaning up database" and "Processing files" go while a page is filled (the
    // Browse panel's wait box); null: nowhere.
    using StatusHook = void (*)(const char* text);
    void SetStatusHook(StatusHook hook) { statusHook_ = hook; }

    // ---- inspection ----
    const DirName& DataDir() const { return dataDir_; }
    const DirName& BrowseDir() const { return browseDir_; }
    const FileName& ListFile() const { return listFile_; }
    std::size_t RecordCount() const { return records_.size(); }
    std::uint32_t RecordLength() const;
    bool Dirty() const { return dirty_; }

    // Forgets everything without writing (tests start from a clean database).
    void Reset();

private:
    struct Record {
        std::vector<std::uint8_t> bytes;
        std::string Name() const;
        std::uint32_t Field(std::size_t offset) const;
        void SetField(std::size_t offset, std::uint32_t value);
    };

    bool SwitchTo(const DirName& dir);
    void ReadList();
    bool ReadHeader(int fd);
    void ReadRecords(int fd);
    void DropMissing();
    void RemoveStrays();
    void WriteList();
    void FreeData();
    void NewHeader();
    void Cleaning();
    std::string BrowseHostPath(const std::string& name) const;
    bool RemoveBrowseFile(const std::string& name) const;

    DirName dataDir_;
    DirName browseDir_;
    FileName listFile_;
    FileName dataFile_;
    FileName browseFile_;
    std::vector<std::uint8_t> loaded_;
    bool haveLoaded_ = false;
    bool valid_ = false;
    std::vector<std::uint8_t> header_;
    std::vector<Record> records_;
    int current_ = -1;
    bool dirty_ = false;
    bool cleaned_ = false;
    StatusHook statusHook_ = nullptr;
};

// The program's browse database.
extern BrowseDb browseDb;

// True when a name read from "browse.dat" may name one file inside the browse directory: not
// empty, at most 32 characters, no wildcard, no path separator or drive colon, not "." or "..".
bool BrowseRecordNameIsLiteral(const std::string& name);
