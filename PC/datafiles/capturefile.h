// The capture file: the data file a real-time screen writes of the frame it has just scanned,
// quickly and without a text header. The screen gathers the header list set and the memory
// blocks of the captured data into the capture's block table, creates the file in the capture
// directory and lets a worker thread write the binary header and the blocks; the file keeps the
// binary header (and so counts as hidden) until its first opening through filehand rewrites it
// in text form.
//
// The calling order of a capture: set the file list's Date (DateParm::SetNow), ResetBlocks,
// SetHeader with the screen's list set, SelectList and SetBlockTable (or AddBlock) for every
// captured data list, Create; then on a worker thread WriteBlocks and Close, after which the
// screen takes the io-error flag.
//
// Names: a file part set on the capture is used as it is; otherwise the name is the file list's
// Date as "%m%d%H%M" and a three-digit number that counts up within one minute ("12312359.001",
// ".002", ...) and starts again at 1 with the next minute. A file is always created exclusively:
// a name that exists already is never replaced (a made-up name moves on to the next free
// number, a set name is refused). The file is held with an exclusive flock while it is open, so
// no reader converts or copies a capture that is still being written.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "PC/datafiles/openfiles.h"
#include "System/filename.h"

class ListSet;
class parmlist;

// The blocks handed to a capture's block table: up to 16 of (block, length).
class BlockList {
public:
    static constexpr int kMaxEntries = 16;
    struct Entry {
        const void* block = nullptr;
        std::uint32_t length = 0;
    };

    BlockList() = default;
    BlockList(const void* block, std::uint32_t length) { Append(block, length); }
    // False, appending nothing, when the list would hold more than 16 entries.
    bool Append(const void* block, std::uint32_t length);
    bool Append(const BlockList& other);

    int Count() const { return count_; }
    const Entry& operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }
    std::uint64_t Total() const;

private:
    std::array<Entry, kMaxEntries> entries_{};
    int count_ = 0;
};

class CaptureFile : public filehand_base {
public:
    // The text written at offset 0 by Create with the bad-header mark: a file whose writing never
    // reached its header is then unreadable instead of half right.
    static constexpr char kBadHeader[] = "BAD HEADER";
    static constexpr int kMaxBlocks = BlockList::kMaxEntries;
    // The made-up names end at ".999".
    static constexpr int kMaxSequence = 999;

    CaptureFile();
    explicit CaptureFile(const FileName& name);
    explicit CaptureFile(const FileBase& file);
    explicit CaptureFile(const DirName& dir);
    // Closes the file.
    ~CaptureFile() override;

    // Empties the block table: index 0, modified flag clear.
    CaptureFile& ResetBlocks();
    // Adopts the list set (not owned; it must outlive the write), generates its binary header,
    // selects the header and appends it to the table as one block of 40,960 bytes.
    CaptureFile& SetHeader(ListSet* set);
    // Index 0, when the set given is the capture's own; otherwise io-error.
    CaptureFile& SelectHeader(ListSet* set);
    // The index of a data list of the set (from 1); a list not in it raises io-error.
    CaptureFile& SelectList(parmlist* dataList);
    // Appends the blocks after those in the table: the current data list gets "Data offset" (the
    // bytes in the table before them) and "Data length" (theirs); with index 0 the file list's
    // "Data length". More than 16 blocks in all, or a file over 2 GiB, raise io-error and
    // change nothing.
    CaptureFile& SetBlockTable(const BlockList& blocks);
    // One block of the heap, with its allocated size.
    CaptureFile& AddBlock(const void* block);
    // Creates the file in the capture directory (see the names above); `badHeader` writes the
    // mark. No capture directory ("No capture directory" in the debug log), a set name that
    // exists, no free number or a failed create raise io-error and create nothing.
    CaptureFile& Create(bool badHeader = false);
    CaptureFile& CreateSized() { return Create(false); }
    // Writes `length` bytes at `offset`; no file or a failed or short write raise io-error,
    // success the modified flag.
    CaptureFile& WriteAt(const void* buffer, std::uint64_t offset, std::uint32_t length);
    // Generates the header from the lists now and keeps it: a later WriteBlocks writes this
    // header without reading the lists, so a worker thread never reads lists the core thread
    // may be changing. A header that does not fit raises io-error.
    CaptureFile& FixHeader();
    // Generates the header again (every offset and length set now) unless FixHeader kept one,
    // then writes the table's blocks back to back from offset 0, stopping at the first failed
    // write.
    CaptureFile& WriteBlocks();
    // Generates the header and writes its 40,960 bytes at offset 0.
    CaptureFile& WriteHeader();
    // Leaves the open list; with a file open, closes it (releasing its lock) and keeps its name,
    // on the capture drive "!:\", as the last captured file.
    CaptureFile& Close();

    bool IsModified() const { return modified_; }
    const BlockList& Blocks() const { return table_; }
    ListSet* Lists() const { return lists_; }

private:
    bool GenerateHeader();
    bool CreateNamed();
    bool CreateFromDate();
    bool OpenExclusive(const FileName& name, int& error);
    std::string DateBase() const;

    int fd_ = -1;
    ListSet* lists_ = nullptr;
    parmlist* current_ = nullptr;
    BlockList table_;
    std::vector<char> header_;  // the binary header; entry 0 of the table points here
    bool headerFixed_ = false;
};

// The capture directory ("!:" stands for it) and whether it is valid.
const DirName& CaptureDirectory();
bool CaptureDirectoryValid();

// The name of the last captured file, which is cleared: each capture is reported once. False
// when there is none.
bool LastCapturedFile(FileName& name);
// True while a capture is being written to that file (resolved, compared without case).
bool IsFileBeingCaptured(const FileName& name);
// True when another open of the host file holds it locked for a capture.
bool CaptureLockHeld(const std::string& hostPath);

// The made-up names start afresh ("00000000", number 1), as after a start of the program.
void ResetCaptureNaming();
