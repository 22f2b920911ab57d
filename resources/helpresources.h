// The built-in help file (resources/help/corvane.hlp), registered as the built-in file
// CORVANE.HLP: the "Help" page and a page for every main-menu entry and tool button. A new
// instrument directory starts with it in its help directory.
#pragma once
#include "System/binfile.h"

// The built-in corvane.hlp (never null once linked).
const BuiltinFile* BuiltinHelpFile();
