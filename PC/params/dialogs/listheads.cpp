#include "PC/params/dialogs/listheads.h"

#include <array>
#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t kLineMax = 255;  // a 256-byte line buffer
constexpr int kHeadLines = 3;

constexpr std::array<const char*, 8> kScannerTypes = {
    "None", "STM", "AFM", "Strata", "Strata Tip X", "Diduzodiv", "Diduzodiv Tip X", "Dadi Vuvi"};

// The next line as a line buffer reads it: through the line feed, or 255 characters.
std::string_view NextLine(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && n < kLineMax) {
        if (text[n++] == '\n') break;
    }
    const std::string_view line = text.substr(0, n);
    text.remove_prefix(n);
    return line;
}

// The text after the first colon that follows `key` in the line; blanks before it and the line
// end after it removed. False when the line does not hold the key.
bool ValueAfter(std::string_view line, std::string_view key, std::string& value) {
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) return false;
    const std::size_t colon = line.find(':', at);
    std::string_view rest =
        colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    value.assign(rest);
    return true;
}

void CutTo(std::string& text, std::size_t max) {
    if (text.size() > max) text.resize(max);
}

}  // namespace

EquipFileHead ParseEquipFileHead(std::string_view text) {
    EquipFileHead head;
    if (NextLine(text).find("Equipment list") == std::string_view::npos) return head;
    head.valid = true;
    std::string description;
    if (ValueAfter(NextLine(text), "Description:", description)) {
        CutTo(description, kEquipDescriptionMax);
        head.description = description;
    }
    return head;
}

std::int32_t ScannerTypeOfText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::int32_t best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < kScannerTypes.size(); ++i) {
        const std::size_t n = std::strlen(kScannerTypes[i]);
        if (text.substr(0, n) == kScannerTypes[i] && n >= bestLength) {
            best = static_cast<std::int32_t>(i);
            bestLength = n;
        }
    }
    if (best >= 0) return best;
    // Files of lists that keep the type as a number.
    if (!text.empty() && text.front() >= '0' && text.front() <= '7' &&
        (text.size() == 1 || text[1] < '0' || text[1] > '9'))
        return text.front() - '0';
    return -1;
}

const char* ScannerTypeName(std::int32_t type) {
    return type >= 0 && type < static_cast<std::int32_t>(kScannerTypes.size()) ? kScannerTypes[type]
                                                                               : "";
}

ScannerFileHead ParseScannerFileHead(std::string_view text) {
    ScannerFileHead head;
    if (NextLine(text).find("Scanner list") == std::string_view::npos) return head;
    head.valid = true;
    std::string value;
    if (ValueAfter(NextLine(text), "Scanner type", value)) {
        const std::int32_t type = ScannerTypeOfText(value);
        if (type >= 0) head.type = type;
    }
    if (ValueAfter(NextLine(text), "Serial number:", value)) head.serial = value;
    return head;
}

bool ReadFileHead(const std::string& hostPath, std::string& head) {
    head.clear();
    if (hostPath.empty()) return false;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return false;
    head.resize(kHeadLines * kLineMax);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

std::string ScannerDisplayText(const std::string& name, const std::string& serial) {
    std::string text = serial.empty() ? name : name + "   \b" + serial;
    CutTo(text, kScannerDisplayMax);
    return text;
}
