#include "System/sharedblock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Slot {
    std::size_t offset;
    std::size_t size;
};

// In SharedAnalysis order (the order of the valid bytes).
constexpr Slot kAnalysisSlots[kSharedAnalysisCount] = {
    {offsetof(CorvMMFStruct, autoStep), sizeof(CorvMMFStruct::autoStep)},
    {offsetof(CorvMMFStruct, bearing), sizeof(CorvMMFStruct::bearing)},
    {offsetof(CorvMMFStruct, depth), sizeof(CorvMMFStruct::depth)},
    {offsetof(CorvMMFStruct, grainSize), sizeof(CorvMMFStruct::grainSize)},
    {offsetof(CorvMMFStruct, roughness), sizeof(CorvMMFStruct::roughness)},
    {offsetof(CorvMMFStruct, section), sizeof(CorvMMFStruct::section)},
    {offsetof(CorvMMFStruct, stepHeight), sizeof(CorvMMFStruct::stepHeight)},
    {offsetof(CorvMMFStruct, width), sizeof(CorvMMFStruct::width)},
    {offsetof(CorvMMFStruct, profiler), sizeof(CorvMMFStruct::profiler)},
};

constexpr std::size_t kTableColumnOffsets[SharedBlock::kTableTexts] = {
    offsetof(CorvMMFStruct, tableColumn1), offsetof(CorvMMFStruct, tableColumn2),
    offsetof(CorvMMFStruct, tableColumn3), offsetof(CorvMMFStruct, tableColumn4),
    offsetof(CorvMMFStruct, tableColumn5), offsetof(CorvMMFStruct, tableColumn6),
    offsetof(CorvMMFStruct, tableColumn7),
};

bool ValidKind(SharedAnalysis kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kSharedAnalysisCount;
}

// Another process writes the texts without a lock: never read past the field.
std::string FieldText(const char* field, std::size_t size) {
    return std::string(field, ::strnlen(field, size - 1));
}

void StoreText(char* field, std::size_t size, std::string_view text) {
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

template <std::size_t N>
void StoreText(char (&field)[N], std::string_view text) {
    StoreText(field, N, text);
}

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

constexpr char kErrorTexts[6][SharedMemoryFile::kErrorTextSize] = {
    "None",
    "Shared memory file creation error",
    "Shared memory file open error",
    "Shared memory file data map error error",
    "",
    "",
};

}  // namespace

std::size_t SharedAnalysisSize(SharedAnalysis kind) {
    return ValidKind(kind) ? kAnalysisSlots[static_cast<int>(kind)].size : 0;
}

std::string SharedBlockObjectName(const char* name) {
    return "/" + std::string(name != nullptr ? name : "") + "-" + std::to_string(::geteuid());
}

// ---------------------------------------------------------------------------------------------
// SharedMemoryFile

SharedMemoryFile::SharedMemoryFile() { std::memcpy(errorTexts_, kErrorTexts, sizeof errorTexts_); }

SharedMemoryFile::~SharedMemoryFile() { CloseMapping(); }

void SharedMemoryFile::SetError(int code) { error_ = code; }

void SharedMemoryFile::ViewMapped(void*) {}

const char* SharedMemoryFile::ErrorText(int code) const {
    return code >= 0 && code < 6 ? errorTexts_[code] : "";
}

bool SharedMemoryFile::MapView(std::size_t size) {
    // The size is checked first: a block of another size is never mapped.
    struct stat st;
    if (::fstat(handle_, &st) != 0 || static_cast<std::size_t>(st.st_size) != size) {
        SetError(3);
        return false;
    }
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, handle_, 0);
    if (view == MAP_FAILED) {
        SetError(3);
        return false;
    }
    view_ = view;
    viewSize_ = size;
    ViewMapped(view);
    return true;
}

bool SharedMemoryFile::CreateMapping(std::size_t size, const char* name) {
    CloseMapping();
    error_ = 0;
    const std::string object = SharedBlockObjectName(name);
    int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool created = fd >= 0;
    // An existing block is used as it is (another process of ours created it first).
    if (fd < 0 && errno == EEXIST) fd = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
    struct stat st;
    if (fd < 0 || size == 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0 ||
        (st.st_size == 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0)) {
        if (fd >= 0) ::close(fd);
        if (created) ::shm_unlink(object.c_str());
        SetError(1);
        return false;
    }
    handle_ = fd;
    if (!MapView(size)) {
        if (created) ::shm_unlink(object.c_str());
        return false;
    }
    createdName_ = object;
    return true;
}

bool SharedMemoryFile::OpenMapping(std::size_t size, const char* name) {
    CloseMapping();
    error_ = 0;
    const std::string object = SharedBlockObjectName(name);
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        if (fd >= 0) ::close(fd);
        SetError(2);
        return false;
    }
    handle_ = fd;
    return MapView(size);
}

void SharedMemoryFile::CloseMapping() {
    if (view_ != nullptr) {
        ViewMapped(nullptr);
        ::munmap(view_, viewSize_);
    }
    view_ = nullptr;
    viewSize_ = 0;
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    // The creator removes the name; processes that have the block mapped keep it.
    if (!createdName_.empty()) ::shm_unlink(createdName_.c_str());
    createdName_.clear();
}

// ---------------------------------------------------------------------------------------------
// SharedBlock

SharedBlock::SharedBlock(const char* name) : name_(name != nullptr ? name : kCorvMMFName) {
    StoreText(errorTexts_[5], "Shared memory file access error");
}

SharedBlock::~SharedBlock() { Close(); }

bool SharedBlock::Create(std::size_t size, const char* name) {
    // Below the layout's size the accessors would reach past the view.
    if (size < sizeof(CorvMMFStruct)) {
        Close();
        SetError(1);
        return false;
    }
    return CreateMapping(size, name);
}

bool SharedBlock::Open(const char*) { return OpenMapping(sizeof(CorvMMFStruct), name_.c_str()); }

void SharedBlock::ViewMapped(void* view) { block_ = static_cast<CorvMMFStruct*>(view); }

void SharedBlock::Close() {
    CloseMapping();
    block_ = nullptr;
}

bool SharedBlock::CreateAndReset() {
    if (!Create(kCorvMMFSize, name_.c_str())) return false;
    Reset();
    return true;
}

bool SharedBlock::OpenAndReset() {
    if (!Open(name_.c_str())) return false;
    Reset();
    return true;
}

void SharedBlock::Reset() {
    if (!block_) return;
    std::memset(block_->valid, 0, sizeof block_->valid);
    block_->tableRowCount = 0;
    block_->reservedWord = 0;
}

std::uint32_t SharedBlock::FirstInstanceWindow() const {
    return block_ ? block_->firstInstanceWindow : 0;
}
std::uint32_t SharedBlock::SecondInstanceWindow() const {
    return block_ ? block_->secondInstanceWindow : 0;
}
std::uint32_t SharedBlock::DisplayWindow() const { return block_ ? block_->displayWindow : 0; }

bool SharedBlock::SetFirstInstanceWindow(std::uint32_t window) {
    if (!block_) return false;
    block_->firstInstanceWindow = window;
    return true;
}

bool SharedBlock::SetSecondInstanceWindow(std::uint32_t window) {
    if (!block_) return false;
    block_->secondInstanceWindow = window;
    return true;
}

bool SharedBlock::SetDisplayWindow(std::uint32_t window) {
    if (!block_) return false;
    block_->displayWindow = window;
    return true;
}

bool SharedBlock::RunNumbers(std::int32_t (&numbers)[4]) const {
    if (!block_) return false;
    std::memcpy(numbers, block_->runNumbers, sizeof numbers);
    return true;
}

std::int32_t SharedBlock::RunFirstNumber() const { return block_ ? block_->runNumbers[0] : 0; }
std::int32_t SharedBlock::RunCassette() const { return block_ ? block_->runNumbers[1] : 0; }
std::int32_t SharedBlock::RunSlot() const { return block_ ? block_->runNumbers[2] : 0; }
std::int32_t SharedBlock::RunSite() const { return block_ ? block_->runNumbers[3] : 0; }

bool SharedBlock::SetRunNumbers(std::int32_t first, std::int32_t cassette, std::int32_t slot,
                                std::int32_t site) {
    if (!block_) return false;
    const std::int32_t numbers[4] = {first, cassette, slot, site};
    std::memcpy(block_->runNumbers, numbers, sizeof numbers);
    return true;
}

bool SharedBlock::RunTexts(std::string& text1, std::string& text2, std::string& text3) {
    if (!block_) {
        SetError(5);
        return false;
    }
    text1 = FieldText(block_->runText1);
    text2 = FieldText(block_->runText2);
    text3 = FieldText(block_->runText3);
    return true;
}

bool SharedBlock::SetRunTexts(std::string_view text1, std::string_view text2,
                              std::string_view text3) {
    if (!block_) {
        SetError(5);
        return false;
    }
    StoreText(block_->runText1, text1);
    StoreText(block_->runText2, text2);
    StoreText(block_->runText3, text3);
    return true;
}

const char* SharedBlock::RunTextPointer(int index) const {
    if (!block_) return nullptr;
    switch (index) {
    case 1: return block_->runText1;
    case 2: return block_->runText2;
    case 3: return block_->runText3;
    default: return nullptr;
    }
}

std::uint8_t SharedBlock::Request(std::string& name) const {
    if (!block_) return 0;
    name = FieldText(block_->purgeName);
    return block_->purgeRequest;
}

bool SharedBlock::SetRequest(std::uint8_t request, std::string_view name) {
    if (!block_) return false;
    block_->purgeRequest = request;
    StoreText(block_->purgeName, name);
    return true;
}

bool SharedBlock::SetAnalysis(SharedAnalysis kind, const void* record, std::size_t size) {
    if (!block_ || !ValidKind(kind) || record == nullptr) return false;
    const int k = static_cast<int>(kind);
    const Slot& slot = kAnalysisSlots[k];
    if (size != slot.size) return false;
    std::memcpy(reinterpret_cast<std::uint8_t*>(block_) + slot.offset, record, size);
    // Readers in other processes test the valid byte first: it goes in after the record.
    std::atomic_thread_fence(std::memory_order_release);
    block_->valid[k] = 1;
    return true;
}

bool SharedBlock::GetAnalysis(SharedAnalysis kind, void* record, std::size_t size) const {
    if (!block_ || !ValidKind(kind) || record == nullptr) return false;
    const int k = static_cast<int>(kind);
    const Slot& slot = kAnalysisSlots[k];
    if (size != slot.size || block_->valid[k] == 0) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(record, reinterpret_cast<const std::uint8_t*>(block_) + slot.offset, size);
    return true;
}

bool SharedBlock::AnalysisValid(SharedAnalysis kind) const {
    return block_ && ValidKind(kind) && block_->valid[static_cast<int>(kind)] != 0;
}

std::int32_t SharedBlock::TableRowCount() const { return block_ ? block_->tableRowCount : 0; }

bool SharedBlock::SetTableRowCount(std::int32_t count) {
    if (!block_) return false;
    block_->tableRowCount = std::clamp(count, 0, kTableRows);
    return count >= 0 && count <= kTableRows;
}

bool SharedBlock::SetTableRow(int row, const std::array<std::string_view, kTableTexts>& texts,
                              std::int32_t number) {
    if (!block_ || row < 0 || row >= kTableRows) return false;
    auto* base = reinterpret_cast<char*>(block_);
    for (int c = 0; c < kTableTexts; ++c) {
        const auto width = static_cast<std::size_t>(kTableWidths[c]);
        StoreText(base + kTableColumnOffsets[c] + static_cast<std::size_t>(row) * width, width,
                  texts[c]);
    }
    block_->tableColumn8[row] = number;
    return true;
}

bool SharedBlock::GetTableRow(int row, std::array<std::string, kTableTexts>& texts,
                              std::int32_t& number) const {
    if (!block_ || row < 0 || row >= std::clamp(block_->tableRowCount, 0, kTableRows)) return false;
    const auto* base = reinterpret_cast<const char*>(block_);
    for (int c = 0; c < kTableTexts; ++c) {
        const auto width = static_cast<std::size_t>(kTableWidths[c]);
        texts[c] =
            FieldText(base + kTableColumnOffsets[c] + static_cast<std::size_t>(row) * width, width);
    }
    number = block_->tableColumn8[row];
    return true;
}

bool SharedBlock::SiteSetup(std::string& text, std::int32_t (&numbers)[4]) const {
    if (!block_) return false;
    text = FieldText(block_->siteSetupText);
    std::memcpy(numbers, block_->siteSetupNumbers, sizeof numbers);
    return true;
}

bool SharedBlock::SetSiteSetup(const char* text, std::int32_t n1, std::int32_t n2,
                               std::int32_t slot, std::int32_t site) {
    if (!block_) return false;
    StoreText(block_->siteSetupText, text != nullptr ? std::string_view(text) : std::string_view());
    const std::int32_t numbers[4] = {n1, n2, slot, site};
    std::memcpy(block_->siteSetupNumbers, numbers, sizeof numbers);
    return true;
}

std::string SharedBlock::SiteSetupText() const {
    return block_ ? FieldText(block_->siteSetupText) : std::string();
}

std::uint32_t SharedBlock::ReservedWord() const { return block_ ? block_->reservedWord : 0; }

std::string SharedBlock::DisplayText() const {
    return block_ ? FieldText(block_->displayText) : std::string();
}

bool SharedBlock::SetDisplayText(std::string_view text) {
    if (!block_) {
        SetError(5);
        return false;
    }
    StoreText(block_->displayText, text);
    return true;
}
