#include "PC/realtime/rtscreen.h"

#include "System/servicetrace.h"

namespace {

rtScreen* currentScreen = nullptr;
std::unique_ptr<rtScreen> ownedScreen;

}  // namespace

rtScreen* GetRtScreen() { return currentScreen; }

void SetRtScreen(rtScreen* screen) { currentScreen = screen; }

void InstallRtScreen(std::unique_ptr<rtScreen> screen) {
    // The old screen goes first: its destructor stops the data that would reach it.
    currentScreen = nullptr;
    ownedScreen.reset();
    ownedScreen = std::move(screen);
    currentScreen = ownedScreen.get();
}

int CurrentScreenKind() { return currentScreen != nullptr ? currentScreen->ScreenKind() : 0; }
