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
// first, then each data list's sample at that index (nothing past a shorter curve's end). A
// value is "%8hd" in raw units, or "%e" of sample x Z scale / 65536 when the list's first units
// flag is set. Ascii separates values by one space, Spreadsheet by " ,".
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "PC/datafiles/asciiexport.h"

class filehand;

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

// The columns the electrochemistry export uses: below 1 gives 1, above the first list's
// samples per line gives those.
int LimitEcColumns(int columns, int samplesPerLine);

class EcAsciiExport : public CustomAsciiExport {
public:
    EcAsciiExport(filehand& file, const FileName& destination);

    // Asks for the destination (the other choices keep their first values: header clear, EC data
    // set, image data clear, the first list's samples per line as columns) and runs. Nothing at
    // all for a file of one data list or none.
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

    // Asks for the destination (every check box clear) and runs.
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
