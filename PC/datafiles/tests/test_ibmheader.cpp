// IBM image headers, made here byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/ibmheader.h"
#include "PC/plists/ibmlists.h"
#include "PC/plists/install.h"
#include "System/heap.h"

namespace {

struct IbmFields {
    std::int16_t columns = 320, rows = 200, x = 5000, y = 4000;
    float a = 2, b = 0.5f, f = 3;
};

std::array<unsigned char, 2048> MakeHeader(const IbmFields& v) {
    std::array<unsigned char, 2048> h{};
    auto put16 = [&](std::size_t at, std::int16_t value) {
        h[at] = static_cast<unsigned char>(value & 0xff);
        h[at + 1] = static_cast<unsigned char>((value >> 8) & 0xff);
    };
    auto putf = [&](std::size_t at, float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(bits >> (8 * i));
    };
    put16(0, v.columns);
    put16(2, v.rows);
    std::memcpy(&h[8], "01/02/93", 8);
    std::memcpy(&h[16], "a note of exactly thirty-eight chars!!", 38);
    h[54] = 'X';  // not part of the note
    putf(64, v.a);
    putf(90, v.b);
    put16(98, v.x);
    put16(100, v.y);
    putf(106, v.f);
    return h;
}

class IbmHeaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InstallDataListKinds();
        DataFileLayerInit();
    }
    std::unique_ptr<heap> heap_ = std::make_unique<heap>("ibm test", heap::Growable);
    heap& h_ = *heap_;
};

TEST_F(IbmHeaders, WiderScanGivesTheSquare) {
    const auto bytes = MakeHeader({});
    file_ibm_plist* set = ConvertIbmHeader(&h_, bytes.data(), bytes.size());
    ASSERT_NE(set, nullptr);
    auto* image = dynamic_cast<ibm_image_plist*>(set->DataList(0));
    ASSERT_NE(image, nullptr);
    // 320 columns widen to 400; (400 + 200) / 2 = 300 gives 256.
    EXPECT_EQ(image->samps_line()->AsLong(), 256);
    EXPECT_EQ(image->number_of_lines()->AsLong(), 256);
    EXPECT_EQ(image->data_length()->AsLong(), 131072);
    EXPECT_EQ(image->data_offset()->AsLong(), 2048);
    EXPECT_EQ(set->data_length()->AsLong(), 2048);
    EXPECT_FLOAT_EQ(image->z_scale()->AsFloat(), 3.0f);
    EXPECT_FLOAT_EQ(image->scan_size()->AsFloat(), 500.0f);
    char* text = nullptr;
    set->date()->GetString(text);
    EXPECT_STREQ(text, "01/02/93");
    image->note()->GetString(text);
    EXPECT_STREQ(text, "a note of exactly thirty-eight chars!!");
}

TEST_F(IbmHeaders, SideFollowsTheWidenedMean) {
    struct Case {
        std::int16_t c, r, x, y;
        int side;
    } cases[] = {{320, 200, 5000, 4000, 256}, {256, 200, 10000, 7800, 256},
                 {100, 100, 500, 500, 128},   {384, 384, 500, 500, 512},
                 {191, 191, 500, 500, 128},   {200, 100, 1000, 2000, 256}};
    for (const Case& c : cases) {
        IbmFields v;
        v.columns = c.c;
        v.rows = c.r;
        v.x = c.x;
        v.y = c.y;
        const auto bytes = MakeHeader(v);
        EXPECT_EQ(IbmImageSide(bytes.data(), bytes.size()), c.side) << c.c << " " << c.r;
    }
}

TEST_F(IbmHeaders, MicronScanSize) {
    IbmFields v;
    v.columns = 256;
    v.x = 10000;
    v.y = 7800;
    const auto bytes = MakeHeader(v);
    file_ibm_plist* set = ConvertIbmHeader(&h_, bytes.data(), bytes.size());
    ASSERT_NE(set, nullptr);
    auto* image = dynamic_cast<ibm_image_plist*>(set->DataList(0));
    EXPECT_FLOAT_EQ(image->scan_size()->AsFloat(), 1.0f);
}

TEST_F(IbmHeaders, SizesOfZeroOrBelowGiveNoLists) {
    const IbmFields bad[] = {{0, 200, 5000, 4000}, {320, 0, 5000, 4000},  {320, 200, 0, 4000},
                             {320, 200, 5000, 0},  {-5, 200, 5000, 4000}, {320, 200, 5000, -1}};
    for (const IbmFields& v : bad) {
        const auto bytes = MakeHeader(v);
        EXPECT_EQ(ConvertIbmHeader(&h_, bytes.data(), bytes.size()), nullptr);
    }
    const auto bytes = MakeHeader({});
    EXPECT_EQ(ConvertIbmHeader(&h_, bytes.data(), 100), nullptr);
}

}  // namespace
