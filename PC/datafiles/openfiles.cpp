#include "PC/datafiles/openfiles.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex listLock;
std::vector<filehand_base*> openList;  // under listLock
std::uint32_t lastId = 0;              // under listLock

}  // namespace

filehand_base::~filehand_base() { Unregister(); }

void filehand_base::Register() {
    std::lock_guard g(listLock);
    if (std::find(openList.begin(), openList.end(), this) == openList.end()) {
        openList.push_back(this);
        id_ = ++lastId;
    }
    open_ = true;
}

void filehand_base::Unregister() {
    std::lock_guard g(listLock);
    std::erase(openList, this);
    open_ = false;
}

OpenFileRow filehand_base::Row() {
    return OpenFileRow{name_.FullPath(), id_, capture_, modified_, error_, index_};
}

bool filehand_base::HoldsBlock(const void* block) const {
    return std::find(blocks_.begin(), blocks_.end(), block) != blocks_.end();
}

void filehand_base::MoveBlock(const void* from, void* to) {
    for (void*& slot : blocks_)
        if (slot == from) slot = to;
}

void RestartOpenFileIds() {
    std::lock_guard g(listLock);
    if (openList.empty()) lastId = 0;
}

std::vector<OpenFileRow> OpenFileListRows() {
    std::lock_guard g(listLock);
    std::vector<OpenFileRow> rows;
    rows.reserve(openList.size());
    for (filehand_base* handle : openList) rows.push_back(handle->Row());
    return rows;
}

bool OpenFileListHolds(const void* block, const filehand_base* except) {
    if (block == nullptr) return false;
    std::lock_guard g(listLock);
    return std::any_of(openList.begin(), openList.end(), [&](const filehand_base* handle) {
        return handle != except && handle->HoldsBlock(block);
    });
}

bool OpenFileListHoldsSet(const ListSet* set, const filehand_base* except) {
    if (set == nullptr) return false;
    std::lock_guard g(listLock);
    return std::any_of(openList.begin(), openList.end(), [&](const filehand_base* handle) {
        return handle != except && handle->HoldsListSet(set);
    });
}

void OpenFileListMoveBlock(const void* from, void* to) {
    std::lock_guard g(listLock);
    for (filehand_base* handle : openList) handle->MoveBlock(from, to);
}
