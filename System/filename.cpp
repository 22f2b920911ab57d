#include "System/filename.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <mutex>
#include <vector>

#include "System/fatal.h"
#include "System/panelstate.h"

namespace {

constexpr char kNameChars[] = "abcdefghijklmnopqrstuvwxyz0123456789_^$~!#%&-{}()@'`*?+,;=[]";
constexpr char kDriveLetters[] = "!abcdefghijklmnopqrstuvwxyz&";
constexpr const char* kReservedStems[] = {"clock$", "con",  "aux",  "com1", "com2", "com3",
                                          "com4",   "lpt1", "lpt2", "lpt3", "nul",  "prn"};
constexpr int kSlotLetters = DriveTable::kSlots;

// ASCII folding only: bytes of 128 and above are names' own and stay as they are.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsNameChar(char c) {
    if (static_cast<unsigned char>(c) >= 128) return true;
    return c != 0 && std::strchr(kNameChars, c) != nullptr;
}

void CopyBounded(char* to, std::size_t capacity, const char* from, std::size_t maxChars) {
    std::size_t n = 0;
    if (from) {
        while (n < maxChars && n + 1 < capacity && from[n]) {
            to[n] = from[n];
            ++n;
        }
    }
    to[n] = 0;
}

char SlotLetter(int index) { return index == 0 ? '!' : static_cast<char>('a' + index - 1); }

// The emulated operating system's drives and the host roots behind them.
struct HostDrives {
    std::mutex lock;
    std::string instrumentRoot;
    std::array<std::optional<std::string>, 28> letterRoots;  // a..z, & ("" = no such drive)
    char osDrive = 'c';
    std::array<std::string, kSlotLetters> osDirs;  // stored text of each drive's current dir
    std::string hostProgramDir;
};

int RootIndex(char letter) {
    letter = Fold(letter);
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter == '&') return 26;
    return -1;
}

std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

HostDrives& Host() {
    static HostDrives* host = [] {
        auto* h = new HostDrives;
        const char* env = std::getenv("QUILL_ROOT");
        std::error_code ec;
        if (env && *env) {
            h->instrumentRoot = TrimSlashes(env);
        } else {
            h->instrumentRoot = std::filesystem::current_path(ec).string();
        }
        std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        if (exe.empty()) sys_abort("DriveTable: the program path cannot be had");
        h->hostProgramDir = std::filesystem::path(exe).parent_path().string();
        return h;
    }();
    return *host;
}

std::string RootOfLocked(HostDrives& h, char letter) {
    const int i = RootIndex(letter);
    if (i < 0) return {};
    if (h.letterRoots[static_cast<std::size_t>(i)])
        return *h.letterRoots[static_cast<std::size_t>(i)];
    return h.instrumentRoot;
}

bool IsHostDir(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of hostDir named name in any case of letters: an exact match first, then the
// smallest of the names equal without regard to case; the name itself when none exists.
std::string FindEntry(const std::string& hostDir, const std::string& name) {
    struct stat st {};
    const std::string exact = hostDir + (hostDir.ends_with('/') ? "" : "/") + name;
    if (::lstat(exact.c_str(), &st) == 0) return name;
    DIR* dir = ::opendir(hostDir.c_str());
    if (!dir) return name;
    std::string best;
    while (const dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0 && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    ::closedir(dir);
    if (!best.empty()) return best;
    if (name.find('~') != std::string::npos) {
        for (const auto& [entry, shortName] : HostShortNames(hostDir)) {
            if (shortName == name) return entry;
        }
    }
    return name;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
    return dir + (dir.ends_with('/') ? "" : "/") + name;
}

// The host path of a valid stored directory text.
std::string HostOfDirText(const char* text) {
    const char letter = Fold(text[0]);
    std::string path;
    if (letter == '!') {
        const DirName& capture = driveTable.CaptureDir();
        if (!capture.IsValid() || capture.Drive() == '!') return {};
        path = capture.HostPath();
    } else {
        HostDrives& h = Host();
        std::lock_guard guard(h.lock);
        path = RootOfLocked(h, letter);
    }
    if (path.empty()) return {};
    const char* p = text + 3;  // past "x:\"
    while (*p) {
        const char* end = std::strchr(p, '\\');
        const std::string component = end ? std::string(p, end) : std::string(p);
        if (!component.empty()) path = JoinHost(path, FindEntry(path, component));
        if (!end) break;
        p = end + 1;
    }
    return path;
}

}  // namespace

// ---------------------------------------------------------------------------------- FileBase

void FileBase::Reset() {
    stem_[0] = 0;
    ext_[0] = 0;
    explicitDot_ = 0;
    name_[0] = 0;
    valid_ = 0;
}

void FileBase::Set(const char* text) {
    Reset();
    if (!text) return;
    const char* lastDot = std::strrchr(text, '.');
    std::string collected;
    int counter = 0;
    for (const char* p = text; *p; ++p) {
        const char c = Fold(*p);
        const bool nameChar = IsNameChar(c);
        if (counter == 0) {
            if (nameChar) {
                collected += c;
                counter = 1;
            } else if (c != ' ') {
                return;
            }
        } else if (counter <= 63) {
            if (nameChar) {
                collected += c;
                ++counter;
            } else if (c == '.') {
                collected += c;
                counter = (p == lastDot) ? 65 : counter + 1;
            } else if (c == ' ') {
                counter = 98;
            } else {
                return;
            }
        } else if (counter == 64) {
            if (nameChar) continue;
            if (c == '.') {
                collected += c;
                counter = 65;
            } else if (c == ' ') {
                counter = 98;
            } else {
                return;
            }
        } else if (counter <= 97) {
            if (nameChar) {
                if (counter < 97) {
                    collected += c;
                    ++counter;
                }
            } else if (c == ' ') {
                counter = 98;
            } else {
                return;
            }
        } else if (c != ' ') {
            return;
        }
    }
    if (collected.empty()) return;
    // A collected dot is always the one that starts the extension: earlier dots of a full stem
    // end the parse or are the extension's own.
    const std::size_t dot = collected.rfind('.');
    std::string stem = collected.substr(0, dot);
    if (stem.size() > kStemMax) stem.resize(kStemMax);
    for (const char* reserved : kReservedStems) {
        if (stem == reserved) return;
    }
    CopyBounded(stem_, sizeof stem_, stem.c_str(), kStemMax);
    if (dot != std::string::npos) {
        explicitDot_ = 1;
        CopyBounded(ext_, sizeof ext_, collected.c_str() + dot + 1, kExtMax);
    }
    Update();
}

void FileBase::SetStem(const char* text) {
    CopyBounded(stem_, sizeof stem_, text, kStemMax);
    Update();
}

void FileBase::SetExt(const char* text) {
    CopyBounded(ext_, sizeof ext_, text, kExtMax);
    explicitDot_ = (text && *text) ? 1 : 0;
    Update();
}

void FileBase::Update() {
    std::string name = stem_;
    if (ext_[0] || explicitDot_) {
        name += '.';
        name += ext_;
    }
    CopyBounded(name_, sizeof name_, name.c_str(), kNameMax);
    valid_ = stem_[0] ? 1 : 0;
}

void FileBase::SetFromDate(DosTime time) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "%02hd%02hd%02hd%02hd", static_cast<short>(time.Month()),
                  static_cast<short>(time.Day()), static_cast<short>(time.Hours()),
                  static_cast<short>(time.Minutes()));
    char ext[16];
    if (std::strcmp(stem, stem_) != 0) {
        CopyBounded(stem_, sizeof stem_, stem, kStemMax);
        std::snprintf(ext, sizeof ext, "001");
    } else {
        std::snprintf(ext, sizeof ext, "%03d", std::atoi(ext_) + 1);
    }
    CopyBounded(ext_, sizeof ext_, ext, kExtMax);
    explicitDot_ = 1;
    Update();
}

void FileBase::IncrementExt() {
    if (!valid_ || !ext_[0]) {
        Reset();
        return;
    }
    const bool digits =
        std::all_of(ext_, ext_ + std::strlen(ext_), [](char c) { return c >= '0' && c <= '9'; });
    const long n = digits && std::strlen(ext_) <= 9 ? std::strtol(ext_, nullptr, 10) : -1;
    const bool zero =
        !std::strcmp(ext_, "000") || !std::strcmp(ext_, "00") || !std::strcmp(ext_, "0");
    if ((n >= 1 && n <= 998) || zero) {
        char ext[16];
        std::snprintf(ext, sizeof ext, "%03d", static_cast<int>(n + 1));
        CopyBounded(ext_, sizeof ext_, ext, kExtMax);
        Update();
    } else {
        Reset();
    }
}

bool FileBase::HasWildcards() const { return std::strpbrk(name_, "*?") != nullptr; }

void FileBase::ComparisonForm(char (&form)[kFormSize]) const {
    std::memset(form, 0, sizeof form);
    auto fill = [&form](int start, int width, const char* text) {
        for (int i = 0; i < width && text[i]; ++i) {
            if (text[i] == '*') {
                std::memset(form + start + i, '?', static_cast<std::size_t>(width - i));
                return;
            }
            form[start + i] = text[i];
        }
    };
    fill(0, kStemMax, stem_);
    fill(kStemMax, kExtMax, ext_);
}

bool FileBase::Matches(const FileBase& other) const {
    char a[kFormSize];
    char b[kFormSize];
    ComparisonForm(a);
    other.ComparisonForm(b);
    for (int i = 0; i < kFormSize; ++i) {
        if (a[i] == '?' || b[i] == '?') continue;
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

void FileBase::Substitute(const FileBase& source) {
    char pattern[kFormSize];
    char from[kFormSize];
    ComparisonForm(pattern);
    source.ComparisonForm(from);
    for (int i = 0; i < kFormSize; ++i) {
        if (pattern[i] == '?') pattern[i] = from[i];
    }
    CopyBounded(stem_, sizeof stem_, pattern, kStemMax);
    CopyBounded(ext_, sizeof ext_, pattern + kStemMax, kExtMax);
    Update();
}

bool FileBase::operator==(const FileBase& other) const {
    if (!valid_ && !other.valid_) return true;
    return valid_ && other.valid_ && std::strcmp(name_, other.name_) == 0;
}

// ----------------------------------------------------------------------------------- DirName

void DirName::Reset() {
    text_[0] = 0;
    valid_ = 0;
}

void DirName::Set(const char* text) {
    if (!text) {
        Reset();
        return;
    }
    while (*text == ' ') ++text;
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // An overlong text names some other directory once cut: it is refused, not shortened.
    if (s.empty() || s.size() > kPathMax) {
        Reset();
        return;
    }
    std::string base;
    std::size_t rest = 0;
    if (s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == ':') {
        if (s.size() >= 3 && s[2] == '\\') {
            base = {Fold(s[0]), ':'};
            rest = 3;
        } else {
            const DirName& current = DriveCurrentDir(s[0]);
            if (!current.IsValid()) {
                Reset();
                return;
            }
            base = current.text_;
            rest = 2;
        }
    } else if (s[0] == '\\') {
        const char letter =
            valid_ ? Drive()
                   : (driveTable.CurrentDir().IsValid() ? driveTable.CurrentDir().Drive()
                                                        : driveTable.CurrentLetter());
        base = {letter, ':'};
        rest = 1;
    } else {
        if (valid_) {
            base = text_;
        } else if (driveTable.CurrentDir().IsValid()) {
            base = driveTable.CurrentDir().Str();
        } else {
            Reset();
            return;
        }
    }
    if (!base.empty() && base.back() == '\\') base.pop_back();
    Reset();
    std::size_t pos = rest;
    while (pos <= s.size()) {
        std::size_t end = s.find('\\', pos);
        if (end == std::string::npos) end = s.size();
        const std::string component = s.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            const std::size_t slash = base.rfind('\\');
            if (slash == std::string::npos) return;
            base.resize(slash);
            continue;
        }
        const FileBase name(component.c_str());
        if (!name.IsValid()) return;
        if (base.size() + 1 + std::strlen(name.Name()) > static_cast<std::size_t>(kPathMax)) return;
        base += '\\';
        base += name.Name();
    }
    if (base.size() == 2) base += '\\';
    CopyBounded(text_, sizeof text_, base.c_str(), kPathMax);
    valid_ = 1;
}

char DirName::Drive() const { return Fold(text_[0]); }

bool DirName::Exists() const {
    if (!valid_) return false;
    if (Drive() == '!') return std::strcmp(text_, "!:\\") == 0;
    return IsHostDir(HostPath());
}

bool DirName::IsInside(const DirName& other) const {
    if (!other.valid_) return false;
    const std::size_t n = std::strlen(other.text_);
    if (std::strncmp(text_, other.text_, n) != 0) return false;
    // A root's text already ends with its backslash.
    return text_[n] == 0 || text_[n] == '\\' || other.text_[n - 1] == '\\';
}

bool DirName::operator==(const DirName& other) const {
    if (!valid_ && !other.valid_) return true;
    return valid_ && other.valid_ && std::strcmp(text_, other.text_) == 0;
}

std::string DirName::HostPath() const { return valid_ ? HostOfDirText(text_) : std::string(); }

// ---------------------------------------------------------------------------------- FileName

FileName::FileName(const DirName& dir) {
    Clear();
    dir_ = dir;
    UpdatePath();
}

FileName::FileName(const DirName& dir, const FileBase& file) {
    Clear();
    dir_ = dir;
    file_ = file;
    UpdatePath();
}

void FileName::Clear() {
    file_.Reset();
    dir_.Reset();
    ClearPath();
}

void FileName::ClearPath() {
    path_[0] = 0;
    valid_ = 0;
}

void FileName::Set(const char* text) {
    ClearPath();
    const char* p = text;
    while (p && *p == ' ') ++p;
    if (!p || !*p) {
        Clear();
        return;
    }
    if (file_.IsValid() && dir_.IsValid()) dir_.Set(file_.Name());
    dir_.Set(p);
    file_.Reset();
    if (!dir_.IsValid()) return;
    const std::string dirText = dir_.Str();
    const std::size_t slash = dirText.rfind('\\');
    if (slash != std::string::npos && slash + 1 < dirText.size()) {
        file_.Set(dirText.c_str() + slash + 1);
        std::string up = dirText.substr(0, slash);
        if (up.size() == 2) up += '\\';
        dir_ = DirName(up.c_str());
    }
    UpdatePath();
}

void FileName::SetFile(const FileBase& file) {
    file_ = file;
    UpdatePath();
}

void FileName::SetDir(const DirName& dir) {
    dir_ = dir;
    UpdatePath();
}

void FileName::SetStem(const char* text) {
    file_.SetStem(text);
    UpdatePath();
}

void FileName::SetExt(const char* text) {
    file_.SetExt(text);
    UpdatePath();
}

void FileName::IncrementExt() {
    file_.IncrementExt();
    UpdatePath();
}

void FileName::Substitute(const FileName& source) {
    file_.Substitute(source.file_);
    UpdatePath();
}

void FileName::UpdatePath() {
    valid_ = 0;
    path_[0] = 0;
    if (!dir_.IsValid()) return;
    const std::size_t dirLength = std::strlen(dir_.Str());
    const std::size_t nameLength = std::strlen(file_.Name());
    if (dirLength + nameLength + 1 > static_cast<std::size_t>(kPathMax)) return;
    std::string path = dir_.Str();
    if (file_.IsValid()) {
        if (!path.ends_with('\\')) path += '\\';
        path += file_.Name();
    }
    CopyBounded(path_, sizeof path_, path.c_str(), kPathMax);
    valid_ = 1;
}

bool FileName::Compare(const FileName& other) const {
    if (!valid_ && !other.valid_) return true;
    return valid_ && other.valid_ && std::strcmp(path_, other.path_) == 0;
}

bool FileName::Matches(const FileName& other) const {
    return valid_ && other.valid_ && dir_ == other.dir_ && file_.Matches(other.file_);
}

char FileName::Drive() const { return Fold(path_[0]); }

std::string FileName::HostPath() const {
    if (!valid_) return {};
    std::string dir = dir_.HostPath();
    if (dir.empty() || !file_.IsValid()) return dir;
    return JoinHost(dir, FindEntry(dir, file_.Name()));
}

// ------------------------------------------------------------------------------ drive letters

int DriveIndex(char letter) {
    letter = Fold(letter);
    if (letter == '!') return 0;
    if (letter >= 'a' && letter <= 'z') return letter - 'a' + 1;
    return -1;
}

bool IsDriveLetter(char letter) {
    letter = Fold(letter);
    return letter != 0 && std::strchr(kDriveLetters, letter) != nullptr;
}

// ------------------------------------------------------------------------------- DriveTable

DriveTable driveTable;

DriveTable::DriveTable() {
    currentLetter_ = CurrentDrive();
    currentDir_ = OsDriveDir(currentLetter_);
    programDir_ = DirNameFromHost(HostProgramDir());
    // A program kept outside every drive root works from the instrument root.
    if (!programDir_.IsValid())
        programDir_ = DirName(std::string{currentLetter_, ':', '\\'}.c_str());
}

void ResetDriveTableForTest() {
    for (auto& slot : driveTable.slots_) slot.reset();
    {
        HostDrives& h = Host();
        std::lock_guard guard(h.lock);
        h.osDrive = 'c';
        for (auto& dir : h.osDirs) dir.clear();
    }
    driveTable.currentLetter_ = CurrentDrive();
    driveTable.currentDir_ = OsDriveDir(driveTable.currentLetter_);
    driveTable.captureDir_.Reset();
}

char CurrentDrive() {
    HostDrives& h = Host();
    std::lock_guard guard(h.lock);
    return h.osDrive;
}

void ChangeDrive(char letter) {
    letter = Fold(letter);
    if (letter == '!' || DriveIndex(letter) < 0 || !DriveExists(letter)) return;
    HostDrives& h = Host();
    std::lock_guard guard(h.lock);
    h.osDrive = letter;
}

bool ChangeDir(const char* text) {
    const DirName dir(text);
    if (!dir.IsValid() || DriveIndex(dir.Drive()) <= 0 || !dir.Exists()) return false;
    HostDrives& h = Host();
    std::lock_guard guard(h.lock);
    h.osDirs[static_cast<std::size_t>(DriveIndex(dir.Drive()))] = dir.Str();
    h.osDrive = dir.Drive();
    return true;
}

DirName OsDriveDir(char letter) {
    letter = Fold(letter);
    if (letter == '!') return DirName("!:\\");
    std::string text;
    const int i = DriveIndex(letter);
    if (i > 0) {
        HostDrives& h = Host();
        std::lock_guard guard(h.lock);
        text = h.osDirs[static_cast<std::size_t>(i)];
    }
    DirName dir;
    if (!text.empty()) dir.Set(text.c_str());
    if (!dir.IsValid()) dir.Set(std::string{letter, ':', '\\'}.c_str());
    return dir;
}

bool DriveExists(char letter) {
    letter = Fold(letter);
    if (letter == '!' || letter == '&') return true;
    if (RootIndex(letter) < 0) return false;
    return IsHostDir(DriveRoot(letter));
}

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Octal escapes of mountinfo fields ("\040" for a blank).
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           std::all_of(field.begin() + static_cast<long>(i) + 1,
                                       field.begin() + static_cast<long>(i) + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool PathUnder(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

HostMount HostMountOf(char letter) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::canonical(DriveRoot(letter), ec);
    if (ec) return {};
    return MountOf(ReadWhole("/proc/self/mountinfo"), root.string());
}

}  // namespace

HostMount MountOf(const std::string& mountinfo, const std::string& hostPath) {
    HostMount best;
    std::size_t bestLength = 0;
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        // id parent major:minor root mount-point options [optional...] - type source super
        std::istringstream in(line);
        std::string id, parent, device, root, point;
        if (!(in >> id >> parent >> device >> root >> point)) continue;
        std::string field;
        while (in >> field && field != "-") {}
        HostMount m;
        if (!(in >> m.fsType >> m.source)) continue;
        point = Unescape(point);
        if (!PathUnder(hostPath, point) || point.size() < bestLength) continue;
        if (std::sscanf(device.c_str(), "%u:%u", &m.major, &m.minor) != 2) continue;
        best = m;
        bestLength = point.size();
    }
    return best;
}

bool IsRemoteFsType(const std::string& fsType) {
    static const char* const remote[] = {
        "nfs",   "nfs4",       "cifs",  "smb3",        "smbfs", "ncpfs",     "afs",           "9p",
        "sshfs", "fuse.sshfs", "davfs", "fuse.davfs2", "ceph",  "glusterfs", "fuse.glusterfs"};
    for (const char* r : remote)
        if (fsType == r) return true;
    return false;
}

// Removable from sysfs: the block device of the mount, or the whole disk its partition is on.
bool IsRemovableDrive(char letter) {
    if (Fold(letter) == '!' || !DriveExists(letter)) return false;
    const HostMount m = HostMountOf(letter);
    if (m.major == 0) return false;
    const std::string dev =
        "/sys/dev/block/" + std::to_string(m.major) + ":" + std::to_string(m.minor);
    for (const char* rel : {"/removable", "/../removable"}) {
        const std::string text = ReadWhole(dev + rel);
        if (!text.empty()) return text[0] == '1';
    }
    return false;
}

bool IsRemoteDrive(char letter) {
    if (Fold(letter) == '!' || !DriveExists(letter)) return false;
    return IsRemoteFsType(HostMountOf(letter).fsType);
}

bool DriveInfo(char letter, bool& removable, bool& remote) {
    removable = false;
    remote = false;
    if (Fold(letter) == '!') return true;
    if (!DriveExists(letter)) return false;
    removable = IsRemovableDrive(letter);
    remote = IsRemoteDrive(letter);
    return true;
}

bool DriveKind(char letter, bool& removable, bool& remote) {
    return DriveInfo(letter, removable, remote);
}

DirName& DriveCurrentDir(char letter) {
    int index = letter ? DriveIndex(letter) : -1;
    if (index < 0) index = DriveIndex(driveTable.currentLetter_);
    if (index < 0) index = DriveIndex('c');
    auto& slot = driveTable.slots_[static_cast<std::size_t>(index)];
    if (!slot) slot.emplace();
    if (!slot->IsValid() || !slot->Exists()) *slot = OsDriveDir(SlotLetter(index));
    return *slot;
}

void SetDriveCurrentDir(const DirName& dir) {
    if (!dir.IsValid()) return;
    const int index = DriveIndex(dir.Drive());
    if (index < 0) return;
    driveTable.slots_[static_cast<std::size_t>(index)] = dir;
}

void SetCurrentDrive(char letter) {
    // "&" has no slot of its own, so it cannot be the current drive.
    if (DriveIndex(letter) >= 0) driveTable.currentLetter_ = Fold(letter);
}

void SetCaptureDir(const DirName& dir) {
    driveTable.captureDir_ = dir;
    if (dir.Drive() == '!' || !dir.Exists()) driveTable.captureDir_.Reset();
}

void ResolveCaptureDir(DirName& dir) {
    if (driveTable.CaptureDir().IsValid() && dir.IsValid() && dir.Drive() == '!')
        dir = driveTable.CaptureDir();
}

void ResolveCaptureDir(FileName& name) {
    if (driveTable.CaptureDir().IsValid() && name.Dir().IsValid() && name.Dir().Drive() == '!') {
        name.SetDir(driveTable.CaptureDir());
    }
}

void SaveCurrentDirs() {
    panelState.Lock();
    panelState.SelectSection("Current directories:");
    const char drive[2] = {driveTable.currentLetter_, 0};
    panelState.WriteString("Drive", drive);
    for (int i = 0; i < DriveTable::kSlots; ++i) {
        const char key[2] = {SlotLetter(i), 0};
        const auto& slot = driveTable.slots_[static_cast<std::size_t>(i)];
        panelState.WriteString(key, slot ? slot->Str() : nullptr);
    }
    panelState.SelectSection(nullptr);
    panelState.Unlock();
}

void LoadCurrentDirs() {
    panelState.Lock();
    panelState.SelectSection("Current directories:");
    const char* text = nullptr;
    if (panelState.ReadString("Drive", text) && text && *text) SetCurrentDrive(text[0]);
    if (!DriveExists(driveTable.CurrentLetter())) SetCurrentDrive(driveTable.CurrentDir().Drive());
    for (int i = 0; i < DriveTable::kSlots; ++i) {
        const char key[2] = {SlotLetter(i), 0};
        if (panelState.ReadString(key, text) && text) SetDriveCurrentDir(DirName(text));
    }
    panelState.SelectSection(nullptr);
    panelState.Unlock();
}

// ------------------------------------------------------------------------------- host roots

void SetInstrumentRoot(const std::string& hostDir) {
    HostDrives& h = Host();
    std::lock_guard guard(h.lock);
    h.instrumentRoot = TrimSlashes(hostDir);
    for (auto& root : h.letterRoots) root.reset();
}

std::string InstrumentRoot() {
    HostDrives& h = Host();
    std::lock_guard guard(h.lock);
    return h.instrumentRoot;
}

void SetDriveRoot(char letter, const std::string& hostDir) {
    const int i = RootIndex(letter);
    if (i < 0) return;
    HostDrives& h = Host();
    std::lock_guard guard(h.lock);
    h.letterRoots[static_cast<std::size_t>(i)] =
        hostDir.empty() ? std::string() : TrimSlashes(hostDir);
}

std::string DriveRoot(char letter) {
    if (Fold(letter) == '!') return DirName("!:\\").HostPath();
    HostDrives& h = Host();
    std::lock_guard guard(h.lock);
    return RootOfLocked(h, letter);
}

std::string HostPathOf(const char* text) { return FileName(text).HostPath(); }

DirName DirNameFromHost(const std::string& hostDir) {
    const std::string path =
        TrimSlashes(std::filesystem::path(hostDir).lexically_normal().string());
    std::string letters = "abcdefghijklmnopqrstuvwxyz";
    const char current = CurrentDrive();
    letters.insert(letters.begin(), current);
    for (const char letter : letters) {
        const std::string root = DriveRoot(letter);
        if (root.empty()) continue;
        std::string rest;
        if (path == root) {
            rest = "";
        } else if (path.starts_with(root.ends_with('/') ? root : root + "/")) {
            rest = path.substr(root.size() + (root.ends_with('/') ? 0 : 1));
        } else {
            continue;
        }
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return DirName((std::string{letter, ':', '\\'} + rest).c_str());
    }
    return DirName();
}

bool HostNameReadsBack(const std::string& name) {
    if (name.find('\\') != std::string::npos) return false;
    const FileBase file(name.c_str());
    if (!file.IsValid()) return false;
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
    return folded == file.Name();
}

std::vector<std::pair<std::string, std::string>> HostShortNames(const std::string& hostDir) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(hostDir.c_str())) {
        while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> taken;
    for (const auto& name : names) {
        if (name[0] != '.' && HostNameReadsBack(name)) {
            std::string folded = name;
            std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
            taken.push_back(folded);
        }
    }
    // The name characters of a text, folded, wildcards left out, at most n of them.
    auto keep = [](const std::string& text, std::size_t n) {
        std::string out;
        for (const char raw : text) {
            const char c = Fold(raw);
            if (out.size() < n && IsNameChar(c) && c != '*' && c != '?') out += c;
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& name : names) {
        if (name[0] == '.' || HostNameReadsBack(name)) continue;
        const std::size_t dot = name.rfind('.');
        std::string stem = keep(dot == std::string::npos ? name : name.substr(0, dot), 6);
        const std::string ext =
            dot == std::string::npos ? std::string() : keep(name.substr(dot + 1), 3);
        if (stem.empty()) stem = "file";
        for (int n = 1;; ++n) {
            const std::string candidate =
                stem + "~" + std::to_string(n) + (ext.empty() ? "" : "." + ext);
            if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) {
                taken.push_back(candidate);
                result.emplace_back(name, candidate);
                break;
            }
        }
    }
    return result;
}

std::string HostProgramDir() {
    HostDrives& h = Host();
    std::lock_guard guard(h.lock);
    return h.hostProgramDir;
}
