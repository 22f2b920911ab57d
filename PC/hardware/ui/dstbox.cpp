#include "PC/hardware/ui/dstbox.h"
