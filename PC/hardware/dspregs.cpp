#include "PC/hardware/dspregs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "System/fatal.h"

namespace {

struct RegisterEntry {
    const char* name;
    int width;
    bool isUnsigned;
};

// Registers 1024-1118, in number order.
constexpr RegisterEntry kNamed[] = {
    {"Command", 24, false},     {"Wait", 24, false},        {"SPMFbChan", 16, false},
    {"SPMFbSet", 16, false},    {"SPMFbLut", 24, false},    {"SPMFbIgain", 16, false},
    {"SPMFbPgain", 16, false},  {"SPMFbSgain", 16, false},  {"SPMFbAccum", 16, false},
    {"DDS24", 32, true},        {"DDS24LSB", 16, true},     {"Chan0reg", 16, false},
    {"Chan1reg", 16, false},    {"Chan2reg", 16, false},    {"In1Mux", 16, false},
    {"LinXFbSet", 16, false},   {"LinYFbSet", 16, false},   {"LinZFbSet", 16, false},
    {"Zmod", 16, false},        {"Phase0", 16, false},      {"Phase1", 16, false},
    {"Mode0", 16, true},        {"Mode1", 16, true},        {"Freq0", 32, true},
    {"Freq0LSB", 16, true},     {"Freq1", 32, true},        {"Freq1LSB", 16, true},
    {"GenOut0", 16, true},      {"GenOut1", 16, true},      {"GenOut2", 16, true},
    {"GenOut3", 16, true},      {"Gain0", 16, true},        {"Gain1", 16, true},
    {"Gain2", 16, true},        {"Gain3", 16, true},        {"MDAC0", 16, true},
    {"MDAC1", 16, true},        {"MDAC2", 16, true},        {"MDAC3", 16, true},
    {"MDAC4", 16, true},        {"MDAC5", 16, true},        {"MDAC6", 16, true},
    {"MDAC7", 16, true},        {"DAC0", 16, false},        {"DAC1", 16, false},
    {"DAC2", 16, false},        {"DAC3", 16, false},        {"DAC4", 16, false},
    {"DAC5", 16, false},        {"DAC6", 16, false},        {"DAC7", 16, false},
    {"Mux0", 16, true},         {"Mux1", 16, true},         {"Mux2", 16, true},
    {"Mux3", 16, true},         {"Mux4", 16, true},         {"Mux5", 16, true},
    {"Mux6", 16, true},         {"Mux7", 16, true},         {"Mux8", 16, true},
    {"Mux9", 16, true},         {"Mux10", 16, true},        {"Mux11", 16, true},
    {"Mux12", 16, true},        {"Mux13", 16, true},        {"Mux14", 16, true},
    {"Mux15", 16, true},        {"VMux0", 16, true},        {"VMux1", 16, true},
    {"VMux2", 16, true},        {"VMux3", 16, true},        {"SamplePer0", 16, true},
    {"SamplePer1", 16, true},   {"FilterFreq0", 16, true},  {"FilterFreq1", 16, true},
    {"Filter00", 32, true},     {"Filter00LSB", 16, false}, {"Filter01", 32, false},
    {"Filter01LSB", 16, false}, {"Filter02", 32, false},    {"Filter02LSB", 16, false},
    {"Filter03", 32, false},    {"Filter03LSB", 16, false}, {"Filter04", 32, false},
    {"Filter04LSB", 16, false}, {"Filter10", 32, true},     {"Filter10LSB", 16, false},
    {"Filter11", 32, false},    {"Filter11LSB", 16, false}, {"Filter12", 32, false},
    {"Filter12LSB", 16, false}, {"Filter13", 32, false},    {"Filter13LSB", 16, false},
    {"Filter14", 32, false},    {"Filter14LSB", 16, false},
};
constexpr int kNamedFirst = 1024;
constexpr int kNamedCount = static_cast<int>(std::size(kNamed));
static_assert(kNamedCount == 95);

const RegisterEntry* Named(int number) {
    if (number < kNamedFirst || number >= kNamedFirst + kNamedCount) return nullptr;
    return &kNamed[number - kNamedFirst];
}

constexpr const char* kSequenceNames[] = {"Immediate", "Program", "Main", "Interleave"};
constexpr const char* kLutNames[] = {"",        "Abs.lut", "Alog.lut", "Aboost.lut",
                                     "Lin.lut", "Log.lut", "KOVA.lut"};

std::int32_t Clamp32(double d) {
    // Keeps the conversion defined; DspLimitWord narrows further.
    if (std::isnan(d)) return 0;
    d = std::clamp(d, -2147483648.0, 2147483647.0);
    return static_cast<std::int32_t>(d);
}

}  // namespace

int DspRegisterWidth(int number) {
    const RegisterEntry* entry = Named(number);
    return entry ? entry->width : 16;
}

bool DspRegisterSigned(int number) {
    if (const RegisterEntry* entry = Named(number)) return !entry->isUnsigned;
    switch (number) {
    case 258:
    case 516:
    case 518:
    case 519:
    case 520:
    case 530:
    case 531:
    case 534: return false;
    default: return true;
    }
}

int DspRegisterByName(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kNamedCount; ++i)
        if (std::strcmp(kNamed[i].name, name) == 0) return kNamedFirst + i;
    return 0;
}

const char* DspRegisterName(int number) {
    const RegisterEntry* entry = Named(number);
    return entry ? entry->name : "";
}

const char* DspSequenceName(int number) {
    if (number < kDspSeqImmediate || number > kDspSeqInterleave) return "";
    return kSequenceNames[number - kDspSeqImmediate];
}

int DspLutIndex(const char* name) {
    if (!name) return 0;
    for (int i = 1; i <= kDspLutCount; ++i)
        if (std::strcmp(kLutNames[i], name) == 0) return i;
    return 0;
}

const char* DspLutName(int index) {
    if (index < 0 || index > kDspLutCount) return "";
    return kLutNames[index];
}

int DspRegisterDualPortOffset(int number) {
    if (number >= 256 && number <= 263) return 0x1F70 + 2 * (number - 256);
    if (number >= 512 && number <= 543) return 0x1F80 + 2 * (number - 512);
    if (number >= 1024 && number <= 1118) return 0x1E00 + 2 * (number - 1024);
    return -1;
}

std::int32_t DspLimitWord(int number, std::int32_t word) {
    if (DspRegisterWidth(number - 1) == 32) return word;
    if (DspRegisterSigned(number)) return std::clamp(word, kDspWordMin, kDspWordMax);
    return std::clamp(word, 0, kDspWordMaxUnsigned);
}

std::int32_t DspRegisterWord(int number, std::int32_t value) {
    std::int32_t word;
    switch (DspRegisterWidth(number)) {
    case 16: word = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8); break;
    case 24: word = value; break;
    case 32: word = value >> 8; break;
    default: sys_abort("DSP failure");
    }
    return DspLimitWord(number, word);
}

std::int32_t DspRegisterWordUnsigned(int number, std::int32_t value) {
    if (DspRegisterWidth(number) == 32)
        return DspLimitWord(number,
                            static_cast<std::int32_t>(static_cast<std::uint32_t>(value) >> 8));
    return DspRegisterWord(number, value);
}

std::int32_t DspRegisterWordFromReal(int number, double x) {
    double d;
    switch (DspRegisterWidth(number)) {
    case 16: d = std::floor(x * 256 + 0.5); break;
    case 24: d = std::floor(x + 0.5); break;
    case 32: d = std::floor(x / 256 + 0.5); break;
    default: sys_abort("DSP failure");
    }
    return DspLimitWord(number, Clamp32(d));
}

std::uint16_t DualPortDebouncedRead(const std::function<std::uint16_t()>& read) {
    std::array<std::uint16_t, 6> r{};
    r[0] = read();
    for (int i = 1; i < 6; ++i) {
        r[i] = read();
        if (r[i] == r[i - 1]) return r[i];
    }
    std::array<std::int16_t, 5> m = {
        static_cast<std::int16_t>(r[0]), static_cast<std::int16_t>(r[1]),
        static_cast<std::int16_t>(r[2]), static_cast<std::int16_t>(r[3]),
        static_cast<std::int16_t>(r[5])};
    std::sort(m.begin(), m.end());
    return static_cast<std::uint16_t>(m[2]);
}

std::vector<std::int32_t> DspLutLogTable() {
    std::vector<std::int32_t> h(8192, 0);
    for (int i = 1; i < 8192; ++i)
        h[i] = static_cast<std::int32_t>(std::log(static_cast<double>(i)) * 131072.0);
    return h;
}

void DspBuildLookupTable(int index, const std::vector<std::int32_t>& h,
                         std::vector<std::int32_t>& t) {
    t.assign(kDspLutEntries, 0);
    switch (index) {
    case 1:
        for (int i = 0; i < 8192; ++i) t[i] = t[16383 - i] = i * 1024;
        break;
    case 2:
    case 3:
        for (int i = 0; i < 8192; ++i) t[i] = t[16383 - i] = h[i];
        break;
    case 4:
        for (int i = 0; i < kDspLutEntries; ++i) t[i] = i * 1024;
        break;
    case 5:
        for (int i = 0; i < 8192; ++i) {
            const int k = (2 * i + 8192) % kDspLutEntries;
            t[k] = h[i];
            // The last pair has no h(8192); its odd entry is set below.
            if (i + 1 < 8192) t[k + 1] = (h[i] + h[i + 1]) >> 1;
        }
        t[8191] = h[8191];
        break;
    case 6:
        for (int i = 0; i < 8192; ++i) {
            t[i] = h[i];
            t[16383 - i] = -h[i];
        }
        break;
    default: break;
    }
}

std::uint32_t DspImageWord(const void* data, std::size_t i) {
    const auto* p = static_cast<const unsigned char*>(data) + 3 * i;
    return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

const char* DspCheckImage(const void* data, std::size_t size) {
    if (size % 3 != 0 || size == 0) return "Bad dsp.bin";
    const std::size_t words = size / 3;
    std::uint32_t x = 0;
    for (std::size_t i = 0; i + 1 < words; ++i) x ^= DspImageWord(data, i);
    if ((x & 0xFFFFFF) != DspImageWord(data, words - 1)) return "Bad dsp.bin (2)";
    return nullptr;
}
