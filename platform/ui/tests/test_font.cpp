#include "platform/ui/font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <string>

using namespace platform::ui;

namespace {

// These run under a fontconfig set-up with no font directory, so every face found was registered
// by the program from its own copy; and again where the one installed font is a proportional one
// named like the fixed-pitch face (tests/namesake), which must not take the shipped face's place.
struct FaceCase {
    bool fixedPitch;
    int pixelHeight;
    const char* family;
};

TEST(FontTest, FacesAreTheShippedOnesByExactName) {
    const FaceCase cases[] = {
        {true, 11, "DejaVu Sans Mono"}, {true, 16, "DejaVu Sans Mono"},
        {true, 23, "DejaVu Sans Mono"}, {false, 11, "DejaVu Sans"},
        {false, 13, "DejaVu Sans"},     {false, 23, "DejaVu Sans"},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.pixelHeight));
        const FontHandle f = CreateFontByHeight(c.pixelHeight, c.fixedPitch);
        ASSERT_NE(f, 0u);
        EXPECT_EQ(FontFamily(f), c.family);
        EXPECT_EQ(FontIsFixedPitch(f), c.fixedPitch);
        EXPECT_EQ(FontPixelHeight(f), c.pixelHeight);
        // Fixed pitch in the drawn widths too: a narrow and a wide letter take one cell.
        const int narrow = MeasureText(f, "i", 1).width;
        const int wide = MeasureText(f, "W", 1).width;
        EXPECT_GT(narrow, 0);
        if (c.fixedPitch)
            EXPECT_EQ(narrow, wide);
        else
            EXPECT_LT(narrow, wide);
        EXPECT_TRUE(DeleteFont(f));
    }
}

TEST(FontTest, RegisteringAtStartUpMakesTheShippedFaceTheDefault) {
    ASSERT_TRUE(RegisterShippedFonts());
    EXPECT_TRUE(RegisterShippedFonts());
    EXPECT_EQ(QGuiApplication::font().family().toStdString(), "DejaVu Sans");
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono"}) {
        EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;
    }
    // An unknown handle measures with the shipped default face.
    EXPECT_EQ(FontFamily(0), "DejaVu Sans");
}

}  // namespace
