// The operator-access functions of the exported automation interface: plain C functions that
// plug-ins resolve by name from the program. Service access cannot be set from here: it is
// turned on only by the Service password typed in the core's own dialog.
#pragma once

#define ACCESS_EXPORT extern "C" __attribute__((visibility("default")))

// Asks for the Engineer password (which 0) or the Engineer or Technician password (which 1)
// until one matches (true) or the operator cancels (false).
ACCESS_EXPORT bool AdminPasswordQuery(int which);
// The "Access Control" window, modal; true.
ACCESS_EXPORT bool AdminPasswordControl();
// The "Service Access" password dialog; true when the Service password was given.
ACCESS_EXPORT bool ServicePasswordQuery();
