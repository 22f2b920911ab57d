// Feature engage on the live image screen: the channel display hands the engage its stored
// lines, and each update with a new line steps it.
#include <gtest/gtest.h>

#include "PC/realtime/featureengage.h"
#include "PC/realtime/tests/featurehost.h"
#include "PC/realtime/tests/livescreenfixture.h"

namespace {

// The motor steps the engage asks for, counted; the head itself is not moved.
class CountingHost : public featuretest::SimHost {
public:
    using SimHost::SimHost;
    bool MotorStep(int up) override {
        ++(up ? ups : downs);
        return false;
    }
    int ups = 0, downs = 0;
};

TEST_F(LiveScreenTest, FeatureEngageStepsOncePerStoredLineOfItsChannel) {
    source.scan.samples = 128;
    source.scan.lines = 16;
    MakeScreen();
    sim::model::InstrumentModel model(featuretest::FeatureSample(4000));
    CountingHost host(model);
    // The screen shows the Height channel in its one slot: the engage watches it.
    host.slots = {94, -1};
    host.feedback = FeatureEngage::kHeight;
    host.settings.threshold = 60000;  // nothing on the surface crosses it
    FeatureEngage* engage = screen->SetFeatureEngage(std::make_unique<FeatureEngage>(host));
    engage->Start();
    ASSERT_TRUE(engage->Running());

    Frame();
    // A frame stores 2 x 16 trace lines; the first 10 are skipped, each other one steps down.
    EXPECT_EQ(host.downs, 2 * 16 - 10);
    EXPECT_EQ(host.ups, 0);
    EXPECT_DOUBLE_EQ(engage->TipTravel(), (2 * 16 - 10) * 0.1);
    engage->Abort();
    Frame();
    EXPECT_EQ(host.downs, 2 * 16 - 10);
}

}  // namespace
