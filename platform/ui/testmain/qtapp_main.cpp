// The main of the tests that draw or show windows: the Qt application object lives on this
// thread (offscreen unless a platform is named); the headless tests run on the core thread.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef QUILL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
