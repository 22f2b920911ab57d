// A live image screen over a memory display and the virtual instrument's half-line blocks: the
// screen's request list goes to a simulated controller, whose stream producer makes the blocks
// of the seeded surface; each block is dispatched to the handlers as the I/O thread would, and
// the screen draws after it as its update would.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/hardware/dspstream.h"
#include "PC/realtime/rtimagescreen.h"
#include "System/panelstate.h"
#include "platform/dsp/dspdriver.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/simstream.h"

class FakeImageSource : public LiveImageSource {
public:
    Scan scan;
    std::vector<std::int32_t> types{94};  // one "Height" channel
    ChannelSetup channel;
    std::vector<ScaleValue> scales;  // per channel index
    std::string message;             // every code's text

    ScaleValue ChannelScale(int i) override {
        return i < static_cast<int>(scales.size()) ? scales[static_cast<std::size_t>(i)]
                                                   : ScaleValue{};
    }
    void MessageText(int, int, std::string& text) override { text = message; }

    Scan ReadScan() override { return scan; }
    std::int32_t ChannelType(int i) override {
        return i < static_cast<int>(types.size()) ? types[static_cast<std::size_t>(i)] : -1;
    }
    ChannelSetup ReadChannel(int i) override {
        ChannelSetup c = channel;
        c.samples = scan.samples;
        c.lines = scan.lines;
        c.bidirectional = scan.bidirectional;
        c.aspect = scan.aspect;
        c.softId = ChannelType(i);
        c.address = 0x2000 + static_cast<std::uint32_t>(i) * 0x2000;
        return c;
    }
};

class LiveScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "livescreen.pan");
        device.Open();
        grDevice = &device;
        sim = std::make_shared<sim::SimController>();
        ASSERT_EQ(sim->Open(platform::kDspDevicePath), 0u);
    }
    void TearDown() override {
        screen.reset();
        grDevice = nullptr;
    }

    // Makes the screen with the source's settings and starts its data (change 0).
    void MakeScreen() {
        auto owned = std::make_unique<FakeImageSource>(source);
        rtImageScreen::Link link;
        link.stopData = [this] { ++stops; };
        link.sendRequests = [this](const DspDataRequestList& list) {
            requests.assign(list.Data(), list.Data() + list.Size() + 4);
            std::size_t returned = 0;
            sim->Request(platform::kDspIoRequestList, requests.data(), requests.size(), nullptr, 0,
                         returned);
        };
        screen = std::make_unique<rtImageScreen>(std::move(owned), link, boxes);
        screen->SetZLimitApplier([this] { ++zLimits; });
        screen->StartData(0);
    }

    // One whole frame (up and down, trace and retrace) of the surface, drawn as it arrives.
    void Frame() {
        sim::SimStreamSource s;
        s.pixels = source.scan.samples;
        s.lines = source.scan.lines;
        sim::SimStreamProducer producer(sim, s);
        std::vector<std::uint8_t> block(kDspBlockSize);
        for (int line = 0; line < 2 * source.scan.lines; ++line)
            for (int direction = 0; direction < 2; ++direction) {
                producer.MakeHalfLineBlock(block.data(), line, direction);
                DspLoDispatchRecords(block.data());
                while (screen->Update()) {}
            }
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
    std::shared_ptr<sim::SimController> sim;
    FakeImageSource source;
    std::unique_ptr<rtImageScreen> screen;
    rtImageScreen::Boxes boxes;
    std::vector<std::uint8_t> requests;
    int stops = 0;
    int zLimits = 0;
};
