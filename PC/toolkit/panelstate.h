// The panel-state store: screen states and a few settings kept between runs, as named sections
// of keyed text records ("default.pan").
//
// For now the store lives in memory only, one store per file name, for the life of the process;
// the file form comes later behind this same interface.
//
// Use: Lock, SelectSection(name), reads and writes, SelectSection(nullptr), Unlock. Locks nest;
// the outermost lock and unlock bracket one batch. Holders that share a store share its one
// cursor, so their select/read/write sequences must not interleave (all users run on the core
// thread).
#pragma once
#include <cstdint>
#include <memory>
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

    int LockCount() const { return lockCount_; }

private:
    std::shared_ptr<PanelStateHandle> handle_;
    int lockCount_ = 0;
};

// The program's panel state ("default.pan").
extern PanelState panelState;
