// The built-in pictures: every picture's size by its use and its pixel values, how each image set
// fills the eight button-state slots, the lookups by button text and kind, and that the records
// are usable while the program is still loading.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PC/graphics/bitmaps/bitmaps.h"
#include "PC/toolkit/boxes/buttonimages.h"

namespace {

// Looked up while the test program loads, before any test runs.
const int engageWidthAtLoad = ToolButtonImages("Engage") ? ToolButtonImages("Engage")->Width() : -1;
const int pictureHeightAtLoad = PictureBitmap(Picture::ManualMove)->height;

// The name a picture has in resources/bitmaps ("" for one that is not built in).
std::string NameOf(const UI_BITMAP* bitmap) {
    for (const BuiltinBitmap& b : BuiltinBitmaps())
        if (b.bitmap == bitmap) return b.name;
    return "";
}

// The slots of a set as letters, one per distinct image in order of first appearance
// ("aaaabbcc"); '-' for an empty slot.
std::string Filling(const ButtonImages& set) {
    std::vector<const UI_BITMAP*> seen;
    std::string out;
    for (int i = 0; i < ButtonImages::kSlots; ++i) {
        const UI_BITMAP* image = set.Slot(i);
        if (!image) {
            out += '-';
            continue;
        }
        std::size_t k = 0;
        while (k < seen.size() && seen[k] != image) ++k;
        if (k == seen.size()) seen.push_back(image);
        out += static_cast<char>('a' + k);
    }
    return out;
}

// The fillings the program uses (slot order: normal, selected, pressed, selected and pressed,
// current and pressed, selected current and pressed, selected and disabled, disabled).
constexpr const char* kPair = "aaaabbaa";    // two images, the second while current and pressed
constexpr const char* kTriple = "aaaabbcc";  // three images, the third when disabled
constexpr const char* kMarker = "abababcc";  // selected counterparts take the second
constexpr const char* kSingle = "aaaaaaaa";

}  // namespace

TEST(GraphicsBitmaps, ToolButtonTextsFindTheirDrawingsAndFillings) {
    struct Case {
        const char* text;
        const char* first;  // the name of the set's first image
        const char* filling;
    };
    const Case cases[] = {
        // Real-time tool bar.
        {"Engage", "engage", kPair},
        {"Withdraw", "withdraw", kPair},
        {"Image Mode", "imageMode", kTriple},
        {"Scope Mode", "scopeMode", kTriple},
        {"Frame Up", "frameUp", kTriple},
        {"Frame Down", "frameDown", kTriple},
        {"Force Mode", "forceMode", kTriple},
        {"Cantilever Tune Mode", "cantileverTune", kTriple},
        {"SCM Tune Mode", "scmTune", kTriple},
        {"Capture", "capture", kTriple},
        {"Capture Abort", "captureAbort", kTriple},
        {"Focus Surface", "focusSurface", kTriple},
        {"Locate Tip", "locateTip", kTriple},
        {"Load Wafer", "loadWafer", kTriple},
        {"Unload Wafer", "unloadWafer", kTriple},
        {"Exchange Cassette", "exchangeCassette", kPair},
        {"Exchange Tip", "exchangeTip", kPair},
        {"Offline", "offline", kPair},
        // Off-line tool bar.
        {"&Browse", "browse", kPair},
        {"&Top View", "topView", kPair},
        {"&Surface Plot", "surfacePlot", kPair},
        {"&Section", "section", kPair},
        {"&Bearing", "bearing", kPair},
        {"&Roughness", "roughness", kPair},
        {"&Flatten", "flatten", kPair},
        {"&Plane Fit Auto", "planeFitAuto", kPair},
        {"&Auto Program File", "autoProgram", kPair},
        {"&Print", "print", kPair},
        {"Realtime", "realtime", kPair},
        // Force and force-volume tool bars.
        {"Stop", "stop", kPair},
        {"FV Stop", "stop", kPair},
        {"Run Single", "runSingle", kPair},
        {"Run Continuous", "runContinuous", kPair},
        {"Auto Indent", "autoIndent", kPair},
        {"Auto Ramp", "autoIndent", kPair},
        {"Approach Single", "approachSingle", kPair},
        {"Approach Continuous", "approachContinuous", kPair},
        // Dialogs.
        {"Help", "help", kPair},
        // The hot-key marker does not decide.
        {"Browse", "browse", kPair},
        {"&Engage", "engage", kPair},
    };
    for (const Case& c : cases) {
        const ButtonImages* set = ToolButtonImages(c.text);
        ASSERT_NE(set, nullptr) << c.text;
        EXPECT_EQ(NameOf(set->Slot(BIS_NORMAL)), c.first) << c.text;
        EXPECT_EQ(Filling(*set), c.filling) << c.text;
        EXPECT_EQ(set->Width(), 27) << c.text;
        EXPECT_EQ(set->Height(), 27) << c.text;
        // The second and third images are the drawing's own variants, not another button's.
        EXPECT_EQ(NameOf(set->Slot(BIS_PRESSED)), std::string(c.first) + "Pressed") << c.text;
        if (std::strcmp(c.filling, kTriple) == 0) {
            EXPECT_EQ(NameOf(set->Slot(BIS_DISABLED)), std::string(c.first) + "Disabled") << c.text;
        }
    }
    // Shared sets are one object: both texts show the same button.
    EXPECT_EQ(ToolButtonImages("FV Stop"), ToolButtonImages("Stop"));
    EXPECT_EQ(ToolButtonImages("Auto Ramp"), ToolButtonImages("Auto Indent"));
    EXPECT_EQ(ToolButtonImages("Realtime"), ToolButtonImages("&Realtime"));
}

TEST(GraphicsBitmaps, TextsWithoutPicturesFindNothing) {
    const char* unknown[] = {"",     "engage",        "Engage ",   " Engage",        "Engag",
                             "Exit", "&Flatten Auto", "Realtime2", "Capture Abort!", "SCM"};
    for (const char* text : unknown)
        EXPECT_EQ(ToolButtonImages(text), nullptr) << '"' << text << '"';
    EXPECT_EQ(ToolButtonImages(nullptr), nullptr);
}

TEST(GraphicsBitmaps, MenuMarkerDriveAndFolderSetsFillAsTheirControlsExpect) {
    struct Case {
        const char* what;
        const ButtonImages* set;
        const char* first;
        const char* filling;
        int width;
        int height;
    };
    const Case cases[] = {
        {"main pull-down", MainPullDownImages(false), "pullDown", kSingle, 20, 15},
        {"profiler pull-down", MainPullDownImages(true), "profilerPullDown", kSingle, 20, 15},
        {"parameter marker", ParameterMarkerImages(), "marker", kMarker, 10, 10},
        {"drive 0", DriveButtonImages(0), "driveRemovable", kSingle, 27, 14},
        {"drive 1", DriveButtonImages(1), "driveFixed", kSingle, 27, 14},
        {"drive 2", DriveButtonImages(2), "driveNetwork", kSingle, 27, 14},
        {"drive 3", DriveButtonImages(3), "driveCapture", kSingle, 27, 14},
        {"drive 128", DriveButtonImages(128), "smallDriveRemovable", kSingle, 16, 9},
        {"drive 129", DriveButtonImages(129), "smallDriveFixed", kSingle, 16, 9},
        {"drive 130", DriveButtonImages(130), "smallDriveNetwork", kSingle, 16, 9},
        {"drive 131", DriveButtonImages(131), "smallDriveCapture", kSingle, 16, 9},
        // The open folder while current, pressed or not.
        {"folder", FolderImages(), "folder", "aabbbbaa", 16, 12},
        {"spare zoom", SpareButtonImages(SpareImages::Zoom), "zoom", kPair, 27, 27},
        {"spare offset", SpareButtonImages(SpareImages::CenterOffset), "centerOffset", kTriple, 27,
         27},
        {"force mode pair", SpareButtonImages(SpareImages::ForceModePair), "forceMode", kPair, 27,
         27},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.set, nullptr) << c.what;
        EXPECT_EQ(NameOf(c.set->Slot(BIS_NORMAL)), c.first) << c.what;
        EXPECT_EQ(Filling(*c.set), c.filling) << c.what;
        for (int i = 0; i < ButtonImages::kSlots; ++i) {
            EXPECT_EQ(c.set->Slot(i)->width, c.width) << c.what << " slot " << i;
            EXPECT_EQ(c.set->Slot(i)->height, c.height) << c.what << " slot " << i;
        }
    }
    EXPECT_EQ(NameOf(ParameterMarkerImages()->Slot(BIS_SELECTED)), "markerSelected");
    EXPECT_EQ(NameOf(FolderImages()->Slot(BIS_CURRENT)), "folderOpen");
    // The spare pair of "Force Mode" shows the button's own first two images.
    const ButtonImages* forceMode = ToolButtonImages("Force Mode");
    const ButtonImages* pair = SpareButtonImages(SpareImages::ForceModePair);
    EXPECT_NE(pair, forceMode);
    EXPECT_EQ(pair->Slot(BIS_PRESSED), forceMode->Slot(BIS_PRESSED));
    EXPECT_EQ(pair->Slot(BIS_DISABLED), forceMode->Slot(BIS_NORMAL));
    for (int kind : {-1, 4, 127, 132, 0x84, 256, 0x180})
        EXPECT_EQ(DriveButtonImages(kind), nullptr) << kind;
}

TEST(GraphicsBitmaps, WindowAndWizardPicturesHaveTheirSizes) {
    struct Case {
        Picture which;
        const char* name;
        int width;
        int height;
    };
    const Case cases[] = {
        {Picture::ManualMove, "manualMove", 90, 61},
        {Picture::StageCantilever, "stageCantilever", 207, 70},
        {Picture::StagePhotodetector, "stagePhotodetector", 222, 60},
        {Picture::ManualCantilever, "manualCantilever", 150, 95},
        {Picture::ManualPhotodetector, "manualPhotodetector", 150, 83},
    };
    for (const Case& c : cases) {
        const UI_BITMAP* picture = PictureBitmap(c.which);
        ASSERT_NE(picture, nullptr) << c.name;
        EXPECT_EQ(NameOf(picture), c.name);
        EXPECT_EQ(picture->width, c.width) << c.name;
        EXPECT_EQ(picture->height, c.height) << c.name;
    }
    EXPECT_EQ(SpareLampBitmap()->width, 10);
    EXPECT_EQ(SpareLampBitmap()->height, 10);
}

// Every built-in picture is reached through some use (so none is drawn for nothing and none is
// missing), they are 111, and their pixels are colours 0 to 15 or transparent.
TEST(GraphicsBitmaps, AllPicturesAreUsedAndHoldOnlyToolkitColours) {
    std::set<const UI_BITMAP*> used;
    auto addSet = [&](const ButtonImages* set) {
        ASSERT_NE(set, nullptr);
        for (int i = 0; i < ButtonImages::kSlots; ++i) used.insert(set->Slot(i));
    };
    for (const char* text : {"Engage",
                             "Withdraw",
                             "Image Mode",
                             "Scope Mode",
                             "Frame Up",
                             "Frame Down",
                             "Force Mode",
                             "Cantilever Tune Mode",
                             "SCM Tune Mode",
                             "Capture",
                             "Capture Abort",
                             "Focus Surface",
                             "Locate Tip",
                             "Load Wafer",
                             "Unload Wafer",
                             "Exchange Cassette",
                             "Exchange Tip",
                             "Offline",
                             "&Browse",
                             "&Top View",
                             "&Surface Plot",
                             "&Section",
                             "&Bearing",
                             "&Roughness",
                             "&Flatten",
                             "&Plane Fit Auto",
                             "&Auto Program File",
                             "&Print",
                             "Realtime",
                             "Stop",
                             "Run Single",
                             "Run Continuous",
                             "Auto Indent",
                             "Approach Single",
                             "Approach Continuous",
                             "Help"})
        addSet(ToolButtonImages(text));
    addSet(MainPullDownImages(false));
    addSet(MainPullDownImages(true));
    addSet(ParameterMarkerImages());
    for (int kind : {0, 1, 2, 3, 128, 129, 130, 131}) addSet(DriveButtonImages(kind));
    addSet(FolderImages());
    for (SpareImages spare : {SpareImages::Zoom, SpareImages::CenterOffset})
        addSet(SpareButtonImages(spare));
    used.insert(SpareLampBitmap());
    for (Picture p : {Picture::ManualMove, Picture::StageCantilever, Picture::StagePhotodetector,
                      Picture::ManualCantilever, Picture::ManualPhotodetector})
        used.insert(PictureBitmap(p));

    EXPECT_EQ(used.size(), 111u);
    ASSERT_EQ(BuiltinBitmaps().size(), 111u);
    std::set<std::string> names;
    for (const BuiltinBitmap& b : BuiltinBitmaps()) {
        EXPECT_TRUE(used.count(b.bitmap)) << b.name << " is shown nowhere";
        EXPECT_TRUE(names.insert(b.name).second) << b.name;
        ASSERT_NE(b.bitmap->pixels, nullptr) << b.name;
        std::map<int, int> wrong;
        int drawn = 0;
        for (int i = 0; i < b.bitmap->width * b.bitmap->height; ++i) {
            const int value = static_cast<std::uint8_t>(b.bitmap->pixels[i]);
            if (value > 15 && value != 255) ++wrong[value];
            if (value != 255) ++drawn;
        }
        EXPECT_TRUE(wrong.empty()) << b.name << " holds " << wrong.size() << " other values";
        EXPECT_GT(drawn, 0) << b.name << " is empty";
    }
}

// A pressed or disabled image is a drawing of its own, not a copy of the normal one.
TEST(GraphicsBitmaps, VariantsDifferFromTheNormalImage) {
    for (const BuiltinBitmap& b : BuiltinBitmaps()) {
        const std::string name = b.name;
        for (const char* suffix : {"Pressed", "Disabled"}) {
            if (name.size() <= std::strlen(suffix) ||
                name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) != 0)
                continue;
            const std::string base = name.substr(0, name.size() - std::strlen(suffix));
            const UI_BITMAP* normal = nullptr;
            for (const BuiltinBitmap& other : BuiltinBitmaps())
                if (base == other.name) normal = other.bitmap;
            ASSERT_NE(normal, nullptr) << name;
            ASSERT_EQ(normal->width * normal->height, b.bitmap->width * b.bitmap->height) << name;
            EXPECT_NE(std::memcmp(normal->pixels, b.bitmap->pixels,
                                  static_cast<std::size_t>(normal->width * normal->height)),
                      0)
                << name;
        }
    }
}

TEST(GraphicsBitmaps, RecordsAndSetsAreCompleteWhileTheProgramLoads) {
    EXPECT_EQ(engageWidthAtLoad, 27);
    EXPECT_EQ(pictureHeightAtLoad, 61);
}
