// Without a window system (no application object) the monitor never comes up: the start answers
// 0, the link stays closed and the setters only store.
#include <gtest/gtest.h>

#include "System/action.h"
#include "System/heap.h"
#include "tools/Pellix/monitorlink.h"

TEST(PellixHeadless, NoWindowSystemAnswersZeroAndTheLinkStaysClosed) {
    heap::Init();
    Win32CFunction* init = NewWin32CFunctionOf<int(int)>(
        nullptr, PELLIX_LIBRARY, "MonitorInitThread", 0, acInt, kActionTagList);
    Win32CFunction* kill = NewWin32CFunctionOf<int()>(nullptr, PELLIX_LIBRARY, "MonitorKillThread",
                                                      0, acInt, kActionTagList);
    Win32CFunction* setValue = NewWin32CFunctionOf<void(double, int)>(
        nullptr, PELLIX_LIBRARY, "SetValue", 0, acNone, kActionTagList);
    Win32CFunction* getValue = NewWin32CFunctionOf<double(int)>(nullptr, PELLIX_LIBRARY, "GetValue",
                                                                0, acDouble, kActionTagList);
    ASSERT_TRUE(init && kill && setValue && getValue);
    EXPECT_EQ(ActionCall(init, 2).AsInt(), 0);
    EXPECT_EQ(ActionCall(kill).AsInt(), 0);
    ActionCall(setValue, 7.25, 1);
    EXPECT_EQ(ActionCall(getValue, 1).AsDouble(), 7.25);
    delete init;
    delete kill;
    delete setValue;
    delete getValue;

    OpenMonitor("HF Current", 1, PELLIX_LIBRARY);
    ASSERT_NE(TheMonitor(), nullptr);
    EXPECT_FALSE(TheMonitor()->IsOpen());
    CloseMonitor();
    EXPECT_EQ(TheMonitor(), nullptr);
}
