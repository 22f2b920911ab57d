#include "PC/toolkit/panelstate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "System/debug.h"

namespace {

using Item = PanelStateItem;

// The trees of every file by name, for a run without panel-state files.
class MemoryStorage final : public PanelStateStorage {
public:
    Item Load(const std::string& path) override {
        std::lock_guard lock(mutex_);
        NoteOnce(path);
        auto it = files_.find(path);
        return it == files_.end() ? Item{"", "", true, {}} : it->second;
    }
    bool Save(const std::string& path, const Item& root) override {
        std::lock_guard lock(mutex_);
        files_[path] = root;
        return true;
    }

private:
    void NoteOnce(const std::string& path) {
        if (noted_) return;
        noted_ = true;
        Debug("PanelState: no panel-state files in use; \"%s\" is kept in memory for this run "
              "only\n",
              path.c_str());
    }

    std::mutex mutex_;
    std::map<std::string, Item> files_;
    bool noted_ = false;
};

// Never destroyed: a holder still locked at exit writes its batch back from its destructor.
MemoryStorage& Memory() {
    static MemoryStorage& memory = *new MemoryStorage;
    return memory;
}

// The installed storage; leaked on purpose for the same reason.
std::unique_ptr<PanelStateStorage>& Installed() {
    static auto& installed = *new std::unique_ptr<PanelStateStorage>;
    return installed;
}

PanelStateStorage& Storage() {
    auto& installed = Installed();
    return installed ? *installed : static_cast<PanelStateStorage&>(Memory());
}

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

Item* FindIn(Item& scope, const char* key, bool section) {
    for (Item& i : scope.items)
        if (i.section == section && i.key == key) return &i;
    return nullptr;
}

constexpr const char kProfilesSection[] = "Profiles:";

}  // namespace

std::unique_ptr<PanelStateStorage> SetPanelStateStorage(std::unique_ptr<PanelStateStorage> storage) {
    auto previous = std::move(Installed());
    Installed() = std::move(storage);
    return previous;
}

// The open store of one file: its tree while a batch is open, the cursor and the batch depth.
class PanelStateHandle {
public:
    explicit PanelStateHandle(std::string path) : path_(std::move(path)) {}

    void Lock() {
        if (depth_++ == 0) {
            root_ = Storage().Load(path_);
            root_.section = true;
            modified_ = false;
        }
        cursor_.clear();
    }

    void Unlock() {
        if (depth_ == 0) return;
        if (--depth_ == 0) {
            if (modified_ && !Storage().Save(path_, root_))
                Debug("PanelState: \"%s\" could not be written\n", path_.c_str());
            root_ = Item{};
            cursor_.clear();
            modified_ = false;
        }
    }

    void MarkModified() { modified_ = true; }

    Item& Root() { return root_; }
    Item& Current() { return cursor_.empty() ? root_ : *cursor_.back(); }
    std::vector<Item*>& Cursor() { return cursor_; }

    void Enter(const char* name) {
        Item& scope = Current();
        if (Item* s = FindIn(scope, name, true)) {
            cursor_.push_back(s);
            return;
        }
        // A new section counts as a change only once something is written into it: one left
        // empty is dropped again on leaving, so a pure read never rewrites the file.
        scope.items.push_back(Item{name, "", true, {}});
        cursor_.push_back(&scope.items.back());
    }

    void Leave(bool dropEmpty = true) {
        if (cursor_.empty()) return;
        Item* left = cursor_.back();
        cursor_.pop_back();
        if (dropEmpty && left->items.empty()) Current().items.remove_if([left](const Item& i) { return &i == left; });
    }

    Item* Find(const char* key) { return FindIn(Current(), key, false); }

    void Set(const char* key, std::string value) {
        if (Item* r = Find(key)) {
            if (r->value == value) return;
            r->value = std::move(value);
        } else {
            Current().items.push_back(Item{key, std::move(value), false, {}});
        }
        modified_ = true;
    }

    void Remove(const char* key) {
        const auto before = Current().items.size();
        Current().items.remove_if([key](const Item& i) { return !i.section && i.key == key; });
        if (Current().items.size() != before) modified_ = true;
    }

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
    Item root_;
    std::vector<Item*> cursor_;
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
    const Item* r = handle_->Find(key);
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
        const Item* r = handle_->Find(keys[i]);
        if (r == nullptr || !ParseInt32(r->value.c_str(), *fields[i])) all = false;
    }
    if (!all) return false;
    if (const Item* r = handle_->Find("State")) placement.State.Parse(r->value.c_str());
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
}

void PanelState::ReadFlags(const char* key, BitSet& flags) {
    flags.ClearAll();
    if (key == nullptr) return;
    if (const Item* r = handle_->Find(key)) flags.Parse(r->value.c_str());
}

void PanelState::WriteFlags(const char* key, const BitSet& flags) {
    if (key == nullptr) return;
    if (flags.Any())
        handle_->Set(key, flags.Format());
    else
        handle_->Remove(key);
}

// --- the "Profiles:" section

namespace {

// Runs f inside "Profiles:" at the root under a lock of its own, leaving the holder's cursor as
// it was.
template <typename F>
auto InProfiles(PanelState& ps, PanelStateHandle& h, F f) {
    ps.Lock();
    std::vector<Item*> saved = h.Cursor();
    h.Cursor().clear();
    h.Enter(kProfilesSection);
    struct Restore {
        PanelState& ps;
        PanelStateHandle& h;
        std::vector<Item*>& saved;
        ~Restore() {
            // A caller standing in an empty "Profiles:" keeps it.
            Item* inner = h.Cursor().back();
            h.Leave(std::find(saved.begin(), saved.end(), inner) == saved.end());
            h.Cursor() = saved;
            ps.Unlock();
        }
    } restore{ps, h, saved};
    return f();
}

}  // namespace

std::optional<std::string> PanelState::ReadProfileName() {
    return InProfiles(*this, *handle_, [&]() -> std::optional<std::string> {
        const char* text = nullptr;
        if (!ReadString("Name", text)) return std::nullopt;
        return std::string(text);
    });
}

void PanelState::WriteProfileName(const char* name) {
    InProfiles(*this, *handle_, [&] { WriteString("Name", name); });
}

void PanelState::ReadAttributes(BitSet& attributes) {
    attributes.InitProfileAttributes();
    InProfiles(*this, *handle_, [&] { ReadFlags("Attributes", attributes); });
}

void PanelState::WriteAttributes(const BitSet& attributes) {
    InProfiles(*this, *handle_, [&] { WriteFlags("Attributes", attributes); });
}

bool PanelState::MatchesRestriction(const char* key, const char* value) {
    if (key == nullptr) return true;
    return InProfiles(*this, *handle_, [&] {
        Item* restriction = FindIn(handle_->Current(), "Restriction", true);
        if (restriction == nullptr) return true;
        bool any = false;
        for (const Item& i : restriction->items) {
            if (i.section || i.key != key) continue;
            if (value != nullptr && i.value == value) return true;
            any = true;
        }
        return !any;
    });
}
