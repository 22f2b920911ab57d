// The colour tables: images are drawn in palette entries 0 to 239, which hold the table in use.
// Tables 0 to 3 are computed; tables 4 to 21 are kept in the text file color.par in the main
// parameter directory. Selecting a table builds the 240 entries, stretches or squeezes them by
// the contrast (-10..10), shifts them by the offset and loads them into the device palette.
//
// color.par, ASCII with CR LF line ends: for each table n from 4 to 21, two CR LF, the text
// "Color Table n", two CR LF, then 240 lines "red green blue" of signed decimals separated by
// one blank; after the last line a single byte 0x1A. Bits 0..7 of a value are the level that
// reaches the palette; bit 15 marks an edit point of the colour bar editor, so edit points are
// written as negative numbers. The number after "Color Table" is not checked: the k-th table of
// the file is table 3 + k. Bytes after the eighteenth table are never looked at.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "System/filename.h"
#include "System/heap.h"

constexpr int kColorEntries = 240;
constexpr int kFileTableCount = 18;
constexpr int kFirstFileTable = 4;
constexpr int kLastColorTable = 21;
constexpr std::uint16_t kEditPointBit = 0x8000;

// One stored table: red, green, blue of each entry, interleaved.
using ColorFileTable = std::array<std::int16_t, kColorEntries * 3>;
using ColorFileTables = std::array<ColorFileTable, kFileTableCount>;

// Reads the tables from the bytes of a color.par; false (with the reason) when the bytes hold
// fewer than 18 complete tables. The scan never looks beyond `size`.
bool ParseColorPar(const char* data, std::size_t size, ColorFileTables& tables,
                   std::string* why = nullptr);
// The text of a color.par holding the tables.
std::string FormatColorPar(const ColorFileTables& tables);

class ColorTables : public HeapAllocated {
public:
    // Reads color.par; a file that cannot be opened sets the open-failed flag, a file with fewer
    // than 18 complete tables ends the program ("File error in color.par").
    explicit ColorTables(const FileName& file);
    // Writes color.par back.
    virtual ~ColorTables();
    ColorTables(const ColorTables&) = delete;
    ColorTables& operator=(const ColorTables&) = delete;

    void Read();
    // Replaces the file safely; a failure is logged and the program goes on. False on failure.
    bool Write();
    // Open failed.
    bool Error() const { return openFailed_; }
    const FileName& File() const { return file_; }

    void Select(std::int16_t table, std::int16_t contrast, std::int16_t offset);
    void Reselect() { Select(table_, contrast_, offset_); }
    void Reapply();
    // 240 values of one component (0 red, 1 green, 2 blue) of a stored table, edit points
    // included; tables 0 to 3 give nothing.
    void GetFileChannel(int table, std::int16_t* destination, int component) const;
    void SetFileChannel(int table, const std::int16_t* source, int component);
    void GetCurrentChannel(std::int16_t* destination, int component) const;
    void SetCurrentChannel(const std::int16_t* source, int component);
    void CopyFileTable(int table);
    void BuildBuiltIn(int table);
    void ApplyContrast(int contrast);
    void ApplyOffset(int offset);

    std::int16_t Table() const { return table_; }
    std::int16_t Contrast() const { return contrast_; }
    std::int16_t Offset() const { return offset_; }
    // Entry i's component (0 red, 1 green, 2 blue) as last built.
    std::uint8_t Current(int entry, int component) const { return current_[entry * 3 + component]; }
    const ColorFileTables& FileTables() const { return fileTables_; }

private:
    void LoadPalette();

    FileName file_;
    ColorFileTables fileTables_{};
    std::array<std::uint8_t, kColorEntries * 3> current_{};
    std::int16_t table_ = 0;
    std::int16_t offset_ = 0;
    std::int16_t contrast_ = 0;
    bool openFailed_ = false;
};

// The one set of colour tables (made by the core main at start-up).
extern ColorTables* colorTables;
