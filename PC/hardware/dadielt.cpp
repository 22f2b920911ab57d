#include "PC/hardware/dadielt.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "PC/hardware/dadiexp.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/instrhandle.h"
#include "System/fatal.h"

namespace {

constexpr int kFirstFlag = flagAutoSelect;
constexpr int kLastFlag = flagLinkToTndFbLimit;
constexpr int kFirstClass = classUser;
constexpr int kLastClass = classVirtual;
constexpr int kFirstItem = itemComment;
constexpr int kLastItem = itemVirtualSum;
constexpr int kFirstGroup = softDefaultGroup;
constexpr int kGroupCount = 8;

// printf prints "(null)" for a null text; so do the messages and dumps here.
const char* Text(const char* s) { return s ? s : "(null)"; }

void CheckFlag(int id) {
    if (id < kFirstFlag || id > kLastFlag) sys_abort("Dadi_mgr::HasFlag: Bad flag index");
}

// UserName texts are Latin-1: the control characters of both halves are refused.
bool IsPrintable(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }

// Reads the blank-separated names of a Flag or Class value.
template <class F>
void ForEachName(const char* value, F f) {
    const char* pos = value;
    char name[40];
    for (;;) {
        DadiReadName(name, pos);
        if (name[0] == 0) break;
        f(name);
    }
}

}  // namespace

// ------------------------------------------------------------------------------ construction

DadiElt::DadiElt() : serial_(dadi_mgr.NextSerial()), origin_(this) {}

DadiElt::DadiElt(const DadiElt& other)
    : flags_(other.flags_),
      classes_(other.classes_),
      items_(other.items_),
      name_(other.name_),
      hasName_(other.hasName_),
      userName_(other.userName_),
      hasUserName_(other.hasUserName_),
      kind_(other.kind_),
      serial_(dadi_mgr.NextSerial()),
      soft_(other.soft_),
      origin_(other.origin_),
      connection_(other.connection_),
      mode_(other.mode_ ? other.mode_->Copy() : nullptr),
      ungrayed_(other.ungrayed_ ? other.ungrayed_->Copy() : nullptr),
      state_(other.state_) {}

DadiElt::~DadiElt() = default;

// ---------------------------------------------------------------------------------- virtuals

bool DadiElt::DependsOn(DadiElt* e) {
    if (e == nullptr) return false;
    if (mode_ && mode_->Mentions(e)) return true;
    if (auto* list = dynamic_cast<DadiList*>(e)) {
        for (DadiElt* m : list->Members())
            if (m != nullptr && m != this && DependsOn(m)) return true;
    }
    return false;
}

bool DadiElt::IsSelected() { return selectCount_ > 0 || (HasFlag(flagAutoSelect) && ModeHolds()); }

bool DadiElt::ModeHolds() { return !mode_ || mode_->Evaluate(&DadiElt::IsSelected); }

void DadiElt::Select(bool on) {
    if (on) {
        if (++selectCount_ == 1 && connection_) connection_->Select(true);
        return;
    }
    // A deselection without a selection would leave the count negative and the connection
    // deselected once too often.
    if (selectCount_ <= 0) return;
    if (selectCount_ == 1 && connection_) connection_->Select(false);
    --selectCount_;
}

bool DadiElt::Conflicts(DadiElt*) { return false; }

bool DadiElt::IsUser() { return HasClass(classUser); }

bool DadiElt::IsUserInput() {
    if (kind_ == kindInput && IsUser()) return true;
    return dadi_mgr.EnhancedFeatures() && HasFlag(flagEnhancedInput) && DisplayName() != nullptr;
}

void DadiElt::DPSelect(bool on) {
    if (on) {
        ++dpSelectCount_;
        Select(true);
        return;
    }
    Select(false);
    if (dpSelectCount_ > 0) --dpSelectCount_;
}

bool DadiElt::IsDPSelected() { return dpSelectCount_ > 0; }

void DadiElt::Dump(std::string& text) {
    if (state_ != dsResolved) text += "Unresolved ";
    ShortForm(text);
    text += ":\n";
    for (int item = kFirstItem; item <= kLastItem; ++item) {
        if (!HasParm(item)) continue;
        switch (item) {
        case itemSoft:
            DadiDumpLabel(text, DadiKeywordName(item));
            DadiAppendf(text, "%*d %s\n", 3, soft_, Text(DadiKeywordName(soft_)));
            break;
        case itemFlag:
            DadiDumpLabel(text, DadiKeywordName(item));
            for (int id = kFirstFlag; id <= kLastFlag; ++id)
                if (HasFlag(id)) DadiAppendf(text, "%s ", DadiKeywordName(id));
            text += '\n';
            break;
        case itemClass:
            DadiDumpLabel(text, DadiKeywordName(item));
            for (int id = kFirstClass; id <= kLastClass; ++id)
                if (HasClass(id)) DadiAppendf(text, "%s ", DadiKeywordName(id));
            text += '\n';
            break;
        case itemUserName:
            DadiDumpLabel(text, DadiKeywordName(item));
            DadiAppendf(text, "%s\n", Text(UserName()));
            break;
        case itemConnect:
            DadiDumpLabel(text, DadiKeywordName(item));
            if (connection_) connection_->ShortForm(text);
            text += '\n';
            break;
        case itemMode:
        case itemUngrayedMode: {
            DadiDumpLabel(text, DadiKeywordName(item));
            const DadiExp* exp = item == itemMode ? mode_.get() : ungrayed_.get();
            if (exp) exp->Print(text);
            text += '\n';
            break;
        }
        default: break;
        }
    }
}

DadiElt* DadiElt::Clone() { return dadi_mgr.Adopt(std::make_unique<DadiElt>(*this)); }

bool DadiElt::ParseItem(int item, const char* value) {
    if (HasParm(item) && item != itemClass && item != itemFlag && item != itemTndExtMux &&
        item != itemSelect)
        DadiError("Repeated item: %s", DadiKeywordName(item));
    SetParm(item);
    switch (item) {
    case itemComment: SetParm(item, false); return true;
    case itemSoft: {
        const int id = DadiSoftId(value);
        if (id == 0) DadiError("Unknown soft channel: %s", value);
        soft_ = id;
        return true;
    }
    case itemFlag:
        ForEachName(value, [this](const char* name) {
            const int id = DadiKeywordId(kFirstFlag, name);
            if (id == 0) DadiError("Unknown flag: %s", name);
            SetFlag(id);
        });
        return true;
    case itemClass:
        ForEachName(value, [this](const char* name) {
            const int id = DadiKeywordId(kFirstClass, name);
            if (id == 0) DadiError("Unknown class: %s", name);
            SetClass(id);
        });
        return true;
    case itemUserName:
        for (const char* p = value; *p; ++p)
            if (!IsPrintable(static_cast<unsigned char>(*p)))
                DadiError("Only printable characters allowed");
        SetUserName(value);
        return true;
    case itemConnect: connection_ = DadiFindDescription(value); return true;
    case itemMode: mode_ = DadiExp::Parse(value); return true;
    case itemUngrayedMode: ungrayed_ = DadiExp::Parse(value); return true;
    default: return false;
    }
}

void DadiElt::Resolve() {
    if (connection_) connection_->ResolveOnce();
    if (mode_) mode_->ForEachElement([](DadiElt* e) { e->ResolveOnce(); });
    if (ungrayed_) ungrayed_->ForEachElement([](DadiElt* e) { e->ResolveOnce(); });
    if (!connection_) return;
    // The connection lends its flags and conditions; its condition goes on the left.
    if (connection_->HasParm(itemFlag)) {
        flags_ |= connection_->flags_;
        SetParm(itemFlag);
    }
    auto inherit = [this](int item, std::unique_ptr<DadiExp>& own,
                          const std::unique_ptr<DadiExp>& theirs) {
        if (!connection_->HasParm(item) || !theirs) return;
        if (HasParm(item) && own)
            own = DadiExp::MakeBinary(dtAnd, theirs.get(), own.get());
        else
            own = theirs->Copy();
        SetParm(item);
    };
    inherit(itemMode, mode_, connection_->mode_);
    inherit(itemUngrayedMode, ungrayed_, connection_->ungrayed_);
}

void DadiElt::Bind() {
    const int depth = DadiEltDepth(this);
    if (dadi_mgr.requiredGroups) {
        for (int i = 0; i < kGroupCount; ++i) {
            DadiGroup* g = (*dadi_mgr.requiredGroups)[i];
            if (g == nullptr) continue;
            DadiElt* copy = g->FindCopy(this);
            if (copy && copy != this && copy->OwnerId() == g->Soft() && DadiEltDepth(copy) == depth)
                SetCounterpart(kFirstGroup + i, copy);
        }
    }
    DadiGroup* scope = OwnerGroup();
    if (scope == nullptr) return;
    connection_ = scope->FindCopy(connection_);
    if (mode_) mode_->Rebind(scope);
    if (ungrayed_) ungrayed_->Rebind(scope);
}

void DadiElt::Apply() { ApplyNow(); }

void DadiElt::ApplyNow() {}

bool DadiElt::StateChanged() { return StateBits() != cachedState_; }

void DadiElt::CacheState() { cachedState_ = static_cast<std::uint8_t>(StateBits()); }

// --------------------------------------------------------------------------------- accessors

const char* DadiElt::DisplayName() const { return hasUserName_ ? userName_.c_str() : Name(); }

const char* DadiElt::Label() const { return soft_ ? DadiKeywordName(soft_) : DisplayName(); }

int DadiElt::OwnerId() const { return owner_ ? owner_->Soft() : 0; }

DadiGroup* DadiElt::OwnerGroup() const { return dynamic_cast<DadiGroup*>(owner_); }

bool DadiElt::IsUngrayed() { return !ungrayed_ || ungrayed_->Evaluate(&DadiElt::IsSelected); }

DadiElt* DadiElt::Counterpart(int groupId) {
    if (DadiElt* stored = StoredCounterpart(groupId)) return stored;
    DadiGroup* g = DadiRequiredGroup(groupId);
    return g ? g->FindCopy(this) : nullptr;
}

DadiElt* DadiElt::StoredCounterpart(int groupId) const {
    if (!counterparts_ || groupId < kFirstGroup || groupId >= kFirstGroup + kGroupCount)
        return nullptr;
    return (*counterparts_)[groupId - kFirstGroup];
}

void DadiElt::SetCounterpart(int groupId, DadiElt* e) {
    if (groupId < kFirstGroup || groupId >= kFirstGroup + kGroupCount) return;
    if (!counterparts_) counterparts_ = std::make_unique<std::array<DadiElt*, 8>>();
    (*counterparts_)[groupId - kFirstGroup] = e;
}

bool DadiElt::NotShadowed() {
    if (dadi_mgr.whatIf) return false;
    if (!counterparts_) return true;
    for (int i = 0; i < kGroupCount; ++i) {
        if ((*counterparts_)[i] == nullptr) continue;
        DadiGroup* g = DadiRequiredGroup(kFirstGroup + i);
        if (g && g->IsSelected()) return false;
    }
    return true;
}

int DadiElt::StateBits() {
    return (IsDPSelected() ? 8 : 0) | (IsSelected() ? 4 : 0) | (ModeHolds() ? 2 : 0) |
           (NotShadowed() ? 1 : 0);
}

// ----------------------------------------------------------------------------------- setters

void DadiElt::SetName(const char* name) {
    hasName_ = name != nullptr;
    name_ = name ? name : "";
}

void DadiElt::SetUserName(const char* name) {
    hasUserName_ = name != nullptr;
    userName_ = name ? name : "";
}

void DadiElt::SetModeExp(std::unique_ptr<DadiExp> exp) { mode_ = std::move(exp); }

void DadiElt::SetUngrayedExp(std::unique_ptr<DadiExp> exp) { ungrayed_ = std::move(exp); }

// -------------------------------------------------------------------------------------- sets

bool DadiElt::HasFlag(int id) const {
    CheckFlag(id);
    return (flags_ >> (id - kFirstFlag)) & 1u;
}

void DadiElt::SetFlag(int id, bool on) {
    CheckFlag(id);
    const std::uint32_t bit = 1u << (id - kFirstFlag);
    flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
}

bool DadiElt::HasClass(int id) const {
    if (id < kFirstClass || id > kLastClass) sys_abort("DadiElt::HasClass: Bad class index");
    return (classes_ >> (id - kFirstClass)) & 1u;
}

void DadiElt::SetClass(int id, bool on) {
    if (id < kFirstClass || id > kLastClass) sys_abort("DadiElt::HasClass: Bad class index");
    const auto bit = static_cast<std::uint16_t>(1u << (id - kFirstClass));
    classes_ = static_cast<std::uint16_t>(on ? (classes_ | bit) : (classes_ & ~bit));
}

bool DadiElt::HasParm(int id) const {
    if (id < kFirstItem || id > kLastItem) sys_abort("DadiElt::HasParm: Bad parm index");
    return (items_ >> (id - kFirstItem)) & 1u;
}

void DadiElt::SetParm(int id, bool on) {
    if (id < kFirstItem || id > kLastItem) sys_abort("DadiElt::HasParm: Bad parm index");
    const std::uint64_t bit = std::uint64_t{1} << (id - kFirstItem);
    items_ = on ? (items_ | bit) : (items_ & ~bit);
}

// ----------------------------------------------------------------------------------- actions

void DadiElt::ApplyIfSelected() {
    if (IsSelected() && (owner_ == nullptr || owner_->IsSelected())) Apply();
}

void DadiElt::ForceApply() {
    struct Restore {
        bool saved;
        ~Restore() { dadi_mgr.forced = saved; }
    } restore{dadi_mgr.forced};
    dadi_mgr.forced = true;
    Apply();
}

void DadiElt::BindParm(parm* p) { links_.push_back(DadiParmLink{p, 0, 0}); }

void DadiElt::ParseDescription(InstrHandle& handle) {
    if (state_ != dsMade) DadiError("Repeated description: %s", Text(Name()));
    state_ = dsReading;
    for (;;) {
        const char* key = nullptr;
        const char* value = nullptr;
        const InstrType type = handle.NextItem(key, value);
        if (type == InstrItemSection) DadiError("Item expected");
        if (type != InstrItemRecord) break;
        const int item = DadiKeywordId(kFirstItem, key);
        if (item == 0) DadiError("Unknown item: %s", key);
        ParseItem(item, value ? value : "");
    }
    state_ = dsRead;
}

void DadiElt::ResolveOnce() {
    switch (state_) {
    case dsMade: DadiError("Missing description: %s", Text(Name()));
    case dsRead:
        state_ = dsResolving;
        Resolve();
        state_ = dsResolved;
        return;
    case dsResolved: return;
    case dsResolving: DadiError("Circular connection: %s", Text(Name()));
    default: DadiError("Resolution failure: %s", Text(Name()));
    }
}

void DadiElt::ShortForm(std::string& text, bool align) {
    text += '<';
    text += IsSelected() ? '!' : ' ';
    text += NotShadowed() ? '`' : ' ';
    text += ModeHolds() ? '*' : ' ';
    const char* kindWord = Text(DadiKeywordName(kind_));
    DadiAppendf(text, "%1d %*d %s", selectCount_, 3, serial_, kindWord);
    if (const char* name = hasName_ ? Name() : UserName()) {
        int blanks = 1;
        if (align) {
            const int len = static_cast<int>(std::string_view(kindWord).size());
            if (len < 12) blanks = 12 - len + 1;
        }
        text.append(static_cast<std::size_t>(blanks), ' ');
        text += name;
    }
    text += '>';
}

// ----------------------------------------------------------------------------------- helpers

int DadiEltDepth(const DadiElt* e) {
    const DadiElt* root = dadi_mgr.defaultGroup;
    int depth = 0;
    // Owner chains are checked for cycles at resolution; the bound only keeps a broken tree from
    // hanging the caller.
    while (e && e != root && depth < 1000) {
        const DadiElt* up = e->Owner();
        if (up == nullptr || up == e) break;
        e = up;
        ++depth;
    }
    return depth;
}

void DadiDumpLabel(std::string& text, const char* word) {
    DadiAppendf(text, "%*s: ", 16, Text(word));
}

void DadiAppendf(std::string& text, const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.append(small, static_cast<std::size_t>(n));
    } else {
        const std::size_t at = text.size();
        text.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        text.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}
