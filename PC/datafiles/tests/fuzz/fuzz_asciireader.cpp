// The ASCII import's header and value readers over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "PC/datafiles/asciiimport.h"
#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/toolkit/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        InstallScanListKinds();
        InstallScannerListKinds();
        InstallDataListKinds();
        DataFileLayerInit();
        SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return true; });
        return true;
    }();
    (void)installed;
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (in == nullptr) return 0;
    filehand handle;
    handle.Clear();
    AsciiImport job;
    if (job.ReadHeader(handle, in)) job.ReadData(handle, in);
    handle.Close();
    std::fclose(in);
    // The value parser alone, with the text as one window.
    static std::int16_t out[4096];
    ParseValues(out, sizeof out, reinterpret_cast<const char*>(data), size, 2, size % 2 == 0);
    return 0;
}
