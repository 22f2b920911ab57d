#include "PC/realtime/rtscreen.h"

#include "System/servicetrace.h"

namespace {

rtScreen* currentScreen = nullptr;

}  // namespace

rtScreen* GetRtScreen() { return currentScreen; }

void SetRtScreen(rtScreen* screen) { currentScreen = screen; }

int CurrentScreenKind() { return currentScreen != nullptr ? currentScreen->ScreenKind() : 0; }
