#include "PC/recipes/recipes.h"

#include "System/debug.h"
#include "System/servicetrace.h"

CorvInstance* corvInstance = nullptr;

CorvInstance::CorvInstance(void* mainWindow, int instanceNumber, bool debug,
                           const char* programPath)
    : mainWindow_(mainWindow),
      instance_(instanceNumber),
      debug_(debug),
      path_(programPath ? programPath : "") {
    TraceServiceCall("CorvInstance::CorvInstance");
    ServiceNoteOnce("CorvInstance",
                    "CorvInstance %d: the instance pair is not started yet; no shared block, no "
                    "second instance, no display host\n",
                    instance_);
    (void)mainWindow_;
}

CorvInstance::~CorvInstance() {
    TraceServiceCall("CorvInstance::~CorvInstance");
    if (corvInstance == this) corvInstance = nullptr;
}

void RecipeLayerStop() {
    TraceServiceCall("RecipeLayerStop");
    ServiceNoteOnce("RecipeLayerStop",
                    "RecipeLayerStop: the recipe layer has no windows or programs yet; nothing "
                    "to stop\n");
}

bool RunStartupMacro(const char* name) {
    TraceServiceCall("RunStartupMacro");
    if (!name || !*name) return true;
    Debug("RunStartupMacro: macros cannot run yet; the start-up macro %s was not run\n", name);
    return false;
}

bool ShowScriptingScreen() {
    TraceServiceCall("ShowScriptingScreen");
    ServiceNoteOnce("ShowScriptingScreen",
                    "ShowScriptingScreen: the scripting screen is not built yet\n");
    return false;
}

bool UserRecipeControl() {
    TraceServiceCall("UserRecipeControl");
    ServiceNoteOnce("UserRecipeControl",
                    "UserRecipeControl: the recipe control window is not built yet\n");
    return false;
}
