// A screenshot compared with its golden PNG, for the offscreen toolkit tests:
//
//   MatchesScreenGolden(render, goldenDir, outputDir, name)
//       compares render pixel for pixel (colour only) with <goldenDir>/<name>.png. With
//       QUILL_UPDATE_GOLDEN=1 the golden is written instead (then look at it); on a difference
//       the render is left as <outputDir>/screenshots/<name>.actual.png, beside it a map of the
//       differing pixels (<name>.diff.png: red where they differ), and the failure names the
//       box the differences lie in. What an earlier failing run left there is removed first.
//   DiffMap(render, golden)
//       that map: red where the two differ, the render darkened elsewhere.
//
// Use: render = kit.Image(); EXPECT_TRUE(tkt::MatchesScreenGolden(render, MY_GOLDEN_DIR,
// MY_OUTPUT_DIR, "name")); the directories are the test's compile definitions.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PC/toolkit/tests/screentestkit.h"

namespace tkt {

inline bool UpdatingGoldens() {
    const char* v = std::getenv("QUILL_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

inline QImage DiffMap(const QImage& render, const QImage& golden) {
    QImage map = render.convertToFormat(QImage::Format_RGB32);
    const QImage g = golden.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        auto* p = reinterpret_cast<std::uint32_t*>(map.scanLine(y));
        const auto* q = reinterpret_cast<const std::uint32_t*>(g.constScanLine(y));
        for (int x = 0; x < map.width(); ++x)
            p[x] =
                ((p[x] ^ q[x]) & 0xFFFFFF) ? 0xFFFF0000u : 0xFF000000u | ((p[x] >> 2) & 0x3F3F3F);
    }
    return map;
}

inline ::testing::AssertionResult MatchesScreenGolden(const QImage& render, const char* goldenDir,
                                                      const char* outputDir,
                                                      const std::string& name) {
    const QString golden =
        QDir(QString::fromUtf8(goldenDir)).filePath(QString::fromStdString(name + ".png"));
    if (UpdatingGoldens()) {
        if (!render.save(golden, "PNG"))
            return ::testing::AssertionFailure() << "cannot write " << golden.toStdString();
        std::printf("golden written: %s\n", golden.toStdString().c_str());
        return ::testing::AssertionSuccess();
    }
    const QImage expected(golden);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no golden at " << golden.toStdString()
                                             << " (run with QUILL_UPDATE_GOLDEN=1 to make it)";
    const ImageDiff diff = Compare(render, expected);
    QDir dir(QString::fromUtf8(outputDir));
    dir.mkpath(QStringLiteral("screenshots"));
    const QString actual =
        dir.filePath(QString::fromStdString("screenshots/" + name + ".actual.png"));
    const QString map = dir.filePath(QString::fromStdString("screenshots/" + name + ".diff.png"));
    QFile::remove(actual);
    QFile::remove(map);
    if (diff.pixels == 0) return ::testing::AssertionSuccess();
    render.save(actual, "PNG");
    if (diff.pixels < 0)
        return ::testing::AssertionFailure()
               << golden.toStdString() << " has another size; the render is in "
               << actual.toStdString();
    DiffMap(render, expected).save(map, "PNG");
    return ::testing::AssertionFailure()
           << diff.pixels << " pixels differ within (" << diff.left << ", " << diff.top << ")-("
           << diff.right << ", " << diff.bottom << "); the render is in " << actual.toStdString();
}

}  // namespace tkt
