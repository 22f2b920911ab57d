// Modes of the signal configuration: the plain mode with its warning text, engage kind and
// select list, and the factory for Mode descriptions.
#include "PC/hardware/dadimode.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadimodes.h"
#include "System/debug.h"
#include "System/fatal.h"

namespace {

// Shared with the engage code: the engage kind is the 1-based position in this table.
constexpr const char* kEngageNames[] = {"AFM",   "TM",    "STM",  "ECAFM",
                                        "ECSTM", "ISAFM", "ISTM", "4PtProbe"};
constexpr int kEngageCount = static_cast<int>(std::size(kEngageNames));

const char* Text(const char* s) { return s != nullptr ? s : ""; }

bool IsWhole(double v) {
    return std::floor(v) == v && v >= std::numeric_limits<int>::min() &&
           v <= std::numeric_limits<int>::max();
}

}  // namespace

const char* DadiEngageName(int kind) {
    return kind >= 1 && kind <= kEngageCount ? kEngageNames[kind - 1] : nullptr;
}

DadiMode::DadiMode(const DadiMode& other)
    : DadiElt(other), warn_(other.warn_), hasWarn_(other.hasWarn_), engage_(other.engage_) {
    if (other.select_) select_ = std::make_unique<SelectList>(*other.select_);
}

DadiMode::~DadiMode() = default;

DadiElt* DadiMode::Clone() { return dadi_mgr.Adopt(std::make_unique<DadiMode>(*this)); }

void DadiMode::SetUserWarn(const char* text) {
    hasWarn_ = text != nullptr;
    warn_ = Text(text);
}

void DadiMode::AssertDadiSelect() const {
    if (!select_) sys_abort("DadiMode::AssertDadiSelect: dadi_select doesn't exist!");
}

DadiMode::SelectList& DadiMode::EnsureSelectList() {
    if (!select_) select_ = std::make_unique<SelectList>();
    return *select_;
}

DadiElt* DadiMode::SelectElt(int i) const {
    return select_ && i >= 0 && i < kDadiSelectMax ? select_->elts[static_cast<std::size_t>(i)]
                                                   : nullptr;
}
double DadiMode::SelectValue(int i) const {
    return select_ && i >= 0 && i < kDadiSelectMax ? select_->values[static_cast<std::size_t>(i)]
                                                   : 0.0;
}
bool DadiMode::SelectHasValue(int i) const {
    return select_ && i >= 0 && i < kDadiSelectMax &&
           select_->noValue[static_cast<std::size_t>(i)] == 0;
}

bool DadiMode::ParseItem(int item, const char* value) {
    if (DadiElt::ParseItem(item, value)) return true;
    switch (item) {
    case itemUserWarn: SetUserWarn(value); return true;
    case itemEngage: {
        char word[33];
        const char* pos = value;
        DadiReadName(word, pos);
        for (int i = 0; i < kEngageCount; ++i)
            if (std::strcmp(word, kEngageNames[i]) == 0) {
                engage_ = i + 1;
                return true;
            }
        DadiError("Unknown engage: %s", word);
    }
    case itemSelect: ParseSelect(value); return true;
    default: return false;
    }
}

// Entries "Name" or "Name(value)" separated by spaces fill the free slots from the front, so
// several Select lines add up.
void DadiMode::ParseSelect(const char* value) {
    SelectList& list = EnsureSelectList();
    const char* p = value != nullptr ? value : "";
    for (std::size_t slot = 0; slot < list.elts.size(); ++slot) {
        if (list.elts[slot] != nullptr) continue;
        while (*p == ' ') ++p;
        if (*p == '\0') return;
        const char* nameEnd = p;
        while (*nameEnd != '\0' && *nameEnd != ' ' && *nameEnd != '(') ++nameEnd;
        const std::string name(p, nameEnd);
        list.elts[slot] = DadiFindDescription(name.c_str());
        list.noValue[slot] = 1;
        p = nameEnd;
        if (*p != '(') continue;
        const char* valueStart = ++p;
        while (*p != ')') {
            if (*p == '\0') DadiError("parenthesis matching problem");
            if (*p == ' ') DadiError("parenthesis matching problem (no spaces allowed)");
            ++p;
        }
        const std::string number(valueStart, p);
        list.values[slot] = DadiConstantValue(number.c_str());
        list.noValue[slot] = 0;
        ++p;
    }
    while (*p == ' ') ++p;
    if (*p != '\0') DadiError("Too many items for %s (limit: %d)", "Select", kDadiSelectMax);
}

void DadiMode::Resolve() {
    DadiElt::Resolve();
    if (select_)
        for (DadiElt* e : select_->elts) {
            if (e == nullptr) break;
            e->ResolveOnce();
        }
    DadiElt* c = Connection();
    if (c == nullptr) return;
    auto* mode = dynamic_cast<DadiMode*>(c);
    if (c->HasParm(itemEngage)) {
        if (HasParm(itemEngage))
            DadiError("Repeated item %s in description for %s", "Engage", Text(DisplayName()));
        engage_ = mode != nullptr ? mode->EngageKind() : 0;
        SetParm(itemEngage);
    }
    if (c->HasParm(itemSelect)) {
        if (mode == nullptr) sys_abort("DadiMode::AssertDadiSelect: dadi_select doesn't exist!");
        mode->AssertDadiSelect();
        EnsureSelectList() = *mode->select_;
        SetParm(itemSelect);
    }
}

void DadiMode::Bind() {
    DadiElt::Bind();
    DadiGroup* group = OwnerGroup();
    if (!select_ || group == nullptr) return;
    for (DadiElt*& e : select_->elts) {
        if (e == nullptr) break;
        e = group->FindCopy(e);
    }
}

void DadiMode::Select(bool on) {
    if (on) {
        DadiElt::Select(true);
        if (SelectCount() != 1 || !select_) return;
        for (std::size_t i = 0; i < select_->elts.size(); ++i) {
            DadiElt* e = select_->elts[i];
            if (e == nullptr) break;
            // The value goes in right before its own element is selected.
            if (select_->noValue[i] == 0) {
                if (auto* io = dynamic_cast<DadiIO*>(e))
                    io->StoreRaw(select_->values[i]);
                else
                    Debug("DadiMode::Select: %s has a value for %s, which holds no raw value\n",
                          Text(Name()), Text(e->Name()));
            }
            e->Select(true);
        }
        return;
    }
    if (SelectCount() == 1 && select_)
        for (DadiElt* e : select_->elts) {
            if (e == nullptr) break;
            e->Select(false);
        }
    DadiElt::Select(false);
}

void DadiMode::Dump(std::string& text) {
    DadiElt::Dump(text);
    if (HasParm(itemUserWarn)) {
        DadiDumpLabel(text, "UserWarn");
        text += Text(UserWarn());
        text += '\n';
    }
    if (HasParm(itemEngage)) {
        DadiDumpLabel(text, "Engage");
        text += Text(DadiEngageName(engage_));
        text += '\n';
    }
    if (HasParm(itemSelect)) {
        AssertDadiSelect();
        DadiDumpLabel(text, "Select");
        for (std::size_t i = 0; i < select_->elts.size(); ++i) {
            DadiElt* e = select_->elts[i];
            if (e == nullptr) break;
            e->ShortForm(text);
            if (select_->noValue[i] == 0) {
                const double v = select_->values[i];
                if (IsWhole(v))
                    DadiAppendf(text, "(%d)", static_cast<int>(v));
                else
                    DadiAppendf(text, "(%f)", v);
            }
            text += "  ";
        }
        text += '\n';
    }
}

DadiElt* DadiNewMode(const char* /*name*/, int kind, int soft, int modifier) {
    if (modifier == modShutdown) return DadiNewBuiltinMode(modShutdown);
    if (modifier != 0) DadiError("unknown modifier");
    if (DadiMode* m = DadiNewBuiltinMode(soft != 0 ? soft : kind)) return m;
    return dadi_mgr.Adopt(std::make_unique<DadiMode>());
}
