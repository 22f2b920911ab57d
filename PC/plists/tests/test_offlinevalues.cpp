// Values of the offline-analysis list: steps and limits of a set, knob stepping, which choice a
// text selects, the activity of the lighting entries, the filter size in its four units over an
// image, and the neighbourhood size kept a power of two.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PC/plists/offline.h"

namespace {

std::unique_ptr<OfflineParms> Built() {
    auto list = std::make_unique<OfflineParms>();
    list->InitParms();
    return list;
}

// Turns the knob by `counts` (one turn) and commits the pending value.
void Turn(parm& p, int counts) {
    char value[kParmTextSize];
    char units[kParmTextSize];
    char label[kParmTextSize];
    p.StepInput(value, 0, static_cast<std::int16_t>(counts), units, label);
    p.Accept(nullptr);
}

}  // namespace

TEST(OfflineValues, SetWithLimitsHoldsToLimitsAndSteps) {
    auto list = Built();
    struct Case {
        std::int32_t tag;
        double set;
        double stored;
    };
    const Case cases[] = {
        {0x107a, 100, 90},                         // "Rotate image": step 90
        {0x1079, 200, 180},                        // "Rotation"
        {0x1079, 300, 270},                        //
        {0x107e, 11, 10},                          // "FFT Attenuation": step 2
        {0x107e, 7, 6},                            //
        {0x1077, 59, 30},                          // "Pitch": step 30 from 30
        {0x1077, 50, 30},                          //
        {0x112c, 5, 3},                            // "Browse Channel Pref"
        {0x112c, 0, 1},                            //
        {0x10b8, -150, -100},                      // "Percentage offset"
        {0x10dd, 2, 3},                            // "erode n-hood"
        {0x10dd, 1000, 512},                       //
        {0x10df, 300000, 262144}, {0x108b, 0, 0},  // "Geometric ver size" takes 0 ...
        {0x108a, 0, 1},                            // ... where "Geometric hor size" does not
        {0x10f3, 0, 1e-12},                        // "Spike cut off"
        {0x102a, 150, 100},                        // "Im Mean %"
        {0x1070, -5, 0},                           // "Surf. Area Dif. min"
        {0x1065, 2e12, 1e12},                      // "Tip X width max"
        {0x10f7, -3, 0},                           // "% of x mean"
        {0x110f, -3, -3},                          // "% of 3D Height" takes negative percentages
        {0x111f, 2000, 1024},                      // "High band pass cutoff"
        {0x111d, 600, 512},                        // "Leveling cutoff"
        {0x10c7, 130, 100},                        // "Bearing ratio 5"
        {0x112d, 1, 1},                            // "Spec 2D Mode"
    };
    for (const Case& c : cases) {
        parm* p = list->search(c.tag, true);
        if (auto* real = dynamic_cast<parm_float*>(p)) {
            real->set_value(static_cast<float>(c.set), 1, 1);
            EXPECT_FLOAT_EQ(real->get_value(1), static_cast<float>(c.stored)) << p->Tag();
        } else {
            auto* integer = static_cast<parm_long*>(p);
            integer->set_value(static_cast<std::int32_t>(c.set), 1, 1);
            EXPECT_EQ(integer->get_value(1), static_cast<std::int32_t>(c.stored)) << p->Tag();
        }
    }
}

TEST(OfflineValues, KnobStepsByTheRowsSettings) {
    auto list = Built();
    struct Case {
        std::int32_t tag;
        double start;
        int counts;
        double after;
    };
    const Case cases[] = {
        {0x1083, 400, 70, 400},    // "Planefit Z offset": 70 counts are no step
        {0x1083, 400, 71, 404},    // 1 % of the value
        {0x1002, 250, 71, 252.5},  // "Pk to Pk Min": 1 % of 250 beats the minimum step 1
        {0x1002, 0, 71, 1},        //
        {0x1002, -250, -71, -252.5}, {0x1001, 0, 71, 1},  // a use flag goes to 1 in one step
        {0x102a, 0, 71, 1},                               // "Im Mean %": 1 per step
        {0x102a, 0, 142, 2},                              //
        {0x112d, 0, 33, 1},                               // "Spec 2D Mode" toggles in one step
        {0x112d, 1, -33, 0},                              //
        {0x112b, 4, 500, 4},                              // "CMP calculation mode" never moves
        {0x10f4, 0, 32, 0},                               // "Do Spikes": 33 counts a step
        {0x10f4, 0, 33, 1},                               //
        {0x10dc, 0, 1, 0},                                // "boundary grains": every second count
        {0x10dc, 0, 2, 1},                                //
        {0x1091, 10, 1, 11},                              // "Surface plot rotation": every count
        {0x1094, 10, -3, 7},                              // "Light source xz angle"
        {0x1128, 50, 21, 51},                             // "Surface percentile"
        {0x1129, 50, -21, 49},                            // "Top percentile": the minimum step
        {0x1077, 30, 65, 60},                             // "Pitch"
    };
    for (const Case& c : cases) {
        parm* p = list->search(c.tag, true);
        if (auto* real = dynamic_cast<parm_float*>(p)) {
            real->set_value(static_cast<float>(c.start), 1, 1);
            Turn(*p, c.counts);
            EXPECT_FLOAT_EQ(real->get_value(1), static_cast<float>(c.after))
                << p->Tag() << " " << c.counts;
        } else {
            auto* integer = static_cast<parm_long*>(p);
            integer->set_value(static_cast<std::int32_t>(c.start), 1, 1);
            Turn(*p, c.counts);
            EXPECT_EQ(integer->get_value(1), static_cast<std::int32_t>(c.after))
                << p->Tag() << " " << c.counts;
        }
    }
}

TEST(OfflineValues, ChoicesReadTheLongestItemThatBeginsTheText) {
    struct Case {
        const char* line;
        std::int32_t index;
    };
    const Case cases[] = {
        {"\\Export data: 2D isoPSD curve", 3},
        {"\\Export data: 1D isoPSD", 2},
        {"\\Export data: Power spectrum", 0},
        {"\\Export data: 1D PSD", 1},
    };
    for (const Case& c : cases) {
        auto list = Built();
        const std::string text = std::string("\\*Offline list\r\n") + c.line + "\r\n";
        const char* cursor = text.c_str();
        ASSERT_EQ(list->ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
        EXPECT_EQ(list->exportData()->get_value(), c.index) << c.line;
    }
}

TEST(OfflineValues, LightingEntriesFollowTheSurfacePlotType) {
    auto list = Built();
    struct Case {
        std::int32_t plotType;  // "Illuminate", "Height", "Mixed"
        bool weight;
        bool angles;
    };
    const Case cases[] = {{0, false, true}, {1, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        list->sPPlotType()->set_value(c.plotType);
        EXPECT_EQ(list->illuminationWeight()->HasValue(), c.weight) << c.plotType;
        EXPECT_EQ(list->lightHorAngle()->HasValue(), c.angles) << c.plotType;
        EXPECT_EQ(list->lightSourceXyAngle()->HasValue(), c.angles) << c.plotType;
        EXPECT_TRUE(list->colorTable()->HasValue());
    }
}

TEST(OfflineValues, NeighborhoodSizeIsAPowerOfTwo) {
    auto list = Built();
    NeighborhoodSizeParm* size = list->contrastEnhanceNeighborhoodSize();
    struct Case {
        std::int32_t set;
        std::int32_t stored;
    };
    // Below 2 the size is 2: log2 has no answer for 0 or a negative size.
    const Case cases[] = {{12, 16}, {40, 32}, {90, 64}, {20, 16}, {24, 32}, {3, 4},       {6, 8},
                          {48, 64}, {2, 2},   {1, 2},   {0, 2},   {-5, 2},  {1 << 30, 64}};
    for (const Case& c : cases) {
        size->set_value(c.set, 1, 1);
        EXPECT_EQ(size->get_value(1), c.stored) << c.set;
    }
    struct Step {
        int steps;
        std::int32_t after;
    };
    const Step steps[] = {{1, 32}, {2, 64}, {3, 64}, {-1, 8}, {-3, 2}};
    for (const Step& s : steps) {
        size->set_value(16, 1, 1);
        char value[kParmTextSize];
        size->StepInput(value, 1, static_cast<std::int16_t>(s.steps), nullptr, nullptr);
        size->Accept(nullptr);
        EXPECT_EQ(size->get_value(1), s.after) << s.steps;
    }
}

// ---- Filter size ------------------------------------------------------------------------------

namespace {

FilterImage testImage;
bool haveImage = false;
bool TestImage(FilterImage& image) {
    image = testImage;
    return haveImage;
}

// The list with an image of 256 samples over 2000 nm scanned at 4 Hz.
struct FilterFixture : ::testing::Test {
    void SetUp() override {
        testImage = FilterImage{2000, 256, 0.004f};
        haveImage = true;
        SetFilterImageSource(&TestImage);
        list = Built();
        size = list->filterSize();
    }
    void TearDown() override { SetFilterImageSource(nullptr); }
    void Axis(int direction) { list->direction()->set_value(direction, 1, 1); }
    std::unique_ptr<OfflineParms> list;
    FilterSizeParm* size = nullptr;
};

}  // namespace

TEST_F(FilterFixture, LimitsSpanThreeToHalfTheSamplesInEachUnits) {
    struct Case {
        int direction;
        int units;
        float min;
        float max;
    };
    const Case cases[] = {
        {0, FilterSizeParm::kDistance, 23.4375f, 992.1875f},
        {0, FilterSizeParm::kTime, 1.46484375f, 62.0117188f},
        {0, FilterSizeParm::kSpatialFreq, 0.128f / 127, 0.128f / 3},
        {0, FilterSizeParm::kTemporalFreq, 2.048f / 127, 2.048f / 3},
        {1, FilterSizeParm::kTime, 750, 31750},
        {1, FilterSizeParm::kDistance, 23.4375f, 992.1875f},  // the axis changes only times
        {0, 0, 23.4375f, 992.1875f},                          // no choice: "Distance"
    };
    for (const Case& c : cases) {
        Axis(c.direction);
        size->SetUnitsLimits(c.units);
        EXPECT_FLOAT_EQ(size->Min(), c.min) << c.units << " axis " << c.direction;
        EXPECT_FLOAT_EQ(size->Max(), c.max) << c.units << " axis " << c.direction;
        EXPECT_EQ(list->units()->get_value(1), c.units == 0 ? 6 : c.units);
        EXPECT_EQ(list->pixels()->Max(), 127);
    }
}

TEST_F(FilterFixture, TypedValuesBelowTheMinimumAreTakenInMicrometres) {
    size->SetUnitsLimits(FilterSizeParm::kDistance);
    size->set_value(100, 1, 1);
    size->Accept("0.05");  // 50 nm
    EXPECT_FLOAT_EQ(size->get_value(1), 50);
    size->Accept("0.01");  // 10 nm is still below 23.4 nm: refused
    EXPECT_FLOAT_EQ(size->get_value(1), 50);
    size->Accept("5000");  // above: held to the maximum
    EXPECT_FLOAT_EQ(size->get_value(1), 992.1875f);
    // Under "Spatial freq." a small value is a small value.
    size->SetUnitsLimits(FilterSizeParm::kSpatialFreq);
    size->Accept("0.0001");
    EXPECT_FLOAT_EQ(size->get_value(1), 0.128f / 127);
}

TEST_F(FilterFixture, ConvertingUnitsConvertsTheValueAndTheCount) {
    size->SetUnitsLimits(FilterSizeParm::kDistance);
    size->set_value(250, 1, 1);
    size->ConvertUnits(FilterSizeParm::kSpatialFreq);
    EXPECT_FLOAT_EQ(size->get_value(1), 0.004f);
    EXPECT_EQ(list->pixels()->get_value(1), 32);  // 250 x 0.128 + 0.5
    EXPECT_EQ(list->units()->get_value(1), FilterSizeParm::kSpatialFreq);
    EXPECT_FLOAT_EQ(size->Max(), 0.128f / 3);
    // To time and back through nm: 2 x 2000 nm x 0.004 per ms is 16 nm/ms.
    size->ConvertUnits(FilterSizeParm::kTime);
    EXPECT_FLOAT_EQ(size->get_value(1), 250.0f / 16);
    size->ConvertUnits(FilterSizeParm::kTemporalFreq);
    EXPECT_FLOAT_EQ(size->get_value(1), 16.0f / 250);
    size->ConvertUnits(FilterSizeParm::kDistance);
    EXPECT_FLOAT_EQ(size->get_value(1), 250);
    // Another choice keeps the value in nm and the limits as they were.
    size->ConvertUnits(FilterSizeParm::kSpatialFreq);
    const float max = size->Max();
    size->ConvertUnits(0);
    EXPECT_FLOAT_EQ(size->get_value(1), 250);
    EXPECT_FLOAT_EQ(size->Max(), max);
    EXPECT_EQ(list->units()->get_value(1), 0);
}

TEST_F(FilterFixture, DisplayChoosesItsUnits) {
    struct Case {
        int units;
        float stored;
        float shown;
        const char* text;
    };
    const Case cases[] = {
        {FilterSizeParm::kDistance, 1200, 1.2f, "~m"},
        {FilterSizeParm::kDistance, 999, 999, "nm"},
        {FilterSizeParm::kSpatialFreq, 0.0005f, 0.5f, "/~m"},
        {FilterSizeParm::kSpatialFreq, 0.002f, 0.002f, "/nm"},
        {FilterSizeParm::kTime, 2500, 2.5f, "s"},
        {FilterSizeParm::kTime, 40, 40, "ms"},
        {FilterSizeParm::kTemporalFreq, 0.5f, 0.5f, "kHz"},
        {FilterSizeParm::kTemporalFreq, 2000, 2, "MHz"},
    };
    for (const Case& c : cases) {
        list->units()->set_value(c.units, 1, 1);
        size->SetValueRaw(c.stored);
        char value[kParmTextSize];
        char units[kParmTextSize];
        size->Format(value, 2, units, nullptr);
        EXPECT_FLOAT_EQ(size->get_value(2), c.shown) << c.stored;
        EXPECT_STREQ(units, c.text) << c.stored;
    }
    size->SetValueRaw(1500);
    EXPECT_FLOAT_EQ(size->get_value(5), 1.5f);
    size->SetValueRaw(0.002f);
    EXPECT_FLOAT_EQ(size->get_value(57), 2);
}

TEST_F(FilterFixture, WithoutAnImageOrARateTheLimitsStay) {
    size->SetUnitsLimits(FilterSizeParm::kDistance);
    size->set_value(500, 1, 1);
    // No scan rate: time limits cannot be formed; distance ones can.
    testImage.rate = 0;
    size->SetUnitsLimits(FilterSizeParm::kTime);
    EXPECT_FLOAT_EQ(size->Min(), 23.4375f);
    EXPECT_EQ(list->units()->get_value(1), FilterSizeParm::kTime);
    size->ConvertUnits(FilterSizeParm::kDistance);  // from time without a rate: kept
    EXPECT_FLOAT_EQ(size->get_value(1), 500);
    // No image at all.
    haveImage = false;
    size->SetUnitsLimits(FilterSizeParm::kSpatialFreq);
    EXPECT_FLOAT_EQ(size->Max(), 992.1875f);
    size->ConvertUnits(FilterSizeParm::kSpatialFreq);
    EXPECT_FLOAT_EQ(size->get_value(1), 500);
    EXPECT_EQ(list->units()->get_value(1), FilterSizeParm::kSpatialFreq);
    // A zero value has no spatial frequency.
    haveImage = true;
    size->SetValueRaw(0);
    size->ConvertUnits(FilterSizeParm::kDistance);
    EXPECT_FLOAT_EQ(size->get_value(1), 0);
}
