#include "PC/hardware/rs232.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "PC/hardware/rs232plist.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "platform/serial/simline.h"

namespace {

std::string serialLog;

int CaptureSerial(DebugType type, const char* format, va_list args) {
    if (type != dtSerial) return 0;
    char text[512];
    int n = std::vsnprintf(text, sizeof text, format, args);
    serialLog += text;
    return n;
}

const char* ParameterPath() { return "c:\\par"; }

// The two lines that an absent port leaves while being opened.
std::string AbsentLines(int com) {
    return "\nWin32Comm::Open(" + std::to_string(com) +
           ") failed: error=2\nWin32CommManager::Open(" + std::to_string(com) + ") failed";
}

// A scratch instrument directory, a machine with COM1..COM<ports> as simulated lines.
class PortManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("portmanager_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "par");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        ComLoSetTable(serial::ComTable());
        serialLog.clear();
        DebugFilterSet(dtSerial, true);
        SetDebugOutputHook(CaptureSerial);
    }
    void TearDown() override {
        manager_.reset();
        SetDebugOutputHook(nullptr);
        serial::ClearComPortFactories();
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    void Machine(int ports) {
        for (int com = 1; com <= ports; ++com) {
            serial::SetComPortFactory(com, [this, com](uint32_t&) -> std::unique_ptr<serial::Port> {
                auto [near, far] = serial::MakeSimLine();
                nearEnd_[com] = near.get();
                farEnd_[com] = std::move(far);
                return std::move(near);
            });
        }
    }
    RS232Manager& Make() {
        manager_.reset(new Win32CommManager);
        return *manager_;
    }

    std::unique_ptr<RS232Manager> manager_;
    serial::SimPort* nearEnd_[19] = {};
    std::unique_ptr<serial::SimPort> farEnd_[19];
    std::optional<ScopedInstrumentRoot> instrument_;
    std::filesystem::path root_;
};

TEST_F(PortManagerTest, ProbesDownToTheHighestPresentPort) {
    Machine(4);
    RS232Manager& m = Make();
    EXPECT_EQ(m.MaxIndex(), 3);
    std::string expected;
    for (int com = 18; com >= 5; --com) expected += AbsentLines(com);
    EXPECT_EQ(serialLog, expected);
    EXPECT_EQ(m.OpenPortCount(), 0);  // the probe closes what it opened
    EXPECT_EQ(GetRS232Manager(), &m);

    serialLog.clear();
    EXPECT_FALSE(m.OutOfBounds(3));
    EXPECT_TRUE(m.OutOfBounds(4));
    EXPECT_TRUE(m.OutOfBounds(-1));
    EXPECT_TRUE(m.Open(4, 9600, 'N', 8, 1, 0));
    EXPECT_EQ(serialLog, "");
    EXPECT_FALSE(m.Probe(4));
    EXPECT_TRUE(m.Probe(0));
    EXPECT_FALSE(m.IsOpen(0));
    ASSERT_FALSE(m.Open(1, 9600, 'N', 8, 1, 0));
    EXPECT_TRUE(m.Probe(1));
    EXPECT_TRUE(m.IsOpen(1));  // an open port stays open
}

TEST_F(PortManagerTest, WithoutPortsTheFirstTwoStayInBounds) {
    RS232Manager& m = Make();
    EXPECT_EQ(m.MaxIndex(), 1);
    serialLog.clear();
    EXPECT_TRUE(m.Open(0, 9600, 'N', 8, 1, 0));
    EXPECT_EQ(serialLog, AbsentLines(1));
    EXPECT_FALSE(m.IsOpen(0));
    EXPECT_TRUE(m.CanOpen(1));
}

TEST_F(PortManagerTest, DefaultSettingsWithoutTheFile) {
    Machine(2);
    RS232Manager& m = Make();
    for (int i = 0; i < kRs232PortCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.Baud(i), 19200);
        EXPECT_EQ(m.Parity(i), 'N');
        EXPECT_EQ(m.WordSize(i), 8);
        EXPECT_EQ(m.StopBits(i), 1);
        EXPECT_EQ(m.EquipType(i), 26);
    }
    EXPECT_EQ(FindComPortForEquip(kSerialEquipTempController), 0);
    EXPECT_EQ(FindComPortForEquip(26), 1);
}

TEST_F(PortManagerTest, SettingsComeFromTheAssignmentFile) {
    {
        rs232_plist list;
        list.InitParms();
        list.Port(3, kRs232Baud)->set_value(5);      // "2400"
        list.Port(3, kRs232Parity)->set_value(1);    // "E"
        list.Port(3, kRs232WordSize)->set_value(0);  // "7"
        list.Port(3, kRs232StopBits)->set_value(1);  // "2"
        list.Port(3, kRs232EquipType)->set_value(kSerialEquipTempController);
        list.Port(7, kRs232EquipType)->set_value(kSerialEquipTempController);
        ASSERT_EQ(list.Save(rs232_plist::kFileName), 0);
    }
    Machine(4);
    RS232Manager& m = Make();
    EXPECT_EQ(m.Baud(2), 2400);
    EXPECT_EQ(m.Parity(2), 'E');
    EXPECT_EQ(m.WordSize(2), 7);
    EXPECT_EQ(m.StopBits(2), 2);
    EXPECT_EQ(m.EquipType(2), kSerialEquipTempController);
    EXPECT_EQ(m.Baud(3), 19200);
    // The lower of two ports with one type wins; ports above the highest present count too.
    EXPECT_EQ(FindComPortForEquip(kSerialEquipTempController), 3);
    EXPECT_EQ(FindComPortForEquip(0), 0);
    {
        // The equipment's handle binds to that same lower port.
        SerComm handle(kSerialEquipTempController);
        EXPECT_EQ(handle.PortIndex(), 2);
    }

    // An open port keeps its line when the settings are read again.
    ASSERT_FALSE(m.Open(2, m.Baud(2), m.Parity(2), m.WordSize(2), m.StopBits(2), 0));
    EXPECT_EQ(nearEnd_[3]->AppliedLine().baud, 2400u);
    std::filesystem::remove(root_ / "par" / "rs232.par");
    m.LoadSettings();
    EXPECT_EQ(m.Baud(2), 19200);
    EXPECT_EQ(nearEnd_[3]->AppliedLine().baud, 2400u);
    EXPECT_TRUE(m.IsOpen(2));
}

TEST_F(PortManagerTest, OpenAndCloseMessages) {
    Machine(4);
    RS232Manager& m = Make();
    serialLog.clear();
    ASSERT_FALSE(m.Open(1, 9600, 'N', 8, 1, 80));
    Win32Comm* held = m.Port(1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->ComNumber(), 2);
    EXPECT_TRUE(m.Open(1, 9600, 'N', 8, 1, 0));
    EXPECT_EQ(m.Port(1), held);
    EXPECT_FALSE(m.CanOpen(1));
    EXPECT_EQ(serialLog, "");

    m.Close(18);
    m.Close(-1);
    m.Close(2);
    EXPECT_EQ(serialLog,
              "\nRS232Manager::Close(19) failed - out of bounds or not open"
              "\nRS232Manager::Close(0) failed - out of bounds or not open");
    m.Close(1);
    EXPECT_FALSE(m.IsOpen(1));
    EXPECT_EQ(m.Port(1), nullptr);
}

TEST_F(PortManagerTest, ForwardedOperationsOnAClosedPort) {
    Machine(2);
    RS232Manager& m = Make();
    char c = 0, buf[4] = {};
    int count = 4;
    volatile int* done = nullptr;
    volatile int* got = nullptr;
    char* bufPtr = buf;
    for (int index : {0, -1, 5}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(m.CTS(index));
        EXPECT_FALSE(m.CharReady(index));
        EXPECT_FALSE(m.DCD(index));
        EXPECT_FALSE(m.DSR(index));
        EXPECT_FALSE(m.DTR(index));
        EXPECT_FALSE(m.Ring(index));
        EXPECT_FALSE(m.RTS(index));
        m.Flush(index);
        m.CancelRead(index);
        EXPECT_TRUE(m.GetChar(index, c));
        EXPECT_TRUE(m.Get(index, buf, count));
        EXPECT_TRUE(m.PutChar(index, 'x'));
        EXPECT_TRUE(m.Put(index, "ab", count));
        EXPECT_TRUE(m.SetDTR(index));
        EXPECT_TRUE(m.ClearDTR(index));
        EXPECT_TRUE(m.SetRTS(index));
        EXPECT_TRUE(m.ClearRTS(index));
        EXPECT_TRUE(m.Reserved1(index));
        EXPECT_TRUE(m.Reserved2(index, 0, 0));
        EXPECT_TRUE(m.SetTimeouts(index, 1, 2, 3));
        EXPECT_TRUE(m.StartRead(index, 1, &bufPtr, &done, &got));
        EXPECT_TRUE(m.SetRxTimeout(index, 1.0f));
        EXPECT_TRUE(m.SetTxTimeout(index, 1.0f));
        EXPECT_EQ(m.RxErrorCode(index), 0);
        EXPECT_EQ(m.TxErrorCode(index), 0);
        EXPECT_EQ(m.RxError(index), nullptr);
        EXPECT_EQ(m.TxError(index), nullptr);
    }
    EXPECT_EQ(done, nullptr);
}

TEST_F(PortManagerTest, ForwardsToTheOpenPortAndReportsErrorTexts) {
    Machine(2);
    RS232Manager& m = Make();
    ASSERT_FALSE(m.Open(0, 9600, 'N', 8, 1, 0));
    EXPECT_STREQ(m.RxError(0), "RS232 RX errors: None");
    EXPECT_STREQ(m.TxError(0), "RS232 TX errors: None");
    EXPECT_STREQ(m.StatusText(0), "RS232 Status: None");
    EXPECT_STREQ(m.StatusText(87), "RS232 Status: Windows error 87");

    int count = 3;
    EXPECT_FALSE(m.Put(0, "abc", count));
    char buf[8];
    uint32_t got = 0;
    farEnd_[1]->SetTimeouts(serial::Timeouts{serial::MaxDword, 0, 0, 0, 0});
    farEnd_[1]->Read(buf, sizeof buf, got);
    EXPECT_EQ(std::string(buf, got), "abc");

    EXPECT_FALSE(m.SetDTR(0));
    EXPECT_TRUE(m.DTR(0));
    EXPECT_TRUE(nearEnd_[1]->DtrOn());
    farEnd_[1]->Escape(serial::EscSetRts);
    EXPECT_TRUE(m.CTS(0));

    count = 4;
    EXPECT_TRUE(m.Get(0, buf, count));
    EXPECT_EQ(m.RxErrorCode(0), 21);
    EXPECT_STREQ(m.RxError(0), "RS232 RX errors: Windows error 21");
    // Applied or not, an open port's time-out counts as set.
    EXPECT_FALSE(m.SetRxTimeout(0, 0.5f));
    EXPECT_FALSE(m.SetTxTimeout(0, 0.0f));
}

TEST_F(PortManagerTest, CloseExportedClosesOnlyMarkedPorts) {
    Machine(3);
    RS232Manager& m = Make();
    ASSERT_FALSE(m.Open(0, 9600, 'N', 8, 1, 4096));
    ASSERT_FALSE(m.Open(1, 9600, 'N', 8, 1, 0));
    m.MarkExported(0);
    m.MarkExported(2);  // not open: no mark
    m.CloseExported();
    EXPECT_FALSE(m.IsOpen(0));
    EXPECT_TRUE(m.IsOpen(1));
    // A port reopened after its close is no longer marked.
    ASSERT_FALSE(m.Open(0, 9600, 'N', 8, 1, 0));
    ASSERT_FALSE(m.Open(2, 9600, 'N', 8, 1, 0));
    m.CloseExported();
    EXPECT_TRUE(m.IsOpen(0));
    EXPECT_TRUE(m.IsOpen(2));
}

TEST_F(PortManagerTest, DeletingTheManagerClosesEveryPort) {
    Machine(3);
    RS232Manager& m = Make();
    ASSERT_FALSE(m.Open(0, 9600, 'N', 8, 1, 0));
    ASSERT_FALSE(m.Open(2, 9600, 'N', 8, 1, 0));
    EXPECT_EQ(m.OpenPortCount(), 2);
    serialLog.clear();
    manager_.reset();
    EXPECT_EQ(GetRS232Manager(), nullptr);
    EXPECT_EQ(FindComPortForEquip(26), 0);
    EXPECT_EQ(serialLog, "");
}

// ---- serial handles ----

void WriteAssignment(std::initializer_list<std::pair<int, int>> comTypes, int baudItem = 8) {
    rs232_plist list;
    list.InitParms();
    for (auto [com, type] : comTypes) {
        list.Port(com, kRs232EquipType)->set_value(type);
        list.Port(com, kRs232Baud)->set_value(baudItem);
    }
    ASSERT_EQ(list.Save(rs232_plist::kFileName), 0);
}

int callBacks = 0;
bool OneShot(SerComm*) { return ++callBacks > 0; }
bool Sticky(SerComm*) {
    ++callBacks;
    return false;
}

constexpr int kTemp = kSerialEquipTempController;

TEST_F(PortManagerTest, HandlesBindToTheFirstPresentPortOfTheirType) {
    WriteAssignment({{2, kTemp}, {3, kTemp}, {6, 5}});
    Machine(4);
    RS232Manager& m = Make();
    serialLog.clear();
    SerComm temp(kTemp);
    SerComm above(5);
    EXPECT_EQ(temp.PortIndex(), 1);
    EXPECT_EQ(above.PortIndex(), -1);  // COM6 is beyond the ports present
    EXPECT_EQ(FindComPortForEquip(5), 6);
    EXPECT_EQ(serialLog, "\nSerComm Constructor: Temp Controller Port 2\n\nSerComm Constructor: " +
                             std::string(EquipTypeNames[5]) + " Port 0\n");
    EXPECT_EQ(serCommManager.entries[kTemp].handle, &temp);

    serialLog.clear();
    EXPECT_TRUE(above.Open(0));
    EXPECT_EQ(serialLog, "");
    EXPECT_FALSE(above.IsOpen());
    char c = 0;
    EXPECT_TRUE(above.GetChar(c));
    above.Close();
    EXPECT_EQ(
        serialLog,
        "\nSerComm::Close Port 0\n\nRS232Manager::Close(0) failed - out of bounds or not open");

    serialLog.clear();
    ASSERT_FALSE(temp.Open(80));
    EXPECT_EQ(serialLog, "\nSerComm::Close Port 2\n\nSerComm::Open Temp Controller, Port 2\n");
    EXPECT_TRUE(temp.IsOpen());
    EXPECT_EQ(temp.PortObject(), m.Port(1));
    EXPECT_EQ(temp.Baud(), 19200);
    EXPECT_EQ(nearEnd_[2]->AppliedLine().baud, 19200u);
    int count = 2;
    EXPECT_FALSE(temp.Put("ok", count));
    EXPECT_FALSE(temp.SetRTS());
    EXPECT_TRUE(temp.RTS());
    EXPECT_STREQ(temp.TxError(), "RS232 TX errors: None");
}

TEST_F(PortManagerTest, CloseCallBacksRunAtEveryCloseUntilTheyAskToGo) {
    WriteAssignment({{1, kTemp}});
    Machine(2);
    Make();
    SerComm h(kTemp);
    callBacks = 0;
    h.SetCloseCallBack(&Sticky);
    ASSERT_FALSE(h.Open(0));  // Open closes first
    h.Close();
    EXPECT_EQ(callBacks, 2);
    h.SetCloseCallBack(&OneShot);
    h.Close();
    h.Close();
    EXPECT_EQ(callBacks, 3);
}

TEST_F(PortManagerTest, UpdateReopensOnlyWhatChangedAndNeverTheOldPort) {
    WriteAssignment({{1, 5}, {2, kTemp}});
    Machine(4);
    RS232Manager& m = Make();
    SerComm stays(5);
    SerComm moves(kTemp);
    ASSERT_FALSE(stays.Open(0));
    ASSERT_FALSE(moves.Open(0));
    Win32Comm* kept = stays.PortObject();
    callBacks = 0;
    stays.SetCloseCallBack(&Sticky);

    WriteAssignment({{1, 5}, {4, kTemp}});
    serCommManager.updated = 0;
    serCommManager.UpdateSerComm();
    EXPECT_EQ(serCommManager.updated, 1);
    EXPECT_EQ(m.EquipType(1), 26);
    EXPECT_EQ(stays.PortObject(), kept);  // not closed, not reopened
    EXPECT_EQ(callBacks, 0);
    EXPECT_EQ(moves.PortIndex(), 3);
    EXPECT_TRUE(moves.IsOpen());
    EXPECT_FALSE(m.IsOpen(1));  // the port it left

    // A closed handle follows the move too: its next open goes to the new port.
    moves.Close();
    WriteAssignment({{1, 5}, {3, kTemp}});
    serCommManager.UpdateSerComm();
    EXPECT_FALSE(moves.IsOpen());
    EXPECT_EQ(moves.PortIndex(), 2);
    ASSERT_FALSE(moves.Open(0));
    EXPECT_FALSE(m.IsOpen(3));
    EXPECT_TRUE(m.IsOpen(2));

    // New line settings on the same port: closed (with the call-back) and reopened.
    WriteAssignment({{1, 5}, {3, kTemp}}, 5);
    serCommManager.UpdateSerComm();
    EXPECT_EQ(callBacks, 2);  // the close, and the close that every open starts with
    EXPECT_TRUE(stays.IsOpen());
    EXPECT_EQ(nearEnd_[1]->AppliedLine().baud, 2400u);
    EXPECT_TRUE(moves.IsOpen());
}

TEST_F(PortManagerTest, DestroyingAHandleClosesItsPortAndClearsItsEntry) {
    WriteAssignment({{2, kTemp}});
    Machine(2);
    RS232Manager& m = Make();
    {
        SerComm h(kTemp);
        ASSERT_FALSE(h.Open(0));
        serialLog.clear();
    }
    EXPECT_FALSE(m.IsOpen(1));
    EXPECT_EQ(serCommManager.entries[kTemp].handle, nullptr);
    EXPECT_EQ(serialLog,
              "\nSerComm::Close Port 2\n\nSerComm Destructor: Temp Controller Port: 2\n");
}

}  // namespace
