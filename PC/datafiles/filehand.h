// The data-file handle: a file name, the file's bytes, its header list set and one data block per
// image. A handle reports failures through its error flag, which the caller reads and clears
// after each step.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "System/filename.h"

class file_plist;
class heap;

class filehand {
public:
    static constexpr int kText = 1;       // text file: cut at Ctrl-Z, always NUL-ended
    static constexpr int kMaxImages = 8;  // data blocks a handle keeps
    static constexpr std::size_t kMaxFileBytes = 2u << 20;

    explicit filehand(const FileName& name, int flags = 0);
    ~filehand();
    filehand(const filehand&) = delete;
    filehand& operator=(const filehand&) = delete;

    // Prepares the handle; the error flag is set for an invalid path, a handle already open or a
    // file that does not exist.
    void Open();
    // The whole file, loaded on first use; null (error flag set) when it cannot be read.
    char* GetData();
    std::size_t DataSize() const { return data_.empty() ? 0 : data_.size() - 1; }
    // Empties the handle: no data, no list set, no blocks; it stays usable for SetData and Save.
    void Clear();
    // Copies the bytes as the handle's data.
    void SetData(const void* block, std::size_t bytes);
    // Writes the handle back: a text handle its data up to the first NUL; a data file its header
    // and image blocks. Sets the error flag on failure; the old file stays when a write fails.
    void Save();
    // Frees what the handle holds.
    void Close();

    // The header list set, built on first use from the file's header (null when it has none
    // usable; "Couldn't build plists!" is logged).
    file_plist* GetPlists();
    // Replaces the list set (the handle does not own a list given here) and marks it modified.
    void SetPlists(file_plist* lists);

    // Image i's data block (owned by the handle) and its size; null and 0 when there is none.
    void* ImageBlock(int i) const;
    std::int32_t SamplesPerLine(int i) const;
    std::int32_t Lines(int i) const;
    // Frees image i's block and takes `block` (HeapNew'ed, 16-bit samples) in its place.
    void SetImageBlock(int i, void* block, std::int32_t samplesPerLine, std::int32_t lines);

    bool Error() const { return error_; }
    bool TakeError() {
        const bool e = error_;
        error_ = false;
        return e;
    }
    bool IsOpen() const { return open_; }
    bool IsModified() const { return modified_; }
    const FileName& Name() const { return name_; }

private:
    struct Image {
        void* block = nullptr;
        std::int32_t samplesPerLine = 0;
        std::int32_t lines = 0;
    };
    void FreeImages();
    bool BuildPlists();
    bool WriteDataFile();

    FileName name_;
    int flags_ = 0;
    bool open_ = false;
    bool loaded_ = false;
    bool error_ = false;
    bool modified_ = false;
    bool plistsBuilt_ = false;
    std::vector<char> data_;  // file bytes plus a closing NUL
    std::vector<char> header_;
    heap* listHeap_ = nullptr;
    file_plist* lists_ = nullptr;
    std::array<Image, kMaxImages> images_{};
};

// True when the named file exists.
bool FileNameExists(const FileName& name);
