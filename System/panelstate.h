// The panel-state store: screen states and a few settings kept between runs, as named sections
// of keyed text records ("default.pan", first line "Panel state").
//
// Where the trees are kept between batches is a PanelStateStorage: the store keeps them in
// memory (one tree per file name, for the life of the process) until the program installs the
// instruction-file storage at start-up, which reads and writes the real files.
//
// Use: Lock, SelectSection(name), reads and writes, SelectSection(nullptr), Unlock. Locks nest;
// the outermost lock and unlock bracket one batch: the file is read at its start and written at
// its end, once, and only when something changed. Holders that share a store (copies) share its
// one cursor, so their select/read/write sequences must not interleave (all users run on the
// core thread).
//
// A file that was read with errors is never written over: what was read before the fault is
// used, and a changing batch says in the debug log that it was not written.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "System/bitset.h"

class FileName;

// A window placement in screen pixels, with its state flags ("Hide", "Min", "Max").
struct Placement {
    std::int32_t X = 0;   // left
    std::int32_t Y = 0;   // top
    std::int32_t Xs = 0;  // width
    std::int32_t Ys = 0;  // height
    NamedFlags State;

    Placement() { State.InitPlacementFlags(); }
    void Clear() {
        X = Y = Xs = Ys = 0;
        State.ClearAll();
    }
};

// The numbers of the flags of the three name lists.
enum PanelStateFlag : int {
    psfHide = 100,
    psfMin = 101,
    psfMax = 102,   // placementFlagNames
    iafHide = 200,  // itemAttributeNames
    pafReadOnly = 300,
    pafHidden = 301,  // profileAttributeNames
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
    // Fills `root` with the file's tree (an empty root when the file is missing or unreadable).
    // False when the file exists but has errors: `root` then holds what was read before the
    // first one, and the file must not be written over.
    virtual bool Load(const std::string& path, PanelStateItem& root) = 0;
    // False when the file could not be written.
    virtual bool Save(const std::string& path, const PanelStateItem& root) = 0;
};

// Installs the storage every holder uses from its next batch on and returns the one it replaces;
// null goes back to the in-memory storage (and returns null when that was in use).
std::unique_ptr<PanelStateStorage> SetPanelStateStorage(std::unique_ptr<PanelStateStorage> storage);

// Section names longer than this do not read back from the file; longer names are cut.
constexpr std::size_t kPanelStateSectionNameMax = 32;

class PanelStateHandle;

class PanelState {
public:
    // On a file; an empty path stands for "default.pan" in the program's own directory.
    explicit PanelState(std::string path);
    explicit PanelState(const FileName& file);
    // Shares the other holder's store and copies its base path; its own lock count starts at 0
    // and it has no profile name yet.
    PanelState(const PanelState& other);
    PanelState& operator=(const PanelState&) = delete;
    // Releases every lock this holder still holds (a batch left open is written).
    ~PanelState();

    // Points the store (and every holder sharing it) at another file; the next first lock reads
    // it and the end of the open batch, if any, writes there.
    void SetPath(std::string path);
    void SetPath(const FileName& file);
    const std::string& FilePath() const;

    // --- base path: the sections, outermost first, that every first lock enters (creating the
    // missing ones), so that the holder reads and writes inside its own sub-tree.
    // A list of names each ended by a NUL, the list by a second NUL; null: no base.
    void SetBase(const char* list);
    void SetBase(std::vector<std::string> sections);
    void SetBaseSection(const char* name);
    // The sections that enclose the current scope of `holder`'s cursor (it holds a lock).
    void SetBaseFromCursor(const PanelState& holder);
    const std::vector<std::string>& Base() const { return base_; }

    // --- batch protocol
    void Lock();
    void Unlock();
    int LockCount() const { return lockCount_; }

    // Enters the named section of the current scope, creating it when missing; null leaves the
    // current section for the enclosing one (a section left empty is removed).
    void SelectSection(const char* name);

    // --- reads and writes in the current section (the caller holds a lock)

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
    void ReadFlags(const char* key, NamedFlags& flags);
    // Writes the names of the set flags, or removes the entry when none is set.
    void WriteFlags(const char* key, const NamedFlags& flags);

    // --- whole operations: each takes its own lock and leaves the cursor where it was

    // The placement of the root-level section of that name (never created by reading); false
    // when the section or one of the four numbers is missing.
    bool ReadNamedPlacement(const char* section, Placement& placement);
    // Writes the placement into the root-level section of that name; "State" is always written
    // (empty when no flag is set).
    void WriteNamedPlacement(const char* section, const Placement& placement);

    // Within the "Profiles:" section of the root:
    // The "Name" entry, or nothing. The text read (empty when absent) is also held, see
    // ProfileName.
    std::optional<std::string> ReadProfileName();
    // Replaces "Name" (null or empty removes it) and holds the text.
    void WriteProfileName(const char* name);
    // The profile name last read or written by this holder; null before either.
    const char* ProfileName() const { return profileName_ ? profileName_->c_str() : nullptr; }
    // "Attributes" into a set over "ReadOnly" and "Hidden" (the set is made such a set).
    void ReadAttributes(NamedFlags& attributes);
    void WriteAttributes(const NamedFlags& attributes);
    // True when the "Restriction" subsection has no entry of the key, or one of its entries of
    // the key has exactly the value. A missing or unreadable file allows everything.
    bool IsAllowed(const char* key, const char* value);
    bool MatchesRestriction(const char* key, const char* value) { return IsAllowed(key, value); }

private:
    void EnterBase();

    std::shared_ptr<PanelStateHandle> handle_;
    std::vector<std::string> base_;
    int lockCount_ = 0;
    std::optional<std::string> profileName_;
};

// The program's panel state ("default.pan" in the program's directory until the start-up points
// it at the user's file).
extern PanelState panelState;
