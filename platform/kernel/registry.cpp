#include "platform/kernel/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <strings.h>

namespace platform {

namespace {

constexpr char kFileName[] = "quill.reg";
constexpr char kDefaultName[] = "@";

// Escapes a name, value or key path so that it fits one line and reads back unchanged.
std::string Escape(const std::string& text, bool isName) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=':
            if (isName)
                out += "\\=";
            else
                out += c;
            break;
        case '[':
        case '@':
            if (isName && i == 0) out += '\\';
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

// Reverses Escape; false on a dangling or unknown escape.
bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '=': out += '='; break;
        case '[': out += '['; break;
        case '@': out += '@'; break;
        default: return false;
        }
    }
    return true;
}

// Position of the first '=' not escaped, or npos.
size_t FindSeparator(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
            continue;
        }
        if (line[i] == '=') return i;
    }
    return std::string::npos;
}

bool MakeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
    return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool Registry::NoCase::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

Registry::Registry(std::string filePath) : path_(std::move(filePath)) {}

std::string Registry::Normalise(const std::string& key) {
    std::string out;
    for (const char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

void Registry::CreateKey(const std::string& key) {
    const std::string path = Normalise(key);
    if (path.empty()) return;
    for (size_t pos = 0;;) {
        const size_t slash = path.find('\\', pos);
        const std::string part = path.substr(0, slash);
        if (keys_.find(part) == keys_.end()) keys_[part].spelling = part;
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
}

bool Registry::KeyExists(const std::string& key) const { return keys_.count(Normalise(key)) != 0; }

void Registry::SetValue(const std::string& key, const std::string& name, const std::string& value) {
    CreateKey(key);
    const std::string path = Normalise(key);
    if (path.empty()) return;
    auto& values = keys_[path].values;
    auto it = values.find(name);
    if (it == values.end())
        values.emplace(name, std::make_pair(name, value));
    else
        it->second.second = value;
}

std::optional<std::string> Registry::GetValue(const std::string& key,
                                              const std::string& name) const {
    const auto k = keys_.find(Normalise(key));
    if (k == keys_.end()) return std::nullopt;
    const auto v = k->second.values.find(name);
    if (v == k->second.values.end()) return std::nullopt;
    return v->second.second;
}

bool Registry::DeleteValue(const std::string& key, const std::string& name) {
    const auto k = keys_.find(Normalise(key));
    return k != keys_.end() && k->second.values.erase(name) != 0;
}

bool Registry::DeleteKey(const std::string& key) {
    const std::string path = Normalise(key);
    if (path.empty() || keys_.erase(path) == 0) return false;
    const std::string prefix = path + '\\';
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first.size() > prefix.size() &&
            strncasecmp(it->first.c_str(), prefix.c_str(), prefix.size()) == 0)
            it = keys_.erase(it);
        else
            ++it;
    }
    return true;
}

std::vector<std::string> Registry::SubKeys(const std::string& key) const {
    const std::string path = Normalise(key);
    const std::string prefix = path.empty() ? std::string() : path + '\\';
    std::vector<std::string> out;
    for (const auto& [name, k] : keys_) {
        if (name.size() <= prefix.size() ||
            strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0)
            continue;
        const std::string rest = k.spelling.substr(prefix.size());
        if (rest.find('\\') == std::string::npos) out.push_back(rest);
    }
    return out;
}

std::vector<std::string> Registry::ValueNames(const std::string& key) const {
    std::vector<std::string> out;
    const auto k = keys_.find(Normalise(key));
    if (k == keys_.end()) return out;
    for (const auto& [name, v] : k->second.values) out.push_back(v.first);
    return out;
}

bool Registry::Load() {
    keys_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        struct stat st {};
        return stat(path_.c_str(), &st) != 0 && errno == ENOENT;
    }
    // No real registry comes near this size; a larger file is refused (and so never written over).
    constexpr std::streamoff kSizeLimit = 4 * 1024 * 1024;
    in.seekg(0, std::ios::end);
    if (in.tellg() > kSizeLimit) return false;
    in.seekg(0);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A byte-order mark from an editor; lines end in CR LF, LF or CR alone.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::map<std::string, Key, NoCase> loaded;
    std::string current;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty()) continue;
        if (line.front() == '[') {
            std::string key;
            if (line.back() != ']' || !Unescape(line.substr(1, line.size() - 2), key)) return false;
            current = Normalise(key);
            if (current.empty()) return false;
            if (loaded.find(current) == loaded.end()) loaded[current].spelling = current;
            continue;
        }
        const size_t eq = FindSeparator(line);
        std::string rawName = line.substr(0, eq), name, value;
        if (current.empty() || eq == std::string::npos || !Unescape(rawName, name) ||
            !Unescape(line.substr(eq + 1), value))
            return false;
        if (rawName == kDefaultName) name.clear();
        loaded[current].values[name] = {name, value};
    }
    if (in.bad()) return false;
    keys_ = std::move(loaded);
    // Keys above stored keys exist even when the file names only the deeper ones.
    std::vector<std::string> names;
    for (const auto& [name, k] : keys_) names.push_back(k.spelling);
    for (const auto& n : names) CreateKey(n);
    return true;
}

bool Registry::Save() const {
    std::ostringstream text;
    for (const auto& [name, k] : keys_) {
        text << '[' << Escape(k.spelling, false) << "]\n";
        for (const auto& [vname, v] : k.values)
            text << (v.first.empty() ? std::string(kDefaultName) : Escape(v.first, true)) << '='
                 << Escape(v.second, false) << '\n';
    }
    const size_t slash = path_.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? std::string(".") : path_.substr(0, slash == 0 ? 1 : slash);
    if (!MakeDirs(dir)) return false;

    std::string temp = path_ + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    fchmod(fd, 0644);
    const bool written = WriteAll(fd, text.str()) && fsync(fd) == 0;
    if (close(fd) != 0 || !written || rename(temp.c_str(), path_.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

std::string RegistryFilePath(const std::string& instrumentDir) {
    if (instrumentDir.empty()) return kFileName;
    if (instrumentDir.back() == '/') return instrumentDir + kFileName;
    return instrumentDir + '/' + kFileName;
}

}  // namespace platform
