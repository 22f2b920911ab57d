// A memory display with a drawing device over a picture in which every pixel differs from its
// neighbours, so that a cursor that leaves anything behind shows in a comparison.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/memorydisplaytest.h"
#include "PC/offline/cursors/grcursor.h"
#include "System/panelstate.h"

class CursorTest : public MemoryDisplayTest {
protected:
    CursorTest() : MemoryDisplayTest("cursors.pan") {}
    void SetUp() override {
        MemoryDisplayTest::SetUp();
        GrCursor::ResetMoveCarries();
        SetGwinListActive(false);
    }
    void TearDown() override {
        SetGwinListActive(false);
        MemoryDisplayTest::TearDown();
    }
};
