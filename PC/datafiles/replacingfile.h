// An exported file written in pieces that takes the place of its target only once every byte was
// written: the bytes go to a new temporary file beside the target, and Commit flushes it and
// renames it over the target. A file not committed is removed, so a failed export leaves no
// partial file behind and never damages a file of the same name that was there before.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

class FileName;

class ReplacingFile {
public:
    ReplacingFile() = default;
    // Discards what was written unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file beside the target. False (Errno says why) when it cannot be.
    bool Open(const FileName& target);
    // Appends the bytes; false on a short write (Errno says why).
    bool Write(const void* bytes, std::size_t count);
    // A stdio stream over the file for writers that want one; the file owns it. Null when the
    // file is not open or no stream can be made. Once taken, write only through the stream.
    std::FILE* Stream();
    // Flushes the file to disk and renames it over the target; false (nothing replaced, the new
    // file removed) on failure.
    bool Commit();
    // Removes what was written.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    // The error number of the last failure.
    int Errno() const { return errno_; }
    // The operator's text for a failed write: "Disk I/O error" for a bad descriptor, else
    // "I/O error, disk full".
    const char* WriteErrorText() const;

private:
    bool Fail();
    void CloseFile();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    int errno_ = 0;
};
