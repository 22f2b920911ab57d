#include "platform/dsp/dspdriver.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

class NullDriver : public DspDriver {
public:
    std::uint32_t Open(const char*) override { return kDspErrorNoDevice; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool Request(std::uint32_t, const void*, std::size_t, void*, std::size_t,
                 std::size_t& returned) override {
        returned = 0;
        return false;
    }
    bool PostRead(void*, std::size_t, std::uint64_t, const ThreadRef&, DspReadCompletion) override {
        return false;
    }
    void CancelReads() override {}
    volatile std::uint16_t* DualPort() override { return nullptr; }
    std::size_t DualPortWords() const override { return 0; }
    std::uint32_t LastError() const override { return kDspErrorNoDevice; }
};

TEST(DspDriverCodes, MatchTheDriver) {
    EXPECT_EQ(kDspIoSetTimeout, 0xD5912008u);
    EXPECT_EQ(kDspIoMapDualPort, 0xD591200Cu);
    EXPECT_EQ(kDspIoSetLine, 0xD5912010u);
    EXPECT_EQ(kDspIoReadLine, 0xD5912014u);
    EXPECT_EQ(kDspIoCommand, 0xD5912018u);
    EXPECT_EQ(kDspIoDownload, 0xD591201Cu);
    EXPECT_EQ(kDspIoWriteBytes, 0xD5912020u);
    EXPECT_EQ(kDspIoStopStream, 0xD5912028u);
    EXPECT_EQ(kDspIoBusTransfer, 0xD591202Cu);
    EXPECT_EQ(kDspIoAttach, 0xD5912030u);
    EXPECT_EQ(kDspIoStartStream, 0xD5912034u);
    EXPECT_EQ(kDspIoRequestList, 0xD5912038u);
    EXPECT_EQ(kDspIoReadBlock, 0xD591203Cu);
    EXPECT_EQ(kDspErrorRevisionMismatch, 1306u);
    EXPECT_STREQ(kDspDevicePath, "\\\\.\\OtCv56K\\7");
    EXPECT_GE(kDspDualPortWords * 2, 0x2000u);
}

TEST(DspDriverRegistry, DefaultIsTheSimulatedBoard) {
    SetDspDriverBackend(nullptr);
    auto backend = GetDspDriverBackend();
    ASSERT_TRUE(backend);
    EXPECT_EQ(&GetDspDriver(), backend.get());
    // The simulated board opens at the driver's path and maps its RAM.
    ASSERT_EQ(backend->Open(kDspDevicePath), kDspErrorNone);
    EXPECT_GE(backend->DualPortWords(), kDspDualPortWords);
    backend->Close();
}

TEST(DspDriverRegistry, InstalledBackendIsUsedUntilReset) {
    auto fake = std::make_shared<NullDriver>();
    SetDspDriverBackend(fake);
    EXPECT_EQ(&GetDspDriver(), fake.get());
    EXPECT_EQ(GetDspDriver().Open(kDspDevicePath), kDspErrorNoDevice);
    SetDspDriverBackend(nullptr);
    EXPECT_NE(&GetDspDriver(), fake.get());
}

}  // namespace
