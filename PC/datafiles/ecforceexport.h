// The text exports of electrochemistry files (file start context 7) and force-curve files (first
// image start context 9 or 11), which the "ASCII E&xport" command hands over. Each job keeps the
// operator's choices in its export settings, and a text writer over the file's lists produces
// the values; the destination, the optional header and the removal of a failed file are those
// of AsciiExport::Run.
//
// The electrochemistry text, every line ended by CR LF:
//   image data  (when chosen) the first data list's samples, `columns` per line, "%8hd" each,
//               then an empty line
//   EC data     (when chosen) for each further data list its samples, one per line, then an
//               empty line
//
// The force-curve text: one line per sample index up to the longest curve: with Time the index
// first, then each data list's samples at that index (nothing past a shorter curve's end). A
// list's three units flags choose its cells, in this order: volts (or the Z scale's raw units
// when it has no volts), metric (nm) and force (nN: metric times the list's "Spring constant"
// in N/m); each "%e" of the sample times the units' value of one raw count of the Z scale. A
// list with no flag set (or only flags of units its Z scale lacks) gives one "%8hd" raw cell.
// Ascii separates values by one space, Spreadsheet by " ,".
//
// The dialogs ("Ascii Export"): the force export shows a "Format" group (Spreadsheet, Header,
// Time) and per data list a group "<data type> units" with a box of the volts (or raw) units and,
// when its Z scale has metric units, boxes of those and "nN"; the boxes of the fourth and later
// lists change nothing. The electrochemistry export shows "Format" (Header, EC Data set, Image
// Data), "Number of &Columns:" (the first list's samples per line) and the destination.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "PC/datafiles/asciiexport.h"

class filehand;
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
