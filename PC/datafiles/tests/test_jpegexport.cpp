// The JPEG export: the colour of a sample through "Z magnify", an image and the screen decoded
// again by djpeg (size, orientation, colours within the loss of compression), images whose size
// their block cannot hold, images wider than the old fixed row buffer, and the library's errors
// told to the operator while the program goes on.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "PC/datafiles/jpegexport.h"
#include "PC/datafiles/tests/picturetest.h"

namespace {

// A decoded picture: djpeg's binary PPM.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* At(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
};

Decoded Djpeg(const std::string& host) {
    Decoded d;
    const auto [out, status] = RunTool("djpeg -pnm '" + host + "'");
    if (status != 0) {
        ADD_FAILURE() << "djpeg: " << out;
        return d;
    }
    std::istringstream in(out);
    std::string magic;
    int most = 0;
    in >> magic >> d.width >> d.height >> most;
    in.get();
    EXPECT_EQ(magic, "P6");
    d.rgb.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(d.rgb.size(), static_cast<std::size_t>(d.width) * d.height * 3);
    return d;
}

// Equal within what baseline compression loses on flat areas.
::testing::AssertionResult Near(const std::uint8_t* got, const RGBColor& want) {
    const int d =
        std::abs(got[0] - want.red) + std::abs(got[1] - want.green) + std::abs(got[2] - want.blue);
    if (d <= 12) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << " want "
           << want.red << "," << want.green << "," << want.blue;
}

TEST(JpegColour, ZMagnifyMapsSamplesOntoThe240ImageColours) {
    struct Case {
        double zMagnify;
        std::int16_t sample;
        int index;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1, -32768, 0},  {1, 0, 120},       {1, 32767, 239},  {2, 16384, 150},
        {2, -32768, 60}, {0.5, 16384, 239}, {0.5, -16384, 0}, {300, 32767, 120},
        {0, 32767, 239}, {-2, -32768, 0},   {nan, 0, 120},    {1e-9, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegColourIndex(c.sample, JpegColourFactor(c.zMagnify)), c.index)
            << "Z magnify " << c.zMagnify << ", sample " << c.sample;
}

class JpegExportTest : public PictureTest {
protected:
    static constexpr const char* kDestination = "c:\\export\\shot.jpg";

    // Rows of one value each: the first half low, the second half high.
    void MakeImage(int width, int height, std::int16_t low, std::int16_t high) {
        samples.assign(static_cast<std::size_t>(width) * height, low);
        for (std::size_t i = samples.size() / 2; i < samples.size(); ++i) samples[i] = high;
        image = {samples.data(), samples.size() * 2, width, height, 1};
    }

    std::vector<std::int16_t> samples;
    JpegImage image;
};

TEST_F(JpegExportTest, ImageOf300By200DecodesWithItsLastRowOnTop) {
    if (!HaveTool("djpeg")) GTEST_SKIP() << "djpeg is not installed (./test installs it)";
    MakeImage(300, 200, -16384, 16384);
    image.zMagnify = 2;  // 16384 -> 150, -16384 -> 90
    const std::string host = HostFile(kDestination);
    ASSERT_TRUE(JpegExport(FileName(kDestination)).WriteImage(image, device));
    const Decoded d = Djpeg(host);
    ASSERT_EQ(d.width, 300);
    ASSERT_EQ(d.height, 200);
    EXPECT_TRUE(Near(d.At(150, 10), palette[150])) << "top: the block's last rows";
    EXPECT_TRUE(Near(d.At(150, 190), palette[90])) << "bottom: the block's first rows";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(JpegExportTest, ScreenDecodesAt1024By768WithReverseOnlyOnTheGreyEntries) {
    if (!HaveTool("djpeg")) GTEST_SKIP() << "djpeg is not installed (./test installs it)";
    // Blocks of one entry each: a coloured and a grey entry from 240 on, an image colour.
    auto fill = [this](int x0, int y0, int index) {
        for (int y = y0; y < y0 + 64; ++y)
            for (int x = x0; x < x0 + 64; ++x) device.SetPixelValue(x, y, index);
    };
    fill(0, 704, 241);    // grey, top left
    fill(128, 704, 244);  // coloured
    fill(256, 0, 100);    // image colour, bottom
    const std::string host = HostFile(kDestination);
    JpegExport job{FileName(kDestination)};
    job.SetScreen(true);
    job.SetReverse(true);
    ASSERT_TRUE(job.Run());
    const Decoded d = Djpeg(host);
    ASSERT_EQ(d.width, 1024);
    ASSERT_EQ(d.height, 768);
    const RGBColor grey = palette[241];
    EXPECT_TRUE(Near(d.At(32, 32), {grey.red ^ 255, grey.green ^ 255, grey.blue ^ 255}));
    EXPECT_TRUE(Near(d.At(160, 32), palette[244]));
    EXPECT_TRUE(Near(d.At(288, 735), palette[100]));
}

TEST_F(JpegExportTest, ImagesTheirBlockCannotHoldAreRefusedAndWideOnesWritten) {
    const std::string host = HostFile(kDestination);
    MakeImage(64, 64, 0, 0);
    struct Case {
        std::int32_t width, height;
        std::size_t bytes;
    };
    // Non-square sizes that overrun the block, and sizes whose product overflows 32 bits.
    const Case refused[] = {{64, 65, 64 * 64 * 2},
                            {65, 64, 64 * 64 * 2},
                            {0, 64, 8192},
                            {64, -1, 8192},
                            {65536, 65536, 8192}};
    for (const Case& c : refused) {
        boxes.clear();
        JpegImage bad = image;
        bad.width = c.width;
        bad.height = c.height;
        bad.bytes = c.bytes;
        EXPECT_FALSE(JpegExport(FileName(kDestination)).WriteImage(bad, device)) << c.width;
        EXPECT_EQ(SaidText("Error"), "Image size does not match its data") << c.width;
        EXPECT_FALSE(std::filesystem::exists(host)) << c.width;
    }
    // Wider than 10922 samples: the row buffer follows the width.
    if (!HaveTool("djpeg")) GTEST_SKIP() << "djpeg is not installed (./test installs it)";
    MakeImage(12000, 2, 0, 0);
    ASSERT_TRUE(JpegExport(FileName(kDestination)).WriteImage(image, device));
    const Decoded d = Djpeg(host);
    EXPECT_EQ(d.width, 12000);
    EXPECT_EQ(d.height, 2);
}

TEST_F(JpegExportTest, ALibraryErrorIsToldAndTheExportFailsWhileTheProgramGoesOn) {
    MakeImage(300, 200, 0, 100);
    // A stream that cannot be written: the library reports it through its error manager.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::vector<std::uint8_t> row(3 * 300);
    std::string why;
    const auto grey = [](const void*, std::int32_t, std::uint8_t* rgb) {
        for (int i = 0; i < 900; ++i) rgb[i] = 128;
    };
    EXPECT_FALSE(CompressJpeg(full, 300, 200, grey, nullptr, row.data(), &why));
    std::fclose(full);
    EXPECT_FALSE(why.empty());

    // The same through the export: a disk that fills part way.
    const std::string host = HostFile(kDestination);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    limit.rlim_cur = 2000;
    setrlimit(RLIMIT_FSIZE, &limit);
    MakeImage(512, 512, -30000, 30000);
    for (std::size_t i = 0; i < samples.size(); ++i)  // noise compresses badly
        samples[i] = static_cast<std::int16_t>((i * 2654435761u) >> 16);
    const bool ok = JpegExport(FileName(kDestination)).WriteImage(image, device);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(SaidText("JPEG Library Error").empty());
    EXPECT_EQ(FilesBeside(host), std::vector<std::string>{});

    // Nothing is left broken: the next export works.
    boxes.clear();
    MakeImage(16, 16, 0, 0);
    EXPECT_TRUE(JpegExport(FileName(kDestination)).WriteImage(image, device));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(JpegExportTest, AnUnwritableDestinationIsAnOpenError) {
    MakeImage(16, 16, 0, 0);
    EXPECT_FALSE(JpegExport(FileName("c:\\missing\\shot.jpg")).WriteImage(image, device));
    EXPECT_EQ(SaidText("Error"), "Error opening file");
}

}  // namespace
