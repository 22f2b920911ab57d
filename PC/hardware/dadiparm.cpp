#include "PC/hardware/dadiparm.h"
