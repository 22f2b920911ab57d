#include "tools/OtCvDeb/dump/dumpfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tools/OtCvDeb/debuglogfile.h"

namespace {

// Writes everything or fails; the count of what reached the file goes to `written`.
bool WriteAll(int fd, std::string_view data, std::uint64_t& written) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        written += static_cast<std::uint64_t>(n);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Closes the file and lets go of the lock on every path.
class OpenDump {
public:
    explicit OpenDump(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
        // Not shared while we write: the main program locks too when it takes the last dump.
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) < 0 && errno == EINTR) {}
    }
    ~OpenDump() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenDump(const OpenDump&) = delete;
    OpenDump& operator=(const OpenDump&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

DumpFile::DumpFile() : DumpFile([](std::string_view text) { DebugLogFunction(text); }) {}

DumpFile::DumpFile(Reporter report) : report_(std::move(report)) {}

std::string DumpFile::DumpPathFor(const std::string& programPath) {
    const std::size_t slash = programPath.find_last_of("/\\");
    if (slash == std::string::npos) return std::string();
    return programPath.substr(0, slash + 1) + kFileName;
}

bool DumpFile::AppendDump(const std::string& programPath, std::string_view text) {
    const std::string path = DumpPathFor(programPath);
    if (path.empty()) return false;
    return AppendDumpTo(path, text);
}

bool DumpFile::AppendDumpTo(const std::string& dumpPath, std::string_view text) {
    std::lock_guard<std::mutex> l(lock_);
    OpenDump file(dumpPath);
    if (file.Fd() < 0) return false;

    auto fail = [this](const char* what) {
        const int error = errno;
        if (report_) report_(std::string(what) + std::to_string(error) + "\n");
        return false;
    };

    ++dumps_;
    if (dumps_ >= 2) {
        char line[64];
        std::snprintf(line, sizeof line, "Dump continues below (%d):\r\n", dumps_);
        if (!WriteAll(file.Fd(), line, chars_))
            return fail("Error in AppendDump SetFilePointer #2. Closing file. Error code: ");
    }
    if (!WriteAll(file.Fd(), text, chars_))
        return fail("Error in AppendDump SetFilePointer #3. Closing file. Error code: ");
    char size[32];
    std::snprintf(size, sizeof size, "\r\n@DumpSize: %08X\r\n",
                  static_cast<std::uint32_t>(chars_ + 2));
    if (!WriteAll(file.Fd(), size, chars_))
        return fail("Error in AppendDump Writing DumpSize str. Closing file. Error code: ");
    return true;
}

int DumpFile::DumpCount() const {
    std::lock_guard<std::mutex> l(lock_);
    return dumps_;
}

std::uint64_t DumpFile::CharsWritten() const {
    std::lock_guard<std::mutex> l(lock_);
    return chars_;
}

void DumpFile::Reset() {
    std::lock_guard<std::mutex> l(lock_);
    dumps_ = 0;
    chars_ = 0;
}

DumpFile& ServerDumpFile() {
    static DumpFile* file =
        new DumpFile();  // never destroyed: a dump may run while the server ends
    return *file;
}
