#include "PC/datafiles/capturefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "PC/datafiles/openfiles.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

// Close runs on the capture's worker thread; the names are read on the core thread.
std::mutex namesLock;
FileName capturing;     // the file being captured; empty when none
FileName lastCaptured;  // empty once reported

bool WriteWhole(int fd, const char* bytes, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t n = pwrite(fd, bytes, count, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

CaptureFile::~CaptureFile() { Close(); }

void CaptureFile::ResetBlocks() {
    ServiceNoteOnce("CaptureFile blocks",
                    "CaptureFile: no block table or binary header yet; only WriteAt writes\n");
    index_ = 0;
    modified_ = false;
}

void CaptureFile::Create(std::uint32_t /*length: the file grows as it is written*/,
                         bool badHeader) {
    const DirName& captureDir = driveTable.CaptureDir();
    if (!captureDir.IsValid()) {
        Debug("No capture directory\n");
        error_ = true;
        return;
    }
    if (name_.File().IsEmpty() || !name_.File().IsValid()) {
        ServiceNoteOnce("CaptureFile naming",
                        "CaptureFile: capture names made from the date are not built; a capture "
                        "needs a file name\n");
        error_ = true;
        return;
    }
    Close();
    name_.SetDir(captureDir);
    const std::string path = name_.HostPath();
    fd_ = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = true;
        return;
    }
    Register();
    {
        std::lock_guard g(namesLock);
        capturing = name_;
    }
    if (badHeader) WriteAt(kBadHeader, 0, sizeof kBadHeader - 1);
    modified_ = true;
}

void CaptureFile::WriteAt(const void* buffer, std::uint32_t offset, std::uint32_t length) {
    if (fd_ < 0 || !WriteWhole(fd_, static_cast<const char*>(buffer), length, offset)) {
        error_ = true;
        return;
    }
    modified_ = true;
}

void CaptureFile::Close() {
    Unregister();
    if (fd_ < 0) return;
    if (::close(fd_) != 0) error_ = true;
    fd_ = -1;
    FileName last("!:\\");
    last.SetFile(name_.File());
    std::lock_guard g(namesLock);
    capturing.Clear();
    lastCaptured = last;
}

bool LastCapturedFile(FileName& name) {
    std::lock_guard g(namesLock);
    if (lastCaptured.IsEmpty()) return false;
    name = lastCaptured;
    lastCaptured.Clear();
    return true;
}
