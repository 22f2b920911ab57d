#include "System/panelstate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "System/debug.h"
#include "System/filename.h"

namespace {

using Item = PanelStateItem;

Item EmptyRoot() { return Item{"", "", true, {}}; }

// The trees of every file by name, for a run without panel-state files.
class MemoryStorage final : public PanelStateStorage {
public:
    bool Load(const std::string& path, Item& root) override {
        std::lock_guard lock(mutex_);
        NoteOnce(path);
        auto it = files_.find(path);
        root = it == files_.end() ? EmptyRoot() : it->second;
        return true;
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
        Debug(
            "PanelState: no panel-state files in use; \"%s\" is kept in memory for this run "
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

Item* FindIn(Item& scope, const std::string& key, bool section) {
    for (Item& i : scope.items)
        if (i.section == section && i.key == key) return &i;
    return nullptr;
}

// The file has one item per line: a line break inside a text would end the item early and make
// the file unreadable, so it becomes a blank.
std::string OneLine(const char* text) {
    std::string s = text != nullptr ? text : "";
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return s;
}

// A section name as the file can hold it: one line of at most 32 characters (a longer one
// would make the whole file unreadable from that section on).
std::string SectionName(const char* name) {
    std::string s = OneLine(name);
    if (s.size() > kPanelStateSectionNameMax) s.resize(kPanelStateSectionNameMax);
    return s;
}

// "default.pan" in the program's own directory.
std::string DefaultPath() {
    const FileName file(driveTable.ProgramDir(), FileBase("default.pan"));
    return file.IsValid() ? std::string(file.FullPath()) : std::string("default.pan");
}

constexpr const char kProfilesSection[] = "Profiles:";
constexpr const char kRestrictionSection[] = "Restriction";

}  // namespace

std::unique_ptr<PanelStateStorage> SetPanelStateStorage(
    std::unique_ptr<PanelStateStorage> storage) {
    auto previous = std::move(Installed());
    Installed() = std::move(storage);
    return previous;
}

// The open store of one file: its tree while a batch is open, the one cursor (the sections
// entered, outermost first) and the batch depth. Shared by the holders that copy each other.
class PanelStateHandle {
public:
    explicit PanelStateHandle(std::string path) : path_(std::move(path)) {}

    void Lock() {
        if (depth_++ == 0) {
            root_ = EmptyRoot();
            damaged_ = !Storage().Load(Path(), root_);
            root_.section = true;
            modified_ = false;
        }
    }

    void Unlock() {
        if (depth_ == 0) return;
        if (--depth_ != 0) return;
        if (modified_) {
            if (damaged_)
                Debug(
                    "PanelState: \"%s\" has errors and is kept as it is; the changes of this "
                    "batch are not written\n",
                    Path().c_str());
            else if (!Storage().Save(Path(), root_))
                Debug("PanelState: \"%s\" could not be written\n", Path().c_str());
        }
        root_ = Item{};
        cursor_.clear();
        modified_ = false;
        damaged_ = false;
    }

    void MarkModified() { modified_ = true; }

    Item& Current() { return cursor_.empty() ? root_ : *cursor_.back(); }
    std::vector<Item*>& Cursor() { return cursor_; }
    const std::vector<Item*>& Cursor() const { return cursor_; }
    void ToRoot() { cursor_.clear(); }

    // Enters the section of the current scope, adding it when missing. A new section counts as
    // a change only once something is written into it: one left empty is dropped again on
    // leaving, so a pure read never rewrites the file.
    void Enter(const std::string& name) {
        Item& scope = Current();
        if (Item* s = FindIn(scope, name, true)) {
            cursor_.push_back(s);
            return;
        }
        scope.items.push_back(Item{name, "", true, {}});
        cursor_.push_back(&scope.items.back());
    }

    // Enters the section only when it exists.
    bool EnterExisting(const std::string& name) {
        Item* s = FindIn(Current(), name, true);
        if (s == nullptr) return false;
        cursor_.push_back(s);
        return true;
    }

    void Leave(bool dropEmpty = true) {
        if (cursor_.empty()) return;
        Item* left = cursor_.back();
        cursor_.pop_back();
        if (dropEmpty && left->items.empty())
            Current().items.remove_if([left](const Item& i) { return &i == left; });
    }

    Item* Find(const std::string& key) { return FindIn(Current(), key, false); }

    void Set(const std::string& key, std::string value) {
        if (Item* r = Find(key)) {
            if (r->value == value) return;
            r->value = std::move(value);
        } else {
            Current().items.push_back(Item{key, std::move(value), false, {}});
        }
        modified_ = true;
    }

    void Remove(const std::string& key) {
        const auto before = Current().items.size();
        Current().items.remove_if([&key](const Item& i) { return !i.section && i.key == key; });
        if (Current().items.size() != before) modified_ = true;
    }

    const std::string& Path() const {
        if (path_.empty()) path_ = DefaultPath();
        return path_;
    }
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    mutable std::string path_;  // empty until the default is first asked for
    Item root_;
    std::vector<Item*> cursor_;
    int depth_ = 0;
    bool modified_ = false;
    bool damaged_ = false;
};

// The program's panel state: the program's directory is known only once the program runs, so
// the name is settled when first needed.
PanelState panelState{std::string()};

PanelState::PanelState(std::string path)
    : handle_(std::make_shared<PanelStateHandle>(std::move(path))) {}

PanelState::PanelState(const FileName& file) : PanelState(std::string(file.FullPath())) {}

PanelState::PanelState(const PanelState& other) : handle_(other.handle_), base_(other.base_) {}

PanelState::~PanelState() {
    while (lockCount_ > 0) Unlock();
}

void PanelState::SetPath(std::string path) { handle_->SetPath(std::move(path)); }
void PanelState::SetPath(const FileName& file) { handle_->SetPath(file.FullPath()); }

const std::string& PanelState::FilePath() const { return handle_->Path(); }

// ------------------------------------------------------------------ base path

void PanelState::SetBase(const char* list) {
    base_.clear();
    if (list == nullptr) return;
    for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1) base_.push_back(SectionName(p));
}

void PanelState::SetBase(std::vector<std::string> sections) {
    base_.clear();
    for (const std::string& s : sections) base_.push_back(SectionName(s.c_str()));
}

void PanelState::SetBaseSection(const char* name) {
    base_.clear();
    if (name != nullptr) base_.push_back(SectionName(name));
}

void PanelState::SetBaseFromCursor(const PanelState& holder) {
    base_.clear();
    for (const Item* s : holder.handle_->Cursor()) base_.push_back(s->key);
}

void PanelState::EnterBase() {
    handle_->ToRoot();
    for (const std::string& name : base_) handle_->Enter(name);
}

// ------------------------------------------------------------------ batch protocol

void PanelState::Lock() {
    if (lockCount_++ != 0) return;
    handle_->Lock();
    EnterBase();
}

void PanelState::Unlock() {
    if (lockCount_ == 0) return;
    if (--lockCount_ == 0) handle_->Unlock();
}

void PanelState::SelectSection(const char* name) {
    if (name != nullptr)
        handle_->Enter(SectionName(name));
    else
        handle_->Leave();
}

// ------------------------------------------------------------------ reads and writes

bool PanelState::ReadString(const char* key, const char*& text) {
    text = nullptr;
    if (key == nullptr) return false;
    const Item* r = handle_->Find(OneLine(key));
    if (r == nullptr) return false;
    text = r->value.c_str();
    return true;
}

void PanelState::WriteString(const char* key, const char* text) {
    if (key == nullptr) return;
    if (text == nullptr || *text == '\0')
        handle_->Remove(OneLine(key));
    else
        handle_->Set(OneLine(key), OneLine(text));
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

void PanelState::ReadFlags(const char* key, NamedFlags& flags) {
    flags.ClearAll();
    if (key == nullptr) return;
    if (const Item* r = handle_->Find(OneLine(key))) flags.Parse(r->value.c_str());
}

void PanelState::WriteFlags(const char* key, const NamedFlags& flags) {
    if (key == nullptr) return;
    if (flags.Any())
        handle_->Set(OneLine(key), flags.Format());
    else
        handle_->Remove(OneLine(key));
}

// ------------------------------------------------------------------ whole operations

namespace {

// Runs f at the root under a lock of the holder's own, then puts the cursor back where the
// caller had it. The sections f entered are left again; one left empty is dropped unless the
// caller stands in it.
template <typename F>
auto AtRoot(PanelState& ps, PanelStateHandle& h, F f) {
    ps.Lock();
    struct Restore {
        PanelState& ps;
        PanelStateHandle& h;
        std::vector<Item*> saved;
        ~Restore() {
            // Leave whatever f entered, innermost first; a section the caller stands in stays
            // even when empty (the caller may still write into it).
            while (!h.Cursor().empty()) {
                Item* inner = h.Cursor().back();
                const bool callerIsIn = std::find(saved.begin(), saved.end(), inner) != saved.end();
                h.Leave(!callerIsIn);
            }
            h.Cursor() = saved;
            ps.Unlock();
        }
    } restore{ps, h, h.Cursor()};
    h.ToRoot();
    return f();
}

}  // namespace

bool PanelState::ReadNamedPlacement(const char* section, Placement& placement) {
    placement.State.ClearAll();
    if (section == nullptr) return false;
    return AtRoot(*this, *handle_, [&] {
        if (!handle_->EnterExisting(SectionName(section))) return false;
        return ReadPlacement(placement);
    });
}

void PanelState::WriteNamedPlacement(const char* section, const Placement& placement) {
    if (section == nullptr) return;
    AtRoot(*this, *handle_, [&] {
        handle_->Enter(SectionName(section));
        const char* keys[4] = {"X", "Y", "Xs", "Ys"};
        const std::int32_t values[4] = {placement.X, placement.Y, placement.Xs, placement.Ys};
        for (int i = 0; i < 4; ++i) handle_->Set(keys[i], std::to_string(values[i]));
        handle_->Set("State", placement.State.Format());
    });
}

std::optional<std::string> PanelState::ReadProfileName() {
    std::optional<std::string> name = AtRoot(*this, *handle_, [&]() -> std::optional<std::string> {
        handle_->Enter(kProfilesSection);
        const Item* r = handle_->Find("Name");
        if (r == nullptr) return std::nullopt;
        return r->value;
    });
    profileName_ = name.value_or(std::string());
    return name;
}

void PanelState::WriteProfileName(const char* name) {
    profileName_ = OneLine(name);
    AtRoot(*this, *handle_, [&] {
        handle_->Enter(kProfilesSection);
        WriteString("Name", name);
    });
}

void PanelState::ReadAttributes(NamedFlags& attributes) {
    attributes.InitProfileAttributes();
    AtRoot(*this, *handle_, [&] {
        handle_->Enter(kProfilesSection);
        ReadFlags("Attributes", attributes);
    });
}

void PanelState::WriteAttributes(const NamedFlags& attributes) {
    AtRoot(*this, *handle_, [&] {
        handle_->Enter(kProfilesSection);
        WriteFlags("Attributes", attributes);
    });
}

bool PanelState::IsAllowed(const char* key, const char* value) {
    if (key == nullptr) return true;
    return AtRoot(*this, *handle_, [&] {
        if (!handle_->EnterExisting(kProfilesSection)) return true;
        if (!handle_->EnterExisting(kRestrictionSection)) return true;
        // Allowed until a record of the key is found; then allowed only when one of them holds
        // exactly the value.
        bool allowed = true;
        for (const Item& i : handle_->Current().items) {
            if (i.section || i.key != key) continue;
            allowed = value != nullptr && i.value == value;
            if (allowed) break;
        }
        return allowed;
    });
}
