#include "System/filespec.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "System/fatal.h"

const char AllFilesPattern[] = "????????.???";

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(const char* text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), Fold);
    return s;
}

bool OnlyWildcards(const char* p) {
    for (; *p; ++p) {
        if (*p != '*' && *p != '?') return false;
    }
    return true;
}

// A capture that was not opened yet: a file whose header is still in the binary list form
// ("\&"). Nothing is stored for it; its first bytes say it.
bool HoldsBinaryHeader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char head[2] = {};
    const bool binary = ::pread(fd, head, sizeof head, 0) == 2 && head[0] == '\\' && head[1] == '&';
    ::close(fd);
    return binary;
}

DosTime PackDosTime(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) return 0;
    const std::uint32_t date =
        static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    const std::uint32_t time =
        static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return (date << 16) | time;
}

}  // namespace

bool HostNameMatches(const char* p, const char* n) {
    for (;;) {
        if (*p == 0) return *n == 0;
        if (*p == '*') {
            while (*p == '*') ++p;
            if (*p == 0) return true;
            for (const char* k = n;; ++k) {
                if (HostNameMatches(p, k)) return true;
                if (*k == 0) return false;
            }
        }
        if (*p == '?') {
            if (*n && HostNameMatches(p + 1, n + 1)) return true;
            // A run of "?" before a dot or the end may stand for fewer characters.
            const char* q = p;
            while (*q == '?') ++q;
            return (*q == 0 || *q == '.') && (*n == 0 || *n == '.') && HostNameMatches(q, n);
        }
        if (*p == '.') {
            if (*n == '.') {
                ++p;
                ++n;
                continue;
            }
            return *n == 0 && OnlyWildcards(p + 1);
        }
        if (Fold(*p) != Fold(*n) || *n == 0) return false;
        ++p;
        ++n;
    }
}

// ------------------------------------------------------------------------------ name lists

DLlistElt* FileNameElt::DupElt(heap* h) const {
    return h ? new (h) FileNameElt(file_) : new FileNameElt(file_);
}

void FileNameList::Add(const FileBase& file) { Append(new (Near(this)) FileNameElt(file)); }

FileBase FileNameList::At(int index) const {
    const DLlistElt* e = index >= 0 ? DLlist::At(index) : nullptr;
    return e ? static_cast<const FileNameElt*>(e)->File() : FileBase();
}

FileNameElt* FileNameList::Find(const FileBase& file) const {
    for (DLlistElt* e = Head(); e; e = e->Next()) {
        auto* elt = static_cast<FileNameElt*>(e);
        if (elt->File() == file) return elt;
    }
    return nullptr;
}

int FileNameList::IndexOf(const FileBase& file) const {
    int i = 0;
    for (DLlistElt* e = Head(); e; e = e->Next(), ++i) {
        if (static_cast<FileNameElt*>(e)->File() == file) return i;
    }
    return -1;
}

void FileNameList::Remove(const FileBase& file) {
    if (FileNameElt* elt = Find(file)) Unlink(elt, false);
}

// --------------------------------------------------------------------------------- FileSpec

FileSpec::FileSpec(const FileName& name) : dir_(name.Dir()), name_(name) {
    names_.Add(name.File());
}

FileSpec::FileSpec(const DirName& dir) : dir_(dir), name_(dir) {}

FileSpec::FileSpec(const DirName& dir, const FileBase& file) : dir_(dir), name_(dir, file) {
    names_.Add(file);
}

FileSpec::FileSpec(const char* text) : FileSpec(FileName(text)) {}

void FileSpec::SetDir(const DirName& dir) {
    dir_ = dir;
    name_.SetDir(dir);
}

void FileSpec::AddName(const FileBase& file) {
    names_.Add(file);
    name_.SetFile(file);
}

void FileSpec::RemoveName(const FileBase& file) {
    names_.Remove(file);
    if (names_.IsEmpty()) name_.SetFile(FileBase());
}

void FileSpec::ClearNames() {
    names_.Clear();
    name_.SetFile(FileBase());
}

bool FileSpec::IsDirOnly() const { return !dir_.IsEmpty() && names_.IsEmpty(); }

bool FileSpec::HasNames() const { return dir_.IsValid() && !names_.IsEmpty(); }

bool FileSpec::HasWildcards() const {
    const int n = names_.Count();
    if (n == 0) return false;
    if (n == 1) return names_.At(0).HasWildcards();
    return true;
}

FileName FileSpec::NameAt(int index) const {
    const FileBase file = names_.At(index);
    return file.IsValid() ? FileName(dir_, file) : FileName();
}

FileName FileSpec::Find(const FileBase& file) const {
    const FileNameElt* elt = names_.Find(file);
    return elt ? FileName(dir_, elt->File()) : FileName();
}

FileName FileSpec::Find(const FileName& name) const {
    return name.Dir() == dir_ ? Find(name.File()) : FileName();
}

int FileSpec::IndexOf(const FileBase& file) const { return names_.IndexOf(file); }

int FileSpec::IndexOf(const FileName& name) const {
    return name.Dir() == dir_ ? IndexOf(name.File()) : -1;
}

bool FileSpec::Matches(const FileName& name) const {
    FileSpec& self = const_cast<FileSpec&>(*this);  // the walk only reads the names
    FileSpecIter it(&self);
    for (;;) {
        const FileName& candidate = it.Next();
        if (!candidate.IsValid()) return false;
        if (candidate.Matches(name)) return true;
    }
}

void ResolveCaptureDir(FileSpec& spec) {
    const DirName& capture = driveTable.CaptureDir();
    if (capture.IsValid() && spec.Dir().IsValid() && spec.Dir().Drive() == '!')
        spec.SetDir(capture);
}

// ----------------------------------------------------------------------------- FileSpecIter

void FileSpecIter::Init(FileSpec* spec) {
    spec_ = spec;
    current_.Clear();
    iter_.Attach(spec ? &spec->Names() : nullptr);
    dirServed_ = false;
}

const FileName& FileSpecIter::Step(bool forward) {
    if (!spec_) {
        current_.Clear();
        return current_;
    }
    if (spec_->Names().IsEmpty()) {
        // The directory alone, once per walk.
        if (!dirServed_) {
            current_ = FileName(spec_->Dir());
            dirServed_ = true;
        } else {
            current_.Clear();
        }
        return current_;
    }
    DLlistElt* e = forward ? iter_.Next() : iter_.Prev();
    if (e) {
        current_ = FileName(spec_->Dir(), static_cast<FileNameElt*>(e)->File());
    } else {
        current_.Clear();
    }
    return current_;
}

const FileName& FileSpecIter::Next() { return Step(true); }

const FileName& FileSpecIter::Prev() { return Step(false); }

void FileSpecIter::Reset() {
    iter_.Reset();
    current_.Clear();
    dirServed_ = false;
}

void FileSpecIter::ResetBackward() {
    iter_.ResetBackward();
    current_.Clear();
    dirServed_ = false;
}

FileName FileSpecIter::Find(const FileBase& file) const {
    if (!spec_) return FileName();
    if (file.IsEmpty() && spec_->Names().IsEmpty()) return FileName(spec_->Dir());
    return spec_->Find(file);
}

FileName FileSpecIter::Find(const FileName& name) const {
    if (!spec_ || !(name.Dir() == spec_->Dir())) return FileName();
    return Find(name.File());
}

int FileSpecIter::Index() const { return iter_.Valid() ? iter_.Index() : -1; }

// -------------------------------------------------------------------------------- file_iter

// One directory search: the entries of a host directory that match a pattern, in name order.
struct HostSearch {
    struct Entry {
        std::string name;
        std::string stored;  // the name it is reported under: its own or its short form
        std::uint32_t attrib;
        DosTime writeTime;
    };
    std::vector<Entry> entries;
    std::size_t next = 0;
};

namespace {

std::unique_ptr<HostSearch> OpenSearch(const FileName& pattern) {
    auto search = std::make_unique<HostSearch>();
    const std::string dir = pattern.Dir().HostPath();
    if (dir.empty()) return search;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return search;
    const std::string base = dir.ends_with('/') ? dir : dir + "/";
    const auto shortNames = HostShortNames(dir);
    const bool captureDir =
        driveTable.CaptureDir().IsValid() && pattern.Dir() == driveTable.CaptureDir();
    while (const dirent* e = ::readdir(d)) {
        std::string stored = e->d_name;
        if (!HostNameReadsBack(stored)) {
            stored.clear();
            for (const auto& [entry, shortName] : shortNames) {
                if (entry == e->d_name) stored = shortName;
            }
        }
        if (!HostNameMatches(pattern.File().Name(), e->d_name) &&
            (stored.empty() || !HostNameMatches(pattern.File().Name(), stored.c_str()))) {
            continue;
        }
        struct stat st {};
        const std::string path = base + e->d_name;
        if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;
        std::uint32_t attrib = S_ISDIR(st.st_mode) ? std::uint32_t{FileAttrDirectory} : 0u;
        if (e->d_name[0] == '.') attrib |= FileAttrHidden;
        if (captureDir && S_ISREG(st.st_mode) && HoldsBinaryHeader(path)) attrib |= FileAttrHidden;
        search->entries.push_back({e->d_name, stored, attrib, PackDosTime(st.st_mtime)});
    }
    if (::closedir(d) != 0) sys_abort("file_iter: the directory search cannot be closed");
    std::sort(search->entries.begin(), search->entries.end(), [](const auto& a, const auto& b) {
        const std::string fa = Folded(a.name.c_str());
        const std::string fb = Folded(b.name.c_str());
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return search;
}

}  // namespace

file_iter::file_iter() = default;

file_iter::~file_iter() = default;

void file_iter::CloseSearch() { search_.reset(); }

void file_iter::Start(const FileSpec& spec, std::uint32_t attr) {
    noDrive_ = spec.Dir().IsValid() && spec.Dir().Drive() == '!';
    if (noDrive_) attr &= ~static_cast<std::uint32_t>(FileAttrDirectory);
    spec_ = spec;
    ResolveCaptureDir(spec_);
    if (driveTable.CaptureDir().IsValid() && spec_.Dir() == driveTable.CaptureDir())
        attr |= FileAttrHidden;
    iter_.Init(&spec_);
    attr_ = attr;
    current_.Clear();
    attrib_ = 0;
    writeTime_.Clear();
    nextPattern_ = true;
    CloseSearch();
}

void file_iter::Advance() {
    for (;;) {
        if (nextPattern_) {
            const FileName& pattern = iter_.Next();
            if (!pattern.IsValid()) {
                current_.Clear();
                CloseSearch();
                return;
            }
            current_ = pattern;
            if (current_.File().IsEmpty()) current_.SetFile(FileBase("*.*"));
            nextPattern_ = false;
            CloseSearch();
            search_ = OpenSearch(current_);
        }
        if (!search_ || search_->next >= search_->entries.size()) {
            current_.Clear();
            nextPattern_ = true;
            continue;
        }
        const HostSearch::Entry& entry = search_->entries[search_->next++];
        if (entry.name[0] == '.') continue;
        // A name that would not read back as itself is reported under its short form, which
        // the host lookup finds again.
        const FileBase file(entry.stored.c_str());
        if (!file.IsValid()) continue;
        const std::uint32_t kinds = FileAttrHidden | FileAttrSystem | FileAttrDirectory;
        if ((entry.attrib & kinds & ~attr_) != 0) continue;
        current_.SetFile(file);
        attrib_ = entry.attrib;
        writeTime_ = entry.writeTime;
        return;
    }
}

void file_iter::Skip(int n) {
    Advance();
    for (int i = 0; i < n && Valid(); ++i) Advance();
}

void file_iter::SkipTo(const FileName& name) {
    FileName target = name;
    ResolveCaptureDir(target);
    Advance();
    while (Valid() && current_ != target) Advance();
}

void dir_iter::Start(const char* dir, std::uint32_t attr) {
    file_iter::Start(FileSpec(FileName(dir)), attr | FileAttrDirectory);
}

void dir_iter::Advance() {
    if (noDrive_) {
        current_.Clear();
        return;
    }
    do {
        file_iter::Advance();
    } while (Valid() && !IsDirectory());
}
