// The remembered scan point carried over scan size, rotation and Z limit changes.
#include <gtest/gtest.h>

#include <numbers>

#include "PC/params/parm.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/scanpoint.h"

namespace {

class ScanPoint : public ::testing::Test {
protected:
    void SetUp() override {
        list_.InitParms();
        size_ = dynamic_cast<parm_float*>(list_.search(0x2003, true));
        angle_ = dynamic_cast<parm_float*>(list_.search(0x2007, true));
        size_->SetValueRaw(1000);
        angle_->SetValueRaw(0);
    }
    void TearDown() override { ScanPointMemory::SetExcursionRatio({}); }

    dadi_scan_plist list_;
    parm_float* size_ = nullptr;
    parm_float* angle_ = nullptr;
    ScanPointMemory point_;
};

TEST_F(ScanPoint, HalvingTheScanSizeHalvesXAndY) {
    point_.Reset(&list_);
    point_.Set(0.4, -0.2, 3);
    ASSERT_TRUE(point_.IsValid());
    size_->SetValueRaw(500);
    point_.Update();
    EXPECT_DOUBLE_EQ(point_.X(), 0.2);
    EXPECT_DOUBLE_EQ(point_.Y(), -0.1);
    EXPECT_DOUBLE_EQ(point_.Z(), 3);
    // The new size is the reference now: a second update moves nothing.
    point_.Update();
    EXPECT_DOUBLE_EQ(point_.X(), 0.2);
}

TEST_F(ScanPoint, AQuarterTurnWithEqualExcursionsRotatesThePoint) {
    ScanPointMemory::SetExcursionRatio([] { return 1.0; });
    point_.Reset(&list_);
    point_.Set(1, 0, 0);
    angle_->SetValueRaw(std::numbers::pi_v<float> / 2);
    point_.Update();
    EXPECT_NEAR(point_.X(), 0, 1e-6);
    EXPECT_NEAR(point_.Y(), 1, 1e-6);
}

TEST_F(ScanPoint, UnequalExcursionsScaleTheCrossTerms) {
    ScanPointMemory::SetExcursionRatio([] { return 2.0; });
    point_.Reset(&list_);
    point_.Set(1, 1, 0);
    angle_->SetValueRaw(std::numbers::pi_v<float> / 2);
    point_.Update();
    EXPECT_NEAR(point_.X(), -2, 1e-6);
    EXPECT_NEAR(point_.Y(), 0.5, 1e-6);
}

TEST_F(ScanPoint, AnInvalidRecordIsLeftAlone) {
    const struct {
        const char* name;
        bool bind;
        bool invalidate;
    } cases[] = {{"no list bound", false, false}, {"invalidated", true, true}};
    for (const auto& c : cases) {
        ScanPointMemory point;
        if (c.bind) point.Reset(&list_);
        point.Set(0.4, 0.6, 2);
        if (c.invalidate) point.Invalidate();
        EXPECT_FALSE(point.IsValid()) << c.name;
        size_->SetValueRaw(250);
        angle_->SetValueRaw(1);
        point.Update();
        EXPECT_EQ(point.X(), 0.4) << c.name;
        EXPECT_EQ(point.Y(), 0.6) << c.name;
        EXPECT_EQ(point.Z(), 2) << c.name;
        size_->SetValueRaw(1000);
        angle_->SetValueRaw(0);
    }
}

TEST_F(ScanPoint, ResettingMakesTheRecordInvalid) {
    point_.Reset(&list_);
    point_.Set(0.1, 0.1, 0);
    point_.Reset(&list_);
    EXPECT_FALSE(point_.IsValid());
}

}  // namespace
