// The data-file handle: one file held in memory, either a data file (its header list set and the
// blocks of its data lists) or a plain file (a parameter or text file) held whole as one block.
//
// A data file is a 40,960-byte header region of parameter lists followed by the data blocks:
//
//   0        the header: in text form every list of the set ("\*<kind>" CR LF, then one line
//            "\<key>: <value>" CR LF per parameter), the end line "\*File list end" CR LF, one
//            Ctrl-Z and zeros up to 40,960; a capture not opened yet has the binary list forms
//            there instead ("\&", kind, time stamp, states), followed by one zero byte
//   40960    the block of the first data list: its "Data offset", "Data length" bytes long
//   ...      the blocks of the other data lists, back to back; the file ends after the last
//
// The handle reads lazily: Open only checks the name; the header and every block are read on
// first use (GetPlists), in one pass, each block at its own "Data offset". While a data file is
// loaded, slot 0 holds the binary form of the header lists: the lists in memory are always
// rebuilt from it, and undo rebuilds them from it. A save writes the header text anew (image
// windows cropped, block offsets laid out from 40,960) and the blocks into a new file that
// replaces the old one only when every byte was written. A capture in binary form is converted
// to the text form when it is first opened.
//
// Every block lives in the file heap (datafiles.h), which follows a moved block into every open
// handle. The handle owns the heap that holds its list set and deletes it, with every list in
// it, when the set is replaced or the handle closes. Failures raise the io-error flag and say why
// in the debug log; nothing throws.
#pragma once
#include <cstddef>
#include <cstdint>

#include "PC/datafiles/openfiles.h"
#include "System/filename.h"

class ListSet;
class heap;
class parmlist;

class filehand : public filehand_base {
public:
    // The largest file read as plain content.
    static constexpr std::size_t kMaxPlainBytes = 2097152;
    static constexpr int kMaxDataLists = 10;

    filehand() = default;
    explicit filehand(const FileName& name, std::uint32_t kind = 0) : filehand_base(name, kind) {}
    filehand(const DirName& dir, const FileBase& file, std::uint32_t kind = 0)
        : filehand_base(FileName(dir, file), kind) {}
    // Closes; nothing is saved.
    ~filehand() override;

    // ---- the chain of a reader and a writer ----
    // Makes the handle open without reading: an empty name ("invalid path"), a handle open
    // already ("already open") or a name that does not exist ("file doesn't exist") raise
    // io-error. A name beginning with "&" (a built-in file) is not looked up.
    filehand& Open();
    // Starts an empty file on a closed handle (open, modified, no list set); on an open handle
    // only raises io-error.
    filehand& Clear();
    // The header list set, read (with every block) on first use; null on failure.
    ListSet* GetPlists();
    filehand& Header(ListSet*& set);
    // The block of the current index; for a handle without list set and blocks, the whole file as
    // plain content (at most kMaxPlainBytes).
    void* GetData();
    // Writes the file back; io-error (nothing written) on failure.
    filehand& Save();
    // Leaves the open list and frees every block, the undo block and the list set's heap.
    filehand& Close();
    // The modified flag, refreshed from the lists; not open: io-error and false.
    bool IsModified();

    // ---- selecting and setting ----
    // Index 0, when the set given is the handle's.
    filehand& SelectHeader(ListSet* set);
    // The index of the data list (from 1) and it as the current list; null: the first free
    // index after the data lists. A list not in the set raises io-error.
    filehand& SelectList(parmlist* dataList);
    filehand& GetImage(parmlist*& list);
    parmlist* CurrentList() const { return current_; }
    // Adopts the list set (and the heap that holds it: the handle deletes it), writes its binary
    // form into slot 0 and raises the modified flag.
    filehand& SetPlists(ListSet* set);
    // The block of the current index: a block of another heap is copied into the file heap and
    // freed; a block of the file heap that an open handle holds is copied; any other block of
    // the file heap is adopted. Null empties the slot.
    filehand& SetData(void* block);
    // Copies `count` bytes (a text handle: and a terminating zero) into a new block of the file
    // heap as the current block; a closed handle is cleared first.
    filehand& SetData(const void* bytes, std::size_t count);
    filehand& SetFileName(const FileName& name);

    // ---- undo ----
    // Keeps the current block and the header lists as the undo point.
    void SaveUndo();
    void DiscardUndo();
    // Back to the undo point, which then becomes the next one. Every list pointer taken before
    // is invalid afterwards.
    void undo();

    // ---- the blocks ----
    // The size of the current block (a text file's: up to its terminating zero).
    std::size_t DataSize() const;
    // The block of data list i (from 0); null when there is none.
    void* ImageBlock(int i) const;
    // The bytes that block holds (0 without one): a header's sizes need not agree with it.
    std::size_t ImageBlockSize(int i) const;
    // "Samps/line" and "Number of lines" of data list i; 0 without them.
    std::int32_t SamplesPerLine(int i) const;
    std::int32_t Lines(int i) const;
    bool IsLegacy() const { return legacy_; }

    OpenFileRow Row() override;

protected:
    bool HoldsListSet(const ListSet* set) const override { return set == lists_; }

private:
    void* Slot(int index) const;
    void*& SlotRef(int index);
    bool AnyBlock() const;
    void FreeBlocks();
    void DeleteListHeap();
    bool ReadHeader();
    bool BuildPlists();
    bool HeaderToBinary();
    bool ReadPlain();
    bool WriteDataFile();
    bool WritePlain();

    heap* listHeap_ = nullptr;
    ListSet* lists_ = nullptr;
    parmlist* current_ = nullptr;
    void* undo_ = nullptr;
    bool savedModified_ = false;
    bool legacy_ = false;
};

// A copy of a list set in a heap of its own, as SetPlists takes one (through its binary form, so
// it is made by the same list classes); null when the set cannot be copied. Like every write of
// a list, it clears the changed flags of the set's lists.
ListSet* CopyListSet(ListSet& set);

// True when a file or directory of the name exists.
bool FileNameExists(const FileName& name);
// A capture not opened yet: a file of the capture directory whose header is in binary form.
bool IsHiddenCapture(const FileName& name);
