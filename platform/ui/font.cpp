#include "platform/ui/font.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QtGlobal>
#include <map>
#include <mutex>

#include "platform/ui/cp1252.h"
#include "platform/ui/qtsupport.h"

namespace platform::ui {

namespace {

struct FontTable {
    std::mutex mutex;
    std::map<FontHandle, QFont> fonts;
    FontHandle next = 1;
};

FontTable& Table() {
    static auto* table = new FontTable();
    return *table;
}

constexpr char kSansFace[] = "DejaVu Sans";
constexpr char kFixedFace[] = "DejaVu Sans Mono";
// Compiled in from resources/fonts.
constexpr const char* kShippedFaceFiles[] = {
    ":/fonts/DejaVuSans.ttf",
    ":/fonts/DejaVuSans-Bold.ttf",
    ":/fonts/DejaVuSansMono.ttf",
};

bool RegisterOnce() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        // Of two faces with the same name and style the one registered last is used, so the
        // installed faces are read first: a font installed under a shipped face's name (another
        // version, or another font) then does not take the shipped one's place.
        QFontDatabase::families();
        registered = true;
        for (const char* file : kShippedFaceFiles) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
                qWarning("Built-in font %s could not be registered", file);
                registered = false;
            }
        }
    });
    return registered;
}

// The shipped face by its exact name; the style hint only matters if registering failed.
QFont ShippedFace(const char* family, bool fixedPitch) {
    RegisterOnce();
    QFont f(QString::fromLatin1(family));
    f.setStyleHint(fixedPitch ? QFont::TypeWriter : QFont::SansSerif);
    f.setFixedPitch(fixedPitch);
    return f;
}

QFont Unsmoothed(QFont f) {
    f.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont MakeFont(int pixelHeight, bool fixedPitch) {
    QFont f = ShippedFace(fixedPitch ? kFixedFace : kSansFace, fixedPitch);
    f.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return Unsmoothed(f);
}

QFont DefaultFont() {
    static const QFont font = Unsmoothed([] {
        QFont f = ShippedFace(kSansFace, false);
        f.setPixelSize(13);
        return f;
    }());
    return font;
}

}  // namespace

QString FromCp1252(const char* text, int length) {
    QString s;
    if (text == nullptr || length <= 0) return s;
    s.reserve(length);
    for (int i = 0; i < length; ++i)
        s.append(QChar(Cp1252ToUnicode(static_cast<unsigned char>(text[i]))));
    return s;
}

bool RegisterShippedFonts() {
    if (QCoreApplication::instance() == nullptr) return false;
    if (!RegisterOnce()) return false;
    QFont f(QString::fromLatin1(kSansFace));
    f.setStyleHint(QFont::SansSerif);
    QGuiApplication::setFont(f);
    return true;
}

QFont QFontOf(FontHandle font) {
    FontTable& t = Table();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.fonts.find(font);
        if (it != t.fonts.end()) return it->second;
    }
    return DefaultFont();
}

FontHandle CreateFontByHeight(int pixelHeight, bool fixedPitch) {
    if (QCoreApplication::instance() == nullptr) return 0;
    QFont f = MakeFont(pixelHeight, fixedPitch);
    FontTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const FontHandle h = t.next++;
    t.fonts.emplace(h, f);
    return h;
}

bool DeleteFont(FontHandle font) {
    FontTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.fonts.erase(font) != 0;
}

bool FontExists(FontHandle font) {
    FontTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.fonts.count(font) != 0;
}

std::string FontFamily(FontHandle font) { return QFontInfo(QFontOf(font)).family().toStdString(); }

bool FontIsFixedPitch(FontHandle font) { return QFontInfo(QFontOf(font)).fixedPitch(); }

int FontPixelHeight(FontHandle font) { return QFontOf(font).pixelSize(); }

TextSize MeasureText(FontHandle font, const char* text, int length) {
    if (text == nullptr || length <= 0) return {};
    const QFontMetrics fm(QFontOf(font));
    return {fm.horizontalAdvance(FromCp1252(text, length)), fm.height()};
}

QImage TextMask(FontHandle font, const QString& text, int width, int height, bool mnemonics) {
    QImage mask(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_Grayscale8);
    mask.fill(0);
    if (width <= 0 || height <= 0 || text.isEmpty()) return mask;
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(QFontOf(font));
    p.setPen(QColor(255, 255, 255));
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    if (mnemonics) flags |= Qt::TextShowMnemonic;
    p.drawText(QRect(0, 0, width, height), flags, text);
    p.end();
    return mask;
}

}  // namespace platform::ui
