#include "PC/hardware/comport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "System/debug.h"
#include "platform/serial/simline.h"

namespace {

std::string debugLog;

int CaptureDebug(DebugType type, const char* format, va_list args) {
    if (type != dtSerial) return 0;
    char text[512];
    int n = std::vsnprintf(text, sizeof text, format, args);
    debugLog += text;
    return n;
}

// Queued transfer routines, run when the test says so (the I/O thread's turn).
std::vector<std::pair<void (*)(std::uintptr_t), std::uintptr_t>> queued;
void QueueForLater(void (*routine)(std::uintptr_t), std::uintptr_t value) {
    queued.emplace_back(routine, value);
}
void RunQueued() {
    auto calls = std::move(queued);
    queued.clear();
    for (auto& [routine, value] : calls) routine(value);
}

// COM3 and COM4 are simulated lines; the test holds the far end of each.
class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        debugLog.clear();
        DebugFilterSet(dtSerial, true);
        SetDebugOutputHook(CaptureDebug);
        ComLoSetTable(serial::ComTable());
        for (int com : {3, 4}) {
            serial::SetComPortFactory(com, [this, com](uint32_t&) -> std::unique_ptr<serial::Port> {
                auto [near, far] = serial::MakeSimLine();
                if (nextFault) near->FailNext(serial::SimPort::Op::SetLine, nextFault);
                nearEnd[com] = near.get();
                farEnd[com] = std::move(far);
                return std::move(near);
            });
        }
    }
    void TearDown() override {
        serial::ClearComPortFactories();
        SetDebugOutputHook(nullptr);
        ComLoSetIoQueue(nullptr);
        queued.clear();
    }
    std::string ReadFar(int com) {
        char buf[256];
        uint32_t got = 0;
        serial::Timeouts t;
        t.readInterval = serial::MaxDword;
        farEnd[com]->SetTimeouts(t);
        farEnd[com]->Read(buf, sizeof buf, got);
        return std::string(buf, got);
    }
    void SendFar(int com, const std::string& text) {
        uint32_t put = 0;
        ASSERT_TRUE(farEnd[com]->Write(text.data(), static_cast<uint32_t>(text.size()), put));
    }

    uint32_t nextFault = 0;
    serial::SimPort* nearEnd[5] = {};
    std::unique_ptr<serial::SimPort> farEnd[5];
};

TEST_F(ComPortTest, FreshObjectIsClosedAndZeroed) {
    Win32Comm port;
    EXPECT_EQ(port.Handle(), nullptr);
    EXPECT_EQ(port.ComNumber(), 0);
    EXPECT_EQ(port.LastError(), 0u);
    EXPECT_EQ(port.RxErrorCode(), 0u);
    EXPECT_EQ(port.TxErrorCode(), 0u);
    EXPECT_FALSE(port.DTR());
    EXPECT_FALSE(port.RTS());
    EXPECT_TRUE(port.Reserved1());
    EXPECT_TRUE(port.Reserved2(0, 0));
}

TEST_F(ComPortTest, OpenAppliesLineTimeoutsAndDropsOutputs) {
    Win32Comm port;
    ASSERT_FALSE(port.Open(2, 19200, 'e', 7, 2, 0, 0, 0));
    EXPECT_EQ(port.ComNumber(), 3);
    EXPECT_EQ(port.Baud(), 19200);
    EXPECT_EQ(port.Parity(), 'e');
    EXPECT_EQ(port.WordSize(), 7);
    EXPECT_EQ(port.StopBits(), 2);
    serial::LineSettings line = nearEnd[3]->AppliedLine();
    EXPECT_EQ(line.baud, 19200u);
    EXPECT_EQ(line.byteSize, 7);
    EXPECT_EQ(line.parity, serial::EvenParity);
    EXPECT_EQ(line.stopBits, serial::TwoStopBits);
    serial::Timeouts t;
    port.Handle()->GetTimeouts(t);
    EXPECT_EQ(t.readInterval, serial::MaxDword);
    EXPECT_EQ(t.readTotalMultiplier, 0u);
    EXPECT_EQ(t.readTotalConstant, 0u);
    EXPECT_EQ(t.writeTotalMultiplier, 0u);
    EXPECT_EQ(t.writeTotalConstant, 1000u);
    EXPECT_FALSE(nearEnd[3]->DtrOn());
    EXPECT_FALSE(nearEnd[3]->RtsOn());
    EXPECT_EQ(debugLog, "");
}

TEST_F(ComPortTest, ParityAndStopBitsMapping) {
    struct Case {
        char parity;
        int stopBits;
        uint8_t wantParity;
        uint8_t wantStop;
    };
    const Case cases[] = {{'E', 1, serial::EvenParity, serial::OneStopBit},
                          {'O', 2, serial::OddParity, serial::TwoStopBits},
                          {'o', 0, serial::OddParity, serial::OneStopBit},
                          {'N', 3, serial::NoParity, serial::OneStopBit},
                          {'M', 1, serial::NoParity, serial::OneStopBit},
                          {'S', 1, serial::NoParity, serial::OneStopBit}};
    for (const Case& c : cases) {
        Win32Comm port;
        ASSERT_FALSE(port.Open(2, 9600, c.parity, 8, c.stopBits, 0, 0, 0)) << c.parity;
        EXPECT_EQ(nearEnd[3]->AppliedLine().parity, c.wantParity) << c.parity;
        EXPECT_EQ(nearEnd[3]->AppliedLine().stopBits, c.wantStop) << c.stopBits;
    }
}

TEST_F(ComPortTest, OpenFailures) {
    Win32Comm port;
    ASSERT_FALSE(port.Open(2, 9600, 'N', 8, 1, 0, 0, 0));
    serial::Port* held = port.Handle();
    EXPECT_TRUE(port.Open(3, 9600, 'N', 8, 1, 0, 0, 0));
    EXPECT_EQ(port.LastError(), 5u);
    EXPECT_EQ(port.Handle(), held);
    EXPECT_EQ(port.ComNumber(), 3);

    Win32Comm missing;
    EXPECT_TRUE(missing.Open(8, 9600, 'N', 8, 1, 0, 0, 0));
    EXPECT_EQ(missing.LastError(), 2u);
    EXPECT_EQ(missing.Handle(), nullptr);
    EXPECT_EQ(debugLog, "\nWin32Comm::Open(9) failed: error=2");

    debugLog.clear();
    nextFault = 31;
    Win32Comm badLine;
    EXPECT_TRUE(badLine.Open(3, 9600, 'N', 8, 1, 0, 0, 0));
    EXPECT_EQ(badLine.LastError(), 31u);
    EXPECT_EQ(badLine.Handle(), nullptr);
    EXPECT_EQ(debugLog, "\nWin32Comm::Init(4) failed: error=31");

    // A word size the line cannot take fails in the line set-up.
    debugLog.clear();
    nextFault = 0;
    Win32Comm badSize;
    EXPECT_TRUE(badSize.Open(3, 9600, 'N', 9, 1, 0, 0, 0));
    EXPECT_EQ(badSize.LastError(), 87u);
    EXPECT_EQ(debugLog, "\nWin32Comm::Init(4) failed: error=87");
}

TEST_F(ComPortTest, ClosedPortReportsFailures) {
    Win32Comm port;
    char c = 0;
    EXPECT_TRUE(port.GetChar(c));
    EXPECT_NE(port.RxErrorCode(), 0u);
    EXPECT_TRUE(port.PutChar('x'));
    EXPECT_NE(port.TxErrorCode(), 0u);
    EXPECT_TRUE(port.SetDTR());
    EXPECT_FALSE(port.DTR());
    EXPECT_FALSE(port.CTS());
}

class ComPortOpenTest : public ComPortTest {
protected:
    void SetUp() override {
        ComPortTest::SetUp();
        ASSERT_FALSE(port.Open(2, 9600, 'N', 8, 1, 0, 0, 0));
    }
    Win32Comm port;
};

TEST_F(ComPortOpenTest, GetCountZeroChangesNothing) {
    SendFar(3, "a");
    char buf[4] = {'z', 'z', 'z', 'z'};
    int count = 0;
    EXPECT_FALSE(port.Get(buf, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(nearEnd[3]->Pending(), 1u);
}

TEST_F(ComPortOpenTest, ShortReadGives21AndCountOfWhatCame) {
    SendFar(3, "ab");
    char buf[8] = {};
    int count = 5;
    EXPECT_TRUE(port.Get(buf, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_EQ(port.LastError(), 21u);
    EXPECT_EQ(port.RxErrorCode(), 21u);

    SendFar(3, "xyz");
    count = 3;
    EXPECT_FALSE(port.Get(buf, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(port.RxErrorCode(), 0u);
}

TEST_F(ComPortOpenTest, LookAheadIsDeliveredFirst) {
    EXPECT_FALSE(port.CharReady());
    EXPECT_EQ(port.RxErrorCode(), 21u);

    SendFar(3, "Q");
    EXPECT_TRUE(port.CharReady());
    EXPECT_EQ(nearEnd[3]->Pending(), 0u);
    EXPECT_TRUE(port.CharReady());  // held, nothing read
    port.Flush();                   // keeps the held character
    SendFar(3, "R");

    // One character while one is held: no device access, error fields untouched.
    port.SetTimeouts(1, 2, 3);
    port.Handle()->Purge(serial::PurgeRxClear);
    char c = 0;
    const uint32_t rxBefore = port.RxErrorCode();
    EXPECT_FALSE(port.GetChar(c));
    EXPECT_EQ(c, 'Q');
    EXPECT_EQ(port.RxErrorCode(), rxBefore);

    // n characters with one held: n - 1 come from the device after it.
    SendFar(3, "S");
    ASSERT_TRUE(port.CharReady());
    SendFar(3, "T");
    port.SetRxTimeout(0);
    char buf[4] = {};
    int count = 4;
    EXPECT_TRUE(port.Get(buf, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(buf, 2), "ST");
    EXPECT_EQ(port.RxErrorCode(), 21u);
}

TEST_F(ComPortOpenTest, CharReadyRestoresReadTimeouts) {
    ASSERT_FALSE(port.SetTimeouts(7, 8, 9));
    EXPECT_FALSE(port.CharReady());
    serial::Timeouts t;
    port.Handle()->GetTimeouts(t);
    EXPECT_EQ(t.readInterval, 7u);
    EXPECT_EQ(t.readTotalMultiplier, 8u);
    EXPECT_EQ(t.readTotalConstant, 9u);
    EXPECT_EQ(t.writeTotalConstant, 1000u);
    EXPECT_EQ(port.LastError(), 0u);
    EXPECT_EQ(port.RxErrorCode(), 21u);
}

TEST_F(ComPortOpenTest, ReadAndWriteTimeoutValues) {
    struct Case {
        float seconds;
        uint32_t interval, constant;
    };
    // Sub-millisecond time-outs round up to 1 ms: 0 would mean "wait for ever".
    const Case rx[] = {{0.0f, serial::MaxDword, 0},
                       {0.0015f, 0, 1},
                       {0.0004f, 0, 1},
                       {-1.0f, 0, 1},
                       {2.5f, 0, 2500}};
    for (const Case& c : rx) {
        EXPECT_FALSE(port.SetRxTimeout(c.seconds)) << c.seconds;
        serial::Timeouts t;
        port.Handle()->GetTimeouts(t);
        EXPECT_EQ(t.readInterval, c.interval) << c.seconds;
        EXPECT_EQ(t.readTotalMultiplier, 0u) << c.seconds;
        EXPECT_EQ(t.readTotalConstant, c.constant) << c.seconds;
    }
    const std::pair<float, uint32_t> tx[] = {{1.0f, 1000}, {0.0f, 1}, {0.0001f, 1}, {0.25f, 250}};
    for (auto [seconds, ms] : tx) {
        port.SetTxTimeout(seconds);
        serial::Timeouts t;
        port.Handle()->GetTimeouts(t);
        EXPECT_EQ(t.writeTotalMultiplier, 0u);
        EXPECT_EQ(t.writeTotalConstant, ms) << seconds;
        EXPECT_EQ(t.readTotalConstant, 2500u);  // read side kept
    }
}

TEST_F(ComPortOpenTest, SubMillisecondReadTimeoutDoesNotHang) {
    port.SetRxTimeout(0.0001f);
    serial::Timeouts t;
    port.Handle()->GetTimeouts(t);
    EXPECT_EQ(t.readTotalConstant, 1u);  // a limit, not "wait for ever"
    char buf[5];
    int count = 5;
    EXPECT_TRUE(port.Get(buf, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(port.RxErrorCode(), 21u);
}

TEST_F(ComPortOpenTest, PutWritesAndRetriesAShortWriteOnce) {
    int count = 5;
    EXPECT_FALSE(port.Put("hello", count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(ReadFar(3), "hello");

    nearEnd[3]->ScriptShortWrite(2);
    count = 6;
    EXPECT_FALSE(port.Put("abcdef", count));
    EXPECT_EQ(count, 6);
    EXPECT_EQ(port.TxErrorCode(), 0u);
    EXPECT_EQ(ReadFar(3), "abcdef");

    // The far end takes only three bytes: both tries stall, the rest is reported as 21.
    farEnd[3]->SetInputCapacity(3);
    port.SetTxTimeout(0.02f);
    count = 6;
    EXPECT_TRUE(port.Put("uvwxyz", count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(port.TxErrorCode(), 21u);
    EXPECT_EQ(port.LastError(), 21u);
    EXPECT_EQ(ReadFar(3), "uvw");

    EXPECT_FALSE(port.PutChar('!'));
    EXPECT_EQ(ReadFar(3), "!");
}

TEST_F(ComPortOpenTest, WriteFaultIsReported) {
    nearEnd[3]->FailNext(serial::SimPort::Op::Write, 1117);
    int count = 3;
    EXPECT_TRUE(port.Put("abc", count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(port.TxErrorCode(), 1117u);
}

TEST_F(ComPortOpenTest, ModemLines) {
    EXPECT_FALSE(port.CTS());
    EXPECT_FALSE(port.DSR());
    EXPECT_FALSE(port.DCD());
    EXPECT_FALSE(port.Ring());

    farEnd[3]->Escape(serial::EscSetRts);
    EXPECT_TRUE(port.CTS());
    farEnd[3]->Escape(serial::EscSetDtr);
    EXPECT_TRUE(port.DSR());
    EXPECT_TRUE(port.DCD());
    nearEnd[3]->ForceInput(serial::MsRingOn, true);
    EXPECT_TRUE(port.Ring());

    nearEnd[3]->FailNext(serial::SimPort::Op::ModemStatus, 31);
    EXPECT_FALSE(port.CTS());
    EXPECT_EQ(port.LastError(), 31u);

    EXPECT_FALSE(port.SetDTR());
    EXPECT_TRUE(port.DTR());
    EXPECT_TRUE(nearEnd[3]->DtrOn());
    EXPECT_FALSE(port.SetRTS());
    EXPECT_TRUE(port.RTS());
    EXPECT_TRUE(nearEnd[3]->RtsOn());

    nearEnd[3]->FailNext(serial::SimPort::Op::Escape, 31);
    EXPECT_TRUE(port.ClearDTR());
    EXPECT_EQ(port.LastError(), 31u);
    EXPECT_TRUE(port.DTR());  // state changes only on success
    EXPECT_FALSE(port.ClearDTR());
    EXPECT_FALSE(port.DTR());
    EXPECT_FALSE(nearEnd[3]->DtrOn());
    EXPECT_FALSE(port.ClearRTS());
    EXPECT_FALSE(port.RTS());
}

TEST_F(ComPortOpenTest, FlushDiscardsReceivedData) {
    SendFar(3, "junk");
    port.Flush();
    EXPECT_EQ(port.LastError(), 0u);
    EXPECT_EQ(nearEnd[3]->Pending(), 0u);
}

TEST_F(ComPortOpenTest, AsynchronousReadIsOneForTheProcess) {
    ComLoSetIoQueue(QueueForLater);
    Win32Comm other;
    ASSERT_FALSE(other.Open(3, 9600, 'N', 8, 1, 0, 0, 0));

    char buffer[8] = {};
    char* bufferPtr = buffer;
    volatile int* done = nullptr;
    volatile int* got = nullptr;
    EXPECT_TRUE(port.StartRead(4, &bufferPtr, &done, &got));
    EXPECT_EQ(port.LastError(), 1u);
    ASSERT_NE(done, nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*done, 0);
    EXPECT_FALSE(ComLoTransferIdle());

    // Busy: nothing queued, the caller's pointers untouched.
    volatile int* done2 = nullptr;
    volatile int* got2 = nullptr;
    EXPECT_TRUE(other.StartRead(4, &bufferPtr, &done2, &got2));
    EXPECT_EQ(other.LastError(), 170u);
    EXPECT_EQ(done2, nullptr);
    EXPECT_EQ(got2, nullptr);
    EXPECT_EQ(queued.size(), 1u);

    // A cancel from another port does nothing.
    other.CancelRead();
    EXPECT_EQ(queued.size(), 1u);

    SendFar(3, "abc");
    RunQueued();
    EXPECT_EQ(*done, 1);
    EXPECT_EQ(*got, 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    // Cancel of its own transfer is queued behind it.
    EXPECT_TRUE(other.StartRead(2, &bufferPtr, &done2, &got2));
    EXPECT_EQ(other.LastError(), 1u);
    other.CancelRead();
    EXPECT_EQ(other.LastError(), 0u);
    EXPECT_EQ(queued.size(), 2u);
    RunQueued();
    EXPECT_EQ(*done2, 1);
    EXPECT_EQ(*got2, 0);

    // A failed start reports a count of 0 with the flag set.
    nearEnd[3]->FailNext(serial::SimPort::Op::Read, 31);
    SendFar(3, "zz");
    EXPECT_TRUE(port.StartRead(2, &bufferPtr, &done, &got));
    RunQueued();
    EXPECT_EQ(*done, 1);
    EXPECT_EQ(*got, 0);
}

}  // namespace
