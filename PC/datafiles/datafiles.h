// The data-file layer as start-up and shutdown use it: its set-up and close, directory
// creation, the capture directory, the offline file manager and the browse database.
#pragma once

class DirName;
class heap;

// Sets up the data-file layer: creates the 8 MiB "file" heap for whole-file buffers. Later calls
// do nothing until DataFileLayerClose.
void DataFileLayerInit();
// Closes the layer (the "file" heap is destroyed).
void DataFileLayerClose();
// The "file" heap (null while the layer is closed).
heap* FileHeap();

// Creates the directory (and missing parents); true when it exists afterwards. Logs
// "mkdir failed %s %d\n" (name, error number) otherwise.
bool MakeDirectory(const DirName& dir);

// Makes the directory the capture directory.
void SetCaptureDirectory(const DirName& dir);

// The offline file manager.
class OfflineFileMgr {
public:
    // Writes "fi initialize\n" to the debug log and starts the manager.
    static void Initialize();
    static void Shutdown();
    static bool IsInitialized();
};

// Converts the old-format data files of the capture directory.
void ConvertDataFiles();

// The browse database's initialisation: an empty routine.
void BrowseDbInit();
