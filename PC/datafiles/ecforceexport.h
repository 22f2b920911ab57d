// The text exports of electrochemistry files (file start context 7) and force-curve files (first
// image start context 9 or 11), which the "ASCII E&xport" command hands over. Each job keeps the
// operator's choices in its export settings, and a text writer over the file's lists produces
// the values; the destination, the optional header and the removal of a failed file are those
// of AsciiExport::Run.
//
// Every line ends in CR LF. Headings and the cells of the force and potential/current rows are
// 20 characters: padded with blanks, a longer text cut to its first 20.
//
// The electrochemistry text:
//   header      (when chosen) the header block below, plain
//   potential   (when chosen) "X", "Y", "Potential", "Current", then per sample of the second
//               data list ("Data length" / 2 of them): "%i" of it, "%i" of the third list's
//               sample, "%f" of the potential in volts and "%f" of the current (10 / 32768 per
//               count)
//   image       (when chosen) an empty line, "Image Data", then the first list's m x m samples
//               ("Samps/line" m) as "%8hd, " each, `columns` per line
//
// The force-curve text: the header block (when chosen); the headings "Time (S)" (with Time),
// "Calculated Z (nm)" and per data list (at most three) "<data type> (<units>)" for each units
// flag set, in the order volts (or the raw units without volts), metric, force ("nN": metric
// times the list's "Spring constant" in N/m); then "Extend Data" and one row per sample of a
// curve, the extend curve (first half of each block) read from its end back, then
// "Retract Data" and the retract curve (second half) read forward. Z runs from 0 by the force
// scan size / samples in each section; time runs on across both, one ramp per period of the
// force list's "Scan rate". Cells are "%e" of the sample times the units' value of one raw
// count.
//
// The header block: the file's header text with "?" for its first byte, in spreadsheet form
// every line between double quotes (a quote inside doubled), then eight blanks and CR LF; never
// longer than the 40,960-byte work buffer.
// The dialogs ("Ascii Export"): the force export shows a "Format" group (Spreadsheet, Header,
// Time) and per data list a group "<data type> units" with a box of the volts (or raw) units and,
// when its Z scale has metric units, boxes of those and "nN"; the boxes of the fourth and later
// lists change nothing. The electrochemistry export shows "Format" (Header, EC Data set, Image
// Data), "Number of &Columns:" (the first list's samples per line) and the destination.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PC/datafiles/asciiexport.h"

class filehand;
class ListSet;
class parmlist;

// The electrochemistry export settings: what the dialog stores and the descriptor written to.
struct EcExportSettings {
    int listCount = 0;  // the EC data lists: the file's data lists less the image
    bool header = false;
    int columns = 1;
    bool ecData = true;
    bool imageData = false;
    int descriptor = -1;
};

// The force-curve export settings: three units flags per data list.
struct ForceExportSettings {
    int listCount = 0;
    bool header = false;
    bool time = false;
    bool spreadsheet = false;
    std::vector<std::array<bool, 3>> units;
    int descriptor = -1;
};

// The value writers; Write formats the values and writes them to the settings' descriptor,
// false (told) on a failed write or a block it cannot read.
class EcTextWriter {
public:
    EcTextWriter(filehand& file, const EcExportSettings& settings)
        : file_(file), settings_(settings) {}
    virtual ~EcTextWriter() = default;
    virtual bool Write();

private:
    filehand& file_;
    const EcExportSettings& settings_;
};

class ForceTextWriter {
public:
    ForceTextWriter(filehand& file, const ForceExportSettings& settings)
        : file_(file), settings_(settings) {}
    virtual ~ForceTextWriter() = default;
    virtual bool Write();

private:
    filehand& file_;
    const ForceExportSettings& settings_;
};

// What a force curve's units group offers: the labels of rows 0 (volts or raw), 1 (metric) and 2
// ("nN"), only row 0 when the Z scale has no metric units, none without a Z scale or without the
// hard scale the raw counts are measured by.
struct ForceUnitsOffer {
    std::vector<std::string> labels;
};
ForceUnitsOffer ForceUnitsOf(parmlist* list);
// The factors of rows 0, 1 and 2 from raw counts; 0 for units the list cannot give.
std::array<double, 3> ForceFactors(parmlist* list);

constexpr std::size_t kExportCellWidth = 20;
// The text padded with blanks or cut to a cell.
std::string ExportCell(std::string_view text);
// The header block of the file's lists.
std::string ExportHeaderBlock(ListSet* set, bool spreadsheet);
// The same from the list text as written into the work buffer (cut or padded to its size).
std::string HeaderBlockOfText(std::vector<char> text, bool spreadsheet);

// The columns the electrochemistry export uses: below 1 gives 1, above the first list's
// samples per line gives those.
int LimitEcColumns(int columns, int samplesPerLine);

class EcAsciiExport : public CustomAsciiExport {
public:
    EcAsciiExport(filehand& file, const FileName& destination);

    // The dialog, then the export with its choices. Nothing at all for a file of one data list
    // or none.
    void Setup() override;
    // Stores the choices in the settings and runs the job; false when nothing was written.
    bool Export(bool header, int columns, bool ecData, bool imageData);
    // Stores the descriptor and runs the writer.
    bool WriteData() override;
    const EcExportSettings& Settings() const { return settings_; }

private:
    int dataLists_ = 0;
    EcExportSettings settings_;
};

class ForceAsciiExport : public CustomAsciiExport {
public:
    ForceAsciiExport(filehand& file, const FileName& destination);

    // The dialog (every check box clear at first), then the export with its choices.
    void Setup() override;
    bool Export(bool header, bool time, bool spreadsheet,
                const std::vector<std::array<bool, 3>>& units);
    bool WriteData() override;
    const ForceExportSettings& Settings() const { return settings_; }

private:
    int dataLists_ = 0;
    ForceExportSettings settings_;
};

// The commands the ASCII export hands over to: the job on the current off-line file.
int ExportEcAscii();
int ExportForceAscii();
