// The virtual controller as the developer tools' tests use it: the driver in use, opened, its
// dual-port RAM mapped and a sample period of 25.6 µs in register 518 (the ramps and waits
// compute with it); and taken away again.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "PC/hardware/dsplink.h"
#include "sim/controller/simcontroller.h"

inline void OpenTestController(const std::shared_ptr<sim::SimController>& controller) {
    DspLoSetDriver(controller);
    ASSERT_TRUE(DspLoOpen());
    DspLoMapDualPort(nullptr);
    controller->SetRegisterWord(518, 256 << 8);
}

inline void CloseTestController() {
    if (DspLoIsOpen()) DspLoClose();
    DspLoSetDriver(nullptr);
}
