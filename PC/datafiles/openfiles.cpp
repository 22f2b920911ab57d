#include "PC/datafiles/openfiles.h"

#include <algorithm>
#include <mutex>

namespace {

struct Entry {
    const void* handle;
    std::uint32_t id;
    std::function<OpenFileRow()> describe;
};

std::mutex listLock;
std::vector<Entry> openList;  // under listLock
std::uint32_t lastId = 0;     // under listLock

}  // namespace

std::uint32_t OpenFileListAdd(const void* handle, std::function<OpenFileRow()> describe) {
    std::lock_guard g(listLock);
    for (const Entry& e : openList)
        if (e.handle == handle) return e.id;
    openList.push_back({handle, ++lastId, std::move(describe)});
    return lastId;
}

void OpenFileListRemove(const void* handle) {
    std::lock_guard g(listLock);
    std::erase_if(openList, [&](const Entry& e) { return e.handle == handle; });
}

std::vector<OpenFileRow> OpenFileListRows() {
    std::lock_guard g(listLock);
    std::vector<OpenFileRow> rows;
    for (const Entry& e : openList) {
        OpenFileRow row = e.describe();
        row.id = e.id;
        rows.push_back(std::move(row));
    }
    return rows;
}
