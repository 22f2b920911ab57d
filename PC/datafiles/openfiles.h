// The common part of the data-file handles (filehand and CaptureFile) and the open list: every
// open handle, in the order of opening. The list is used to find out whether a block is held by
// an open handle, to follow a block that the file heap moves into every handle that holds it,
// and by the table of open handles. A capture's worker thread closes its own handle while the
// core thread opens others, walks the list or moves blocks, so one mutex guards the list and
// the block fix-up; nothing under it allocates in a named heap (the heap lock is taken before
// it, never after).
//
// Every operation of a handle reports failure by raising its io-error flag, which the caller
// takes after a chain of calls: TakeError answers true when the flag was clear (the chain
// worked), TakeFailed true when it was raised; both clear it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "System/filename.h"
#include "System/sysutil.h"

class ListSet;

// One open handle as the table shows it.
struct OpenFileRow {
    std::string path;  // full path
    std::uint32_t id = 0;
    bool capture = false;
    bool modified = false;
    bool error = false;
    int index = 0;  // the handle's current block
};

class filehand_base {
public:
    // Kind flag: a text file (a plain read stops at the first Ctrl-Z and ends with a zero byte;
    // a plain save stops at the first zero byte).
    static constexpr std::uint32_t kText = 1;

    filehand_base() = default;
    explicit filehand_base(const FileName& name, std::uint32_t kind = 0)
        : kind_(kind), name_(name) {}
    // Leaves the open list.
    virtual ~filehand_base();
    filehand_base(const filehand_base&) = delete;
    filehand_base& operator=(const filehand_base&) = delete;

    const FileName& GetFileName() const { return name_; }
    const FileName& Name() const { return name_; }
    // Replaces the name (to write a copy elsewhere).
    void SetFileName(const FileName& name) { name_ = name; }
    std::uint32_t KindFlags() const { return kind_; }
    bool IsCapture() const { return capture_; }
    // Raised while the handle is in the open list.
    bool IsOpen() const { return open_; }
    // True when the io-error flag was clear; clears it.
    bool TakeError() { return !error_.exchange(false); }
    // True when the io-error flag was raised; clears it.
    bool TakeFailed() { return error_.exchange(false); }
    // The flag, left as it is.
    bool Error() const { return error_; }
    int Index() const { return index_; }
    DosTime FileTime() const { return fileTime_; }
    // The identity the table of open handles shows (unique for the run; 0 before the first
    // opening).
    std::uint32_t Id() const { return id_; }

    // The handle's line of the table (under the open list's lock: no heap work).
    virtual OpenFileRow Row();

protected:
    friend void OpenFileListMoveBlock(const void* from, void* to);
    friend bool OpenFileListHolds(const void* block, const filehand_base* except);
    friend bool OpenFileListHoldsSet(const ListSet* set, const filehand_base* except);

    // Joins the open list at its end (a listed handle keeps its place) and raises the open flag.
    void Register();
    // Leaves the open list and clears the open flag.
    void Unregister();
    // Whether one of the handle's slots holds the block, and following a moved block; run under
    // the open list's lock.
    virtual bool HoldsBlock(const void* block) const;
    virtual void MoveBlock(const void* from, void* to);
    virtual bool HoldsListSet(const ListSet*) const { return false; }

    std::uint32_t kind_ = 0;
    bool capture_ = false;
    DosTime fileTime_;
    FileName name_;
    // Slot 0: the header of a data file (its binary snapshot) or a plain file's content; slot
    // k: the block of the data list k.
    std::vector<void*> blocks_;
    int index_ = 0;
    std::atomic<bool> open_{false};
    std::atomic<bool> error_{false};
    std::atomic<bool> modified_{false};

private:
    std::uint32_t id_ = 0;
};

// While no handle is open, the next handle opened gets identity 1 again (for tables compared with
// a golden); otherwise nothing.
void RestartOpenFileIds();
// The open handles' rows, in the order of opening.
std::vector<OpenFileRow> OpenFileListRows();
// True when an open handle other than `except` holds the block in one of its slots.
bool OpenFileListHolds(const void* block, const filehand_base* except = nullptr);
// True when an open handle other than `except` holds the list set as its header.
bool OpenFileListHoldsSet(const ListSet* set, const filehand_base* except = nullptr);
// Every slot of every open handle that holds `from` takes `to` (the file heap moved a block).
void OpenFileListMoveBlock(const void* from, void* to);
