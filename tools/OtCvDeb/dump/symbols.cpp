#include "tools/OtCvDeb/dump/symbols.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kPublics = "Publics by Value";
constexpr std::string_view kSegment = "0001:";
constexpr std::string_view kAnchor = "_base_registration";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Past the next line end (CR LF or LF); npos when there is none.
std::size_t PastLineEnd(std::string_view text, std::size_t pos) {
    const std::size_t lf = text.find('\n', pos);
    return lf == std::string_view::npos ? lf : lf + 1;
}

}  // namespace

std::string SymbolTable::MapPathFor(const std::string& programPath) {
    const std::size_t n = programPath.size();
    if (n >= 4) {
        std::string ext = programPath.substr(n - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".exe") return programPath.substr(0, n - 3) + "map";
    }
    return programPath + ".map";
}

bool SymbolTable::ReadMapFile(const std::string& programPath, std::uint32_t baseRegistration) {
    std::lock_guard<std::recursive_mutex> l(lock_);
    ReleaseSymbols();
    std::ifstream in(MapPathFor(programPath), std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    return LoadMapText(std::move(text), baseRegistration);
}

bool SymbolTable::LoadMapText(std::string text, std::uint32_t baseRegistration) {
    std::lock_guard<std::recursive_mutex> l(lock_);
    ReleaseSymbols();
    text_ = std::move(text);
    const std::string_view t(text_);

    std::size_t pos = t.find(kPublics);
    if (pos == std::string_view::npos) {
        ReleaseSymbols();
        return false;
    }
    // The heading's own line end, then the blank line.
    for (int i = 0; i < 2 && pos != std::string_view::npos; ++i) pos = PastLineEnd(t, pos);

    std::vector<Entry> entries;
    while (pos != std::string_view::npos && pos < t.size()) {
        std::size_t p = pos;
        while (p < t.size() && IsBlank(t[p])) ++p;
        if (t.substr(p, kSegment.size()) != kSegment) break;
        p += kSegment.size();
        std::uint32_t address = 0;
        const std::size_t digits = p;
        for (int v; p < t.size() && (v = HexValue(t[p])) >= 0; ++p)
            address = (address << 4) | static_cast<std::uint32_t>(v);
        if (p == digits) break;
        while (p < t.size() && IsBlank(t[p])) ++p;
        const std::size_t nameStart = p;
        while (p < t.size() && !IsBlank(t[p]) && t[p] != '\r' && t[p] != '\n') ++p;
        if (p > nameStart)
            entries.push_back(Entry{address, static_cast<std::uint32_t>(nameStart),
                                    static_cast<std::uint32_t>(p - nameStart)});
        pos = PastLineEnd(t, p);
    }

    const auto anchor = std::find_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) { return NameOf(e) == kAnchor; });
    if (anchor == entries.end()) {
        ReleaseSymbols();
        return false;
    }
    const std::uint32_t delta = baseRegistration - anchor->address;
    for (Entry& e : entries) e.address += delta;
    // Relocation modulo 2^32 can wrap an image that straddles a 4 GiB boundary: keep the order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.address < b.address; });
    entries_ = std::move(entries);
    return true;
}

void SymbolTable::ReleaseSymbols() {
    std::lock_guard<std::recursive_mutex> l(lock_);
    entries_.clear();
    entries_.shrink_to_fit();
    text_.clear();
    text_.shrink_to_fit();
}

bool SymbolTable::Loaded() const {
    std::lock_guard<std::recursive_mutex> l(lock_);
    return !entries_.empty();
}

std::size_t SymbolTable::Count() const {
    std::lock_guard<std::recursive_mutex> l(lock_);
    return entries_.size();
}

std::optional<SymbolHit> SymbolTable::LookupSymbol(std::uint32_t address) const {
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (entries_.empty() || address < entries_.front().address ||
        address >= entries_.back().address)
        return std::nullopt;
    // The greatest entry not above the address.
    const auto it = std::upper_bound(entries_.begin(), entries_.end(), address,
                                     [](std::uint32_t a, const Entry& e) { return a < e.address; });
    const Entry& e = *std::prev(it);
    return SymbolHit{NameOf(e), address - e.address};
}

std::string SymbolTable::SymboliseText(std::string_view source) const {
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (entries_.empty()) return std::string(source);
    std::string out;
    out.reserve(source.size() + source.size() / 2);
    std::size_t i = 0;
    while (i < source.size()) {
        const std::size_t at = source.find('@', i);
        if (at == std::string_view::npos) {
            out.append(source.substr(i));
            break;
        }
        out.append(source.substr(i, at - i));
        std::size_t p = at + 1;
        std::uint32_t address = 0;  // the low 32 bits of a longer number
        for (int v; p < source.size() && (v = HexValue(source[p])) >= 0; ++p)
            address = (address << 4) | static_cast<std::uint32_t>(v);
        const std::string_view digits = source.substr(at + 1, p - at - 1);
        if (!digits.empty()) {
            if (const auto hit = LookupSymbol(address)) {
                out.append(hit->name);
                if (hit->distance != 0) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "+%X", hit->distance);
                    out.append(buf);
                }
            } else {
                out.append(digits);
            }
        }
        i = p;
    }
    return out;
}

std::size_t SymbolTable::PendingAddressStart(std::string_view piece) {
    const std::size_t at = piece.rfind('@');
    if (at == std::string_view::npos || piece.size() - at >= 9) return std::string_view::npos;
    return at;
}

SymbolTable& ServerSymbols() {
    static SymbolTable* table = new SymbolTable();  // never destroyed: threads may still use it
    return *table;
}
