#include "platform/ui/font.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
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

constexpr char kFixedFace[] = "Lucida Console";

QFont Unsmoothed(QFont f) {
    f.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont MakeFont(int pixelHeight, bool fixedPitch) {
    QFont f;
    if (fixedPitch) {
        f = QFont(QString::fromLatin1(kFixedFace));
        f.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
        if (QFontInfo(f).family() != QString::fromLatin1(kFixedFace)) {
            f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            f.setStyleHint(QFont::TypeWriter);
            f.setFixedPitch(true);
        }
    } else {
        f = QGuiApplication::font();
        f.setStyleHint(QFont::SansSerif);
        f.setFixedPitch(false);
    }
    f.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return Unsmoothed(f);
}

QFont DefaultFont() {
    static const QFont font = Unsmoothed([] {
        QFont f = QGuiApplication::font();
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
    for (int i = 0; i < length; ++i) s.append(QChar(Cp1252ToUnicode(static_cast<unsigned char>(text[i]))));
    return s;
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
