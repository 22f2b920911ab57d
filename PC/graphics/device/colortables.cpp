#include "PC/graphics/device/colortables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "PC/graphics/device/grdevice.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/safefile.h"
#include "System/servicetrace.h"

ColorTables* colorTables = nullptr;

namespace {

constexpr char kFileError[] = "File error in color.par";

// The contrast factors for contrast -10 to 10.
constexpr double kContrastFactor[21] = {0.1,  0.16, 0.21, 0.27, 0.34, 0.42, 0.52,
                                        0.62, 0.73, 0.85, 1.0,  1.14, 1.3,  1.44,
                                        1.6,  1.79, 2.0,  2.24, 2.5,  2.74, 3.0};

// The ten bands of table 3: red, green, blue.
constexpr std::uint8_t kBands[10][3] = {{210, 0, 20},  {210, 84, 0},  {210, 168, 0}, {152, 210, 0},
                                        {0, 180, 0},   {0, 131, 210}, {0, 73, 210},  {162, 0, 210},
                                        {210, 0, 189}, {210, 0, 89}};

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A scan over the bytes read that never passes their end.
class Scan {
public:
    Scan(const char* data, std::size_t size) : p_(data), end_(data + size) {}
    bool AtEnd() const { return p_ >= end_; }
    // Skips forward to the first byte that meets the test; false when none is left.
    template <class Test>
    bool SkipTo(Test test) {
        while (p_ < end_ && !test(*p_)) ++p_;
        return p_ < end_;
    }
    template <class Test>
    void SkipWhile(Test test) {
        while (p_ < end_ && test(*p_)) ++p_;
    }
    // A number as atoi reads it (optional sign, decimal digits), kept as its low 16 bits.
    std::int16_t Number() {
        bool negative = false;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) negative = *p_++ == '-';
        std::int64_t value = 0;
        for (; p_ < end_ && IsDigit(*p_); ++p_)
            value = std::min<std::int64_t>(value * 10 + (*p_ - '0'), 1LL << 40);
        if (negative) value = -value;
        return static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFF));
    }
    std::size_t Offset(const char* start) const { return static_cast<std::size_t>(p_ - start); }

private:
    const char* p_;
    const char* end_;
};

}  // namespace

bool ParseColorPar(const char* data, std::size_t size, ColorFileTables& tables, std::string* why) {
    Scan scan(data, size);
    auto fail = [&](int table, const char* what) {
        if (why) {
            char text[120];
            std::snprintf(text, sizeof text, "table %d of %d: %s at byte %zu", table + 1,
                          kFileTableCount, what, scan.Offset(data));
            *why = text;
        }
        return false;
    };
    for (int t = 0; t < kFileTableCount; ++t) {
        if (!scan.SkipTo(IsLetter)) return fail(t, "no table heading");
        if (!scan.SkipTo(IsDigit)) return fail(t, "no table number");
        scan.SkipWhile(IsDigit);
        for (std::size_t v = 0; v < tables[t].size(); ++v) {
            scan.SkipWhile(IsSpace);
            if (scan.AtEnd()) return fail(t, "the file ends before its 720 values");
            tables[t][v] = scan.Number();
            scan.SkipTo(IsSpace);
        }
    }
    return true;
}

std::string FormatColorPar(const ColorFileTables& tables) {
    std::string text;
    text.reserve(64000);
    char line[64];
    for (int t = 0; t < kFileTableCount; ++t) {
        std::snprintf(line, sizeof line, "\r\n\r\nColor Table %d\r\n\r\n", t + kFirstFileTable);
        text += line;
        for (int e = 0; e < kColorEntries; ++e) {
            std::snprintf(line, sizeof line, "%d %d %d\r\n", tables[t][e * 3], tables[t][e * 3 + 1],
                          tables[t][e * 3 + 2]);
            text += line;
        }
    }
    text += '\x1A';
    return text;
}

ColorTables::ColorTables(const FileName& file) : file_(file) {
    TraceServiceCall("ColorTables::ColorTables");
    Read();
}

ColorTables::~ColorTables() {
    TraceServiceCall("ColorTables::~ColorTables");
    Write();
    if (colorTables == this) colorTables = nullptr;
}

void ColorTables::Read() {
    const std::string path = file_.HostPath();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        openFailed_ = true;
        return;
    }
    openFailed_ = false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Debug("ColorTables: %s could not be read\n", path.c_str());
        sys_abort(kFileError);
    }
    std::string why;
    if (!ParseColorPar(bytes.data(), bytes.size(), fileTables_, &why)) {
        Debug("ColorTables: %s: %s\n", file_.FullPath(), why.c_str());
        sys_abort(kFileError);
    }
    table_ = 0;
    contrast_ = 6;
    offset_ = 0;
}

// The old file is replaced only by a complete new one; a failure leaves it as it was and the
// shutdown goes on to save the other settings.
bool ColorTables::Write() {
    const std::string path = file_.HostPath();
    if (FileSizeOf(path.c_str()) < 0) {
        Debug("%s: %s is gone; the colour tables are not written\n", kFileError, file_.FullPath());
        return false;
    }
    const std::string text = FormatColorPar(fileTables_);
    const FilePart parts[] = {{text.data(), 0, static_cast<std::uint32_t>(text.size())},
                              {nullptr, 0, 0}};
    if (!SafeWriteFile(path.c_str(), parts, 0)) {
        Debug("%s: %s could not be written; it keeps its earlier tables\n", kFileError,
              file_.FullPath());
        return false;
    }
    return true;
}

void ColorTables::Select(std::int16_t table, std::int16_t contrast, std::int16_t offset) {
    table_ = table;
    contrast_ = contrast;
    offset_ = offset;
    if (table >= kFirstFileTable && table <= kLastColorTable) {
        CopyFileTable(table);
    } else {
        BuildBuiltIn(table);
    }
    ApplyContrast(contrast);
    ApplyOffset(offset);
    if (!grDevice) return;
    grDevice->SetFixedGraphicColors();
    LoadPalette();
    grDevice->InvalidateAll();
}

void ColorTables::Reapply() {
    ApplyContrast(contrast_);
    ApplyOffset(offset_);
    LoadPalette();
}

void ColorTables::LoadPalette() {
    if (!grDevice) return;
    for (int i = 0; i < kColorEntries; ++i)
        grDevice->SetPaletteEntry(
            i, RGBColor{current_[i * 3], current_[i * 3 + 1], current_[i * 3 + 2]});
}

void ColorTables::GetFileChannel(int table, std::int16_t* destination, int component) const {
    if (table < kFirstFileTable || table > kLastColorTable || component < 0 || component > 2)
        return;
    const ColorFileTable& t = fileTables_[table - kFirstFileTable];
    for (int i = 0; i < kColorEntries; ++i) destination[i] = t[i * 3 + component];
}

void ColorTables::SetFileChannel(int table, const std::int16_t* source, int component) {
    if (table != table_) Reselect();
    if (table < kFirstFileTable || table > kLastColorTable || component < 0 || component > 2)
        return;
    ColorFileTable& t = fileTables_[table - kFirstFileTable];
    for (int i = 0; i < kColorEntries; ++i) t[i * 3 + component] = source[i];
}

void ColorTables::GetCurrentChannel(std::int16_t* destination, int component) const {
    if (component < 0 || component > 2) return;
    for (int i = 0; i < kColorEntries; ++i) destination[i] = current_[i * 3 + component];
}

void ColorTables::SetCurrentChannel(const std::int16_t* source, int component) {
    if (component < 0 || component > 2) return;
    for (int i = 0; i < kColorEntries; ++i)
        current_[i * 3 + component] = static_cast<std::uint8_t>(source[i] & 0xFF);
}

void ColorTables::CopyFileTable(int table) {
    if (table < kFirstFileTable || table > kLastColorTable) return;
    const ColorFileTable& t = fileTables_[table - kFirstFileTable];
    for (std::size_t i = 0; i < current_.size(); ++i)
        current_[i] = static_cast<std::uint8_t>(t[i] & 0xFF);
}

void ColorTables::BuildBuiltIn(int table) {
    auto set = [this](int i, double r, double g, double b) {
        current_[i * 3] = static_cast<std::uint8_t>(static_cast<int>(r));
        current_[i * 3 + 1] = static_cast<std::uint8_t>(static_cast<int>(g));
        current_[i * 3 + 2] = static_cast<std::uint8_t>(static_cast<int>(b));
    };
    for (int i = 0; i < kColorEntries; ++i) {
        // Tables 1 and 2: a rising ramp (the blue of 1, the red of 2) with green and the other
        // channel coming in later.
        const double ramp = std::trunc(60 + 0.7 * i);
        const double green = i <= 80 ? 0 : std::trunc(2.2 * (std::min(i, 159) - 80));
        const double late = i <= 160 ? 0 : std::trunc(2.2 * (i - 160));
        switch (table) {
        case 0: {
            const double v = std::trunc(std::exp(3.4 + 0.0086693 * i));
            set(i, v, v, v);
            break;
        }
        case 1: set(i, late, green, ramp); break;
        case 2: set(i, ramp, green, late); break;
        case 3: {
            const std::uint8_t* band = kBands[i / 24];
            set(i, band[0], band[1], band[2]);
            break;
        }
        default: return;
        }
    }
}

void ColorTables::ApplyContrast(int contrast) {
    if (contrast == 0 || contrast < -10 || contrast > 10) return;
    const double factor = kContrastFactor[contrast + 10];
    int width = kColorEntries, start = 0, source = 0;
    if (factor > 1) {
        width = static_cast<int>(kColorEntries / factor) & ~1;
        start = (kColorEntries - width) / 2;
    } else {
        source = static_cast<int>((1 - factor) * 120);
    }
    const int step = static_cast<int>(factor * 128);
    for (int c = 0; c < 3; ++c) {
        int s[kColorEntries];
        for (int i = 0; i < kColorEntries; ++i) s[i] = current_[i * 3 + c];
        auto put = [&](int i, int v) { current_[i * 3 + c] = static_cast<std::uint8_t>(v); };
        for (int i = 0; i <= start; ++i) put(i, s[source]);
        for (int i = start + 1; i <= start + width - 1; ++i) {
            const int k = step * (i - start);
            const int q = (k + 127) / 128;
            const int p = std::min(source + q, kColorEntries - 1);
            const int f = k - (q - 1) * 128;
            put(i, s[p - 1] + ((s[p] - s[p - 1]) * f >> 7));
        }
        for (int i = start + width; i < kColorEntries; ++i) put(i, s[kColorEntries - 1]);
    }
}

void ColorTables::ApplyOffset(int offset) {
    auto copy = [this](int to, int from) {
        for (int c = 0; c < 3; ++c) current_[to * 3 + c] = current_[from * 3 + c];
    };
    if (offset >= 0) {
        for (int i = 0; i < kColorEntries; ++i) copy(i, std::min(i + offset, kColorEntries - 1));
    } else {
        for (int i = kColorEntries - 1; i >= 0; --i) copy(i, std::max(i + offset, 0));
    }
}
