// Fonts by character height in pixels, and text measuring. Fonts are drawn without smoothing so
// that text pixels can be combined bitwise. Any thread may use these (an application object must
// exist).
#pragma once
#include <string>

#include "platform/ui/uitypes.h"

namespace platform::ui {

// The program draws text only with the faces it ships (DejaVu Sans and DejaVu Sans Mono, compiled
// in), so that text and cell sizes do not depend on the fonts a machine has installed.
// Registers them and makes DejaVu Sans the application's default font. Called at start-up on the
// GUI thread; the font calls below register the faces themselves when it was not. False without
// an application object or when a face could not be registered.
bool RegisterShippedFonts();

// A font whose characters are `pixelHeight` pixels high: DejaVu Sans Mono for fixed pitch, else
// DejaVu Sans. 0 when no application object exists.
FontHandle CreateFontByHeight(int pixelHeight, bool fixedPitch);
// False when the handle names no font.
bool DeleteFont(FontHandle font);
bool FontExists(FontHandle font);
// The face the system gave and whether it is fixed pitch (for checks and traces).
std::string FontFamily(FontHandle font);
bool FontIsFixedPitch(FontHandle font);
int FontPixelHeight(FontHandle font);

struct TextSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const TextSize&, const TextSize&) = default;
};
// Size of one line of cp1252 text, ampersands counted as characters. An unknown handle measures
// with the default font.
TextSize MeasureText(FontHandle font, const char* text, int length);

}  // namespace platform::ui
