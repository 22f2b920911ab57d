// The ASCII and spreadsheet export of a data file's images, and the job model the other exports
// and imports share. The written text, every line ended by CR LF:
//
//   header   (when chosen) the file's text header with "?" for its first byte - in spreadsheet
//            form every line in double quotes - then a line of eight spaces
//   images   for each image list in order: in physical units the line
//            "\Exported image units: <units>", then the values, `columns` per line (the last
//            line of a chunk may be shorter), then an empty line
//
// A value is "%8hd" (16-bit samples) or "%16d" (32-bit samples) in raw units, "%e" of the
// sample times (Z scale / 65536) in physical units; Ascii separates values by nothing (raw) or
// one space after each (physical), Spreadsheet by " ," with none after a line's last value.
// Values are formatted chunk by chunk into one 40,960-byte work buffer, so the memory an export
// needs does not grow with the image.
//
// The destination is written as a new file beside it that replaces it only when every byte was
// written: a failed export leaves neither a partial file nor a damaged older one.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "System/filename.h"

class filehand;
class ListSet;
class parmlist;

// The base of every import and export job: where it writes.
class TransferJob {
public:
    explicit TransferJob(const FileName& destination = FileName()) : destination_(destination) {}
    virtual ~TransferJob() = default;
    TransferJob(const TransferJob&) = delete;
    TransferJob& operator=(const TransferJob&) = delete;

    // True when the transfer succeeded; the base transfers nothing.
    virtual bool Run() { return false; }
    FileName& Destination() { return destination_; }
    const FileName& Destination() const { return destination_; }

protected:
    FileName destination_;
};

// The work buffer of the text exports and imports: the largest header a data file holds.
constexpr std::size_t kAsciiBufferBytes = 40960;

enum AsciiFormat : int { kAsciiFormat = 0, kSpreadsheetFormat = 1 };
// Units modes of an image: its raw samples, or physical units (units kind 3 of its Z scale).
constexpr int kUnitsPhysical = 3;
constexpr int kUnitsRaw = 4;

// Formats the byteCount / bytesPerPixel samples (2: 16-bit, 4: 32-bit) into the buffer,
// `columns` per line, every line (the last one too) ended by CR LF. Answers the bytes written,
// or -1 when the next piece would not fit the capacity (or the width or columns are not
// usable).
int FormatRawValues(char* buffer, std::size_t capacity, const void* data, std::size_t byteCount,
                    int bytesPerPixel, int columns, int format);
int FormatScaledValues(char* buffer, std::size_t capacity, const void* data, std::size_t byteCount,
                       int bytesPerPixel, int columns, int format, float factor);

// The columns an export dialog accepts (exportdialogs.h).
bool AsciiColumnsValid(int columns);

// The busy state of the program's gui around a job; a test may count it instead.
struct ExportBusyHooks {
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
};
// Installs the hooks (empty: the gui's busy state again); answers the previous ones.
ExportBusyHooks SetExportBusyHooks(ExportBusyHooks hooks);

class AsciiExport : public TransferJob {
public:
    static constexpr int kMaxImages = 10;

    // The file is the open data file whose images are exported (the current off-line file).
    AsciiExport(filehand& file, const FileName& destination);
    ~AsciiExport() override;

    void SetFormat(int format) { format_ = format; }
    // 0: write the header, 1: do not.
    void SetHeaderChoice(int choice) { header_ = choice; }
    void SetColumns(int columns) { columns_ = columns; }
    // Copies `count` modes (images 1 to count); the others stay raw.
    void SetUnitsModes(const int* modes, int count);
    int Format() const { return format_; }
    int HeaderChoice() const { return header_; }
    int Columns() const { return columns_; }
    int UnitsMode(int image) const;

    // Shows the busy state (ended on every path), writes the header when chosen and the data,
    // and puts the file in place. Failures are told ("Error opening file", "Buffer overrun in
    // data translation", "Disk I/O error", "I/O error, disk full", or why an image cannot be
    // exported) and leave no file behind.
    bool Run() override;
    // The header block; false (told) when it cannot be formed.
    bool WriteHeader();
    // The value blocks of every image list; the variants write their own data.
    virtual bool WriteData();

protected:
    // Writes the bytes to the destination; false (told) on a short write.
    bool WriteBytes(const char* bytes, std::size_t count);
    // The open destination's descriptor (-1 outside Run).
    int Descriptor() const { return fd_; }
    filehand& File() { return file_; }

private:
    bool WriteImage(parmlist* list, int index, char* buffer);
    bool OpenDestination();
    bool CommitDestination();
    void DiscardDestination();

    filehand& file_;
    int fd_ = -1;
    std::string temp_;
    int format_ = kAsciiFormat;
    int header_ = 0;
    int columns_ = 1;
    std::array<int, kMaxImages> units_{};
};

// The export job whose dialog configures it (the electrochemistry and force-curve variants).
class CustomAsciiExport : public AsciiExport {
public:
    using AsciiExport::AsciiExport;
    // The dialog, the settings and the run; nothing in this class.
    virtual void Setup() {}
};
