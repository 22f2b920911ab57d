// A screenshot compared with its golden PNG, for the offscreen toolkit tests:
//
//   MatchesScreenGolden(render, goldenDir, outputDir, name)
//       compares render pixel for pixel (colour only) with <goldenDir>/<name>.png. With
//       QUILL_UPDATE_GOLDEN=1 the golden is written instead (then look at it); on a difference
//       the render is left as <outputDir>/screenshots/<name>.actual.png and the failure names the
//       box the differences lie in.
//
// Use: render = kit.Image(); EXPECT_TRUE(tkt::MatchesScreenGolden(render, MY_GOLDEN_DIR,
// MY_OUTPUT_DIR, "name")); the directories are the test's compile definitions.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <string>

#include "PC/toolkit/tests/screentestkit.h"

namespace tkt {

inline bool UpdatingGoldens() {
    const char* v = std::getenv("QUILL_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

inline ::testing::AssertionResult MatchesScreenGolden(const QImage& render, const char* goldenDir,
                                                      const char* outputDir, const std::string& name) {
    const QString golden = QDir(QString::fromUtf8(goldenDir)).filePath(QString::fromStdString(name + ".png"));
    if (UpdatingGoldens()) {
        if (!render.save(golden, "PNG")) return ::testing::AssertionFailure() << "cannot write " << golden.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QImage expected(golden);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no golden at " << golden.toStdString()
                                             << " (run with QUILL_UPDATE_GOLDEN=1 to make it)";
    const ImageDiff diff = Compare(render, expected);
    if (diff.pixels == 0) return ::testing::AssertionSuccess();
    QDir dir(QString::fromUtf8(outputDir));
    dir.mkpath(QStringLiteral("screenshots"));
    render.save(dir.filePath(QString::fromStdString("screenshots/" + name + ".actual.png")), "PNG");
    if (diff.pixels < 0) return ::testing::AssertionFailure() << golden.toStdString() << " has another size";
    return ::testing::AssertionFailure() << diff.pixels << " pixels differ within (" << diff.left << ", " << diff.top
                                         << ")-(" << diff.right << ", " << diff.bottom
                                         << "); the render is in screenshots/ beside the test";
}

}  // namespace tkt
