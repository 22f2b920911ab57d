// The controller's register model: register numbers, widths and signedness, names, the
// conversion of values to 24-bit DSP words, the debounced dual-port read, the feedback look-up
// tables and the firmware-image check. Nothing here talks to the controller.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The sequences the DSP runs register changes in.
constexpr int kDspSeqImmediate = 768;
constexpr int kDspSeqProgram = 769;
constexpr int kDspSeqMain = 770;
constexpr int kDspSeqInterleave = 771;

constexpr int kDspRegCommand = 1024;
constexpr int kDspRegWait = 1025;
constexpr int kDspRegSPMFbSet = 1027;
constexpr int kDspRegSPMFbLut = 1028;
constexpr int kDspRegSamplePer0 = 1095;
constexpr int kDspRegSamplePer1 = 1096;
constexpr int kDspRegFilterFreq0 = 1097;
constexpr int kDspRegFilterFreq1 = 1098;
constexpr int kDspRegSamplePeriod = 518;  // in units of 0.1 us

// Widest DSP words.
constexpr std::int32_t kDspWordMin = -0x800000;
constexpr std::int32_t kDspWordMax = 0x7FFFFF;
constexpr std::int32_t kDspWordMaxUnsigned = 0xFFFFFF;

// 16, 24 or 32 for 1024-1118; 16 for every other number.
int DspRegisterWidth(int number);
bool DspRegisterSigned(int number);
// 1024 + position in the name table, or 0 (exact, case-sensitive).
int DspRegisterByName(const char* name);
// The name of 1024-1118; "" for any other number.
const char* DspRegisterName(int number);
// "Immediate", "Program", "Main", "Interleave" for 768-771; "" otherwise.
const char* DspSequenceName(int number);
// Feedback look-up tables 1-6 by file name; 0 when unknown. Index 0 has an empty name.
int DspLutIndex(const char* name);
const char* DspLutName(int index);

// Byte offset of a register's 16-bit word in the dual-port RAM; -1 outside the three banks.
int DspRegisterDualPortOffset(int number);

// Value to DSP word by the register's width, then limited.
std::int32_t DspRegisterWord(int number, std::int32_t value);
std::int32_t DspRegisterWordUnsigned(int number, std::int32_t value);
std::int32_t DspRegisterWordFromReal(int number, double x);
// LSB registers (the register before is 32 bits wide) pass unchanged; others are clamped to
// the signed or unsigned 24-bit range.
std::int32_t DspLimitWord(int number, std::int32_t word);

// Reads a word that the DSP may be changing until two successive reads agree, at most six
// reads; without agreement the median of reads 1-4 and 6 (as signed 16-bit values).
std::uint16_t DualPortDebouncedRead(const std::function<std::uint16_t()>& read);

// The feedback look-up tables: 16384 DSP words each, index 1-6.
constexpr int kDspLutEntries = 16384;
constexpr int kDspLutCount = 6;
// h(0) = 0, h(i) = ln(i) * 131072 truncated, for i = 0..8191.
std::vector<std::int32_t> DspLutLogTable();
// Fills table `index` (1-6) from the log table.
void DspBuildLookupTable(int index, const std::vector<std::int32_t>& h,
                         std::vector<std::int32_t>& table);

// The firmware image: 3-byte little-endian words, the last the XOR of all the others over
// 24 bits. Returns null when good, else the fatal text ("Bad dsp.bin", "Bad dsp.bin (2)").
const char* DspCheckImage(const void* data, std::size_t size);
// Word i of the image (24 bits).
std::uint32_t DspImageWord(const void* data, std::size_t i);
