// The box tests: the headless ones run on the core thread; the screenshots need the Qt
// application object on this thread (the GUI thread), with offscreen windows.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
