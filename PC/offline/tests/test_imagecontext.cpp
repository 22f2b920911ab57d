// The offline image screens drawn offscreen into a memory display: an image held in memory by a
// data-file handle is the current off-line file; the offline list's display entries choose the
// legend. The pictures are compared with golden PNGs, the texts with what the display was asked
// to draw. Regenerating the goldens: QUILL_UPDATE_GOLDEN=1 ./offline_screens_test, then look.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/params/listset.h"
#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/offline/fileset.h"
#include "PC/offline/imagecontext.h"
#include "PC/offline/offline.h"
#include "PC/offline/offlinedisplay.h"
#include "PC/offline/offlinerender.h"
#include "PC/params/listclasses.h"
#include "PC/params/listfiles.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "PC/plists/install.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/panelstate.h"
#include "System/tests/instrumentroot.h"

namespace {

// A picture that shows orientation and the height scale: a ramp from the lowest height at the
// bottom-left corner to the highest at the top-right, with a raised disc left of the centre.
std::vector<std::int16_t> TestImage(std::int32_t columns, std::int32_t rows) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(columns) * rows);
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < columns; ++c) {
            const double ramp = (static_cast<double>(c) / columns + static_cast<double>(r) / rows);
            double v = ramp * 32767.0 - 32767.0;
            const double dx = c - columns * 0.3, dy = r - rows * 0.5;
            if (dx * dx + dy * dy < (rows * 0.15) * (rows * 0.15)) v = 30000;
            samples[static_cast<std::size_t>(r) * columns + c] = static_cast<std::int16_t>(v);
        }
    return samples;
}

// An image section of a data file (under a file list whose Z scales are its own entries) with
// its samples, held by a handle in memory and made the current off-line file.
class MemoryImageFile : public FileContext {
public:
    MemoryImageFile(const std::string& section, std::int32_t columns, std::int32_t rows)
        : handle_(std::make_unique<filehand>(FileName("c:\\capture\\sample.001"))) {
        InstallDataListKinds();
        ListSet* set = ReadMemoryHeader(section);
        handle_->Clear().SetPlists(set);
        if (set != nullptr && set->DataListCount() > 0) handle_->SelectList(set->DataList(0));
        const std::vector<std::int16_t> samples = TestImage(columns, rows);
        handle_->SetData(samples.data(), samples.size() * sizeof(std::int16_t));
        FileSet::SetCurrent(this);
    }
    ~MemoryImageFile() override { FileSet::SetCurrent(nullptr); }

    bool IsOpen() const override { return true; }
    filehand* Handle() const override { return handle_.get(); }
    data_plist* List() const {
        ListSet* set = handle_->GetPlists();
        return set != nullptr ? dynamic_cast<data_plist*>(set->DataList(0)) : nullptr;
    }

private:
    // The header of a data file holding the section, read into a heap the handle takes over.
    static ListSet* ReadMemoryHeader(const std::string& section) {
        std::string header =
            "\\*File list\r\n\\Version: 0x05310001\r\n\\Start context: OL\r\n"
            "\\Data length: 40960\r\n" +
            section + "\\*File list end\r\n\x1a";
        header.resize(kDataFileHeaderSize, '\0');
        heap* h = new (heap::Default()) heap("image test", heap::Growable);
        char* cursor = header.data();
        ListSet* set = ReadFileHeader(h, cursor, header.data(), header.data() + header.size());
        if (set == nullptr) delete h;
        return set;
    }

    std::unique_ptr<filehand> handle_;
};

// An image list section: 2000 nm of height over the full 16-bit range, 10 um scan.
std::string ImageSection(std::int32_t samples, std::int32_t lines, const char* extra = "") {
    std::ostringstream s;
    s << "\\*Image list\r\n\\Samps/line: " << samples << "\r\n\\Number of lines: " << lines
      << "\r\n\\Scan size: 10 10 ~m\r\n\\Note: Grating sample, tip 7\r\n"
      << "\\Line direction: Retrace\r\n\\Image data: Height\r\n\\Z magnify image: 1\r\n"
      << "\\Z scale: 2000 nm (65535)\r\n"
      << extra;
    return s.str();
}

class ImageScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(QGuiApplication::instance(), nullptr);
        panelState.SetPath(::testing::TempDir() + "imagescreen.pan");
        device.Open();
        grDevice = &device;
        device.ClearAll(254);
        tables = std::make_unique<ColorTables>(FileName("c:\\nowhere\\color.par"));
        colorTables = tables.get();
        list = std::make_unique<OfflineParms>();
        list->InitParms();
        offlineParms = list.get();
        display.SetRecording(true);
    }
    void TearDown() override {
        offlineParms = nullptr;
        colorTables = nullptr;
        grDevice = nullptr;
    }

    void Choose(const char* key, std::int32_t index) {
        auto* p = dynamic_cast<parm_select*>(list->find(key, 0));
        ASSERT_NE(p, nullptr) << key;
        p->set_value(index);
    }

    // Shows the context of the id on the current file.
    void ShowScreen(std::int32_t id = DataContext::OL) {
        std::unique_ptr<DataContext> context(MakeOfflineImageContext(id));
        auto* screen = dynamic_cast<OfflineImageContext*>(context.get());
        ASSERT_NE(screen, nullptr) << id;
        screen->Show(false, nullptr);
        EXPECT_EQ(screen->currentCommand(), OfflineImageContext::kTopViewCommand);
    }

    // The texts drawn, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MemoryDisplay::SentText& t : display.Texts()) texts.push_back(t.text);
        return texts;
    }
    bool Drew(const std::string& text) const {
        for (const std::string& t : Texts())
            if (t == text) return true;
        return false;
    }
    bool DrewAnyStartingWith(const std::string& prefix) const {
        for (const std::string& t : Texts())
            if (t.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Pixels in the bar's column (x 48 of the bar, screen 748) holding table colours.
    int BarRows() const {
        int n = 0;
        for (int y = 0; y < 768; ++y) n += display.Pixel(748, y) < 240;
        return n;
    }

    const ScopedInstrumentRoot root{"quill_olscreen"};
    MemoryDisplay display;
    GrScreenDevice device{display};
    std::unique_ptr<ColorTables> tables;
    std::unique_ptr<OfflineParms> list;
};

const std::string kMicro = "\xb5m";

TEST_F(ImageScreen, HeightImageLabelsItsBarOverTheZRangeInMicrometres) {
    MemoryImageFile file(ImageSection(512, 512), 512, 512);
    ShowScreen();
    // 2000 nm over the table: 0.0, 1.0 and 2.0 um, 120 rows apart, beside the bar.
    std::vector<std::int32_t> rows;
    for (const std::string& label : {"0.0 " + kMicro, "1.0 " + kMicro, "2.0 " + kMicro})
        for (const MemoryDisplay::SentText& t : display.Texts())
            if (t.text == label) {
                rows.push_back(t.y);
                EXPECT_EQ(t.x, 770) << label;
            }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::abs(rows[1] - rows[0]), 120);
    EXPECT_EQ(std::abs(rows[2] - rows[1]), 120);
    EXPECT_EQ(BarRows(), 240);
    // The lowest row of the bar the lowest table colour, its highest the highest.
    const std::int32_t low = 176 + 510 - 239;
    EXPECT_EQ(display.Pixel(748, low), 0);
    EXPECT_EQ(display.Pixel(748, low + 239), 239);
    // "All": note, file name and the listing's title line.
    EXPECT_TRUE(Drew("Grating sample, tip 7"));
    EXPECT_TRUE(Drew("sample.001"));
    EXPECT_TRUE(Drew("Ostrand Corvane"));
    EXPECT_TRUE(MatchesGolden(display, OFFLINE_GOLDEN_DIR, "ol_height"));
}

TEST_F(ImageScreen, EqualAreaShowsMinAndMax) {
    MemoryImageFile file(ImageSection(512, 512), 512, 512);
    Choose("TV Plot Type", 0);
    ShowScreen();
    EXPECT_TRUE(Drew("MIN"));
    EXPECT_TRUE(Drew("MAX"));
    EXPECT_FALSE(DrewAnyStartingWith("0.0 "));
    EXPECT_EQ(BarRows(), 240);
    EXPECT_TRUE(MatchesGolden(display, OFFLINE_GOLDEN_DIR, "ol_equal_area"));
}

TEST_F(ImageScreen, AxesDrawFrameAndBarButNoNoteFileNameOrListing) {
    MemoryImageFile file(ImageSection(512, 512), 512, 512);
    Choose("Plot labels", 1);
    ShowScreen();
    EXPECT_TRUE(Drew("2.0 " + kMicro));
    EXPECT_EQ(BarRows(), 240);
    EXPECT_FALSE(Drew("Grating sample, tip 7"));
    EXPECT_FALSE(Drew("sample.001"));
    EXPECT_FALSE(Drew("Ostrand Corvane"));
    // The frame's right edge, just outside the image, in the label colour.
    EXPECT_EQ(display.Pixel(48 + 512, 176 + 256), 243);
    EXPECT_TRUE(MatchesGolden(display, OFFLINE_GOLDEN_DIR, "ol_axes"));
}

TEST_F(ImageScreen, BigNoteDrawsTheNoteLargeWithoutListingOrFileName) {
    MemoryImageFile file(ImageSection(512, 512), 512, 512);
    Choose("Plot labels", 3);
    ShowScreen();
    ASSERT_TRUE(Drew("Grating sample, tip 7"));
    EXPECT_FALSE(Drew("sample.001"));
    EXPECT_FALSE(Drew("Ostrand Corvane"));
    EXPECT_TRUE(MatchesGolden(display, OFFLINE_GOLDEN_DIR, "ol_big_note"));
    // Wider than the same note written small under "All" (the strip of the note only: the
    // file name sits below it, the frame's unit text to the right).
    auto noteWidth = [this] {
        int left = 1024, right = -1;
        for (int y = 58; y < 100; ++y)
            for (int x = 40; x < 540; ++x)
                if (display.Pixel(x, y) == 243)
                    left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    const int big = noteWidth();
    device.ClearAll(254);
    Choose("Plot labels", 0);
    ShowScreen();
    EXPECT_GT(big, noteWidth());
}

TEST_F(ImageScreen, NoneDrawsTheImageAlone) {
    MemoryImageFile file(ImageSection(512, 512), 512, 512);
    Choose("Plot labels", 2);
    ShowScreen();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(BarRows(), 0);
    EXPECT_LT(display.Pixel(48, 176), 240);
    EXPECT_LT(display.Pixel(48 + 511, 176 + 511), 240);
}

TEST_F(ImageScreen, BigScreenDrawsTheValidWindowAtItsSizeUpTo512) {
    struct Case {
        const char* golden;
        std::int32_t columns, rows, width, height;
    };
    const Case cases[] = {
        {"ol1big_400x100", 400, 100, 400, 100},
        {"ol1big_800x800", 800, 800, 512, 512},
    };
    for (const Case& c : cases) {
        device.ClearAll(254);
        char valid[96];
        std::snprintf(valid, sizeof valid, "\\Valid data len X: %d\r\n\\Valid data len Y: %d\r\n",
                      c.columns, c.rows);
        MemoryImageFile file(ImageSection(c.columns, c.rows, valid), c.columns, c.rows);
        ShowScreen(DataContext::OL1BIG);
        // Inside the picture table colours; right of it and above it the background.
        EXPECT_LT(display.Pixel(48, 176), 240) << c.golden;
        EXPECT_LT(display.Pixel(48 + c.width - 1, 176 + c.height - 1), 240) << c.golden;
        if (c.width < 512) {
            EXPECT_EQ(display.Pixel(48 + c.width, 176 + 50), 254) << c.golden;
        }
        if (c.height < 512) {
            EXPECT_EQ(display.Pixel(100, 176 + c.height), 254) << c.golden;
        }
        EXPECT_TRUE(MatchesGolden(display, OFFLINE_GOLDEN_DIR, c.golden)) << c.golden;
    }
}

TEST_F(ImageScreen, ANewShowLeavesNoOldLabelsAndRedrawFollowsTheSettings) {
    MemoryImageFile file(ImageSection(512, 512), 512, 512);
    std::unique_ptr<DataContext> context(MakeOfflineImageContext(DataContext::OL));
    auto& screen = dynamic_cast<OfflineImageContext&>(*context);
    auto stripPixels = [this](int y1, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = 48; x < 540; ++x) n += display.Pixel(x, y) == 243;
        return n;
    };
    screen.Show(false, nullptr);
    ASSERT_GT(stripPixels(36, 80), 0);  // note and file name
    Choose("Plot labels", 1);
    screen.Show(false, nullptr);
    EXPECT_EQ(stripPixels(36, 80), 0);

    OfflineImage image;
    ASSERT_TRUE(CurrentOfflineImage(image));
    Choose("Plot labels", 2);
    screen.Redraw(image);
    EXPECT_EQ(BarRows(), 0);
    EXPECT_LT(display.Pixel(300, 400), 240);
    Choose("Plot labels", 0);
    Choose("TV Plot Type", 0);
    display.ClearRequests();
    screen.Redraw(image);
    EXPECT_TRUE(Drew("MIN"));
    EXPECT_EQ(BarRows(), 240);
}

TEST_F(ImageScreen, RotationTurnsTheImageOnlyWhenAsked) {
    MemoryImageFile file(ImageSection(512, 512), 512, 512);
    std::unique_ptr<DataContext> context(MakeOfflineImageContext(DataContext::OL));
    auto& screen = dynamic_cast<OfflineImageContext&>(*context);
    auto& rotation = dynamic_cast<parm_long&>(*list->find("Rotation", 0));
    rotation.set_value(180, 1, 0);
    screen.Show(false, nullptr);
    const std::uint8_t lowCorner = display.Pixel(48, 176);
    const std::uint8_t highCorner = display.Pixel(48 + 511, 176 + 511);
    ASSERT_LT(lowCorner, highCorner);
    screen.Show(true, nullptr);
    EXPECT_EQ(display.Pixel(48, 176), highCorner);
    EXPECT_EQ(display.Pixel(48 + 511, 176 + 511), lowCorner);
}

TEST_F(ImageScreen, NoCurrentFileDrawsNoImage) {
    ShowScreen();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(display.Pixel(48 + 100, 176 + 100), 254);
}

TEST_F(ImageScreen, AHeaderClaimingMoreSamplesThanItsBlockDrawsNoImage) {
    const MemoryImageFile file(ImageSection(512, 512), 64, 32);
    OfflineImage image;
    EXPECT_FALSE(CurrentOfflineImage(image));
    EXPECT_EQ(image.data, nullptr);
    ShowScreen();
    EXPECT_EQ(display.Pixel(48 + 300, 176 + 300), 254);
}

TEST_F(ImageScreen, LeavingTheContextRewritesOfflinePar) {
    DirName dir;
    list->Directory(dir);
    const std::string host = FileName(dir, FileBase(OfflineParms::kFileName)).HostPath();
    ASSERT_FALSE(host.empty());
    for (std::int32_t id : {DataContext::OL, DataContext::OL1BIG}) {
        std::filesystem::remove(host);
        Choose("Plot labels", id == DataContext::OL ? 1 : 3);
        delete MakeOfflineImageContext(id);
        std::ifstream in(host, std::ios::binary);
        ASSERT_TRUE(in) << id;
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find(id == DataContext::OL ? "Plot labels: Axes\r\n"
                                                        : "Plot labels: Big Note\r\n"),
                  std::string::npos)
            << text.str();
    }
}

// ---- the services the screens draw with -------------------------------------------------------

TEST(OfflineDisplay, SettingsFollowTheListsDisplayEntries) {
    EXPECT_EQ(ReadOfflineDisplay(nullptr), OfflineDisplaySettings{});
    OfflineParms list;
    list.InitParms();
    EXPECT_EQ(ReadOfflineDisplay(&list), OfflineDisplaySettings{});
    list.colorTable()->set_value(21, 1, 0);
    list.rotation()->set_value(180, 1, 0);
    list.colorOffset()->set_value(-120, 1, 0);
    list.plotLabels()->set_value(3);
    const OfflineDisplaySettings s = ReadOfflineDisplay(&list);
    EXPECT_EQ(s.colorTable, 21);
    EXPECT_EQ(s.rotation, 180);
    EXPECT_EQ(s.colorOffset, -120);
    EXPECT_EQ(s.plotLabels, OfflineDisplaySettings::kBigNote);
    EXPECT_EQ(s.tvPlotType, OfflineDisplaySettings::kHeight);
}

TEST(OfflineDisplay, SmallCurrentsStepDownToPicoAndFemtoAmps) {
    struct Case {
        int units;
        float value;
        const char* units_text;  // null: unchanged
        float result;
    };
    const Case cases[] = {
        {14, 0.05f, "pA", 50.0f},   {14, 0.00005f, "fA", 50.0f}, {14, -0.05f, "pA", -50.0f},
        {14, 0.1f, nullptr, 0.1f},  {13, 0.05f, "fA", 50.0f},    {13, 5.0f, nullptr, 5.0f},
        {6, 0.05f, nullptr, 0.05f}, {14, 0.0f, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        float v = c.value;
        const char* text = RescaleCurrentUnits(c.units, v);
        if (c.units_text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.units << " " << c.value;
        } else {
            EXPECT_STREQ(text, c.units_text) << c.units << " " << c.value;
        }
        EXPECT_NEAR(v, c.result, 1e-3) << c.units << " " << c.value;
    }
}

TEST(OfflineRender, ResamplingTurnsByQuarterTurnsAndStaysInsideTheSource) {
    // A 3 x 2 source (row 0 first): 0 1 2 / 3 4 5.
    const std::int16_t source[] = {0, 1, 2, 3, 4, 5};
    struct Case {
        std::int32_t rotation, width, height;
        std::vector<std::int16_t> expected;
    };
    const Case cases[] = {
        {0, 3, 2, {0, 1, 2, 3, 4, 5}},
        {180, 3, 2, {5, 4, 3, 2, 1, 0}},
        // Counter-clockwise with y upward: the right column becomes the top row.
        {90, 2, 3, {3, 0, 4, 1, 5, 2}},
        {270, 2, 3, {2, 5, 1, 4, 0, 3}},
        {0, 6, 4, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 3, 3, 4, 4, 5, 5}},
        {45, 3, 2, {0, 1, 2, 3, 4, 5}},  // not a quarter turn: unturned
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(c.width) * c.height, -1);
        ResampleRotated({source, 3, 2}, out.data(), c.width, c.height, c.rotation);
        EXPECT_EQ(out, c.expected) << c.rotation << " " << c.width << "x" << c.height;
    }
}

TEST(OfflineRender, NothingIsDrawnWithoutDeviceOrSamples) {
    const std::int16_t sample = 0;
    GrPort port(48, 176);
    grDevice = nullptr;
    EXPECT_EQ(DrawOfflineImage(port, {&sample, 1, 1}, 512, 512, 0, 65536, 0, 1), 1);
    MemoryDisplay display;
    GrScreenDevice device(display);
    panelState.SetPath(::testing::TempDir() + "imagescreen_render.pan");
    device.Open();
    grDevice = &device;
    EXPECT_EQ(DrawOfflineImage(port, {nullptr, 1, 1}, 512, 512, 0, 65536, 0, 1), 1);
    EXPECT_EQ(DrawOfflineImage(port, {&sample, 0, 1}, 512, 512, 0, 65536, 0, 1), 1);
    // A picture reaching past the device is cut at its edge.
    GrPort corner(1000, 700);
    EXPECT_EQ(DrawOfflineImage(corner, {&sample, 1, 1}, 512, 512, 0, 65536, 0, 1), 0);
    EXPECT_EQ(display.Pixel(1023, 767), 120);
    grDevice = nullptr;
}

TEST(OfflineContexts, TheSwitchMakesTheImageScreensForTheirIds) {
    std::vector<std::int32_t> registered;
    static std::vector<std::int32_t>* seen = nullptr;
    seen = &registered;
    RegisterOfflineImageContexts([](std::int32_t id, ContextMakerFn) { seen->push_back(id); });
    EXPECT_EQ(registered, (std::vector<std::int32_t>{DataContext::OL, DataContext::OL1BIG}));
    offlineParms = nullptr;
    std::unique_ptr<DataContext> ol(MakeOfflineImageContext(DataContext::OL));
    ASSERT_NE(dynamic_cast<OfflineImageContext*>(ol.get()), nullptr);
    EXPECT_EQ(ol->Id(), DataContext::OL);
    EXPECT_EQ(dynamic_cast<OfflineBigImageContext*>(ol.get()), nullptr);
    ol.reset();
    std::unique_ptr<DataContext> big(MakeOfflineImageContext(DataContext::OL1BIG));
    ASSERT_NE(dynamic_cast<OfflineBigImageContext*>(big.get()), nullptr);
    EXPECT_EQ(big->Id(), DataContext::OL1BIG);
    big.reset();
    EXPECT_EQ(MakeOfflineImageContext(DataContext::OL2), nullptr);
}

}  // namespace
