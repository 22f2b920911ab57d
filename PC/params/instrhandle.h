// Open instruction files: the section tree read from a file, and handles that walk it.
//
// A handle is itself the cursor over one section's items. Handles on the same file may share
// one tree (IHReadShare); the tree lives until the last handle holding it lets it go. Texts
// handed out by the reads point into the tree and stay valid until that item changes or the
// tree goes. Everything here runs on the core thread: nothing is locked and nothing yields.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PC/params/coord.h"
#include "PC/params/instrfile.h"
#include "System/dllist.h"
#include "System/filename.h"

enum IHReadFlags : std::int32_t {
    IHReadNone = 0,
    IHReadShare = 1,      // adopt the tree of another open handle on the same file
    IHReadMustExist = 2,  // an unreadable file is an error ("Bad file")
};

enum InstrType : std::int32_t {
    InstrStartOfFile = 0,
    InstrEndOfFile = 1,
    InstrStartOfSection = 2,
    InstrEndOfSection = 3,
    InstrDown = 4,
    InstrUp = 5,
    InstrUpToStart = 6,
    InstrItemSection = 7,
    InstrItemRecord = 8,
};

// One item's texts: a key (a section's name) and a value, never absent (empty instead), and the
// line the item was read from (-1 for items the program made). Texts of up to 32 characters
// live inside the item; longer ones get a block of exactly their size in the item's heap.
class InstrRecord {
public:
    static constexpr int kInlineMax = 32;

    InstrRecord(const char* key, const char* value, std::int32_t line = -1);
    InstrRecord(const InstrRecord& other);
    InstrRecord& operator=(const InstrRecord&) = delete;
    virtual ~InstrRecord();

    virtual bool IsSection() const { return false; }
    virtual bool IsRoot() const { return false; }
    // The part that stands in a section's list; null for a bare record.
    virtual DLlistElt* AsListElt() { return nullptr; }
    // The item as text at a nesting level.
    virtual void Write(InstrTextBuffer& out, int level) const;

    const char* Key() const { return key_.Get(); }
    const char* Value() const { return value_.Get(); }
    std::int32_t Line() const { return line_; }
    void SetKey(const char* text) { Store(key_, text); }
    void SetValue(const char* text) { Store(value_, text); }
    void SetLine(std::int32_t line) { line_ = line; }
    bool KeyIsInline() const { return key_.heap == nullptr; }
    bool ValueIsInline() const { return value_.heap == nullptr; }

    // The item of a section's list element (every element of an instruction tree is one).
    static InstrRecord* FromElt(DLlistElt* element);

private:
    struct Text {
        char inline_[kInlineMax + 1] = {};
        char* heap = nullptr;
        const char* Get() const { return heap != nullptr ? heap : inline_; }
    };
    void Store(Text& text, const char* value);

    Text key_;
    Text value_;
    std::int32_t line_;
};

// A record that stands in a section.
class InstrRecordElt : public InstrRecord, public DLlistElt {
public:
    InstrRecordElt(const char* key, const char* value, std::int32_t line = -1)
        : InstrRecord(key, value, line) {}
    InstrRecordElt(const InstrRecordElt& other) : InstrRecord(other), DLlistElt() {}
    DLlistElt* AsListElt() override { return this; }
    DLlistElt* DupElt(heap* h) const override;
};

// A section: its name (the key), a value, and its items, which it owns. The root of a tree is
// the section that stands in no list; it has no name.
class InstrSection : public InstrRecord, public DLlist {
public:
    InstrSection(const char* name, const char* value, std::int32_t line = -1)
        : InstrRecord(name, value, line), DLlist(true) {}
    ~InstrSection() override;
    bool IsSection() const override { return true; }
    bool IsRoot() const override { return Owner() == nullptr; }
    DLlistElt* AsListElt() override { return this; }
    void Write(InstrTextBuffer& out, int level) const override;
    // A new empty section of the same name, value and line (a deep copy adds the items).
    DLlistElt* DupElt(heap* h) const override;

private:
    // Deletes the items of the whole subtree without one destructor call per level.
    void FreeItems();
};

// A cursor over one section's items.
class InstrSectionIter : public DLlistIter {
public:
    InstrSectionIter() = default;
    explicit InstrSectionIter(InstrSection* section) : DLlistIter(section) {}
    InstrSectionIter(const InstrSectionIter& other) = default;
    InstrSectionIter& operator=(const InstrSectionIter& other) = default;

    // The section whose items the cursor walks, or null.
    InstrSection* Section() const;
};

// The text a handle parses on its next read instead of a file.
struct InstrMemoryText {
    const char* data;
    std::size_t size;
};

class InstrHandle : public InstrSectionIter {
public:
    // On a file; the error flag is set when the name is not valid.
    explicit InstrHandle(const FileName& name);
    explicit InstrHandle(const char* path);
    // On a text parsed by the next read (a zero byte ends it); the error flag is set without one.
    explicit InstrHandle(InstrMemoryText text);
    InstrHandle();
    // The same file, text, tree (shared), header and error state; the cursor where other's is.
    InstrHandle(const InstrHandle& other);
    InstrHandle& operator=(const InstrHandle&) = delete;
    ~InstrHandle() override;

    // --- reading and writing
    bool Read(std::int32_t flags = IHReadNone);
    // Replaces the file with the tree's text; the old file stays whole when that fails.
    bool Write();
    // The header line reads require and writes produce; null: none.
    void SetHeader(const char* text);
    const char* Header() const { return header_ ? header_->c_str() : nullptr; }
    const char* ErrorText() const { return errorText_; }
    bool Error() const { return error_; }
    std::int32_t LineNumber() const;
    const FileName& File() const { return file_; }
    // Another file name for later reads and writes; an unread text is forgotten.
    void Rename(const FileName& name);
    bool HoldsText() const { return memText_.has_value(); }
    InstrSection* Root() const { return root_.get(); }
    // Handles holding this tree (for diagnostics and tests).
    long TreeUseCount() const { return root_.use_count(); }

    // --- cursor
    bool Seek(InstrType where);
    InstrType Item(const char*& key, const char*& value) const;
    InstrType NextItem(const char*& key, const char*& value);
    InstrType PrevItem(const char*& key, const char*& value);
    InstrRecord* CurrentRecord() const;

    // --- search in the current section (exact, case-sensitive; sections and records apart)
    bool FindFirst(const char* name, bool sections);
    bool FindNext(const char* name, bool sections, const char* name2 = nullptr);
    bool FindPrev(const char* name, bool sections);
    bool FirstSection(const char* name) { return FindFirst(name, true); }
    bool NextSection(const char* name, const char* name2 = nullptr) {
        return FindNext(name, true, name2);
    }
    bool PrevSection(const char* name) { return FindPrev(name, true); }
    bool FirstRecord(const char* name) { return FindFirst(name, false); }
    bool NextRecord(const char* name) { return FindNext(name, false); }
    bool PrevRecord(const char* name) { return FindPrev(name, false); }

    // --- edits; a new item goes behind the cursor (first at the start, last at the end) and
    // becomes current
    void Insert(InstrRecord* item);
    void AddSection(const char* name, const char* value = nullptr);
    void AddRecord(const char* key, const char* value);
    // The value of the item under the cursor; false when there is none.
    bool ChangeStr(const char* text);
    // Renames the section being walked; false at the root, which has no name.
    bool ChangeSection(const char* name, const char* value = nullptr);
    bool SetSection(const char* name, const char* value = nullptr);
    bool DeleteItem();
    bool ClearSection();
    // Leaves the current section and deletes it; false at the root.
    bool DeleteSection();

    // --- typed values. Reads return true when the record was found and leave the output alone
    // otherwise. Numbers are written with "%d" and "%g"; booleans as "0" or "1".
    bool FirstInt(const char* key, int& out);
    bool FirstBool(const char* key, bool& out);
    bool FirstFloat(const char* key, float& out);
    bool FirstDouble(const char* key, double& out);
    bool FirstStr(const char* key, const char*& out);
    bool FirstFileName(const char* key, FileName& out);
    bool NextInt(const char* key, int& out);
    bool NextFloat(const char* key, float& out);
    bool NextDouble(const char* key, double& out);
    bool NextStr(const char* key, const char*& out);
    // The next record of either key.
    bool NextStr(const char* key, const char* key2, const char*& out);
    bool NextFileName(const char* key, FileName& out);
    bool PrevInt(const char* key, int& out);
    bool PrevFloat(const char* key, float& out);
    bool PrevDouble(const char* key, double& out);
    bool PrevStr(const char* key, const char*& out);
    bool PrevFileName(const char* key, FileName& out);

    // Coordinates: keys of x, y, z, then of the unit-name record and the second-unit-name record
    // (null or empty: none; the fifth only counts with the fourth).
    using CoordKeys = const char* const[5];
    bool FirstCoord3D(CoordKeys keys, Coord3D& out);
    bool NextCoord3D(CoordKeys keys, Coord3D& out);
    bool PrevCoord3D(CoordKeys keys, Coord3D& out);

    bool AddInt(const char* key, int value);
    bool AddFloat(const char* key, float value);
    bool AddDouble(const char* key, double value);
    bool AddFileName(const char* key, const FileName& value);
    bool AddCoord3D(CoordKeys keys, const Coord3D& value);

    bool ChangeInt(int value);
    bool ChangeFloat(float value);
    bool ChangeDouble(double value);
    bool ChangeFileName(const FileName& value);

    // Change the first record of the key (false) or add one at the end of the section (true).
    bool SetStr(const char* key, const char* value);
    bool SetInt(const char* key, int value);
    bool SetFloat(const char* key, float value);
    bool SetDouble(const char* key, double value);
    bool SetFileName(const char* key, const FileName& value);
    bool SetCoord3D(CoordKeys keys, const Coord3D& value);

private:
    friend class HandleList;
    class Builder;
    enum class Direction { First, Next, Prev };

    void Init();
    bool FindFloat(Direction d, const char* key, float& out);
    bool FindStr(Direction d, const char* key, const char*& out);
    bool FindCoord(Direction d, CoordKeys keys, Coord3D& out);

    FileName file_;
    std::optional<std::string> memText_;
    std::shared_ptr<InstrSection> root_;
    std::optional<std::string> header_;
    bool error_ = false;
    const char* errorText_ = nullptr;
    std::int32_t lineCount_ = 0;
    bool readFailed_ = false;
};

// The open handles. Handles made before the list is built or after it is gone are not listed.
class HandleList {
public:
    constexpr HandleList() : live_(true) {}
    ~HandleList() { live_ = false; }
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;

    // Fatal for a null handle, a handle listed twice, or removing one that is not listed.
    void AddHandle(InstrHandle* handle);
    void RemoveHandle(InstrHandle* handle);
    // The same, doing nothing while the list is not live.
    void Register(InstrHandle* handle);
    void Unregister(InstrHandle* handle);
    // Gives the handle the tree of the first other listed handle on the same file.
    bool ShareTree(InstrHandle* handle);
    // The handle lets its tree go; the last holder deletes it.
    void ReleaseTree(InstrHandle* handle);

    bool Live() const { return live_; }
    bool Contains(const InstrHandle* handle) const;
    int Count() const { return static_cast<int>(handles_.size()); }

private:
    bool live_;
    std::vector<InstrHandle*> handles_;
};

extern HandleList handleList;
