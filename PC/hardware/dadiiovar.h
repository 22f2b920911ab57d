// The variants of the input and output element that particular signals need: attenuators,
// mutually exclusive inputs, switched signals, the feedback gains and the meter inputs.
#pragma once
#include "PC/hardware/dadiio.h"

// The factory for kinds 6..9: the class by soft id, or by the attenuation modifier.
DadiElt* DadiIoFactory(const char* name, int kind, int soft, int modifier);
