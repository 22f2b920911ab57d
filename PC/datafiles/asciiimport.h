// The ASCII import: a text written by the ASCII export with its header becomes a data file again.
// What it reads:
//
//   header   the data file's text header, lines ended by CR LF; its first byte is any character
//            (the export writes "?"), or a double quote and that character - then every double
//            quote of the header is dropped (the spreadsheet form)
//   end      the first line after the first that begins with eight spaces; the values start
//            after that line
//   values   for each data list of the header in order, Data length / Bytes/pixel decimal
//            integers separated by any mix of white space and commas; a value is an optional
//            sign and digits (none: 0), the rest of its token up to the next white space is
//            skipped; 16-bit images keep the low 16 bits
//
// The header must end within the first 40,960 bytes. The values are read through a window of
// 40,960 bytes; a number cut by the window's end is joined again. Every size the header gives is
// checked before anything is allocated: Bytes/pixel 2 or 4, the data lengths within the file
// heap, and the first data list's Samps/line x Number of lines x Bytes/pixel equal to its Data
// length.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "PC/datafiles/asciiexport.h"

class filehand;

// An import job: the file it reads besides the one it writes.
class ImportJob : public TransferJob {
public:
    ImportJob(const FileName& source = FileName(), const FileName& destination = FileName())
        : TransferJob(destination), source_(source) {}
    FileName& Source() { return source_; }
    const FileName& Source() const { return source_; }

protected:
    FileName source_;
};

// What ParseValues did: the bytes it stored, how much of the text it used (the rest is carried
// over), and whether it stopped because the destination was full.
struct ParsedValues {
    std::size_t bytes = 0;
    std::size_t used = 0;
    bool full = false;
};

// Converts values of the text into the destination (bytesPerPixel 2 or 4 each) until it holds
// byteCount bytes or the usable text ends: the text before its last white-space character, or
// all of it once the source has ended (a number at the end of the text may be cut otherwise).
ParsedValues ParseValues(void* destination, std::size_t byteCount, const char* text,
                         std::size_t length, int bytesPerPixel, bool sourceEnded);

// Checks the sizes of a header's data lists before their blocks are allocated; false with the
// reason in `why`.
class ListSet;
bool CheckImportSizes(ListSet& set, std::string* why);

class AsciiImport : public ImportJob {
public:
    using ImportJob::ImportJob;

    // Reads the source into a new data file at the destination. Failures are told ("Error
    // opening file", "Did not find end of header", "Internal data structure error while reading
    // header", "Invalid ascii file format", or why the header's sizes are refused); the
    // destination is then left as it was.
    bool Run() override;
    // The header at the start of the source into the handle's list set; the source is left at
    // the first value.
    bool ReadHeader(filehand& handle, std::FILE* source);
    // The values of every data list into the handle's blocks.
    bool ReadData(filehand& handle, std::FILE* source);
};
