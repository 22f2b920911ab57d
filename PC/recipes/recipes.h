// The recipe and macro layer as start-up and shutdown use it.
#pragma once
#include <string>

#include "System/heap.h"

// One of the pair of instances of automated processing: made by the core main with the main
// window handle, the instance number (1 or 2), the debug flag and the program path; deleted at
// shutdown. The shared block and the second instance are not started yet.
class CorvInstance : public HeapAllocated {
public:
    CorvInstance(void* mainWindow, int instanceNumber, bool debug, const char* programPath);
    virtual ~CorvInstance();
    CorvInstance(const CorvInstance&) = delete;
    CorvInstance& operator=(const CorvInstance&) = delete;

    int InstanceNumber() const { return instance_; }
    bool DebugFlag() const { return debug_; }
    const std::string& ProgramPath() const { return path_; }

private:
    void* mainWindow_;
    int instance_;
    bool debug_;
    std::string path_;
};
extern CorvInstance* corvInstance;

// Stops the recipe and macro layer: takes its windows down and stops a running automation
// program (none runs yet).
void RecipeLayerStop();

// Runs the start-up macro named by the system parameter "Startup macro" (empty: none). Macros
// cannot run yet: a named one is noted in the debug log and false answered.
bool RunStartupMacro(const char* name);
// Switches to the scripting screen. It is not built yet: noted once, false answered.
bool ShowScriptingScreen();
// Opens the recipe control window. It is not built yet: noted once, false answered.
bool UserRecipeControl();
