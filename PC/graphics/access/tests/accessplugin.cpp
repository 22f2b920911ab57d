// A small automation plug-in: it reaches the operator-access functions only through the
// program's exported symbols, resolved when it is loaded.
#include <dlfcn.h>

#include "PC/automation/accessexports.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT int AccessPluginQuery(int which) { return AdminPasswordQuery(which) ? 1 : 0; }
PLUGIN_EXPORT int AccessPluginControl() { return AdminPasswordControl() ? 1 : 0; }
PLUGIN_EXPORT int AccessPluginService() { return ServicePasswordQuery() ? 1 : 0; }

// What a plug-in finds under a name in the program (null when the program does not export it).
PLUGIN_EXPORT void* AccessPluginLookup(const char* name) { return ::dlsym(RTLD_DEFAULT, name); }
