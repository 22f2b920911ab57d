#include "PC/loader/loaderwindow.h"

#include "PC/loader/robot.h"

void LoaderWindow::ForceParameterSave() { SaveRobotParIfModified(); }
