// The screen tests run on the GUI thread: the Qt application object lives on this thread and
// the windows are offscreen.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
