#include "PC/datafiles/replacingfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "System/debug.h"
#include "System/filename.h"
#include "System/safefile.h"

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Open(const FileName& target) {
    Discard();
    errno_ = 0;
    if (!target.IsValid() || target.File().IsEmpty()) {
        errno_ = EINVAL;
        return false;
    }
    target_ = target.HostPath();
    fd_ = CreateTempFileBeside(target_, &temp_);
    if (fd_ < 0) {
        errno_ = errno;
        Debug("ReplacingFile: cannot create a file beside %s (errno %d)\n", target_.c_str(),
              errno_);
        temp_.clear();
        return false;
    }
    return true;
}

bool ReplacingFile::Write(const void* bytes, std::size_t count) {
    if (fd_ < 0) {
        errno_ = EBADF;
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t n = write(fd_, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            errno_ = n == 0 ? ENOSPC : errno;
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

std::FILE* ReplacingFile::Stream() {
    if (stream_ == nullptr && fd_ >= 0) {
        stream_ = fdopen(fd_, "wb");
        if (stream_ == nullptr) errno_ = errno;
    }
    return stream_;
}

bool ReplacingFile::Fail() {
    errno_ = errno;
    Discard();
    return false;
}

bool ReplacingFile::Commit() {
    if (fd_ < 0) {
        errno_ = EBADF;
        return false;
    }
    if (stream_ != nullptr && (std::fflush(stream_) != 0 || std::ferror(stream_))) return Fail();
    if (fsync(fd_) != 0) return Fail();
    const int fd = fd_;
    std::FILE* stream = stream_;
    fd_ = -1;
    stream_ = nullptr;
    if ((stream != nullptr ? std::fclose(stream) : close(fd)) != 0) {
        errno_ = errno;
        unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
        errno_ = errno;
        Debug("ReplacingFile: cannot rename %s to %s (errno %d)\n", temp_.c_str(), target_.c_str(),
              errno_);
        unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void ReplacingFile::CloseFile() {
    if (stream_ != nullptr)
        std::fclose(stream_);
    else if (fd_ >= 0)
        close(fd_);
    stream_ = nullptr;
    fd_ = -1;
}

void ReplacingFile::Discard() {
    CloseFile();
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

const char* ReplacingFile::WriteErrorText() const {
    return errno_ == EBADF ? "Disk I/O error" : "I/O error, disk full";
}
