#include "PC/hardware/dadiparm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "System/fatal.h"
#include "System/perfprofile.h"

namespace {

// Profile phase of building the bound values of the real-time lists.
constexpr int kPhaseBoundParm = 19;

// Soft id of the "Off" data channel, whose scale cannot be edited.
constexpr int kKeyImageOff = softImageOff;

void CopyText(char* buffer, const char* text) {
    if (buffer == nullptr) return;
    const std::size_t n = text ? std::min<std::size_t>(std::strlen(text), kParmTextSize - 1) : 0;
    if (n) std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

}  // namespace

// ============================================================================ DadiParmValue

void DadiParmValue::ElementNames(DadiIO* io, const char*& label, const char*& tag) {
    const char* name = io ? io->Name() : nullptr;
    const char* shown = io ? io->DisplayName() : nullptr;
    label = shown ? shown : name;
    tag = name ? name : shown;
    if (tag == nullptr) sys_abort("DadiParmValue::DadiParmValue: No tag!");
}

DadiParmValue::DadiParmValue(DadiIO* io, parm* linkTarget)
    : ParmValue(static_cast<pi_list*>(nullptr)) {
    PerfProfile::Scope phase(kPhaseBoundParm);
    const char* label = nullptr;
    const char* tag = nullptr;
    ElementNames(io, label, tag);
    Bind(io, linkTarget);
    SetNames(label, tag);
}

DadiParmValue::DadiParmValue(DadiIO* io, const char* label)
    : ParmValue(static_cast<pi_list*>(nullptr)) {
    PerfProfile::Scope phase(kPhaseBoundParm);
    if (label == nullptr) {
        const char* tag = nullptr;
        ElementNames(io, label, tag);
    }
    if (io == nullptr) sys_abort("DadiParmValue::DadiParmValue: No tag!");
    Bind(io, nullptr);
    SetNames(label, nullptr);
}

DadiParmValue::~DadiParmValue() = default;

void DadiParmValue::Bind(DadiIO* io, parm* linkTarget) {
    unbound_ = 0;
    io_ = io;
    if (io_ == nullptr) return;
    SetHandle(io_->OwnerId());
    const Meas lsbSens = io_->LSBSens();
    hard_ = std::make_unique<Meas>(lsbSens);
    link_.SetTarget(linkTarget);
    if (link_.Target() == nullptr) link_.SetTarget(io_->SensParm());
    SetLimits(static_cast<float>(io_->MinValue()), static_cast<float>(io_->HalfRange()));
    // parm_float keeps (proportional, linear, minimum) as (rate, increment, minimum step).
    SetSteps(static_cast<float>(io_->LogStep()), static_cast<float>(io_->LinearStep()),
             static_cast<float>(io_->LSBSize()));
    // Physical units per LSB times LSB: the element's physical units.
    value_ = Meas(io_->DefaultPhysical(), lsbSens.GetUnits()) * Meas(1.0, Units("LSB"));
}

void DadiParmValue::RefreshHardScale() {
    if (io_ == nullptr) return;
    const Meas now = io_->LSBSens();
    if (hard_) {
        *hard_ = now;
    } else {
        hard_ = std::make_unique<Meas>(now);
    }
}

const Meas* DadiParmValue::HardScale() const {
    // The hard scale is a cache of the element's state, not part of the value.
    const_cast<DadiParmValue*>(this)->RefreshHardScale();
    return hard_.get();
}

void DadiParmValue::TryConvHardMeasTo(Meas& out, const Meas& in, int scale, bool& ok) {
    if (scale == 0) RefreshHardScale();
    ParmValue::TryConvHardMeasTo(out, in, scale, ok);
}

void DadiParmValue::ConvHardMeasTo(Meas& out, const Meas& in, int scale) {
    if (scale == 0) RefreshHardScale();
    ParmValue::ConvHardMeasTo(out, in, scale);
}

void DadiParmValue::ConvHardMeasFrom(Meas& out, const Meas& in, int scale) {
    if (scale == 0) RefreshHardScale();
    ParmValue::ConvHardMeasFrom(out, in, scale);
}

bool DadiParmValue::LoadBinary(const char*& cursor, const char* end) {
    const bool ok = ParmValue::LoadBinary(cursor, end);
    RefreshHardScale();
    return ok;
}

float DadiParmValue::MinValue() {
    return io_ ? static_cast<float>(io_->MinValue()) : ParmValue::MinValue();
}

float DadiParmValue::MaxValue() {
    return io_ ? static_cast<float>(io_->HalfRange()) : ParmValue::MaxValue();
}

bool DadiParmValue::IsUngrayed() const { return io_ == nullptr || io_->IsUngrayed(); }

std::int32_t DadiParmValue::ElementSerial() { return io_ ? io_->SerialNo() : 0; }

std::int32_t DadiParmValue::ElementKey() { return io_ ? io_->Key() : 0; }

void DadiParmValue::SetMeas(const Meas& in) { ParmValue::SetMeas(in); }

void DadiParmValue::SetScaled(const Meas& in, int scale) {
    if (io_ == nullptr) {
        ParmValue::SetScaled(in, scale);
        return;
    }
    Meas m;
    if (scale == 5) {
        m = in;
    } else {
        ConvHardMeasFrom(m, in, scale);
    }
    if (io_->Quantize(m)) {
        ParmValue::SetScaled(m, 1);
    } else {
        ParmValue::SetScaled(in, scale);
    }
}

void DadiParmValue::TempStep(std::int32_t steps) {
    if (!temporary_) {
        // A knob gesture starts from the stored number exactly, not from a stale float.
        parm_float::value_ = static_cast<float>(value_.Value());
        temp_ = parm_float::value_;
        temporary_ = true;
    }
    if (steps != 0 && io_ != nullptr) {
        Meas m(static_cast<double>(temp_), value_.GetUnits());
        // Discrete settings move one setting per call, whatever the count.
        const bool moved = steps > 0 ? io_->StepUp(m) : io_->StepDown(m);
        if (moved) {
            temp_ = static_cast<float>(m.Value());
            return;
        }
    }
    ParmValue::TempStep(steps);
}

void DadiParmValue::FormatMeas(const Meas& quantity, int scale, char* valueText, char* unitsText,
                               char* labelText) {
    ParmValue::FormatMeas(quantity, scale, valueText, unitsText, labelText);
    if (io_ == nullptr || valueText == nullptr || !io_->IsFreqEntry()) return;
    const Meas m = Normalizes(scale) ? quantity.AutoScale() : quantity;
    m.sprintf(valueText, kParmTextSize, "%6V");
}

void DadiParmValue::SetChannelNames(const char* text) {
    const char* label = nullptr;
    const char* eltTag = nullptr;
    ElementNames(io_, label, eltTag);
    const std::string tag = std::string(text ? text : "") + " " + eltTag;
    SetNames(text, tag.c_str());
}

// ============================================================================ scale, offset

DadiParmScale::DadiParmScale(DadiIO* io, const char* text, parm* linkTarget)
    : DadiParmValue(io, linkTarget) {
    SetChannelNames(text);
    const double span = io->HalfRange() - io->MinValue();
    SetLimits(minStep_, static_cast<float>(span));
    SetSteps(0.025f, 0.0f, minStep_);
    value_.SetValue(span);
}

DadiParmScale::~DadiParmScale() = default;

bool DadiParmScale::IsUngrayed() const {
    return DadiParmValue::IsUngrayed() && (io_ == nullptr || io_->Key() != kKeyImageOff);
}

float DadiParmScale::MinValue() { return minStep_; }

float DadiParmScale::MaxValue() {
    return io_ ? static_cast<float>(io_->HalfRange() - io_->MinValue()) : ParmValue::MaxValue();
}

DadiParmOffset::DadiParmOffset(DadiIO* io, const char* text, parm* linkTarget)
    : DadiParmValue(io, linkTarget) {
    SetChannelNames(text);
    SetLimits(static_cast<float>(io->MinValue()), static_cast<float>(io->HalfRange()));
    value_.SetValue(0.0);
}

DadiParmOffset::~DadiParmOffset() = default;

bool DadiParmOffset::IsUngrayed() const {
    return DadiParmValue::IsUngrayed() && (io_ == nullptr || io_->Key() != kKeyImageOff);
}

// ============================================================================ DadiParmSens

DadiParmSens::DadiParmSens(DadiSoftSens* sens) : ParmValue(static_cast<pi_list*>(nullptr)) {
    const char* shown = sens ? sens->DisplayName() : nullptr;
    const char* n = shown ? shown : (sens ? sens->Name() : nullptr);
    if (n == nullptr) sys_abort("DadiParmSens::DadiParmSens: No label!");
    // Set directly: the label words of a sensitivity are not replaced.
    const std::string label = std::string(n) + " Sens.";
    const std::string tag = std::string("Sens. ") + n;
    SetLabelText(label.c_str());
    SetTagText(tag.c_str());
    const Meas gain = sens->Value();
    if (gain.IsScalar()) {
        value_ = Meas(1.0);
        anyUnits_ = 1;
    } else {
        value_ = gain;
        anyUnits_ = 0;
    }
    SetLimits(-1.0e9f, 1.0e9f);
    SetSteps(0.0f, 0.0f, 0.0f);
}

DadiParmSens::~DadiParmSens() = default;

// ============================================================================ DadiParmSelect

DadiParmSelect::DadiParmSelect(DadiElt* element)
    : ParmSelect(element ? element->DisplayName() : nullptr, element ? element->Label() : nullptr,
                 nullptr),
      element_(element),
      synced_(element),
      iter_(std::make_unique<DadiIter>(element)) {
    SetHandle(element ? element->OwnerId() : 0);
    index_ = 0;
    NoteBindable(element);
}

DadiParmSelect::~DadiParmSelect() {
    // A list keeps raw pointers to the parameters bound to it; none may outlive this one.
    for (const Bindable& b : bindable_) {
        const auto index = static_cast<std::size_t>(b.serial - kDadiFirstSerial);
        if (b.serial < kDadiFirstSerial || index >= dadi_mgr.serialTable.size() ||
            dadi_mgr.serialTable[index] != b.e)
            continue;
        auto& links = b.e->ParmLinks();
        std::erase_if(
            links, [this](const DadiParmLink& link) { return link.p == static_cast<parm*>(this); });
    }
}

void DadiParmSelect::NoteBindable(DadiElt* e) {
    if (e != nullptr) bindable_.push_back(Bindable{e, e->SerialNo()});
}

void DadiParmSelect::AddAssociation(std::int32_t key, std::int32_t member, parm* p) {
    associations_.push_back(Association{key, member, p});
}

parm* DadiParmSelect::AssociatedParm(std::int32_t key, std::int32_t member) {
    if (member == -1) member = SelectedSerial();
    for (const Association& a : associations_)
        if (a.key == key && a.member == member) return a.p;
    return nullptr;
}

DadiElt* DadiParmSelect::OfferedElement() { return element_; }

void DadiParmSelect::Refresh(int) { Resync(); }

bool DadiParmSelect::Accepts(DadiElt* e) {
    if (e == nullptr) return false;
    if (auto* list = dynamic_cast<DadiList*>(synced_)) return list->TestChoice(e, this);
    // A group offers the members whose mode holds.
    return e->ModeHolds();
}

void DadiParmSelect::ParkIterator() {
    if (iter_->Last()) iter_->Next();
}

DadiElt* DadiParmSelect::FirstChoice() {
    iter_->First();
    return CurrentChoice();
}

DadiElt* DadiParmSelect::CurrentChoice() {
    DadiElt* e = iter_->Current();
    if (e == nullptr) e = iter_->Next();
    if (e == nullptr) return nullptr;
    DadiElt* const start = e;
    for (;;) {
        if (Accepts(e)) return e;
        e = iter_->Next();
        if (e == nullptr) e = iter_->Next();  // past the last: again from the first
        if (e == nullptr || e == start) {
            ParkIterator();
            return nullptr;
        }
    }
}

DadiElt* DadiParmSelect::NextChoice() {
    for (DadiElt* e = iter_->Next(); e != nullptr; e = iter_->Next())
        if (Accepts(e)) return e;
    return nullptr;
}

DadiElt* DadiParmSelect::PrevChoice() {
    for (DadiElt* e = iter_->Prev(); e != nullptr; e = iter_->Prev())
        if (Accepts(e)) return e;
    return nullptr;
}

std::vector<DadiElt*> DadiParmSelect::SelectorChoices() {
    std::vector<DadiElt*> choices;
    for (DadiElt* e = FirstChoice(); e != nullptr; e = NextChoice()) choices.push_back(e);
    return choices;
}

void DadiParmSelect::Resync() {
    DadiElt* now = OfferedElement();
    if (now != synced_) {
        if (dynamic_cast<DadiList*>(now) != nullptr &&
            dynamic_cast<DadiList*>(synced_) != nullptr) {
            iter_->List(now);
        } else {
            iter_ = std::make_unique<DadiIter>(now);
        }
        synced_ = now;
    }
    SetHandle(now ? now->OwnerId() : 0);

    if (!ReadDisplay().empty()) {
        const std::string wanted = ReadDisplay();
        DropReadDisplay();
        index_ = 0;
        for (DadiElt* e = FirstChoice(); e != nullptr; e = NextChoice()) {
            if (e->DisplayName() && wanted == e->DisplayName()) {
                index_ = e->SerialNo();
                DropReadName();
                return;
            }
        }
    }
    if (!ReadName().empty()) {
        const std::string wanted = ReadName();
        DropReadName();
        for (DadiElt* e = FirstChoice(); e != nullptr; e = NextChoice()) {
            if (e->Name() && wanted == e->Name()) {
                index_ = e->SerialNo();
                return;
            }
        }
    }
    index_ = FindChoice(index_);
}

std::int32_t DadiParmSelect::FindChoice(std::int32_t number) {
    if (number >= kDadiFirstSerial) {
        DadiElt* m = DadiGetElt(number);
        if (m != nullptr && m->OwnerId() != Handle()) {
            if (DadiElt* c = m->Counterpart(Handle())) number = c->SerialNo();
        }
    }
    for (DadiElt* e = FirstChoice(); e != nullptr; e = NextChoice())
        if (e->Key() == number || e->SerialNo() == number) return e->SerialNo();
    DadiElt* first = FirstChoice();
    return first ? first->SerialNo() : 0;
}

DadiElt* DadiParmSelect::Member(std::int32_t member) const {
    auto* group = dynamic_cast<DadiGroup*>(DadiGetElt(Handle()));
    return group ? group->Elt(member) : nullptr;
}

DadiElt* DadiParmSelect::StoredMemberIn(int groupId) {
    if (index_ == 0) return nullptr;
    DadiElt* m = DadiGetElt(index_);
    return m ? m->Counterpart(groupId) : nullptr;
}

DadiElt* DadiParmSelect::MirroredMember() {
    auto* target = dynamic_cast<ParmSelect*>(GetLink());
    const std::int32_t s = target ? target->SelectedSerial() : 0;
    if (s == 0) return nullptr;
    DadiElt* m = DadiGetElt(s);
    return m ? m->Counterpart(Handle()) : nullptr;
}

int DadiParmSelect::SelectedSerial() {
    if (IsLinked()) {
        DadiElt* m = MirroredMember();
        return m ? m->SerialNo() : 0;
    }
    if (index_ == 0) return 0;
    DadiElt* now = OfferedElement();
    if (now == synced_) return index_;
    DadiElt* m = StoredMemberIn(now ? now->OwnerId() : 0);
    return m ? m->SerialNo() : 0;
}

std::int32_t DadiParmSelect::SelectedKey() {
    if (IsLinked()) {
        DadiElt* m = MirroredMember();
        return m ? m->Key() : 0;
    }
    if (index_ == 0) return 0;
    DadiElt* now = OfferedElement();
    DadiElt* m = now == synced_ ? DadiGetElt(index_) : StoredMemberIn(now ? now->OwnerId() : 0);
    return m ? m->Key() : 0;
}

std::int32_t DadiParmSelect::get_value() { return SelectedKey(); }

void DadiParmSelect::set_value(std::int32_t number) {
    SetRefresh(false);
    index_ = number;
    Resync();
    MarkChanged();
}

void DadiParmSelect::ItemText(char* buffer, std::int32_t member) {
    DadiElt* e = Member(member);
    CopyText(buffer, e ? e->DisplayName() : "");
}

void DadiParmSelect::SelectedText(char* buffer) { ItemText(buffer, SelectedSerial()); }

const char* DadiParmSelect::DisplayText() const {
    DadiElt* e = Member(index_);
    const char* text = e ? e->DisplayName() : nullptr;
    return text ? text : "";
}

const char* DadiParmSelect::NameText() const {
    DadiElt* e = index_ ? Member(index_) : nullptr;
    const char* text = e && e->Soft() ? DadiKeywordName(e->Soft()) : nullptr;
    return text ? text : "";
}

bool DadiParmSelect::IsUngrayed() const {
    // Walking the choices moves the iterator, which is not part of the value.
    auto* self = const_cast<DadiParmSelect*>(this);
    DadiElt* offered = self->OfferedElement();
    if (offered != nullptr && !offered->IsUngrayed()) return false;
    return self->FirstChoice() != nullptr && self->NextChoice() != nullptr;
}

void DadiParmSelect::DumpLine(char* buffer) {
    char label[kParmTextSize];
    CopyLabel(label);
    char item[kParmTextSize];
    ItemText(item, SelectedKey());
    // Label and item are bounded display texts; the line is cut to the buffer.
    std::string line(2 * kParmTextSize + 32, '\0');
    const int n = std::snprintf(line.data(), line.size(), "%-17s%10s        ", label, item);
    line.resize(static_cast<std::size_t>(std::max(n, 0)));
    CopyText(buffer, line.c_str());
}

void DadiParmSelect::SetTemporary(bool on) {
    if (on && !temporary_) {
        DadiElt* e = FirstChoice();
        tempIndex_ = e ? e->SerialNo() : 0;
    }
    temporary_ = on;
}

void DadiParmSelect::TempStep(std::int32_t steps) {
    if (!temporary_) {
        tempIndex_ = FindChoice(index_);
        temporary_ = true;
    }
    if (steps > 0) {
        if (NextChoice() == nullptr) NextChoice();
    } else if (steps < 0) {
        if (PrevChoice() == nullptr) PrevChoice();
    }
    DadiElt* e = CurrentChoice();
    tempIndex_ = e ? e->SerialNo() : 0;
}

// ============================================================================ switch, mode

DadiParmSwitchSelect::DadiParmSwitchSelect(DadiElt* a, DadiElt* b, parm_select* switchParm)
    : DadiParmSelect(a), switch_(switchParm), a_(a), b_(b) {
    NoteBindable(b);
}

DadiParmSwitchSelect::~DadiParmSwitchSelect() = default;

std::int32_t DadiParmSwitchSelect::Index() const { return a_ ? a_->OwnerId() : 0; }

DadiElt* DadiParmSwitchSelect::OfferedElement() {
    return switch_ != nullptr && switch_->get_value() != 0 ? b_ : a_;
}

void DadiParmSwitchSelect::Refresh(int id) {
    DadiElt* now = OfferedElement();
    if (now != nullptr && id == now->OwnerId()) Resync();
}

DadiParmModeSelect::DadiParmModeSelect(DadiElt* a, DadiElt* b, DadiElt* c, parm_select* modeParm)
    : DadiParmSelect(a), a_(a), b_(b), c_(c), mode_(modeParm) {
    NoteBindable(b);
    NoteBindable(c);
}

DadiParmModeSelect::~DadiParmModeSelect() = default;

std::int32_t DadiParmModeSelect::Index() const { return a_ ? a_->OwnerId() : 0; }

DadiElt* DadiParmModeSelect::OfferedElement() {
    const std::int32_t mode = mode_ != nullptr ? mode_->get_value() : 0;
    if (mode == 5 || mode == 6) return b_;
    if (mode == 4) return c_;
    return a_;
}

void DadiParmModeSelect::Refresh(int id) {
    DadiElt* now = OfferedElement();
    if (now != nullptr && id == now->OwnerId()) Resync();
}
