// The file manager's own state, shared by its sources (not for other callers).
#pragma once
#include <string>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "System/filename.h"

class FilesPanel;
class ListSet;

struct FileMgrState {
    filehand current;
    filehand second;
    DirName currentDir;
    FilesPanel* window = nullptr;  // owned while shown
    FileName lastClosed;
    ListSet* listSet = nullptr;  // the current file's, owned by its handle
    FileName capturing;
    std::string statusText;
    std::string teachRecipe;
    bool statusBarMade = false;
    bool initialized = false;
    FileMgrServices services;
};
FileMgrState& FileMgrData();

// The recipe-teach window (shown modally).
void ShowRecipeTeach();
// The current data context takes up the new current file.
void TakeUpCurrentFile();
// Requests the context unless it is the current one.
void RequestContextUnlessCurrent(int id);
int CurrentContextId();
