#include "PC/datafiles/browsedb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "PC/datafiles/filehand.h"
#include "System/debug.h"
#include "System/heap.h"
#include "System/safefile.h"
#include "System/servicetrace.h"

BrowseDb browseDb;

namespace {

constexpr char kListName[] = "browse.dat";
constexpr std::size_t kTimeField = 36;
constexpr std::size_t kVersionField = 40;
constexpr std::size_t kTypeField = 44;
constexpr std::size_t kSizeField = 48;

std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

void WriteLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads up to `count` bytes (fewer only at the end of the file or on an error).
std::size_t ReadFully(int fd, void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t WriteFully(int fd, const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, in + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// Opens for reading without following a link planted in the browse directory.
int OpenForReading(const std::string& path) {
    return path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

DosTime DataFileTime(const FileName& name) {
    FileName resolved = name;
    ResolveCaptureDir(resolved);
    return FileTimeOf(resolved.HostPath().c_str());
}

}  // namespace

bool BrowseRecordNameIsLiteral(const std::string& name) {
    if (name.empty() || name.size() > BrowseDb::kNameMax) return false;
    if (name == "." || name == "..") return false;
    return name.find_first_of("*?/\\:") == std::string::npos;
}

// ---- records -------------------------------------------------------------------------------------

std::string BrowseDb::Record::Name() const {
    const auto* p = reinterpret_cast<const char*>(bytes.data());
    return std::string(p, strnlen(p, kNameMax));
}

std::uint32_t BrowseDb::Record::Field(std::size_t offset) const {
    return ReadLe32(bytes.data() + offset);
}

void BrowseDb::Record::SetField(std::size_t offset, std::uint32_t value) {
    WriteLe32(bytes.data() + offset, value);
}

std::uint32_t BrowseDb::RecordLength() const {
    return header_.size() >= 12 ? ReadLe32(header_.data() + 8) : 0;
}

// ---- life ----------------------------------------------------------------------------------------

void BrowseDb::Start() { TraceServiceCall("BrowseDb::Start"); }

BrowseDb::~BrowseDb() {
    FreeData();
    WriteList();
}

void BrowseDb::Reset() {
    FreeData();
    dataDir_.Clear();
    browseDir_.Clear();
    listFile_.Clear();
    dataFile_.Clear();
    browseFile_.Clear();
    header_.clear();
    records_.clear();
    current_ = -1;
    valid_ = false;
    dirty_ = false;
}

void BrowseDb::FreeData() {
    loaded_.clear();
    loaded_.shrink_to_fit();
    haveLoaded_ = false;
}

void BrowseDb::Flush() {
    FreeData();
    WriteList();
}

std::string BrowseDb::BrowseHostPath(const std::string& name) const {
    const std::string dir = browseDir_.HostPath();
    return dir.empty() ? std::string() : dir + "/" + name;
}

bool BrowseDb::RemoveBrowseFile(const std::string& name) const {
    // Only ever one literal file inside the browse directory; unlink removes a link itself.
    if (!BrowseRecordNameIsLiteral(name) || name == kListName) return false;
    const std::string path = BrowseHostPath(name);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

void BrowseDb::Cleaning() {
    if (!cleaned_ && statusHook_) statusHook_("Cleaning up database");
    cleaned_ = true;
}

// ---- select, get, set ----------------------------------------------------------------------------

bool BrowseDb::Select(const FileName& dataFile) {
    FreeData();
    current_ = -1;
    browseFile_.Clear();
    valid_ = false;
    if (std::strcmp(dataFile.Dir().Str(), dataDir_.Str()) != 0 && !SwitchTo(dataFile.Dir()))
        return false;
    Debug(dtBrowse, "select %s - ", dataFile.FullPath());
    dataFile_ = dataFile;
    browseFile_ = FileName(browseDir_, dataFile.File());
    const std::string name = dataFile.File().Name();
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].Name() == name) {
            current_ = static_cast<int>(i);
            break;
        }
    if (current_ < 0) {
        Debug(dtBrowse, "not found\n");
        return false;
    }
    const Record& r = records_[static_cast<std::size_t>(current_)];
    const auto type = static_cast<std::int32_t>(r.Field(kTypeField));
    if (r.Field(kVersionField) >= kVersionLimit) {
        Debug(dtBrowse, "incompatable record version\n");
    } else if (type < 0 || type > kLastType) {
        Debug(dtBrowse, "invalid type\n");
    } else if (static_cast<std::uint32_t>(DataFileTime(dataFile)) != r.Field(kTimeField)) {
        Debug(dtBrowse, "out of date\n");
    } else {
        Debug(dtBrowse, "valid\n");
        valid_ = true;
    }
    return valid_;
}

int BrowseDb::Get(const void*& data, std::size_t* size) {
    data = nullptr;
    if (size) *size = 0;
    if (!valid_ || current_ < 0) return kNoData;
    Debug(dtBrowse, "get - ");
    const Record& r = records_[static_cast<std::size_t>(current_)];
    const std::uint32_t length = r.Field(kSizeField);
    if (length > 0 && haveLoaded_) {
        Debug(dtBrowse, "already have\n");
    } else if (length > 0) {
        Debug(dtBrowse, "%s ", browseFile_.FullPath());
        const std::string path = BrowseHostPath(r.Name());
        Fd fd(OpenForReading(path));
        if (!fd.ok()) {
            // Nothing more is read from a file that did not open.
            Debug("error opening browse file %s %d\n", browseFile_.FullPath(), errno);
            valid_ = false;
            return kNoData;
        }
        loaded_.assign(length, 0);
        if (ReadFully(fd.get(), loaded_.data(), length) < length) {
            Debug("error reading browse file %s %d\n", browseFile_.FullPath(), errno);
            FreeData();
            valid_ = false;
            return kNoData;
        }
        if (::lseek(fd.get(), 0, SEEK_END) != static_cast<off_t>(length)) {
            Debug("browse file %s is too long\n", browseFile_.FullPath());
            FreeData();
            valid_ = false;
            return kNoData;
        }
        Debug(dtBrowse, "\n");
        haveLoaded_ = true;
    } else {
        Debug(dtBrowse, "\n");
    }
    if (haveLoaded_) {
        data = loaded_.data();
        if (size) *size = loaded_.size();
    }
    return static_cast<std::int32_t>(r.Field(kTypeField));
}

bool BrowseDb::Set(int type, const void* heapBlock) {
    return Set(type, heapBlock, heapBlock ? HeapBlockSize(heapBlock) : 0);
}

bool BrowseDb::Set(int type, const void* data, std::size_t size) {
    Debug(dtBrowse, "set - ");
    FreeData();
    if (dataDir_.IsEmpty()) {
        Debug(dtBrowse, "Bad browse db\n");
        return false;
    }
    const std::string name = dataFile_.File().Name();
    // A name that does not fit a record is not stored; its thumbnail is made again each time.
    if (!BrowseRecordNameIsLiteral(name)) {
        Debug(dtBrowse, "name too long %s\n", name.c_str());
        return false;
    }
    if (data == nullptr) size = 0;
    if (size > 0) {
        Debug(dtBrowse, "browse create %s, ", browseFile_.FullPath());
        // A link planted in the browse directory is not followed.
        const std::string path = BrowseHostPath(name);
        Fd fd(path.empty() ? -1
                           : ::open(path.c_str(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd.ok()) {
            Debug("error opening browse file %s for writing - %d\n", browseFile_.FullPath(), errno);
            return false;
        }
        if (WriteFully(fd.get(), data, size) < size) {
            Debug("error writing browse file %s - %d\n", browseFile_.FullPath(), errno);
            RemoveBrowseFile(name);
            return false;
        }
    } else if (current_ >= 0 && records_[static_cast<std::size_t>(current_)].Field(kSizeField)) {
        RemoveBrowseFile(name);
    }
    if (current_ < 0) {
        Debug(dtBrowse, "new record");
        Record r;
        r.bytes.assign(std::max<std::size_t>(RecordLength(), kRecordSize), 0);
        std::memcpy(r.bytes.data(), name.data(), name.size());
        records_.push_back(std::move(r));
        current_ = static_cast<int>(records_.size()) - 1;
    }
    Record& r = records_[static_cast<std::size_t>(current_)];
    r.SetField(kTimeField, static_cast<std::uint32_t>(DataFileTime(dataFile_)));
    r.SetField(kTypeField, static_cast<std::uint32_t>(type));
    r.SetField(kSizeField, static_cast<std::uint32_t>(size));
    r.SetField(kVersionField, 1);
    dirty_ = true;
    valid_ = true;
    Debug(dtBrowse, "\n");
    return true;
}

// ---- the list file -------------------------------------------------------------------------------

bool BrowseDb::SwitchTo(const DirName& dir) {
    Debug(dtBrowse, "switch to %s\n", dir.Str());
    WriteList();
    dataDir_.Clear();
    DirName resolved = dir;
    ResolveCaptureDir(resolved);
    char text[DirName::kPathMax + 16];
    std::snprintf(text, sizeof text, "%s\\browse", resolved.Str());
    browseDir_.Clear();
    browseDir_.Set(text);
    if (!browseDir_.IsValid()) return false;
    if (!browseDir_.Exists()) {
        Debug(dtBrowse, "create directory %s\n", browseDir_.Str());
        const std::string parent = resolved.HostPath();
        if (parent.empty() || ::mkdir((parent + "/browse").c_str(), 0777) != 0) return false;
    }
    listFile_ = FileName(browseDir_, FileBase(kListName));
    dataDir_ = dir;
    ReadList();
    return true;
}

void BrowseDb::NewHeader() {
    header_.assign(kHeaderSize, 0);
    WriteLe32(header_.data(), kSignature);
    WriteLe32(header_.data() + 4, kListVersion);
    WriteLe32(header_.data() + 8, kRecordSize);
    dirty_ = true;
}

bool BrowseDb::ReadHeader(int fd) {
    header_.assign(kHeaderSize, 0);
    if (ReadFully(fd, header_.data(), kHeaderSize) < kHeaderSize) {
        Debug("No initial browse record\n");
    } else if (ReadLe32(header_.data()) != kSignature) {
        Debug("browse signature doesn't match\n");
    } else if (ReadLe32(header_.data() + 4) >= kVersionLimit) {
        Debug("browse version is incompatible\n");
    } else if (RecordLength() == 0) {
        Debug("bad browse record size\n");
    } else {
        return true;
    }
    return false;
}

void BrowseDb::ReadRecords(int fd) {
    const std::size_t length = RecordLength();
    const std::size_t slot = std::max(length, kRecordSize);
    for (;;) {
        Record r;
        r.bytes.assign(slot, 0);
        if (ReadFully(fd, r.bytes.data(), length) < length) break;
        r.bytes[kNameMax] = 0;
        records_.push_back(std::move(r));
    }
    // Records are written back with at least 52 bytes.
    WriteLe32(header_.data() + 8, static_cast<std::uint32_t>(slot));
}

void BrowseDb::DropMissing() {
    auto gone = [&](const Record& r) {
        const std::string name = r.Name();
        FileName data;
        if (BrowseRecordNameIsLiteral(name)) data = FileName(dataDir_, FileBase(name.c_str()));
        if (data.IsValid() && !data.File().HasWildcards() && FileNameExists(data)) return false;
        Debug(dtBrowse, "missing data file %s\n", name.c_str());
        Cleaning();
        if (r.Field(kSizeField) > 0) RemoveBrowseFile(name);
        dirty_ = true;
        return true;
    };
    records_.erase(std::remove_if(records_.begin(), records_.end(), gone), records_.end());
}

void BrowseDb::RemoveStrays() {
    const std::string dir = browseDir_.HostPath();
    if (dir.empty()) return;
    std::vector<std::string> strays;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == kListName) continue;
        const bool known = std::any_of(records_.begin(), records_.end(),
                                       [&](const Record& r) { return r.Name() == name; });
        if (!known) strays.push_back(name);
    }
    for (const std::string& name : strays) {
        Debug(dtBrowse, "superfluous browse file %s\n", name.c_str());
        Cleaning();
        if (::unlink((dir + "/" + name).c_str()) != 0)
            Debug(dtBrowse, "cannot remove %s %d\n", name.c_str(), errno);
    }
}

void BrowseDb::ReadList() {
    Debug(dtBrowse, "read list file %s\n", listFile_.FullPath());
    records_.clear();
    current_ = -1;
    cleaned_ = false;
    bool good = false;
    {
        Fd fd(OpenForReading(listFile_.HostPath()));
        if (!fd.ok()) {
            Debug("Cannot open list file %d\n", errno);
        } else if (ReadHeader(fd.get())) {
            ReadRecords(fd.get());
            DropMissing();
            RemoveStrays();
            good = true;
        }
    }
    if (!good) NewHeader();
    WriteList();
    if (cleaned_ && statusHook_) statusHook_("Processing files");
    Debug(dtBrowse, "read success\n");
}

void BrowseDb::WriteList() {
    if (!dirty_ || listFile_.IsEmpty()) return;
    Debug(dtBrowse, "write list\n");
    std::vector<std::uint8_t> bytes(header_);
    const std::size_t length = RecordLength();
    for (const Record& r : records_) {
        std::vector<std::uint8_t> out(r.bytes);
        out.resize(length, 0);
        bytes.insert(bytes.end(), out.begin(), out.end());
    }
    // Through a new file renamed into place: a failed write keeps the old list.
    const std::string path = BrowseHostPath(kListName);
    const FilePart parts[] = {{bytes.data(), 0, static_cast<std::uint32_t>(bytes.size())},
                              {nullptr, 0, 0}};
    if (path.empty() || !SafeWriteFile(path.c_str(), parts, DosTime{})) {
        Debug(dtBrowse, "cannot write list %d\n", errno);
        return;
    }
    dirty_ = false;
}
