// Quill: the process entry runs first (heaps, fault handling, the core thread), then the shell.
#include "Quill/shell.h"
#include "PC/core/coremain.h"
#include "System/debserver.h"
#include "System/sysman.h"

int main(int argc, char** argv) {
    // Until the debug server exists, its console text shows on standard error.
    DebugSink::SetEcho(true);
    SetCoreMain(&CoreMain);
    ProcessEntry();
    return RunShell(argc, argv);
}
