// Qt-side helpers shared by the platform layer's sources (not for use above the platform layer).
#pragma once
#include <QFont>
#include <QImage>
#include <QString>

#include "platform/ui/uitypes.h"

namespace platform::ui {

QString FromCp1252(const char* text, int length);
// The font of a handle; the default font for an unknown handle.
QFont QFontOf(FontHandle font);

inline QRgb QRgbOf(ColourRef c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A glyph mask of one line of text: 0xFF where the text sets a pixel, else 0. The box is the
// text's measured size; `mnemonics` draws "&x" as an underlined x and "&&" as "&".
QImage TextMask(FontHandle font, const QString& text, int width, int height, bool mnemonics);

}  // namespace platform::ui
