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

TEST(DspDriverRegistry, WithoutABackendThereIsNoBoard) {
    SetDspDriverBackend(nullptr);
    EXPECT_EQ(GetDspDriverBackend(), nullptr);
    // Nothing stands in for a board: the device is missing and no request succeeds.
    DspDriver& none = GetDspDriver();
    EXPECT_EQ(&none, NoDspBoard().get());
    EXPECT_EQ(none.Open(kDspDevicePath), kDspErrorNoDevice);
    EXPECT_FALSE(none.IsOpen());
    std::uint32_t word = 0;
    std::size_t returned = 1;
    EXPECT_FALSE(none.Request(kDspIoCommand, &word, sizeof word, &word, sizeof word, returned));
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(none.LastError(), kDspErrorNotOpen);
    EXPECT_FALSE(
        none.PostRead(&word, sizeof word, 0, CurrentThread(), [](std::uint32_t, std::size_t) {
            ADD_FAILURE() << "a read that was not posted completed";
        }));
    EXPECT_EQ(none.DualPort(), nullptr);
}

TEST(DspDriverRegistry, InstalledBackendIsUsedUntilReset) {
    auto fake = std::make_shared<NullDriver>();
    SetDspDriverBackend(fake);
    EXPECT_EQ(&GetDspDriver(), fake.get());
    EXPECT_EQ(GetDspDriver().Open(kDspDevicePath), kDspErrorNoDevice);
    EXPECT_EQ(GetDspDriverBackend(), fake);
    SetDspDriverBackend(nullptr);
    EXPECT_NE(&GetDspDriver(), fake.get());
    EXPECT_EQ(GetDspDriverBackend(), nullptr);
}

}  // namespace
