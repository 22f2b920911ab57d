#include "PC/hardware/secsportfile.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "PC/hardware/rs232plist.h"
#include "System/filename.h"
#include "System/safefile.h"

namespace {

// Shared by every caller: the set-up windows run one at a time.
char sharedBaud[kSecsBaudTextMax + 1] = "";

constexpr const char* kPortToken = "COM";
constexpr std::size_t kPortTokenLen = 3;
constexpr const char* kBaudToken = "BAUD";
constexpr std::size_t kBaudTokenLen = 4;
// Far above any COM number; longer digit runs are not a port.
constexpr long kComNumberLimit = 1000000;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole file in one piece; nothing when it is missing, empty or unreadable.
std::optional<std::string> ReadWhole(const char* path) {
    if (path == nullptr || path[0] == '\0') return std::nullopt;
    const std::int32_t size = FileSizeOf(path);
    if (size <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    const FilePart parts[] = {{text.data(), 0, static_cast<std::uint32_t>(size)}, {nullptr, 0, 0}};
    if (!ReadFileParts(path, parts, nullptr)) return std::nullopt;
    return text;
}

// The line end that closes the line whose '\n' stands at `newline`, looking no further back
// than `from`, so that a CR LF file stays CR LF and an LF file stays LF.
const char* LineEndAt(const std::string& text, std::size_t from, std::size_t newline) {
    return newline > from && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// A baud word the driver can read back: 1 to 15 printable characters without blanks.
bool IsPlainWord(const char* text) {
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > static_cast<std::size_t>(kSecsBaudTextMax)) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

void SecsConfigFileName(FileName& name) { name.Set(kSecsConfigFile); }

int ReadSecsPort(const char* path) {
    const std::optional<std::string> text = ReadWhole(path);
    if (!text) return -1;
    const std::size_t token = text->find(kPortToken);
    if (token == std::string::npos) return -1;
    std::size_t i = token + kPortTokenLen;
    while (i < text->size() && IsBlank((*text)[i])) ++i;
    long number = 0;
    const std::size_t first = i;
    for (; i < text->size() && IsDigit((*text)[i]); ++i) {
        number = number * 10 + ((*text)[i] - '0');
        if (number >= kComNumberLimit) return -1;
    }
    if (i == first || number < 1) return -1;
    return static_cast<int>(number - 1);
}

const char* ReadSecsBaud(const char* path) {
    const std::optional<std::string> text = ReadWhole(path);
    if (!text) return sharedBaud;
    const std::size_t token = text->find(kBaudToken);
    // Without the separator character there is no word to take.
    if (token == std::string::npos || token + kBaudTokenLen >= text->size()) return sharedBaud;
    std::size_t i = token + kBaudTokenLen + 1;
    while (i < text->size() && IsBlank((*text)[i])) ++i;
    std::size_t length = 0;
    while (i + length < text->size() && length < static_cast<std::size_t>(kSecsBaudTextMax)) {
        const char c = (*text)[i + length];
        if (IsBlank(c) || IsLineEnd(c) || c == '\0') break;
        ++length;
    }
    std::memcpy(sharedBaud, text->data() + i, length);
    sharedBaud[length] = '\0';
    return sharedBaud;
}

const char* SecsBaudText() { return sharedBaud; }

void ClearSecsBaudText() { sharedBaud[0] = '\0'; }

bool WriteSecsConfig(const char* path, int comNumber, const char* baudText) {
    if (comNumber < 0) return false;
    if (baudText != nullptr && !IsPlainWord(baudText)) return false;
    const std::optional<std::string> read = ReadWhole(path);
    if (!read) return false;
    const std::string& text = *read;

    const std::size_t port = text.find(kPortToken);
    if (port == std::string::npos) return false;
    const std::size_t afterPort = port + kPortTokenLen;
    const std::size_t portEnd = text.find('\n', afterPort);
    if (portEnd == std::string::npos) return false;

    std::string out;
    out.reserve(text.size() + 32);
    out.append(text, 0, afterPort);
    out += std::to_string(comNumber);
    out += LineEndAt(text, afterPort, portEnd);
    const std::size_t next = portEnd + 1;

    if (baudText == nullptr) {
        out.append(text, next);
    } else {
        const std::size_t baud = text.find(kBaudToken, next);
        if (baud == std::string::npos) return false;
        const std::size_t separator = baud + kBaudTokenLen;
        // "BAUD" at the end of its line has no separator: writing the word straight behind it
        // would give a token that the driver reads differently.
        if (separator >= text.size() || IsLineEnd(text[separator])) return false;
        out.append(text, next, separator + 1 - next);
        out += baudText;
        const std::size_t baudEnd = text.find('\n', separator + 1);
        if (baudEnd == std::string::npos) {
            out += "\r\n";
        } else {
            out += LineEndAt(text, separator + 1, baudEnd);
            out.append(text, baudEnd + 1);
        }
    }

    const FilePart parts[] = {{out.data(), 0, static_cast<std::uint32_t>(out.size())},
                              {nullptr, 0, 0}};
    return SafeWriteFile(path, parts, 0);
}

int SecsBaudChoice(const char* text) {
    if (text == nullptr) return -1;
    for (int i = 0; BaudSelect::kItems[i] != nullptr; ++i) {
        if (std::strcmp(BaudSelect::kItems[i], text) == 0) return i;
    }
    return -1;
}

const char* SecsBaudToWrite(const char* fileBaud, const char* shown, const char* chosen) {
    if (chosen == nullptr) return nullptr;
    if (SecsBaudChoice(fileBaud) >= 0) return chosen;
    if (shown != nullptr && std::strcmp(shown, chosen) != 0) return chosen;
    return nullptr;
}
