#include "PC/stage/headmotor.h"

HeadMotor* Cmotor = nullptr;
