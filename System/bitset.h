// Named-flag sets: one flag per name of a fixed, null-terminated name list whose first name has
// a given number. Their text form is the blank-separated names of the set flags, in list order;
// panel-state records (debug filter, window state, item and profile attributes) hold it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class BitSet {
public:
    // Enough for every name list of the program; a longer list is a programming error.
    static constexpr int kMaxFlags = 256;

    constexpr BitSet() = default;
    // Binds the set to `names` (null-terminated) whose first entry has the number `first`; all
    // flags clear.
    BitSet(const char* const* names, int first) { Init(names, first); }

    void Init(const char* const* names, int first);
    void InitPlacementFlags();     // "Hide" 100, "Min" 101, "Max" 102
    void InitItemAttributes();     // "Hide" 200
    void InitProfileAttributes();  // "ReadOnly" 300, "Hidden" 301

    void ClearAll() { bits_ = {}; }
    // Numbers outside the list are ignored (Set) or read as clear (Test).
    void Set(int index, bool on);
    bool Test(int index) const;

    int First() const { return first_; }
    int NameCount() const { return count_; }
    // Name of a flag number; null outside the list.
    const char* Name(int index) const;
    // Number of the flag with exactly this name (case counts); -1 when the list has none.
    int IndexOf(std::string_view name) const;
    int SetCount() const;
    bool Any() const { return SetCount() != 0; }

    // Sets the flag of every blank-separated word (isspace) that is a name of the list exactly;
    // other words are ignored; flags already set stay set.
    void Parse(const char* text);
    // The names of the set flags in list order, one blank between, no trailing blank.
    std::string Format() const;
    // Room Format needs at most (sum of name lengths plus one each).
    int TextSize() const;

    bool operator==(const BitSet& other) const {
        return names_ == other.names_ && first_ == other.first_ && bits_ == other.bits_;
    }

private:
    bool InRange(int index) const { return index >= first_ && index - first_ < count_; }

    const char* const* names_ = nullptr;
    int first_ = 0;
    int count_ = 0;
    // Bit i is bit i % 8 of byte i / 8, least significant first.
    std::array<std::uint8_t, kMaxFlags / 8> bits_{};
};

// The later name for the same thing in the window toolkit.
using NamedFlags = BitSet;

extern const char* const placementFlagNames[];     // first number 100
extern const char* const itemAttributeNames[];     // first number 200
extern const char* const profileAttributeNames[];  // first number 300
