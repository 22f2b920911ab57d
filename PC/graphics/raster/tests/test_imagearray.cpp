// The image routines of the signal primitives: deviation from a plane and its removal, quadrant
// means, the medians (spikes removed, edges and borders kept), the mean square and the resized,
// turned square.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "PC/graphics/raster/imagearray.h"

namespace {

using Samples = std::vector<std::int16_t>;

// An n x n image, row after row, from a function of (x, y).
template <class F>
Samples Image(std::int32_t nx, std::int32_t ny, F f) {
    Samples image(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    for (std::int32_t y = 0; y < ny; ++y)
        for (std::int32_t x = 0; x < nx; ++x)
            image[static_cast<std::size_t>(y * nx + x)] = static_cast<std::int16_t>(f(x, y));
    return image;
}

std::int16_t At(const Samples& image, std::int32_t n, std::int32_t x, std::int32_t y) {
    return image[static_cast<std::size_t>(y * n + x)];
}

constexpr std::int32_t kOne = 1 << 15;  // the plane's 15 fraction bits

TEST(PlaneFlatten, DeviationAndRemovalFollowTheSamePlane) {
    // The plane 100 + 2x - 1.5y, rounded down as the 15 fraction bits are dropped, on 6 x 4.
    auto plane = [](std::int32_t x, std::int32_t y) { return 100 + 2 * x - (3 * y + 1) / 2; };
    const std::int32_t z0 = 100 * kOne, dzx = 2 * kOne, dzy = -3 * kOne / 2;
    Samples image = Image(6, 4, plane);
    EXPECT_EQ(MaxDeviationFromPlane(image.data(), 6, 4, z0, dzx, dzy), 0);

    struct Case {
        const char* name;
        std::int32_t x, y, offset, expected;
    };
    const Case cases[] = {{"above, in the first row", 3, 0, 7, 7},
                          {"below, in the last row", 5, 3, -9, 9},
                          {"at the last sample", 5, 3, 40, 40}};
    for (const Case& c : cases) {
        Samples bumped = image;
        bumped[static_cast<std::size_t>(c.y * 6 + c.x)] =
            static_cast<std::int16_t>(plane(c.x, c.y) + c.offset);
        EXPECT_EQ(MaxDeviationFromPlane(bumped.data(), 6, 4, z0, dzx, dzy), c.expected) << c.name;
        SubtractPlaneScaled(bumped.data(), 6, 4, z0, dzx, dzy, 2 * kOne);
        for (std::int32_t i = 0; i < 24; ++i)
            EXPECT_EQ(bumped[static_cast<std::size_t>(i)], i == c.y * 6 + c.x ? 2 * c.offset : 0)
                << c.name << " at " << i;
    }

    Samples wide = Image(2, 1, [](std::int32_t x, std::int32_t) { return x ? 30000 : -30000; });
    SubtractPlaneScaled(wide.data(), 2, 1, 0, 0, 0, 2 * kOne);
    EXPECT_EQ(wide, (Samples{static_cast<std::int16_t>(-60000 + 65536),
                             static_cast<std::int16_t>(60000 - 65536)}))
        << "kept to 16 bits";
    EXPECT_EQ(MaxDeviationFromPlane(wide.data(), 0, 0, 0, 0, 0), 0) << "an empty image";
}

TEST(QuadrantMeans, RowMeansRoundDownAndQuadrantsTruncate) {
    struct Case {
        const char* name;
        std::int32_t w, h;
        Samples image;
        QuadrantMeanValues expected;
    };
    const Case cases[] = {
        {"one value a quadrant",
         4,
         4,
         Image(4, 4,
               [](std::int32_t x, std::int32_t y) {
                   return y < 2 ? (x < 2 ? 10 : -20) : (x < 2 ? 30 : 40);
               }),
         {10, -20, 30, 40}},
        {"row halves round down", 4, 2, {0, 1, -1, 0, 0, 1, -1, 0}, {0, -1, 0, -1}},
        {"row means averaged toward zero", 2, 4, {-1, 0, -2, 0, 3, 0, 0, 0}, {-1, 0, 1, 0}},
        {"odd height leaves the last row out", 2, 3, {1, 2, 3, 4, 99, 99}, {1, 2, 3, 4}},
        {"under 2 x 2: zeros", 1, 8, Samples(8, 5), {0, 0, 0, 0}},
        {"one row: zeros", 8, 1, Samples(8, 5), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const QuadrantMeanValues m = QuadrantMeans(c.image.data(), c.w, c.h);
        EXPECT_EQ(m.topLeft, c.expected.topLeft) << c.name;
        EXPECT_EQ(m.topRight, c.expected.topRight) << c.name;
        EXPECT_EQ(m.bottomLeft, c.expected.bottomLeft) << c.name;
        EXPECT_EQ(m.bottomRight, c.expected.bottomRight) << c.name;
    }
}

// A flat image of 100 with spikes of 9000 at the given points.
Samples Spiked(std::int32_t n, std::initializer_list<std::pair<int, int>> spikes) {
    Samples image(static_cast<std::size_t>(n * n), 100);
    for (auto [x, y] : spikes) image[static_cast<std::size_t>(y * n + x)] = 9000;
    return image;
}

TEST(Medians, SpikesGoEdgesStay) {
    using Filter = void (*)(std::int16_t*, const std::int16_t*, std::int32_t);
    struct Case {
        const char* name;
        Filter filter;
        Samples image;
        std::int32_t spikesLeft;
    };
    const std::int32_t n = 12;
    const Case cases[] = {
        {"3 x 3, one spike", Median3x3, Spiked(n, {{5, 5}}), 0},
        {"3 x 3, a spike on the border row", Median3x3, Spiked(n, {{5, 0}}), 0},
        {"3 x 3, a spike on the border column", Median3x3, Spiked(n, {{0, 6}}), 0},
        {"3 x 3 keeps a 2 x 2 spot", Median3x3, Spiked(n, {{5, 5}, {6, 5}, {5, 6}, {6, 6}}), 4},
        {"5 x 5 removes a 2 x 2 spot", Median5x5, Spiked(n, {{5, 5}, {6, 5}, {5, 6}, {6, 6}}), 0},
        {"5 x 5, a spike on the second border row", Median5x5, Spiked(n, {{6, 1}}), 0},
        {"5 x 5, a spike in the second column", Median5x5, Spiked(n, {{1, 6}}), 0},
        {"corners are copied (3 x 3)", Median3x3, Spiked(n, {{0, 0}, {11, 11}}), 2},
        {"two-sample corners are copied (5 x 5)", Median5x5, Spiked(n, {{1, 1}, {10, 0}}), 2},
    };
    for (const Case& c : cases) {
        Samples out(c.image.size(), 0);
        c.filter(out.data(), c.image.data(), n);
        std::int32_t spikes = 0, flat = 0;
        for (std::int16_t s : out) {
            spikes += s == 9000;
            flat += s == 100;
        }
        EXPECT_EQ(spikes, c.spikesLeft) << c.name;
        EXPECT_EQ(spikes + flat, n * n) << c.name;
    }

    // A step between columns 5 and 6 comes through both filters unchanged.
    const Samples step = Image(n, n, [](std::int32_t x, std::int32_t) { return x < 6 ? -50 : 50; });
    for (Filter filter : {Filter{Median3x3}, Filter{Median5x5}}) {
        Samples out(step.size());
        filter(out.data(), step.data(), n);
        EXPECT_EQ(out, step);
    }
}

TEST(Medians, SmallImagesStayInside) {
    for (std::int32_t n : {1, 2, 3, 4, 5}) {
        const Samples image =
            Image(n, n, [](std::int32_t x, std::int32_t y) { return 10 * y + x; });
        Samples out(image.size() + 1, 12345);
        Median3x3(out.data(), image.data(), n);
        EXPECT_EQ(out.back(), 12345) << n;
        Median5x5(out.data(), image.data(), n);
        EXPECT_EQ(out.back(), 12345) << n;
        EXPECT_EQ(out[0], image[0]) << n;
    }
}

TEST(MeanSquare, SumOfSquaresOverTheCount) {
    EXPECT_EQ(MeanSquare(Samples(9, -3).data(), 3), 9);
    EXPECT_EQ(MeanSquare(Samples(4, 32767).data(), 2), 32767 * 32767);
    const Samples mixed{1, 2, 3, 4};
    EXPECT_EQ(MeanSquare(mixed.data(), 2), 7);  // 30 / 4
    EXPECT_EQ(MeanSquare(mixed.data(), 0), 0);
}

TEST(ResizeRotateSquare, SizesAndTurns) {
    const std::int32_t n = 128;
    const Samples ramp =
        Image(n, n, [](std::int32_t x, std::int32_t y) { return 4 * x + 1000 * (y % 3); });
    Samples out(static_cast<std::size_t>(4 * n) * static_cast<std::size_t>(4 * n));

    struct Refused {
        const char* name;
        std::int32_t n, nOut, angle;
    };
    const Refused refused[] = {{"side 100", 100, 100, 0},
                               {"three times", 128, 384, 0},
                               {"eighth", 512, 64, 0},
                               {"45 degrees", 128, 128, 45}};
    for (const Refused& r : refused)
        EXPECT_FALSE(ResizeRotateSquare(out.data(), ramp.data(), r.n, r.nOut, r.angle)) << r.name;

    ASSERT_TRUE(ResizeRotateSquare(out.data(), ramp.data(), n, n, 0));
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), out.begin())) << "copied";

    // Each turn moves the top row's sample at column 5 clockwise.
    Samples marked(ramp.size(), 0);
    marked[5] = 777;
    struct Turn {
        std::int32_t angle, x, y;  // where the mark lands (column, row)
    };
    for (const Turn& t :
         {Turn{0, 5, 0}, Turn{90, 127, 5}, Turn{180, 122, 127}, Turn{270, 0, 122}}) {
        ASSERT_TRUE(ResizeRotateSquare(out.data(), marked.data(), n, n, t.angle));
        EXPECT_EQ(At(out, n, t.x, t.y), 777) << t.angle;
        std::int32_t marks = 0;
        for (std::int32_t i = 0; i < n * n; ++i) marks += out[static_cast<std::size_t>(i)] == 777;
        EXPECT_EQ(marks, 1) << t.angle;
    }

    ASSERT_TRUE(ResizeRotateSquare(out.data(), ramp.data(), n, n / 2, 0));
    EXPECT_EQ(At(out, n / 2, 3, 0), (24 + 28 + 1024 + 1028) / 4) << "2 x 2 means";
    ASSERT_TRUE(ResizeRotateSquare(out.data(), ramp.data(), n, n / 4, 0));
    EXPECT_EQ(At(out, n / 4, 1, 1), (4 * (16 + 20 + 24 + 28) + 4 * 1000 * (1 + 2 + 0 + 1)) / 16)
        << "4 x 4 means";

    ASSERT_TRUE(ResizeRotateSquare(out.data(), ramp.data(), n, 2 * n, 0));
    EXPECT_EQ(At(out, 2 * n, 6, 0), 12);
    EXPECT_EQ(At(out, 2 * n, 7, 0), 14) << "half way";
    EXPECT_EQ(At(out, 2 * n, 255, 0), 510) << "the last extrapolated";
    EXPECT_EQ(At(out, 2 * n, 0, 1), 500) << "half way down";
    ASSERT_TRUE(ResizeRotateSquare(out.data(), ramp.data(), n, 4 * n, 0));
    EXPECT_EQ(At(out, 4 * n, 5, 0), 5);
    EXPECT_EQ(At(out, 4 * n, 511, 0), 511);
    EXPECT_EQ(At(out, 4 * n, 0, 3), 750);

    const Samples high =
        Image(n, n, [](std::int32_t x, std::int32_t) { return x == n - 1 ? 32767 : 32000; });
    ASSERT_TRUE(ResizeRotateSquare(out.data(), high.data(), n, 2 * n, 0));
    EXPECT_EQ(At(out, 2 * n, 255, 0), 32767) << "extrapolation saturates";
    EXPECT_EQ(At(out, 2 * n, 253, 0), 32383);
}

}  // namespace
