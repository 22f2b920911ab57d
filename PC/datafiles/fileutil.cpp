#include "PC/datafiles/fileutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/openfiles.h"
#include "System/debug.h"
#include "System/safefile.h"
#include "System/servicetrace.h"
#include "System/strformat.h"

namespace {

// The name with the capture drive resolved, and its host path ("" when it has none).
std::string Resolved(FileName& name) {
    ResolveCaptureDir(name);
    return name.IsValid() ? name.HostPath() : std::string();
}

bool Rename(const FileName& source, const std::string& from, const FileName& destination,
            const std::string& to) {
    Debug(dtFileMan, "rename %s -> %s\n", source.FullPath(), destination.FullPath());
    // rename replaces an existing destination in one step, so nothing is removed beforehand.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        Debug("dos rename failed %d\n", errno);
        return false;
    }
    return true;
}

bool Copy(const FileName& source, const std::string& from, const FileName& destination,
          const std::string& to) {
    Debug(dtFileMan, "copy %s -> %s\n", source.FullPath(), destination.FullPath());
    filehand in(source);
    in.Open();
    const void* data = in.Error() ? nullptr : in.GetData();
    if (data == nullptr) {
        Debug("open failed %d\n", errno ? errno : EINVAL);
        return false;
    }
    const FilePart parts[] = {{data, 0, static_cast<std::uint32_t>(in.DataSize())},
                              {nullptr, 0, 0}};
    if (to.empty() || !SafeWriteFile(to.c_str(), parts, FileTimeOf(from.c_str()))) {
        Debug("copy failed %d\n", errno ? errno : EINVAL);
        return false;
    }
    return true;
}

}  // namespace

bool file_copy(const FileName& sourceName, const FileName& destinationName, bool move) {
    TraceServiceCall("file_copy");
    FileName source = sourceName;
    FileName destination = destinationName;
    const std::string from = Resolved(source);
    const std::string to = Resolved(destination);
    if (move && source.Drive() == destination.Drive()) {
        ServiceNoteOnce("file_copy convert",
                        "file_copy: a moved capture is not converted to the text form first\n");
        return !from.empty() && !to.empty() && Rename(source, from, destination, to);
    }
    errno = 0;
    if (from.empty() || !Copy(source, from, destination, to)) return false;
    if (move && std::remove(from.c_str()) != 0) {
        Debug("file_copy: remove failed %s %d\n", source.FullPath(), errno);
        return false;
    }
    return true;
}

std::string FileHandleTable(const std::tm& now) {
    std::string out =
        StringPrintf("Clock time %02d-%02d-%04d %02d:%02d:%02d \n", now.tm_mday, now.tm_mon + 1,
                     now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec);
    AppendPrintf(out, "%8s%10s%10s%6s \n", "Handle", "Modified", "Error", "Sub");
    AppendPrintf(out, "%8s%10s%10s%6s \n", "------", "--------", "-----", "---");
    for (const OpenFileRow& row : OpenFileListRows()) {
        out += row.path + "\n";
        AppendPrintf(out, "%8X%10s%10s  %4d \n", row.id,
                     row.capture    ? "cap"
                     : row.modified ? "mod"
                                    : "",
                     row.error ? "error" : "", row.index);
    }
    return out;
}

void FileHandleReport(char* buffer, std::size_t size) {
    TraceServiceCall("FileHandleReport");
    if (buffer == nullptr || size == 0) return;
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    const std::string table = FileHandleTable(now);
    const std::size_t n = std::min(table.size(), size - 1);
    std::memcpy(buffer, table.data(), n);
    buffer[n] = '\0';
}
