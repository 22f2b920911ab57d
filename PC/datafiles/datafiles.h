// The data-file layer as start-up and shutdown use it: its set-up and close, the file heap,
// directory creation, the capture directory, the offline file manager, the conversion of the
// captures not opened yet and the browse database.
#pragma once
#include <cstddef>
#include <cstdint>

class DirName;
class heap;

// Sets up the data-file layer: creates the file heap and lets the list factory make the file
// lists. Later calls do nothing until DataFileLayerClose.
void DataFileLayerInit();
// Closes the layer (the file heap is destroyed).
void DataFileLayerClose();

// The file heap "file": every block of every open data file. It grows as needed up to
// kFileHeapLimit, which the handles check before they read; a block it moves is followed into
// every open handle that holds it.
constexpr std::uint64_t kFileHeapLimit = std::uint64_t{1} << 30;
void FileHeapCreate();
void FileHeapDestroy();
// The heap (null while the layer is closed).
heap* FileHeap();
// True when `bytes` more fit within the limit, with the blocks in the heap now.
bool FileHeapHasRoom(std::uint64_t bytes);
// A zero-filled block of the file heap (the heap is created first when the layer is closed).
void* FileHeapAlloc(std::size_t bytes);

// Creates one directory level (never on the capture drive); "Error creating %s" when it cannot,
// with the system's reason in the debug log. FileMgr::CreateNestedDir makes missing parents.
bool MakeDirectory(const DirName& dir);

// Makes the directory the capture directory.
void SetCaptureDirectory(const DirName& dir);

// Converts every capture of the capture directory that was not opened yet (its header is still
// in binary form) to the text form; nothing without a valid capture directory.
void ConvertDataFiles();
