// The open list: every open data-file handle (a filehand or a capture file), in the order of
// opening, as the table of open handles shows it. A capture's worker thread closes its own entry
// while the core thread may be reading the table, so the list has a lock of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One open handle as the table shows it.
struct OpenFileRow {
    std::string path;  // full path
    std::uint32_t id = 0;
    bool capture = false;
    bool modified = false;
    bool error = false;
    int index = 0;  // the handle's current block
};

// Lists a handle, by its address, with the routine that describes it; the routine runs under the
// list's lock and must not call back. A handle listed already keeps its place and identity.
// Answers the handle's identity (a number that stays unique for the run).
std::uint32_t OpenFileListAdd(const void* handle, std::function<OpenFileRow()> describe);
// Takes the handle off the list (nothing when it is not there). Once this returns, the list no
// longer calls its routine.
void OpenFileListRemove(const void* handle);
// The open handles, in the order of opening.
std::vector<OpenFileRow> OpenFileListRows();
