#include "PC/graphics/bitmaps/bitmaps.h"

#include "PC/toolkit/boxes/buttonimages.h"
#include "bitmapdata.h"

namespace {

// Two images: the second while the button is current and pressed.
ButtonImages Pair(const UI_BITMAP& normal, const UI_BITMAP& pressed) {
    ButtonImages set;
    set.Set2(&normal, &pressed, BIF_PRESSED);
    return set;
}

// Three images: the first in the four unpressed slots, the second while current and pressed,
// the third when disabled.
ButtonImages Triple(const UI_BITMAP& normal, const UI_BITMAP& pressed, const UI_BITMAP& disabled) {
    ButtonImages set;
    set.Set3(&normal, &pressed, &disabled, BIF_NORMAL_PRESSED_DISABLED);
    return set;
}

#define PAIR(name) Pair(bmp::name, bmp::name##Pressed)
#define TRIPLE(name) Triple(bmp::name, bmp::name##Pressed, bmp::name##Disabled)

// Every image set of the program. Built on first use, so that callers in other static
// initialisers find them complete.
struct Sets {
    // Real-time tool bar.
    ButtonImages engage = PAIR(engage);
    ButtonImages withdraw = PAIR(withdraw);
    ButtonImages imageMode = TRIPLE(imageMode);
    ButtonImages scopeMode = TRIPLE(scopeMode);
    ButtonImages frameUp = TRIPLE(frameUp);
    ButtonImages frameDown = TRIPLE(frameDown);
    ButtonImages forceMode = TRIPLE(forceMode);
    ButtonImages cantileverTune = TRIPLE(cantileverTune);
    ButtonImages scmTune = TRIPLE(scmTune);
    ButtonImages capture = TRIPLE(capture);
    ButtonImages captureAbort = TRIPLE(captureAbort);
    ButtonImages focusSurface = TRIPLE(focusSurface);
    ButtonImages locateTip = TRIPLE(locateTip);
    ButtonImages loadWafer = TRIPLE(loadWafer);
    ButtonImages unloadWafer = TRIPLE(unloadWafer);
    ButtonImages exchangeCassette = PAIR(exchangeCassette);
    ButtonImages exchangeTip = PAIR(exchangeTip);
    ButtonImages offline = PAIR(offline);
    // Off-line tool bar.
    ButtonImages browse = PAIR(browse);
    ButtonImages topView = PAIR(topView);
    ButtonImages surfacePlot = PAIR(surfacePlot);
    ButtonImages section = PAIR(section);
    ButtonImages bearing = PAIR(bearing);
    ButtonImages roughness = PAIR(roughness);
    ButtonImages flatten = PAIR(flatten);
    ButtonImages planeFitAuto = PAIR(planeFitAuto);
    ButtonImages autoProgram = PAIR(autoProgram);
    ButtonImages print = PAIR(print);
    ButtonImages realtime = PAIR(realtime);
    // Force tool bar.
    ButtonImages stop = PAIR(stop);
    ButtonImages runSingle = PAIR(runSingle);
    ButtonImages runContinuous = PAIR(runContinuous);
    ButtonImages autoIndent = PAIR(autoIndent);
    ButtonImages approachSingle = PAIR(approachSingle);
    ButtonImages approachContinuous = PAIR(approachContinuous);
    // Dialogs, menus and small controls.
    ButtonImages help = PAIR(help);
    ButtonImages pullDown{&bmp::pullDown};
    ButtonImages profilerPullDown{&bmp::profilerPullDown};
    ButtonImages marker = MarkerSet();
    ButtonImages drives[8] = {
        ButtonImages(&bmp::driveRemovable),      ButtonImages(&bmp::driveFixed),
        ButtonImages(&bmp::driveNetwork),        ButtonImages(&bmp::driveCapture),
        ButtonImages(&bmp::smallDriveRemovable), ButtonImages(&bmp::smallDriveFixed),
        ButtonImages(&bmp::smallDriveNetwork),   ButtonImages(&bmp::smallDriveCapture),
    };
    ButtonImages folder = FolderSet();
    // Shown by no control yet.
    ButtonImages zoom = PAIR(zoom);
    ButtonImages centerOffset = TRIPLE(centerOffset);
    ButtonImages forceModePair = Pair(bmp::forceMode, bmp::forceModePressed);

    static ButtonImages MarkerSet() {
        ButtonImages set;
        set.Set3(&bmp::marker, &bmp::markerSelected, &bmp::markerDisabled,
                 BIF_UNSELECTED_SELECTED_DISABLED);
        return set;
    }
    static ButtonImages FolderSet() {
        ButtonImages set;
        set.Set2(&bmp::folder, &bmp::folderOpen, BIF_CURRENT);
        return set;
    }
};

#undef PAIR
#undef TRIPLE

const Sets& TheSets() {
    static const Sets sets;
    return sets;
}

// The tool buttons by their texts as the tool bars give them.
struct NamedSet {
    const char* text;
    ButtonImages Sets::*set;
};
constexpr NamedSet kToolButtons[] = {
    {"Engage", &Sets::engage},
    {"Withdraw", &Sets::withdraw},
    {"Image Mode", &Sets::imageMode},
    {"Scope Mode", &Sets::scopeMode},
    {"Frame Up", &Sets::frameUp},
    {"Frame Down", &Sets::frameDown},
    {"Force Mode", &Sets::forceMode},
    {"Cantilever Tune Mode", &Sets::cantileverTune},
    {"SCM Tune Mode", &Sets::scmTune},
    {"Capture", &Sets::capture},
    {"Capture Abort", &Sets::captureAbort},
    {"Focus Surface", &Sets::focusSurface},
    {"Locate Tip", &Sets::locateTip},
    {"Load Wafer", &Sets::loadWafer},
    {"Unload Wafer", &Sets::unloadWafer},
    {"Exchange Cassette", &Sets::exchangeCassette},
    {"Exchange Tip", &Sets::exchangeTip},
    {"Offline", &Sets::offline},
    {"&Browse", &Sets::browse},
    {"&Top View", &Sets::topView},
    {"&Surface Plot", &Sets::surfacePlot},
    {"&Section", &Sets::section},
    {"&Bearing", &Sets::bearing},
    {"&Roughness", &Sets::roughness},
    {"&Flatten", &Sets::flatten},
    {"&Plane Fit Auto", &Sets::planeFitAuto},
    {"&Auto Program File", &Sets::autoProgram},
    {"&Print", &Sets::print},
    {"Realtime", &Sets::realtime},
    {"Stop", &Sets::stop},
    {"FV Stop", &Sets::stop},
    {"Run Single", &Sets::runSingle},
    {"Run Continuous", &Sets::runContinuous},
    {"Auto Indent", &Sets::autoIndent},
    {"Auto Ramp", &Sets::autoIndent},
    {"Approach Single", &Sets::approachSingle},
    {"Approach Continuous", &Sets::approachContinuous},
    {"Help", &Sets::help},
};

// Equal texts once the '&' hot-key markers are left out.
bool SameButtonText(const char* a, const char* b) {
    for (;;) {
        while (*a == '&') ++a;
        while (*b == '&') ++b;
        if (*a != *b) return false;
        if (!*a) return true;
        ++a;
        ++b;
    }
}

}  // namespace

const ButtonImages* ToolButtonImages(const char* buttonText) {
    if (!buttonText) return nullptr;
    for (const NamedSet& entry : kToolButtons)
        if (SameButtonText(entry.text, buttonText)) return &(TheSets().*entry.set);
    return nullptr;
}

const ButtonImages* MainPullDownImages(bool profiler) {
    return profiler ? &TheSets().profilerPullDown : &TheSets().pullDown;
}

const UI_BITMAP* PictureBitmap(Picture which) {
    switch (which) {
    case Picture::ManualMove: return &bmp::manualMove;
    case Picture::StageCantilever: return &bmp::stageCantilever;
    case Picture::StagePhotodetector: return &bmp::stagePhotodetector;
    case Picture::ManualCantilever: return &bmp::manualCantilever;
    case Picture::ManualPhotodetector: return &bmp::manualPhotodetector;
    }
    return nullptr;
}

const ButtonImages* ParameterMarkerImages() { return &TheSets().marker; }

const ButtonImages* DriveButtonImages(int kind) {
    const int small = kind & 0x80;
    const int base = kind & ~0x80;
    if (base < 0 || base > 3) return nullptr;
    return &TheSets().drives[(small ? 4 : 0) + base];
}

const ButtonImages* FolderImages() { return &TheSets().folder; }

const ButtonImages* SpareButtonImages(SpareImages which) {
    switch (which) {
    case SpareImages::Zoom: return &TheSets().zoom;
    case SpareImages::CenterOffset: return &TheSets().centerOffset;
    case SpareImages::ForceModePair: return &TheSets().forceModePair;
    }
    return nullptr;
}

const UI_BITMAP* SpareLampBitmap() { return &bmp::redLamp; }

std::span<const BuiltinBitmap> BuiltinBitmaps() {
    return {builtinBitmaps, static_cast<std::size_t>(builtinBitmapCount)};
}
