#include "PC/toolkit/panelstate.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "System/debug.h"

namespace {

struct Record {
    std::string key;
    std::string value;
};

struct Section {
    std::string name;
    std::list<Record> records;   // lists: texts handed out stay put while others change
    std::list<Section> sections;

    bool Empty() const { return records.empty() && sections.empty(); }
};

// Stand-in for the files: the last written content of every panel-state file by name.
class StoreRegistry {
public:
    Section Read(const std::string& path) {
        std::lock_guard lock(mutex_);
        auto it = files_.find(path);
        return it == files_.end() ? Section{} : it->second;
    }
    void Write(const std::string& path, const Section& root) {
        std::lock_guard lock(mutex_);
        files_[path] = root;
    }

private:
    std::mutex mutex_;
    std::map<std::string, Section> files_;
};

// Never destroyed: a holder still locked at exit writes its batch back from its destructor.
StoreRegistry& Registry() {
    static StoreRegistry& registry = *new StoreRegistry;
    return registry;
}

std::atomic<bool> inMemoryNoted{false};

// A whole decimal integer, blanks around it allowed.
bool ParseInt32(const char* text, std::int32_t& out) {
    if (text == nullptr) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return false;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

// The open store of one file: its tree while a batch is open, the cursor and the batch depth.
class PanelStateHandle {
public:
    explicit PanelStateHandle(std::string path) : path_(std::move(path)) {}

    void Lock() {
        if (depth_++ == 0) {
            if (!inMemoryNoted.exchange(true)) {
                Debug("PanelState: no panel-state file support yet; \"%s\" is kept in memory "
                      "for this run only\n",
                      path_.c_str());
            }
            root_ = Registry().Read(path_);
            modified_ = false;
        }
        cursor_.clear();
    }

    void Unlock() {
        if (depth_ == 0) return;
        if (--depth_ == 0) {
            if (modified_) Registry().Write(path_, root_);
            root_ = Section{};
            cursor_.clear();
            modified_ = false;
        }
    }

    void MarkModified() { modified_ = true; }

    Section& Current() { return cursor_.empty() ? root_ : *cursor_.back(); }

    void Enter(const char* name) {
        Section& scope = Current();
        for (Section& s : scope.sections) {
            if (s.name == name) {
                cursor_.push_back(&s);
                return;
            }
        }
        scope.sections.push_back(Section{name, {}, {}});
        // Adding a section is only kept when something is written into it (an empty one is
        // dropped on leaving), so it does not by itself mark the store as changed.
        cursor_.push_back(&scope.sections.back());
    }

    void Leave() {
        if (cursor_.empty()) return;
        Section* left = cursor_.back();
        cursor_.pop_back();
        if (left->Empty()) {
            Section& scope = Current();
            scope.sections.remove_if([left](const Section& s) { return &s == left; });
            modified_ = true;
        }
    }

    Record* Find(const char* key) {
        for (Record& r : Current().records) {
            if (r.key == key) return &r;
        }
        return nullptr;
    }

    void Set(const char* key, std::string value) {
        if (Record* r = Find(key)) {
            r->value = std::move(value);
        } else {
            Current().records.push_back(Record{key, std::move(value)});
        }
        modified_ = true;
    }

    void Remove(const char* key) {
        const auto before = Current().records.size();
        Current().records.remove_if([key](const Record& r) { return r.key == key; });
        if (Current().records.size() != before) modified_ = true;
    }

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
    Section root_;
    std::vector<Section*> cursor_;
    int depth_ = 0;
    bool modified_ = false;
};

PanelState panelState("default.pan");

PanelState::PanelState(std::string path)
    : handle_(std::make_shared<PanelStateHandle>(std::move(path))) {}

PanelState::PanelState(const PanelState& other) : handle_(other.handle_) {}

PanelState::~PanelState() {
    while (lockCount_ > 0) Unlock();
}

void PanelState::SetPath(std::string path) { handle_->SetPath(std::move(path)); }

const std::string& PanelState::FilePath() const { return handle_->Path(); }

void PanelState::Lock() {
    if (lockCount_++ == 0) handle_->Lock();
}

void PanelState::Unlock() {
    if (lockCount_ == 0) return;
    if (--lockCount_ == 0) handle_->Unlock();
}

void PanelState::SelectSection(const char* name) {
    if (name != nullptr)
        handle_->Enter(name);
    else
        handle_->Leave();
}

bool PanelState::ReadString(const char* key, const char*& text) {
    text = nullptr;
    if (key == nullptr) return false;
    const Record* r = handle_->Find(key);
    if (r == nullptr) return false;
    text = r->value.c_str();
    return true;
}

void PanelState::WriteString(const char* key, const char* text) {
    if (key == nullptr) return;
    if (text == nullptr || *text == '\0')
        handle_->Remove(key);
    else
        handle_->Set(key, text);
}

bool PanelState::ReadPlacement(Placement& placement) {
    placement.State.ClearAll();
    const char* keys[4] = {"X", "Y", "Xs", "Ys"};
    std::int32_t* fields[4] = {&placement.X, &placement.Y, &placement.Xs, &placement.Ys};
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        const Record* r = handle_->Find(keys[i]);
        if (r == nullptr || !ParseInt32(r->value.c_str(), *fields[i])) all = false;
    }
    if (!all) return false;
    if (const Record* r = handle_->Find("State")) placement.State.Parse(r->value.c_str());
    return true;
}

void PanelState::WritePlacement(const Placement& placement) {
    const char* keys[4] = {"X", "Y", "Xs", "Ys"};
    const std::int32_t values[4] = {placement.X, placement.Y, placement.Xs, placement.Ys};
    for (int i = 0; i < 4; ++i) handle_->Set(keys[i], std::to_string(values[i]));
    if (placement.State.Any())
        handle_->Set("State", placement.State.Format());
    else
        handle_->Remove("State");
    handle_->MarkModified();
}

void PanelState::ReadFlags(const char* key, BitSet& flags) {
    flags.ClearAll();
    if (key == nullptr) return;
    if (const Record* r = handle_->Find(key)) flags.Parse(r->value.c_str());
}

void PanelState::WriteFlags(const char* key, const BitSet& flags) {
    if (key == nullptr) return;
    if (flags.Any())
        handle_->Set(key, flags.Format());
    else
        handle_->Remove(key);
    handle_->MarkModified();
}
