// The capture file: a data file written in blocks by a worker thread while the core thread goes
// on. A real-time screen gathers its header and data blocks into it, creates it in the capture
// directory and lets a worker write them; the developer's writer test creates one and rewrites
// its first bytes until told to stop.
//
// Built so far: the name (a set file part, placed in the capture directory), creating the file
// (with the "BAD HEADER" mark when asked), writing at an offset, closing, the io-error and
// modified flags of the handles' common part (TakeError answers true when the writes worked),
// the open list and the name of the last captured file. Not yet: the block table, the binary
// header and the names made from the capture date (said once in the debug log; a capture that
// needs them fails).
#pragma once
#include <cstdint>

#include "PC/datafiles/openfiles.h"
#include "System/filename.h"

class CaptureFile : public filehand_base {
public:
    // The text written at offset 0 by Create with the bad-header mark: a file whose writing never
    // reached its header is then unreadable instead of half right.
    static constexpr char kBadHeader[] = "BAD HEADER";

    CaptureFile() { capture_ = true; }
    explicit CaptureFile(const FileName& name) : filehand_base(name) { capture_ = true; }
    // Closes the file.
    ~CaptureFile() override;
    // Empties the block table: index 0, modified flag clear.
    void ResetBlocks();
    // Creates the file anew in the capture directory. `length` is the size the capture is
    // expected to reach (the file grows as it is written); `badHeader` writes the mark. No
    // capture directory ("No capture directory" in the debug log), no file part or a file that
    // cannot be created raise the io-error flag and create nothing.
    void Create(std::uint32_t length, bool badHeader);
    // Writes `length` bytes at `offset`; no file or a failed or short write raise io-error,
    // success the modified flag.
    void WriteAt(const void* buffer, std::uint32_t offset, std::uint32_t length);
    // Leaves the open list; with a file open, closes it and keeps its name, on the capture drive
    // "!:\", as the last captured file.
    void Close();

    bool IsModified() const { return modified_; }

private:
    int fd_ = -1;
};

// The name of the last captured file, which is cleared: each capture is reported once. False
// when there is none.
bool LastCapturedFile(FileName& name);
