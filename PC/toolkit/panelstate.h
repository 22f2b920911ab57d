// The panel-state store: screen states and a few settings kept between runs, as named sections
// of keyed text records ("default.pan").
//
// Where the trees are kept between batches is a PanelStateStorage: the toolkit keeps them in
// memory (one tree per file name, for the life of the process) until the program installs the
// instruction-file storage at start-up, which reads and writes the real files.
//
// Use: Lock, SelectSection(name), reads and writes, SelectSection(nullptr), Unlock. Locks nest;
// the outermost lock and unlock bracket one batch. Holders that share a store share its one
// cursor, so their select/read/write sequences must not interleave (all users run on the core
// thread).
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "PC/toolkit/bitset.h"

// A window placement in screen pixels, with its state flags ("Hide", "Min", "Max").
struct Placement {
    std::int32_t X = 0;   // left
    std::int32_t Y = 0;   // top
    std::int32_t Xs = 0;  // width
    std::int32_t Ys = 0;  // height
    BitSet State;

    Placement() { State.InitPlacementFlags(); }
    void Clear() {
        X = Y = Xs = Ys = 0;
        State.ClearAll();
    }
};

// One item of a panel-state tree, in file order: a record (key, value) or a section (name,
// value and its items). The root is a section without a name.
struct PanelStateItem {
    std::string key;
    std::string value;
    bool section = false;
    std::list<PanelStateItem> items;  // a list: texts handed out stay put while others change

    bool operator==(const PanelStateItem&) const = default;
};

// Where the trees live between batches.
class PanelStateStorage {
public:
    virtual ~PanelStateStorage() = default;
    // The file's tree; an empty root when the file is missing or unreadable.
    virtual PanelStateItem Load(const std::string& path) = 0;
    // False when the file could not be written.
    virtual bool Save(const std::string& path, const PanelStateItem& root) = 0;
};

// Installs the storage every holder uses from its next batch on and returns the one it replaces;
// null goes back to the in-memory storage (and returns null when that was in use).
std::unique_ptr<PanelStateStorage> SetPanelStateStorage(std::unique_ptr<PanelStateStorage> storage);

class PanelStateHandle;

class PanelState {
public:
    explicit PanelState(std::string path);
    // Shares the other holder's store; its own lock count starts at 0.
    PanelState(const PanelState& other);
    PanelState& operator=(const PanelState&) = delete;
    // Releases every lock this holder still holds.
    ~PanelState();

    // Points the holder at another file; takes effect at the next first lock.
    void SetPath(std::string path);
    const std::string& FilePath() const;

    void Lock();
    void Unlock();

    // Enters the named section of the current scope, creating it when missing; null leaves the
    // current section for the enclosing one (a section left empty is removed).
    void SelectSection(const char* name);

    // True and the entry's text when the current section has the entry; false and null
    // otherwise. The text stays valid until the entry is written again or the last unlock.
    bool ReadString(const char* key, const char*& text);
    // Sets the entry; a null or empty text removes it.
    void WriteString(const char* key, const char* text);

    // True when "X", "Y", "Xs" and "Ys" are all present (the numbers read so far are left in
    // the record otherwise); only then "State" is read into the flags.
    bool ReadPlacement(Placement& placement);
    // Sets "X", "Y", "Xs", "Ys"; "State" holds the flag names, or is removed when none is set.
    void WritePlacement(const Placement& placement);

    // Clears the set, then sets the flags named by the entry.
    void ReadFlags(const char* key, BitSet& flags);
    // Writes the names of the set flags, or removes the entry when none is set.
    void WriteFlags(const char* key, const BitSet& flags);

    // Within the "Profiles:" section of the root (the holder locks for itself; the cursor is left
    // where it was):
    // The "Name" entry, or nothing.
    std::optional<std::string> ReadProfileName();
    // Replaces "Name" (null or empty removes it).
    void WriteProfileName(const char* name);
    // "Attributes" into a set over "ReadOnly" and "Hidden" (the set is made such a set).
    void ReadAttributes(BitSet& attributes);
    void WriteAttributes(const BitSet& attributes);
    // True when the "Restriction" subsection has no entry of the key, or one of its entries of
    // the key has exactly the value.
    bool MatchesRestriction(const char* key, const char* value);

    int LockCount() const { return lockCount_; }

private:
    std::shared_ptr<PanelStateHandle> handle_;
    int lockCount_ = 0;
};

// The program's panel state ("default.pan").
extern PanelState panelState;
