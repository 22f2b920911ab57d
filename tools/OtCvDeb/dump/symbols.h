// The routine names of the main program's map file, relocated to where the program runs.
//
// The map file ("<program>.map", written after linking from nm) holds, after the line with
// "Publics by Value" and one blank line, one line per routine: " 0001:<hex address> <name>",
// in ascending address order. One routine, "_base_registration", anchors the relocation: the
// program reports its run-time address, and every map address moves by the same distance.
//
// Addresses are 32-bit here: the program's texts print code addresses as eight hexadecimal
// digits of their low 32 bits, and the relocation works modulo 2^32.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SymbolHit {
    std::string_view name;
    std::uint32_t distance = 0;  // from the routine's start
};

class SymbolTable {
public:
    SymbolTable() = default;
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // The map file of a program: "<path>.map", or the path with "exe" replaced by "map" for a
    // path that ends in ".exe".
    static std::string MapPathFor(const std::string& programPath);

    // Releases the old symbols, then reads the program's map file and relocates it so that
    // "_base_registration" lands on `baseRegistration`. False (and no symbols) when the file
    // cannot be read or lacks that routine.
    bool ReadMapFile(const std::string& programPath, std::uint32_t baseRegistration);
    // The same from a map text already read.
    bool LoadMapText(std::string text, std::uint32_t baseRegistration);
    void ReleaseSymbols();

    bool Loaded() const;
    std::size_t Count() const;

    // The routine that holds `address`: none without symbols, below the first address and at or
    // above the last one (the last entry only closes the range). The name stays valid until the
    // symbols are replaced; hold SymbolLock meanwhile.
    std::optional<SymbolHit> LookupSymbol(std::uint32_t address) const;

    // Replaces every "@<hex digits>" by the routine's name and "+<hex distance>" (when not 0);
    // an address outside the routines keeps its digits without the '@'; an '@' without digits is
    // dropped. Without symbols the text stays as it is.
    std::string SymboliseText(std::string_view source) const;

    // For a reader of text that arrives in pieces: where a trailing "@..." starts that may be
    // an address cut by the end of the piece (the text from the last '@' to the end is shorter
    // than 9 characters); npos when there is none. Keep that rest for the next piece.
    static std::size_t PendingAddressStart(std::string_view piece);

    // Guards the table: taken by every operation above, and by a reader that must keep the
    // table fixed over several calls (recursive, so such a reader may call them).
    std::recursive_mutex& SymbolLock() const { return lock_; }

private:
    struct Entry {
        std::uint32_t address;
        std::uint32_t nameOffset;
        std::uint32_t nameLength;
    };
    std::string_view NameOf(const Entry& e) const {
        return std::string_view(text_).substr(e.nameOffset, e.nameLength);
    }

    mutable std::recursive_mutex lock_;
    std::string text_;
    std::vector<Entry> entries_;
};

// The server's table (one per process).
SymbolTable& ServerSymbols();
