// File names and drives.
//
// Every file and directory the program names travels as a FileName: a fixed-size value record of
// a file part (FileBase), a directory part (DirName) and the joined full path, each with its own
// valid flag. Parsing normalises (lower case, absolute with a drive letter, backslashes, no "."
// or ".." steps) and checks each component against the program's character set and limits; a
// text that breaks a rule gives an invalid record, never an error.
//
// Stored names keep the Windows form ("c:\dir\name.ext"). On this host a drive letter maps to a
// root directory from a table (every letter to the instrument root by default, "!" to the
// capture directory); HostPath() gives the host path, looking every component up without regard
// to case, so that "c:\foo.par" finds "Foo.PAR" on disk.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "System/sysutil.h"

class FileBase {
public:
    static constexpr int kStemMax = 64;
    static constexpr int kExtMax = 32;
    static constexpr int kNameMax = 97;
    // The comparison form used by Matches and Substitute: stem field, extension field, zero.
    static constexpr int kFormSize = kStemMax + kExtMax + 1;

    FileBase() { Reset(); }
    explicit FileBase(const char* text) {
        Reset();
        Set(text);
    }
    void Reset();

    void Set(const char* text);
    // Copy at most 64 / 32 characters unchecked; SetExt sets the explicit dot when non-empty.
    void SetStem(const char* text);
    void SetExt(const char* text);
    void Update();

    // Stem "MMDDhhmm" of the time; a repeated stem counts the extension up from "001".
    void SetFromDate(DosTime time);
    // "000".."998" count up; anything else (999, not a number, no extension) empties the record.
    void IncrementExt();

    bool HasWildcards() const;
    bool Matches(const FileBase& other) const;
    // Fills the wildcard positions of this pattern from source ("*.bak" on "data.001": data.bak).
    void Substitute(const FileBase& source);

    bool operator==(const FileBase& other) const;
    const char* Name() const { return name_; }
    const char* Stem() const { return stem_; }
    const char* Ext() const { return ext_; }
    bool ExplicitDot() const { return explicitDot_ != 0; }
    bool IsValid() const { return valid_ != 0; }
    bool IsEmpty() const { return name_[0] == 0; }

private:
    void ComparisonForm(char (&form)[kFormSize]) const;

    char stem_[kStemMax + 1];
    char ext_[kExtMax + 1];
    std::uint8_t explicitDot_;
    char name_[kNameMax + 1];
    std::uint8_t valid_;
};

class DirName {
public:
    static constexpr int kPathMax = 128;

    DirName() { Reset(); }
    explicit DirName(const char* text) {
        Reset();
        Set(text);
    }
    void Reset();
    void Clear() { Reset(); }

    // Parses a directory path; a relative text is taken against this record when it is valid,
    // otherwise against DriveTable::CurrentDir.
    void Set(const char* text);

    char Drive() const;
    bool Exists() const;
    bool IsInside(const DirName& other) const;
    bool operator==(const DirName& other) const;
    const char* Str() const { return text_; }
    bool IsValid() const { return valid_ != 0; }
    bool IsEmpty() const { return text_[0] == 0; }

    // The host directory this names ("" when invalid or its drive has no root).
    std::string HostPath() const;

private:
    char text_[kPathMax + 1];
    std::uint8_t valid_;
};

class FileName {
public:
    static constexpr int kPathMax = 128;

    FileName() { Clear(); }
    explicit FileName(const char* path) {
        Clear();
        Set(path);
    }
    explicit FileName(const DirName& dir);
    FileName(const DirName& dir, const FileBase& file);

    void Clear();
    void ClearPath();
    void Set(const char* text);

    void SetFile(const FileBase& file);
    void SetDir(const DirName& dir);
    void SetStem(const char* text);
    void SetExt(const char* text);
    void IncrementExt();
    void Substitute(const FileName& source);
    void UpdatePath();

    bool Compare(const FileName& other) const;
    bool operator==(const FileName& other) const { return Compare(other); }
    bool operator!=(const FileName& other) const { return !Compare(other); }
    bool Matches(const FileName& other) const;

    const FileBase& File() const { return file_; }
    const DirName& Dir() const { return dir_; }
    const char* FullPath() const { return path_; }
    bool IsValid() const { return valid_ != 0; }
    bool IsEmpty() const { return path_[0] == 0; }
    char Drive() const;
    bool HasDrive() const { return Drive() != '!'; }
    bool IsDirOnly() const { return IsValid() && file_.IsEmpty() && !dir_.IsEmpty(); }

    // The host path of this name ("" when invalid); existing components are found in any case.
    std::string HostPath() const;

private:
    FileBase file_;
    DirName dir_;
    char path_[kPathMax + 1];
    std::uint8_t valid_;
};

// Plain records that cross the automation interface by reference: no pointers, fixed sizes.
static_assert(sizeof(FileBase) == 198 && std::is_trivially_copyable_v<FileBase>);
static_assert(sizeof(DirName) == 130 && std::is_trivially_copyable_v<DirName>);
static_assert(sizeof(FileName) == 458 && std::is_trivially_copyable_v<FileName>);

// "!" then "a".."z": 0..26; anything else -1 (letters folded to lower case).
int DriveIndex(char letter);
// "!abcdefghijklmnopqrstuvwxyz&", folded to lower case.
bool IsDriveLetter(char letter);

class DriveTable {
public:
    static constexpr int kSlots = 27;

    DriveTable();
    DriveTable(const DriveTable&) = delete;
    DriveTable& operator=(const DriveTable&) = delete;

    const DirName& CurrentDir() const { return currentDir_; }
    void SetCurrent(const DirName& dir) { currentDir_ = dir; }
    const DirName& ProgramDir() const { return programDir_; }
    const DirName& CaptureDir() const { return captureDir_; }

    char CurrentLetter() const { return currentLetter_; }

private:
    friend DirName& DriveCurrentDir(char letter);
    friend void SetDriveCurrentDir(const DirName& dir);
    friend void SetCurrentDrive(char letter);
    friend void SetCaptureDir(const DirName& dir);
    friend void SaveCurrentDirs();
    friend void ResetDriveTableForTest();

    std::array<std::optional<DirName>, kSlots> slots_;
    char currentLetter_;
    DirName currentDir_;
    DirName programDir_;
    DirName captureDir_;
};

extern DriveTable driveTable;

// The emulated operating-system drives: a current drive and a current directory per drive.
// They never change the host process's own working directory.
char CurrentDrive();
void ChangeDrive(char letter);
// True when the directory exists; it then becomes its drive's current directory and its drive
// the current drive.
bool ChangeDir(const char* text);
DirName OsDriveDir(char letter);
bool DriveExists(char letter);
bool IsRemovableDrive(char letter);
bool IsRemoteDrive(char letter);
bool DriveInfo(char letter, bool& removable, bool& remote);
// True for '!' (no kinds) and for an existing drive, whose kinds it sets; false for a missing one.
bool DriveKind(char letter, bool& removable, bool& remote);
// The mount that holds a host path, from /proc/self/mountinfo text: its file-system type and its
// source device ("" when no line holds it). The longest mount point that contains the path wins.
struct HostMount {
    std::string fsType;
    std::string source;
    unsigned major = 0;
    unsigned minor = 0;
};
HostMount MountOf(const std::string& mountinfo, const std::string& hostPath);
// Network file systems count as remote drives.
bool IsRemoteFsType(const std::string& fsType);

DirName& DriveCurrentDir(char letter);
void SetDriveCurrentDir(const DirName& dir);
void SetCurrentDrive(char letter);
void SetCaptureDir(const DirName& dir);
void ResolveCaptureDir(DirName& dir);
void ResolveCaptureDir(FileName& name);

// The "Current directories:" section of the panel state.
void SaveCurrentDirs();
void LoadCurrentDirs();

// Host roots. SetInstrumentRoot points every letter ("a".."z", "&") at one host directory and
// drops single-letter roots; SetDriveRoot gives one letter its own root ("" removes the drive).
// "!" always follows the capture directory. The default instrument root is $QUILL_ROOT, or the
// host working directory at start-up.
void SetInstrumentRoot(const std::string& hostDir);
std::string InstrumentRoot();
void SetDriveRoot(char letter, const std::string& hostDir);
std::string DriveRoot(char letter);
// The host path of a stored path text ("" when it does not parse).
std::string HostPathOf(const char* text);
// The stored form of a host directory lying under a drive root (the current drive tried first);
// invalid when no root holds it or a component breaks the name rules.
DirName DirNameFromHost(const std::string& hostDir);
// The host directory of the program's own file.
std::string HostProgramDir();
// True when a host entry name parses as a file part that reads back as the same name (in any
// case); such a name is stored as it is.
bool HostNameReadsBack(const std::string& name);
// The short forms of a host directory's entries whose names do not read back (blanks, overlong
// stems, characters outside the name set): pairs of entry name and short form, numbered in name
// order ("My Data File.txt" is "mydata~1.txt"). Dot names have none.
std::vector<std::pair<std::string, std::string>> HostShortNames(const std::string& hostDir);

// Back to the start-up state: empty slots, no capture directory, current drive and directories
// from the emulated operating system, instrument root kept. For tests.
void ResetDriveTableForTest();
