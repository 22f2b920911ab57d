// The screenshots need the Qt application object on this thread; the headless tests run on the
// core thread.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
