#include "PC/datafiles/asciiexport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

namespace {

ExportBusyHooks busyHooks;

void BeginBusy() {
    if (busyHooks.begin != nullptr)
        busyHooks.begin();
    else if (guiObject != nullptr)
        guiObject->BeginBusy();
}

void EndBusy() {
    if (busyHooks.end != nullptr)
        busyHooks.end();
    else if (guiObject != nullptr)
        guiObject->EndBusy();
}

// Raises the busy state for its lifetime, so that no return path leaves it raised.
class BusyScope {
public:
    BusyScope() { BeginBusy(); }
    ~BusyScope() { EndBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// A right-aligned decimal in a field of `width` characters (the "%8hd" and "%16d" forms; the
// widths hold every value of their type, so no field overflows). Answers the characters.
int PutInteger(char* out, std::int32_t value, int width) {
    char digits[12];
    int n = 0;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    const int pad = width > n ? width - n : 0;
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    for (int i = 0; i < n; ++i) out[pad + i] = digits[n - 1 - i];
    return pad + n;
}

std::int32_t Sample(const void* data, std::size_t i, int bytesPerPixel) {
    if (bytesPerPixel == 2) {
        std::int16_t v;
        std::memcpy(&v, static_cast<const char*>(data) + 2 * i, 2);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, static_cast<const char*>(data) + 4 * i, 4);
    return v;
}

// The line layout both formatters share; put(out, i) writes value i with its separator into a
// piece of at most 64 characters and answers its length.
template <typename Put>
int FormatValues(char* buffer, std::size_t capacity, std::size_t n, int columns, int format,
                 Put put) {
    if (columns < 1) return -1;
    const std::size_t c = static_cast<std::size_t>(columns);
    const bool spreadsheet = format == kSpreadsheetFormat;
    std::size_t used = 0;
    std::size_t lineStart = 0;
    char piece[64];
    auto endLine = [&]() {
        // The " ," after the line's last value goes.
        if (spreadsheet && used >= lineStart + 2) used -= 2;
        if (used + 2 > capacity) return false;
        buffer[used++] = '\r';
        buffer[used++] = '\n';
        lineStart = used;
        return true;
    };
    std::size_t i = 0;
    while (true) {
        const std::size_t lineEnd = i + c < n ? i + c : n;
        for (; i < lineEnd; ++i) {
            const int len = put(piece, i);
            if (used + static_cast<std::size_t>(len) > capacity) return -1;
            std::memcpy(buffer + used, piece, static_cast<std::size_t>(len));
            used += static_cast<std::size_t>(len);
        }
        if (!endLine()) return -1;
        if (i >= n) break;
    }
    return static_cast<int>(used);
}

}  // namespace

ExportBusyHooks SetExportBusyHooks(ExportBusyHooks hooks) {
    const ExportBusyHooks old = busyHooks;
    busyHooks = hooks;
    return old;
}

int FormatRawValues(char* buffer, std::size_t capacity, const void* data, std::size_t byteCount,
                    int bytesPerPixel, int columns, int format) {
    if (bytesPerPixel != 2 && bytesPerPixel != 4) return -1;
    const int width = bytesPerPixel == 2 ? 8 : 16;
    const bool spreadsheet = format == kSpreadsheetFormat;
    return FormatValues(buffer, capacity, byteCount / static_cast<std::size_t>(bytesPerPixel),
                        columns, format, [&](char* out, std::size_t i) {
                            int len = PutInteger(out, Sample(data, i, bytesPerPixel), width);
                            if (spreadsheet) {
                                out[len++] = ' ';
                                out[len++] = ',';
                            }
                            return len;
                        });
}

int FormatScaledValues(char* buffer, std::size_t capacity, const void* data, std::size_t byteCount,
                       int bytesPerPixel, int columns, int format, float factor) {
    if (bytesPerPixel != 2 && bytesPerPixel != 4) return -1;
    const char* form = format == kSpreadsheetFormat ? "%e ," : "%e ";
    return FormatValues(buffer, capacity, byteCount / static_cast<std::size_t>(bytesPerPixel),
                        columns, format, [&](char* out, std::size_t i) {
                            const double v = static_cast<double>(
                                factor * static_cast<float>(Sample(data, i, bytesPerPixel)));
                            const int len = std::snprintf(out, 64, form, v);
                            return len < 0 || len >= 64 ? 64 : len;
                        });
}

AsciiExport::AsciiExport(filehand& file, const FileName& destination)
    : TransferJob(destination), file_(file) {
    units_.fill(kUnitsRaw);
}

AsciiExport::~AsciiExport() { DiscardDestination(); }

void AsciiExport::SetUnitsModes(const int* modes, int count) {
    for (int i = 0; i < count && i < kMaxImages; ++i)
        units_[static_cast<std::size_t>(i)] =
            modes[i] == kUnitsPhysical ? kUnitsPhysical : kUnitsRaw;
}

int AsciiExport::UnitsMode(int image) const {
    return image >= 0 && image < kMaxImages ? units_[static_cast<std::size_t>(image)] : kUnitsRaw;
}

bool AsciiExport::Run() {
    BusyScope busy;
    if (!OpenDestination()) {
        SayError("Error opening file");
        return false;
    }
    const bool ok = (header_ != 0 || WriteHeader()) && WriteData() && CommitDestination();
    DiscardDestination();
    return ok;
}

bool AsciiExport::OpenDestination() {
    if (!destination_.IsValid() || destination_.File().IsEmpty()) return false;
    const std::string target = destination_.HostPath();
    if (target.empty()) return false;
    // A new file beside the target, created exclusively so that nothing planted under the name
    // is written through.
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        Debug("ascii export: cannot create beside %s: %s\n", target.c_str(), std::strerror(errno));
        return false;
    }
    temp_ = name.data();
    return true;
}

bool AsciiExport::CommitDestination() {
    if (fd_ < 0) return false;
    const bool synced = ::fsync(fd_) == 0;
    const int fd = fd_;
    fd_ = -1;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        SayError("I/O error, disk full");
        return false;
    }
    if (std::rename(temp_.c_str(), destination_.HostPath().c_str()) != 0) {
        SayError("Error opening file");
        return false;
    }
    temp_.clear();
    return true;
}

void AsciiExport::DiscardDestination() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool AsciiExport::WriteBytes(const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd_, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SayError(n < 0 && errno == EBADF ? "Disk I/O error" : "I/O error, disk full");
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AsciiExport::WriteHeader() {
    ListSet* set = file_.GetPlists();
    if (set == nullptr) {
        SayError("Cannot read the header of %s", file_.GetFileName().FullPath());
        return false;
    }
    std::vector<char> text(kAsciiBufferBytes, '\0');
    char* cursor = text.data();
    if (set->WriteHeaderText(cursor, text.data(), text.data() + text.size()) != 0) {
        SayError("Buffer overrun in data translation");
        return false;
    }
    text[0] = '?';
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0' && text[length] != '\x1a') ++length;
    std::string out;
    if (format_ == kSpreadsheetFormat) {
        out.reserve(length + 4096);
        std::size_t i = 0;
        while (i < length) {
            std::size_t e = i;
            while (e < length && text[e] != '\r' && text[e] != '\n') ++e;
            out += '"';
            out.append(&text[i], e - i);
            out += '"';
            for (i = e; i < length && (text[i] == '\r' || text[i] == '\n'); ++i) out += text[i];
        }
        if (out.size() > kAsciiBufferBytes) {
            SayError("Buffer overrun in data translation");
            return false;
        }
    } else {
        out.assign(text.data(), length);
    }
    out += "        \r\n";
    return WriteBytes(out.data(), out.size());
}

bool AsciiExport::WriteData() {
    ListSet* set = file_.GetPlists();
    if (set == nullptr) {
        SayError("Cannot read the header of %s", file_.GetFileName().FullPath());
        return false;
    }
    parmlist* current = file_.CurrentList();
    std::unique_ptr<char[]> buffer(new char[kAsciiBufferBytes]);
    bool ok = true;
    for (int i = 0; ok && i < set->DataListCount(); ++i)
        ok = WriteImage(set->DataList(i), i, buffer.get());
    if (current != nullptr) file_.SelectList(current);
    return ok;
}

bool AsciiExport::WriteImage(parmlist* list, int index, char* buffer) {
    auto* image = dynamic_cast<data_plist*>(list);
    if (image == nullptr) return true;
    file_.SelectList(list);
    const void* block = file_.GetData();
    const std::size_t bytes = block != nullptr ? file_.DataSize() : 0;
    auto* width = dynamic_cast<parm_long*>(image->search(0x2002, false));
    const std::int32_t bpp = width != nullptr ? width->get_value(1) : 2;
    if (bpp != 2 && bpp != 4) {
        SayError("Cannot export image %d: %d bytes per pixel", index + 1, bpp);
        return false;
    }
    float factor = 0;
    const bool physical = UnitsMode(index) != kUnitsRaw;
    if (physical) {
        auto* scale = dynamic_cast<parm_float*>(image->ZScaleOrNull());
        if (scale == nullptr) {
            SayError("Cannot export image %d in physical units: it has no Z scale", index + 1);
            return false;
        }
        char units[kParmTextSize] = "";
        scale->UnitsText(units, kUnitsPhysical);
        char line[kParmTextSize + 32];
        const int n = std::snprintf(line, sizeof line, "\\Exported image units: %s\r\n", units);
        if (!WriteBytes(line, static_cast<std::size_t>(n))) return false;
        factor = scale->get_value(kUnitsPhysical) / 65536.0f;
    }
    const std::size_t chunk = physical ? 4096 : 8192;
    const std::size_t usable = bytes - bytes % static_cast<std::size_t>(bpp);
    const char* data = static_cast<const char*>(block);
    for (std::size_t at = 0; at < usable; at += chunk) {
        const std::size_t count = usable - at < chunk ? usable - at : chunk;
        const int n = physical ? FormatScaledValues(buffer, kAsciiBufferBytes, data + at, count,
                                                    bpp, columns_, format_, factor)
                               : FormatRawValues(buffer, kAsciiBufferBytes, data + at, count, bpp,
                                                 columns_, format_);
        if (n < 0) {
            SayError("Buffer overrun in data translation");
            return false;
        }
        if (!WriteBytes(buffer, static_cast<std::size_t>(n))) return false;
    }
    return WriteBytes("\r\n", 2);
}
