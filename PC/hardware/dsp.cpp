#include "PC/hardware/dsp.h"
#include "PC/hardware/dspfilter.h"
#include "PC/hardware/dspscan.h"

#include <cstring>
#include <string>

#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "System/binfile.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/servicetrace.h"

std::int32_t DspControllerGeneration = 0;

const char* const DspModelNames[kDspModelNameCount] = {
    "Corvane I", "Corvane IIIa", "Corvane II", "Corvane III+", "Corvane IV",
};

namespace {

const char* currentModelName = "Corvane";
int currentModelIndex = -1;

constexpr const char* kIdPrefix = "Corvane G03 SPM";

void BusyCount(int n) {
    for (int i = 0; i < n; ++i) asm volatile("");
}

}  // namespace

const char* DspModelName() { return currentModelName; }
int DspModelNameIndex() { return currentModelIndex; }

DspIdentity DspIdentityFromText(const char* text, bool boardVariant) {
    const std::size_t at = std::strlen(kIdPrefix);
    const std::size_t length = text ? strnlen(text, at + 2) : 0;
    const char c = length > at ? text[at] : '\0';
    const char d = length > at + 1 ? text[at + 1] : '\0';
    if (c == '4') return {4, 4};
    if (d == '+') return {3, 3};
    if (c == 'a') return {3, 1};
    if (boardVariant) return {2, 2};
    return {1, 0};
}

void DspIdentify() {
    std::uint32_t address = 0;
    const bool variant = DspLoMapDualPort(&address);
    // The identification text lies at the start of the RAM, two characters per word.
    char text[64] = {};
    volatile std::uint16_t* ram = DspLoDualPort();
    const std::size_t words =
        ram ? std::min<std::size_t>(DspLoDualPortWords(), (sizeof text - 1) / 2) : 0;
    for (std::size_t i = 0; i < words; ++i) {
        const std::uint16_t w = ram[i];
        text[2 * i] = static_cast<char>(w & 0xFF);
        text[2 * i + 1] = static_cast<char>(w >> 8);
    }
    const DspIdentity id = DspIdentityFromText(text, variant);
    DspControllerGeneration = id.generation;
    currentModelIndex = id.nameIndex;
    currentModelName = DspModelNames[id.nameIndex];
    Debug(dtDSP, "DspIdentify: generation %d, model %s\n", id.generation, currentModelName);
    if (id.generation == 1) {
        DspSendWord(10);
        DspSendWord(1);
    }
}

void DspLoadLookupTable(int index, const std::vector<std::int32_t>& table) {
    DspSendWord(1);
    DspSendWord(static_cast<std::uint32_t>(index));
    DspSendWords(reinterpret_cast<const std::uint32_t*>(table.data()),
                 static_cast<int>(table.size()));
    DspCommand ack;
    ack.Expect(0x200);
}

void DspLoadLookupTables() {
    const std::vector<std::int32_t> h = DspLutLogTable();
    std::vector<std::int32_t> table;
    for (int index = 1; index <= kDspLutCount; ++index) {
        // Table 3 is sent from the buffer of table 2.
        if (index != 3) DspBuildLookupTable(index, h, table);
        DspLoadLookupTable(index, table);
    }
}

bool DspStartup() {
    if (!DspLoOpen()) return false;
    BinFile image("dsp.bin");
    image.Load();
    if (!image.Data()) sys_abort("Missing dsp.bin");
    const std::size_t size = image.Size();
    if (const char* error = DspCheckImage(image.Data(), size)) sys_abort(error);
    const BuiltinFile* builtin = FindBuiltinFile("dsp.bin");
    const bool isBuiltin =
        builtin && builtin->size == size && std::memcmp(builtin->data, image.Data(), size) == 0;
    Debug(dtDSP, "DspStartup: %s dsp.bin, %zu bytes\n", isBuiltin ? "built-in" : "local", size);

    DspSetTimeout(30);
    DspSetLine(776, 1);
    BusyCount(100);
    DspSetLine(776, 0);
    BusyCount(100);

    const std::size_t count = size / 3 - 1;
    std::vector<std::uint32_t> words(count);
    for (std::size_t i = 0; i < count; ++i) words[i] = DspImageWord(image.Data(), i);
    DspDownloadWords(words.data(), static_cast<int>(count));
    if ((DspReadWord() & 0xFFFFFF) != 0xAA0000) {
        Debug(dtDSP, "DspStartup: the DSP did not answer the download\n");
        return false;
    }

    DspClearSequenceRecords();
    for (int reg = 512; reg <= 543; ++reg) DspSetRegisterAttribute(reg, 0);
    for (int reg : {530, 531, 534, 516, 518, 520}) DspSetRegisterAttribute(reg, 1);
    DspSync();
    DspSetRegister(518, 256);
    DspSetRegister(516, 0);
    DspLoadLookupTables();
    DspIdentify();
    // The scan starts from a fresh state; filter changes carry their coefficients from now on.
    DspScanReset();
    DspInstallFilterUpdate();
    return true;
}

bool DownloadDspFirmware() {
    TraceServiceCall("DownloadDspFirmware");
    return DspStartup();
}

int ControllerClass() { return DspControllerGeneration; }

void IdentifyController() {
    TraceServiceCall("IdentifyController");
    if (DspLoIsOpen()) DspIdentify();
}

void SetControllerClass(int controllerClass) {
    DspControllerGeneration = controllerClass >= 0 && controllerClass <= 4 ? controllerClass : 0;
}
