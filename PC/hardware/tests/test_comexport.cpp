#include "PC/hardware/comexport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "PC/hardware/rs232.h"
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

// The test plug-in, loaded once: it sees the COM functions only through the program's exports.
class Plugin {
public:
    static Plugin& Get() {
        static Plugin plugin;
        return plugin;
    }
    void* handle = nullptr;
    void* (*resolve)(const char*) = nullptr;
    int (*session)(int, char*, int) = nullptr;

private:
    Plugin() {
        handle = ::dlopen(COMPLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        resolve = reinterpret_cast<void* (*)(const char*)>(::dlsym(handle, "ComPluginResolve"));
        session = reinterpret_cast<int (*)(int, char*, int)>(::dlsym(handle, "ComPluginSession"));
    }
};

// The plug-in's view of one COM function, typed as the program declares it.
template <typename F>
F* Seen(F* /*declared*/, const char* name) {
    return reinterpret_cast<F*>(Plugin::Get().resolve(name));
}
#define PLUGIN(fn) Seen(&fn, #fn)

// A machine with COM1..COM4 as simulated lines behind a port manager, and the plug-in loaded.
class ComExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Plugin& p = Plugin::Get();
        ASSERT_NE(p.handle, nullptr) << ::dlerror();
        ASSERT_NE(p.resolve, nullptr);
        ASSERT_NE(p.session, nullptr);
        instrument_.emplace("comexport_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "par");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        ComLoSetTable(serial::ComTable());
        for (int com = 1; com <= 4; ++com) {
            serial::SetComPortFactory(com, [this, com](uint32_t&) -> std::unique_ptr<serial::Port> {
                auto [near, far] = serial::MakeSimLine();
                near_[com] = near.get();
                far_[com] = std::move(far);
                uint32_t moved = 0;
                if (!preload_[com].empty())
                    far_[com]->Write(preload_[com].data(),
                                     static_cast<uint32_t>(preload_[com].size()), moved);
                return std::move(near);
            });
        }
        manager_.reset(new Win32CommManager);
        ASSERT_EQ(manager_->MaxIndex(), 3);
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
    // Sends text from the instrument's end of a line.
    void Answer(int com, const std::string& text) {
        uint32_t moved = 0;
        ASSERT_TRUE(far_[com]->Write(text.data(), static_cast<uint32_t>(text.size()), moved));
        ASSERT_EQ(moved, text.size());
    }
    std::string Received(int com) {
        char buffer[64] = {};
        uint32_t moved = 0;
        serial::Timeouts t;
        t.readInterval = serial::MaxDword;
        far_[com]->SetTimeouts(t);
        far_[com]->Read(buffer, sizeof buffer, moved);
        return std::string(buffer, moved);
    }
    bool Open(int com) { return PLUGIN(ComOpen)(com, 19200, 'N', 8, 1); }

    std::unique_ptr<RS232Manager> manager_;
    serial::SimPort* near_[5] = {};
    std::unique_ptr<serial::SimPort> far_[5];
    std::string preload_[5];  // what the instrument has sent when the port opens
    std::optional<ScopedInstrumentRoot> instrument_;
    std::filesystem::path root_;
};

TEST_F(ComExportTest, PluginResolvesTheProgramsExports) {
    const std::pair<const char*, void*> functions[] = {
        {"ComInit", reinterpret_cast<void*>(&ComInit)},
        {"ComClose", reinterpret_cast<void*>(&ComClose)},
        {"ComOpen", reinterpret_cast<void*>(&ComOpen)},
        {"ComGet", reinterpret_cast<void*>(&ComGet)},
        {"ComPut", reinterpret_cast<void*>(&ComPut)},
        {"ComSetDTR", reinterpret_cast<void*>(&ComSetDTR)},
        {"ComSetRTS", reinterpret_cast<void*>(&ComSetRTS)},
        {"ComCTS", reinterpret_cast<void*>(&ComCTS)},
        {"ComDSR", reinterpret_cast<void*>(&ComDSR)},
        {"ComDTR", reinterpret_cast<void*>(&ComDTR)},
        {"ComRTS", reinterpret_cast<void*>(&ComRTS)},
        {"ComSetRxTimeout", reinterpret_cast<void*>(&ComSetRxTimeout)},
        {"ComSetTxTimeout", reinterpret_cast<void*>(&ComSetTxTimeout)},
        {"ComFlush", reinterpret_cast<void*>(&ComFlush)},
        {"ComRxError", reinterpret_cast<void*>(&ComRxError)},
        {"ComTxError", reinterpret_cast<void*>(&ComTxError)},
    };
    for (const auto& [name, address] : functions) {
        SCOPED_TRACE(name);
        EXPECT_EQ(::dlsym(RTLD_DEFAULT, name), address);  // exported by name, unmangled
        EXPECT_EQ(Plugin::Get().resolve(name), address);
    }
}

TEST_F(ComExportTest, PluginSessionTalksOverTheLine) {
    preload_[2] = "Q7\r";
    char answer[8] = {};
    EXPECT_EQ(Plugin::Get().session(2, answer, 3), 3);
    EXPECT_STREQ(answer, "Q7\r");
    EXPECT_EQ(Received(2), "ID?\r");
    // The plug-in's settings reach the device; the configured ones stay for the devices.
    serial::LineSettings line = near_[2]->AppliedLine();
    EXPECT_EQ(line.baud, 9600u);
    EXPECT_EQ(line.parity, serial::EvenParity);
    EXPECT_EQ(line.byteSize, 7);
    EXPECT_EQ(line.stopBits, serial::TwoStopBits);
    EXPECT_EQ(manager_->Baud(1), 19200);
    EXPECT_EQ(manager_->Parity(1), 'N');
    // Null modem: our DTR is their DSR, our RTS their CTS.
    EXPECT_TRUE(PLUGIN(ComDTR)(2));
    EXPECT_TRUE(PLUGIN(ComRTS)(2));
    far_[2]->Escape(serial::EscSetRts);
    EXPECT_TRUE(PLUGIN(ComCTS)(2));
    EXPECT_FALSE(PLUGIN(ComDSR)(2));
    far_[2]->Escape(serial::EscSetDtr);
    EXPECT_TRUE(PLUGIN(ComDSR)(2));
    EXPECT_FALSE(PLUGIN(ComSetDTR)(2, false));
    EXPECT_FALSE(PLUGIN(ComDTR)(2));
    EXPECT_FALSE(PLUGIN(ComSetRTS)(2, false));
    EXPECT_FALSE(PLUGIN(ComRTS)(2));
    EXPECT_FALSE(near_[2]->DtrOn());
    EXPECT_FALSE(near_[2]->RtsOn());
    EXPECT_STREQ(PLUGIN(ComRxError)(2), "RS232 RX errors: None");
    EXPECT_STREQ(PLUGIN(ComTxError)(2), "RS232 TX errors: None");
    PLUGIN(ComInit)();
    EXPECT_FALSE(manager_->IsOpen(1));
    EXPECT_EQ(serialLog, "");
}

TEST_F(ComExportTest, OutOfRangeComNumbers) {
    for (int com : {0, -1, 5, 18, 19}) {
        SCOPED_TRACE(com);
        serialLog.clear();
        EXPECT_TRUE(Open(com));
        EXPECT_EQ(serialLog, "");  // fails without a line
        PLUGIN(ComClose)(com);
        EXPECT_EQ(serialLog, "\nRS232Manager::Close(" + std::to_string(com) +
                                 ") failed - out of bounds or not open");
        int count = 1;
        char c = 0;
        EXPECT_TRUE(PLUGIN(ComGet)(com, &c, count));
        EXPECT_TRUE(PLUGIN(ComPut)(com, &c, count));
        EXPECT_TRUE(PLUGIN(ComSetDTR)(com, true));
        EXPECT_FALSE(PLUGIN(ComCTS)(com));
        EXPECT_EQ(PLUGIN(ComRxError)(com), nullptr);
    }
    EXPECT_EQ(manager_->OpenPortCount(), 0);
}

TEST_F(ComExportTest, ClosedPortGivesTheNotOpenResults) {
    char buffer[4] = {'a', 'b', 'c', 'd'};
    int count = 4;
    EXPECT_TRUE(PLUGIN(ComGet)(1, buffer, count));
    count = 4;
    EXPECT_TRUE(PLUGIN(ComPut)(1, buffer, count));
    EXPECT_TRUE(PLUGIN(ComSetDTR)(1, true));
    EXPECT_TRUE(PLUGIN(ComSetRTS)(1, true));
    EXPECT_FALSE(PLUGIN(ComDTR)(1));
    EXPECT_FALSE(PLUGIN(ComRTS)(1));
    EXPECT_FALSE(PLUGIN(ComCTS)(1));
    EXPECT_FALSE(PLUGIN(ComDSR)(1));
    EXPECT_EQ(PLUGIN(ComRxError)(1), nullptr);
    EXPECT_EQ(PLUGIN(ComTxError)(1), nullptr);
    PLUGIN(ComSetRxTimeout)(1, 0);
    PLUGIN(ComSetTxTimeout)(1, 1);
    PLUGIN(ComFlush)(1);
    PLUGIN(ComClose)(1);  // closed and in range: nothing
    EXPECT_EQ(serialLog, "");
    EXPECT_EQ(manager_->OpenPortCount(), 0);
}

TEST_F(ComExportTest, ShortReadAndZeroCount) {
    ASSERT_FALSE(Open(1));
    PLUGIN(ComSetRxTimeout)(1, 0);
    char buffer[8] = {};
    int count = 0;
    EXPECT_FALSE(PLUGIN(ComGet)(1, buffer, count));
    EXPECT_EQ(count, 0);
    Answer(1, "ok");
    count = 5;
    EXPECT_TRUE(PLUGIN(ComGet)(1, buffer, count));
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(buffer, "ok");
    EXPECT_STREQ(PLUGIN(ComRxError)(1), "RS232 RX errors: Windows error 21");
    // Flush drops what waits at our end.
    Answer(1, "stale");
    PLUGIN(ComFlush)(1);
    count = 5;
    EXPECT_TRUE(PLUGIN(ComGet)(1, buffer, count));
    EXPECT_EQ(count, 0);
}

TEST_F(ComExportTest, ShortWriteFails) {
    ASSERT_FALSE(Open(3));
    PLUGIN(ComSetTxTimeout)(3, 0.05f);
    far_[3]->SetInputCapacity(2);  // the instrument stops taking characters
    char text[] = "hello";
    int count = 5;
    EXPECT_TRUE(PLUGIN(ComPut)(3, text, count));
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(PLUGIN(ComTxError)(3), "RS232 TX errors: Windows error 21");
    EXPECT_EQ(Received(3), "he");
    far_[3]->SetInputCapacity(65536);
    count = 5;
    EXPECT_FALSE(PLUGIN(ComPut)(3, text, count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Received(3), "hello");
}

TEST_F(ComExportTest, SecondOpenFailsAndKeepsThePort) {
    ASSERT_FALSE(Open(1));
    Win32Comm* first = manager_->Port(0);
    EXPECT_TRUE(Open(1));
    EXPECT_EQ(manager_->Port(0), first);
    EXPECT_EQ(serialLog, "");
    PLUGIN(ComClose)(1);
    EXPECT_FALSE(manager_->IsOpen(0));
    EXPECT_FALSE(Open(1));  // and it can be opened again
    PLUGIN(ComInit)();
    EXPECT_EQ(manager_->OpenPortCount(), 0);
}

TEST_F(ComExportTest, DevicePortsStayWithTheirDevices) {
    SerComm device(26);  // the default assignment gives COM1 to this type
    ASSERT_EQ(device.PortIndex(), 0);
    ASSERT_FALSE(device.Open(0));
    Win32Comm* held = manager_->Port(0);
    serialLog.clear();
    EXPECT_TRUE(Open(1));
    EXPECT_EQ(manager_->Port(0), held);
    // A plug-in may not take a device's port away.
    PLUGIN(ComClose)(1);
    EXPECT_EQ(serialLog, "\nComClose(1) refused - port not opened through ComOpen");
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(manager_->Port(0), held);
    // ComInit closes the plug-in's ports only.
    ASSERT_FALSE(Open(2));
    PLUGIN(ComInit)();
    EXPECT_TRUE(device.IsOpen());
    EXPECT_FALSE(manager_->IsOpen(1));
    device.Close();
}

TEST_F(ComExportTest, PortClosedByAnotherPathIsNoLongerThePlugins) {
    ASSERT_FALSE(Open(1));
    manager_->Close(0);   // e.g. the set-up windows
    PLUGIN(ComClose)(1);  // already closed: nothing
    EXPECT_EQ(serialLog, "");
    SerComm device(26);
    ASSERT_FALSE(device.Open(0));  // the device takes COM1 over
    PLUGIN(ComInit)();
    EXPECT_TRUE(device.IsOpen());
    serialLog.clear();
    PLUGIN(ComClose)(1);
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(serialLog, "\nComClose(1) refused - port not opened through ComOpen");
    device.Close();
}

TEST_F(ComExportTest, NoManagerNoPorts) {
    manager_.reset();
    EXPECT_TRUE(Open(1));
    PLUGIN(ComClose)(1);
    PLUGIN(ComInit)();
    EXPECT_FALSE(PLUGIN(ComCTS)(1));
    EXPECT_EQ(PLUGIN(ComTxError)(1), nullptr);
    EXPECT_EQ(serialLog, "");
}

}  // namespace
