#include "PC/datafiles/asciiimport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

constexpr std::int32_t kTagDataLength = 0x2001;
constexpr std::int32_t kTagBytesPerPixel = 0x2002;
constexpr std::int32_t kTagSamplesPerLine = 0x200e;
constexpr std::int32_t kTagLines = 0x200f;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A whole-number entry of the list; false when it has none.
bool Entry(parmlist& list, std::int32_t tag, std::int64_t& value) {
    parm* p = list.search(tag, false);
    if (p == nullptr) return false;
    value = p->AsLong();
    return true;
}

// The header region ReadFileHeader takes: the header text, Ctrl-Z and zeros to 40,960 bytes,
// with every double quote dropped from a quoted header.
std::vector<char> HeaderRegion(const char* text, std::size_t length, bool quoted) {
    std::vector<char> region(kDataFileHeaderSize, '\0');
    std::size_t used = 0;
    for (std::size_t i = 0; i < length && used + 2 < region.size(); ++i)
        if (!quoted || text[i] != '"') region[used++] = text[i];
    region[used] = '\x1a';
    return region;
}

// The offset of the line of eight spaces that ends the header (a line after the first) and of
// the values after it; false when the bytes hold no such line.
bool FindHeaderEnd(const char* bytes, std::size_t n, std::size_t& headerEnd,
                   std::size_t& valuesStart) {
    std::size_t pos = 0;
    while (pos < n) {
        const char* cr = static_cast<const char*>(std::memchr(bytes + pos, '\r', n - pos));
        if (cr == nullptr) return false;
        std::size_t line = static_cast<std::size_t>(cr - bytes) + 1;
        if (line < n && bytes[line] == '\n') ++line;
        std::size_t spaces = 0;
        while (spaces < 8 && line + spaces < n && bytes[line + spaces] == ' ') ++spaces;
        if (spaces == 8) {
            std::size_t end = line + 8;
            while (end < n && bytes[end] != '\n' && bytes[end] != '\r') ++end;
            if (end < n && bytes[end] == '\r') ++end;
            if (end < n && bytes[end] == '\n') ++end;
            headerEnd = line;
            valuesStart = end;
            return true;
        }
        pos = line;
    }
    return false;
}

}  // namespace

ParsedValues ParseValues(void* destination, std::size_t byteCount, const char* text,
                         std::size_t length, int bytesPerPixel, bool sourceEnded) {
    ParsedValues out;
    std::size_t usable = length;
    if (!sourceEnded) {
        usable = 0;
        for (std::size_t i = length; i > 0; --i)
            if (IsSpace(text[i - 1])) {
                usable = i - 1;
                break;
            }
    }
    char* to = static_cast<char*>(destination);
    const std::size_t width = static_cast<std::size_t>(bytesPerPixel);
    std::size_t pos = 0;
    while (true) {
        while (pos < usable && (IsSpace(text[pos]) || text[pos] == ',')) ++pos;
        if (pos >= usable) {
            out.used = usable;
            return out;
        }
        if (out.bytes + width > byteCount) {
            out.used = pos;
            out.full = true;
            return out;
        }
        bool negative = false;
        if (text[pos] == '-' || text[pos] == '+') negative = text[pos++] == '-';
        std::int64_t value = 0;
        while (pos < usable && text[pos] >= '0' && text[pos] <= '9') {
            if (value < (std::int64_t{1} << 40)) value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        if (negative) value = -value;
        while (pos < usable && !IsSpace(text[pos])) ++pos;
        if (width == 2) {
            const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xffff));
            std::memcpy(to + out.bytes, &v, 2);
        } else {
            const auto v = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()));
            std::memcpy(to + out.bytes, &v, 4);
        }
        out.bytes += width;
    }
}

bool CheckImportSizes(ListSet& set, std::string* why) {
    auto refuse = [&](const std::string& text) {
        if (why != nullptr) *why = text;
        return false;
    };
    std::uint64_t total = 0;
    for (int i = 0; i < set.DataListCount(); ++i) {
        parmlist* list = set.DataList(i);
        std::int64_t length = 0;
        std::int64_t bpp = 2;
        if (list == nullptr || !Entry(*list, kTagDataLength, length))
            return refuse("Data list " + std::to_string(i + 1) + " has no data length");
        Entry(*list, kTagBytesPerPixel, bpp);
        if (bpp != 2 && bpp != 4)
            return refuse("Data list " + std::to_string(i + 1) + " has " + std::to_string(bpp) +
                          " bytes per pixel");
        if (length < 0 || length % bpp != 0)
            return refuse("Data list " + std::to_string(i + 1) + " has a bad data length");
        if (i == 0) {
            std::int64_t samples = 0;
            std::int64_t lines = 0;
            if (!Entry(*list, kTagSamplesPerLine, samples) || !Entry(*list, kTagLines, lines) ||
                samples < 0 || lines < 0 || samples * lines * bpp != length)
                return refuse("Image size in header does not match its data length");
        }
        total += static_cast<std::uint64_t>(length);
        if (total > kFileHeapLimit || !FileHeapHasRoom(total))
            return refuse("Image data too large to import");
    }
    return true;
}

bool AsciiImport::Run() {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> source(
        source_.IsValid() ? std::fopen(source_.HostPath().c_str(), "rb") : nullptr, &std::fclose);
    if (source == nullptr) {
        SayError("Error opening file");
        return false;
    }
    filehand handle(destination_);
    handle.Clear();
    bool ok = ReadHeader(handle, source.get()) && ReadData(handle, source.get());
    if (ok && !handle.Save().TakeError()) {
        SayError("Could not write %s", destination_.FullPath());
        ok = false;
    }
    handle.Close();
    return ok;
}

bool AsciiImport::ReadHeader(filehand& handle, std::FILE* source) {
    std::vector<char> bytes(kAsciiBufferBytes);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), source);
    std::size_t headerEnd = 0;
    std::size_t valuesStart = 0;
    if (n < 2 || !FindHeaderEnd(bytes.data(), n, headerEnd, valuesStart)) {
        SayError("Did not find end of header");
        return false;
    }
    const bool quoted = bytes[0] == '"';
    bytes[quoted ? 1 : 0] = '\\';
    std::vector<char> region = HeaderRegion(bytes.data(), headerEnd, quoted);
    heap* h = new (heap::Default()) heap("import", heap::Growable);
    char* cursor = region.data();
    ListSet* set = ReadFileHeader(h, cursor, region.data(), region.data() + region.size());
    if (set == nullptr) {
        delete h;
        SayError("Internal data structure error while reading header");
        return false;
    }
    std::string why;
    if (!CheckImportSizes(*set, &why)) {
        DeleteHeaderLists(set);
        delete h;
        SayError("%s", why.c_str());
        return false;
    }
    handle.SetPlists(set);
    if (std::fseek(source, static_cast<long>(valuesStart), SEEK_SET) != 0) {
        SayError("Invalid ascii file format");
        return false;
    }
    return handle.TakeError();
}

bool AsciiImport::ReadData(filehand& handle, std::FILE* source) {
    ListSet* set = handle.GetPlists();
    if (set == nullptr) return false;
    std::vector<char> window(kAsciiBufferBytes);
    std::size_t have = 0;
    bool ended = false;
    for (int i = 0; i < set->DataListCount(); ++i) {
        parmlist* list = set->DataList(i);
        std::int64_t length = 0;
        std::int64_t bpp = 2;
        Entry(*list, kTagDataLength, length);
        Entry(*list, kTagBytesPerPixel, bpp);
        if (length <= 0) continue;
        char* block = static_cast<char*>(FileHeapAlloc(static_cast<std::size_t>(length)));
        std::size_t filled = 0;
        const auto size = static_cast<std::size_t>(length);
        while (filled < size) {
            if (!ended) {
                const std::size_t room = window.size() - have;
                const std::size_t got = std::fread(window.data() + have, 1, room, source);
                have += got;
                ended = got < room;
            }
            const ParsedValues parsed = ParseValues(block + filled, size - filled, window.data(),
                                                    have, static_cast<int>(bpp), ended);
            filled += parsed.bytes;
            std::memmove(window.data(), window.data() + parsed.used, have - parsed.used);
            have -= parsed.used;
            if (filled >= size) break;
            // The source ended early, or one token fills the whole window.
            if (ended || (parsed.used == 0 && have == window.size())) {
                HeapFree(block);
                SayError("Invalid ascii file format");
                return false;
            }
        }
        handle.SelectList(list).SetData(block);
    }
    return handle.TakeError();
}
