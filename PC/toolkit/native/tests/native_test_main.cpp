// The tests need an application object on this thread (the GUI thread); windows are offscreen.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
