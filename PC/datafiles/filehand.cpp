#include "PC/datafiles/filehand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/openfiles.h"
#include "PC/params/listclasses.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "System/debug.h"
#include "System/heap.h"
#include "System/safefile.h"
#include "System/servicetrace.h"

namespace {

constexpr int kDataCategory = 11;

// The integer after "\<tag>: " on a line of [from, to), or 0.
std::int32_t LineValue(const char* from, const char* to, const char* tag) {
    const std::string key = std::string("\\") + tag + ":";
    const char* hit = std::search(from, to, key.begin(), key.end());
    if (hit == to) return 0;
    return static_cast<std::int32_t>(std::strtol(hit + key.size(), nullptr, 10));
}

struct Geometry {
    std::int32_t samplesPerLine = 0;
    std::int32_t lines = 0;
};

// The image geometry of each data list of a header text, in the order the lists stand. The data
// lists do not carry their parameters yet, so the layer reads the two values from the text.
std::vector<Geometry> HeaderGeometry(const char* text) {
    std::vector<Geometry> out;
    const char* const end = text + std::strlen(text);
    const char* block = text;
    while (block < end) {
        static constexpr char next[] = "\r\n\\*";
        const char* hit = block + 2 < end ? std::search(block + 2, end, next, next + 4) : end;
        const char* blockEnd = hit == end ? end : hit + 2;
        if (ListCategoryOfHeader(block, end) == kDataCategory)
            out.push_back({LineValue(block, blockEnd, "Samps/line"),
                           LineValue(block, blockEnd, "Number of lines")});
        block = blockEnd;
    }
    return out;
}

bool Append(std::string& out, std::size_t limit, const char* text) {
    out += text;
    return out.size() <= limit;
}

bool AppendList(std::string& out, parmlist* list) {
    if (list == nullptr) return true;
    std::vector<char> buffer(kSettingsBytesPerList, '\0');
    char* cursor = buffer.data();
    if (list->WriteFile(cursor, buffer.data(), buffer.data() + buffer.size() - 1) != 0)
        return false;
    out.append(buffer.data(), static_cast<std::size_t>(cursor - buffer.data()));
    return out.size() < kDataFileHeaderSize;
}

}  // namespace

bool FileNameExists(const FileName& name) {
    if (!name.IsValid()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(name.HostPath(), ec);
}

filehand::filehand(const FileName& name, int flags) : name_(name), flags_(flags) {}

filehand::~filehand() { Close(); }

void filehand::Open() {
    if (!name_.IsValid()) {
        Debug("invalid path %s\n", name_.FullPath());
        error_ = true;
        return;
    }
    if (open_) {
        Debug("already open\n");
        error_ = true;
        return;
    }
    if (!FileNameExists(name_)) {
        error_ = true;
        return;
    }
    open_ = true;
    OpenFileListAdd(
        this, [this] { return OpenFileRow{name_.FullPath(), 0, false, modified_, error_, 0}; });
}

char* filehand::GetData() {
    if (loaded_) return data_.data();
    if (!open_) {
        error_ = true;
        return nullptr;
    }
    std::ifstream in(name_.HostPath(), std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || in.bad() || bytes.size() > kMaxFileBytes) {
        error_ = true;
        return nullptr;
    }
    if (flags_ & kText) bytes = bytes.substr(0, bytes.find('\x1a'));
    data_.assign(bytes.begin(), bytes.end());
    data_.push_back('\0');
    loaded_ = true;
    return data_.data();
}

void filehand::Clear() {
    FreeImages();
    data_.clear();
    header_.clear();
    delete listHeap_;
    listHeap_ = nullptr;
    lists_ = nullptr;
    plistsBuilt_ = false;
    modified_ = false;
    loaded_ = false;
}

void filehand::SetData(const void* block, std::size_t bytes) {
    const char* b = static_cast<const char*>(block);
    data_.assign(b, b + bytes);
    data_.push_back('\0');
    loaded_ = true;
}

void filehand::Close() {
    OpenFileListRemove(this);
    Clear();
    open_ = false;
}

void filehand::FreeImages() {
    for (Image& image : images_) {
        HeapFree(image.block);
        image = Image{};
    }
}

file_plist* filehand::GetPlists() {
    if (plistsBuilt_) return lists_;
    plistsBuilt_ = true;
    if (!BuildPlists()) Debug("Couldn't build plists!\n");
    return lists_;
}

bool filehand::BuildPlists() {
    if (GetData() == nullptr || DataSize() < kDataFileHeaderSize) return false;
    header_.assign(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(kDataFileHeaderSize));
    std::vector<char> work(header_);
    if (!work.empty()) work[work.size() - 1] = '\0';
    if (char* z = static_cast<char*>(std::memchr(work.data(), '\x1a', work.size()))) *z = '\0';
    const std::vector<Geometry> geometry = HeaderGeometry(work.data());
    ServiceNoteOnce(
        "filehand.geometry",
        "filehand: image sizes are read from the header text; other header values are not used yet\n");

    work = header_;
    if (listHeap_ == nullptr) listHeap_ = new heap("filehand", heap::Growable);
    char* cursor = work.data();
    lists_ = ReadFileHeader(listHeap_, cursor, work.data(), work.data() + work.size());
    if (lists_ == nullptr) return false;

    std::size_t offset = kDataFileHeaderSize;
    const int count =
        std::min({lists_->DataListCount(), kMaxImages, static_cast<int>(geometry.size())});
    for (int i = 0; i < count; ++i) {
        const Geometry& g = geometry[static_cast<std::size_t>(i)];
        const std::int64_t bytes = std::int64_t{2} * g.samplesPerLine * g.lines;
        if (g.samplesPerLine <= 0 || g.lines <= 0 ||
            offset + static_cast<std::size_t>(bytes) > DataSize()) {
            Debug("bad size in data plist #%d\n", i);
            break;
        }
        void* block = HeapNew(static_cast<std::size_t>(bytes), FileHeap());
        std::memcpy(block, data_.data() + offset, static_cast<std::size_t>(bytes));
        images_[static_cast<std::size_t>(i)] = {block, g.samplesPerLine, g.lines};
        offset += static_cast<std::size_t>(bytes);
    }
    return true;
}

void filehand::SetPlists(file_plist* lists) {
    lists_ = lists;
    plistsBuilt_ = true;
    modified_ = true;
}

void* filehand::ImageBlock(int i) const {
    return i >= 0 && i < kMaxImages ? images_[static_cast<std::size_t>(i)].block : nullptr;
}

std::int32_t filehand::SamplesPerLine(int i) const {
    return i >= 0 && i < kMaxImages ? images_[static_cast<std::size_t>(i)].samplesPerLine : 0;
}

std::int32_t filehand::Lines(int i) const {
    return i >= 0 && i < kMaxImages ? images_[static_cast<std::size_t>(i)].lines : 0;
}

void filehand::SetImageBlock(int i, void* block, std::int32_t samplesPerLine, std::int32_t lines) {
    if (i < 0 || i >= kMaxImages) {
        HeapFree(block);  // taken over: never leak it
        return;
    }
    Image& image = images_[static_cast<std::size_t>(i)];
    if (image.block != block) HeapFree(image.block);
    image = {block, samplesPerLine, lines};
    modified_ = true;
}

void filehand::Save() {
    if (!name_.IsValid()) {
        error_ = true;
        return;
    }
    if (flags_ & kText) {
        const char* text = data_.empty() ? "" : data_.data();
        const FilePart parts[] = {{text, 0, static_cast<std::uint32_t>(std::strlen(text))},
                                  {nullptr, 0, 0}};
        if (!SafeWriteFile(name_.HostPath().c_str(), parts, DosTime())) error_ = true;
        return;
    }
    if (!WriteDataFile()) error_ = true;
}

bool filehand::WriteDataFile() {
    std::string header;
    if (modified_ && lists_ != nullptr) {
        ServiceNoteOnce(
            "filehand.header",
            "filehand: the header is written from the lists and the image sizes; the file list does "
            "not write its own sub-lists yet\n");
        bool ok = AppendList(header, lists_);
        for (std::int32_t c = 0; c < 15 && ok; ++c)
            if (c != kDataCategory) ok = AppendList(header, lists_->ListOfCategory(c));
        for (int i = 0; i < lists_->DataListCount() && ok; ++i) {
            ok = AppendList(header, lists_->DataList(i));
            if (ok && i < kMaxImages && images_[static_cast<std::size_t>(i)].block != nullptr) {
                const Image& image = images_[static_cast<std::size_t>(i)];
                header += "\\Samps/line: " + std::to_string(image.samplesPerLine) + "\r\n";
                header += "\\Number of lines: " + std::to_string(image.lines) + "\r\n";
            }
        }
        ok = ok && Append(header, kDataFileHeaderSize - 1, "\\*File list end\r\n\x1a");
        if (!ok) return false;
        header.resize(kDataFileHeaderSize, '\0');
    } else if (header_.size() == kDataFileHeaderSize) {
        header.assign(header_.begin(), header_.end());
    } else {
        return false;
    }

    std::vector<FilePart> parts;
    parts.push_back({header.data(), 0, static_cast<std::uint32_t>(header.size())});
    std::uint32_t offset = static_cast<std::uint32_t>(header.size());
    for (const Image& image : images_) {
        if (image.block == nullptr) break;
        const auto bytes = static_cast<std::uint32_t>(2 * image.samplesPerLine * image.lines);
        parts.push_back({image.block, offset, bytes});
        offset += bytes;
    }
    parts.push_back({nullptr, 0, 0});
    if (!SafeWriteFile(name_.HostPath().c_str(), parts.data(), DosTime())) return false;
    modified_ = false;
    return true;
}
