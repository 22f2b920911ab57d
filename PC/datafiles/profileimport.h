// The profile import: a set of profile files becomes a data file of one 512 x 512 image.
//
//   <stem>.top    text: line 2 from its second character the number of scan lines; line 3 from
//                 its second character the scan size / 1000; lines 14 to 16 each give the text
//                 between its first double quote and the next (the whole line without one), the
//                 three joined form the note. A line longer than 39 characters counts as several
//                 lines of 39.
//   <stem>.mbd    text: its first line a decimal count c; the Z scale is c x 65536 / 8000
//   <stem>k.<ext> scan line k (1 to the number of lines): 7 bytes skipped, a 16-bit
//                 little-endian number of samples (the first file's counts for every line),
//                 then the samples, 16-bit little-endian
//
// Every size is checked before anything is allocated: 1 to 65535 lines, 1 or more samples, and
// the samples of all lines within kMostProfileSamples. A scan-line file shorter than its samples
// is refused, never padded.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PC/datafiles/asciiimport.h"

class heap;
class file_ibm_plist;

constexpr std::uint64_t kMostProfileSamples = std::uint64_t{64} << 20;
constexpr int kProfileImageSide = 512;

// The description files of a profile set.
struct ProfileTop {
    std::int64_t lines = 0;
    double scanSize = 0;
    std::string note;
};

// Reads the ".top" text; false with the reason when it gives no usable number of lines.
bool ParseProfileTop(std::string_view text, ProfileTop& top, std::string* why);
// The Z scale of the ".mbd" text; false with the reason when its first line holds no count.
bool ParseProfileMbd(std::string_view text, double& zScale, std::string* why);
// The samples per line of a scan-line file; false with the reason when the file is too short or
// the count is 0.
bool ParseProfileSamples(std::string_view bytes, int& samples, std::string* why);

// Where the reader takes the files of a set from.
class ProfileFiles {
public:
    virtual ~ProfileFiles() = default;
    // The whole file; false when it cannot be opened.
    virtual bool Top(std::string& bytes) = 0;
    virtual bool Mbd(std::string& bytes) = 0;
    virtual bool Line(std::int64_t k, std::string& bytes) = 0;  // k from 1
};

// A profile set read whole: the scan lines, the first first, samples x lines values.
struct ProfileSet {
    ProfileTop top;
    double zScale = 0;
    int samples = 0;
    std::vector<std::int16_t> values;
};

// Reads a set; false with the reason ("Error opening file" for a file that cannot be opened).
bool ReadProfileSet(ProfileFiles& files, ProfileSet& set, std::string* why);

// What the header takes from a set besides its fixed entries.
struct ProfileHeaderValues {
    std::string date;
    std::string note;
    double zScale = 0;
    double scanSize = 0;
};

// The header of a profile image, built in `h` after resetting it: a File IBM list whose only data
// list is an IBM image list of 512 x 512 16-bit samples at offset 8192.
file_ibm_plist* BuildProfileHeader(heap* h, const ProfileHeaderValues& values);

class ProfileImport : public ImportJob {
public:
    using ImportJob::ImportJob;

    // Reads the set the source names (its directory, stem and extension) into a new data file at
    // the destination. Failures are told with a box; the destination is then left as it was.
    bool Run() override;
};

// The Utility menu's "Pr&ofile Import" (UserProfileImport of filecommands.h).
int ImportProfile();
