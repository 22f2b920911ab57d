// The operator's settings files (system.par, the panel state, the equipment file, offline.par)
// and the instrument directory that holds them: what start-up does so that nothing the operator
// kept is lost or written over.
//
// - Text read from a settings file is taken as the program writes it whatever tool last saved
//   it: a leading UTF-8 byte-order mark is passed over, and LF-only or CR-only line ends count
//   as CR LF (the program itself always writes CR LF).
// - A settings file that exists but still cannot be read is moved aside ("<name>.bad", or
//   "<name>.bad1", ".bad2", ... when that exists) before anything is written, so that the
//   defaults written later never replace it.
// - Settings files larger than kSettingsFileSizeLimit are refused unread and kept as they are.
// - Start-up removes the program's own temporary files ("qvt*.tmp", "quill.reg.*") that a killed
//   save left in the instrument directory, and locks the directory ("quill.lock", flock) for the
//   running instance; the kernel releases the lock when the process ends, however it ends.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// No real settings file comes near this (a full panel state is some hundred kilobytes).
constexpr std::uintmax_t kSettingsFileSizeLimit = 4u * 1024 * 1024;

// The text as the settings readers expect it: no byte-order mark, every line ended by CR LF
// (a final line without an end stays so).
std::string NormalizeSettingsText(std::string text);
// Drops a leading UTF-8 byte-order mark in place.
void DropByteOrderMark(std::string& text);

// True when the host file exists and is larger than kSettingsFileSizeLimit.
bool SettingsFileTooLarge(const std::string& hostPath);

// Moves the host file aside to the first free "<path>.bad", "<path>.bad1", ...; answers the new
// host path, or an empty text (errno set) when it could not be moved.
std::string KeepUnreadableFile(const std::string& hostPath);

// The name patterns of the program's temporary files (SafeWriteFile's, the registry's).
bool IsOwnTempFileName(const std::string& name);
// Removes the program's own temporary files in the host directory that were last written
// before `before` (a CLOCK_REALTIME time); answers how many went.
int RemoveStaleTempFiles(const std::string& hostDir, const timespec& before);

// True when the host directory holds nothing but what a first start leaves behind (the
// program's temporary files, its lock file): a directory to set up as a new one.
bool HoldsOnlyLeftovers(const std::string& hostDir);

// The lock of an instrument directory, held for the life of the process (or until Release).
class InstrumentDirLock {
public:
    // The lock file's name in the directory; instance 2 of the automated-processing pair runs
    // beside the first and has a lock of its own.
    static std::string FileName(int instance);

    InstrumentDirLock() = default;
    InstrumentDirLock(const InstrumentDirLock&) = delete;
    InstrumentDirLock& operator=(const InstrumentDirLock&) = delete;
    ~InstrumentDirLock() { Release(); }

    // Takes the lock without waiting and writes this process's id into the file. False when
    // another process holds it: Holder() then names its id (0 when unknown); or when the file
    // could not be made (Holder() is -1, errno set).
    bool Take(const std::string& hostDir, int instance);
    void Release();
    bool Held() const { return fd_ >= 0; }
    long Holder() const { return holder_; }
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    long holder_ = 0;
    bool idWritten_ = false;
    std::string path_;
};
