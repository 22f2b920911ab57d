#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <filesystem>

#include "platform/serial/comtable.h"
#include "platform/serial/simline.h"

namespace serial {
namespace {

TEST(SerialComTable, ParsesLinesAndSkipsComments) {
    ComTable t = ComTable::Parse(
        "# ports\r\n"
        "COM3 = /dev/ttyUSB0\r\n"
        "  com18=/dev/ttyS4  \n"
        "; off\n"
        "\n"
        "COM0 = /dev/x\n"
        "COMX = /dev/y\n"
        "COM4 =\n"
        "LPT1 = /dev/lp0\n");
    EXPECT_EQ(t.DeviceOf(3), "/dev/ttyUSB0");
    EXPECT_EQ(t.DeviceOf(18), "/dev/ttyS4");
    EXPECT_EQ(t.DeviceOf(1), "");
    EXPECT_EQ(t.Entries().size(), 2u);
    EXPECT_EQ(t.BadLines(), 4);
}

TEST(SerialComTable, LoadFromInstrumentRootAndOpen) {
    auto dir = std::filesystem::temp_directory_path() / ("serialtab" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ComTable::Load(dir.string()).Entries().empty());
    std::ofstream(dir / "comports.txt") << "COM2 = /nonexistent/ttyQ\n";
    ComTable t = ComTable::Load(dir.string());
    EXPECT_EQ(t.DeviceOf(2), "/nonexistent/ttyQ");
    uint32_t error = 0;
    // No entry and no device both mean the port does not exist.
    EXPECT_EQ(OpenComPort(t, 1, error), nullptr);
    EXPECT_EQ(error, ErrorFileNotFound);
    error = 0;
    EXPECT_EQ(OpenComPort(t, 2, error), nullptr);
    EXPECT_EQ(error, ErrorFileNotFound);
    std::filesystem::remove_all(dir);
}

TEST(SerialComTable, StandInComesBeforeTheTable) {
    auto [mine, other] = MakeSimLine();
    std::unique_ptr<Port> held(std::move(mine));
    SetComPortFactory(7, [&held](uint32_t& error) -> std::unique_ptr<Port> {
        if (!held) error = ErrorAccessDenied;
        return std::move(held);
    });
    ComTable empty;
    uint32_t error = 99;
    auto port = OpenComPort(empty, 7, error);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(port->Escape(EscSetRts));
    uint32_t status = 0;
    ASSERT_TRUE(other->GetModemStatus(status));
    EXPECT_EQ(status, MsCtsOn);
    EXPECT_EQ(OpenComPort(empty, 7, error), nullptr);
    EXPECT_EQ(error, ErrorAccessDenied);
    ClearComPortFactories();
    EXPECT_EQ(OpenComPort(empty, 7, error), nullptr);
    EXPECT_EQ(error, ErrorFileNotFound);
}

}  // namespace
}  // namespace serial
