#include "PC/hardware/dadiio.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspregs.h"
#include "PC/hardware/dspscan.h"
#include "PC/params/dynparm.h"
#include "PC/params/listclasses.h"
#include "PC/params/parmlist.h"
#include "PC/params/scanstate.h"
#include "System/fatal.h"

namespace {

constexpr int kInputSpace = 256;
constexpr int kOutputSpace = 512;
constexpr int kNamedSpace = 1024;

const char* OrNull(const char* text) { return text != nullptr ? text : "(null)"; }

void SkipSpace(const char*& p) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
}

// Truncated toward zero, kept inside the 32-bit range.
std::int32_t Truncate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// The Z centring of the scan code works on the configuration's Zoffset and Zscan outputs and
// the scanner list's "Z min" and "Z max"; the elements are looked up at each call, so a reload
// needs no new binding. Without a scanner list the limits are the wide ones.
DadiIO* ZElement(int soft) { return dynamic_cast<DadiIO*>(DadiGetElt(soft)); }

double ScannerReal(std::int32_t tag, double missing) {
    parmlist* list = CurrentScannerList();
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    return p != nullptr ? p->AsFloat() : missing;
}

constexpr std::int32_t kTagZMin = 0x600d;
constexpr std::int32_t kTagZMax = 0x600e;

const bool zCenterBound = [] {
    DspZCenterElements e;
    e.available = [] { return ZElement(softZoffset) != nullptr && ZElement(softZscan) != nullptr; };
    e.zOffsetMeasToLSB = [](double volts) {
        return ZElement(softZoffset)->MeasToLSB(Meas(volts, "V"));
    };
    e.zScanLSBFactor = [] { return static_cast<double>(ZElement(softZscan)->LSBFactor()); };
    e.zMin = [] { return ScannerReal(kTagZMin, -1e9); };
    e.zMax = [] { return ScannerReal(kTagZMax, 1e9); };
    SetDspZCenterElements(e);
    return true;
}();

}  // namespace

DadiIO::DadiIO() = default;

DadiIO::DadiIO(const DadiIO& other)
    : DadiElt(other),
      sens_(other.sens_),
      parm_(other.parm_),
      offset_(other.offset_),
      multiplier_(other.multiplier_),
      virtualChannel_(other.virtualChannel_),
      virtualName_(other.virtualName_),
      hasVirtual_(other.hasVirtual_),
      virtualReg_(other.virtualReg_),
      register_(other.register_),
      bits_(other.bits_),
      signed_(other.signed_),
      space_(other.space_),
      dpChannel_(other.dpChannel_),
      virtualSum_(other.virtualSum_),
      in1Mux_(other.in1Mux_),
      savedIn1Mux_(other.savedIn1Mux_),
      savedDPSelector_(other.savedDPSelector_),
      savedRegister_(other.savedRegister_),
      savedVirtualSumMux_(other.savedVirtualSumMux_),
      linearIncrement_(other.linearIncrement_),
      logIncrement_(other.logIncrement_),
      range_(other.range_),
      unitsText_(other.unitsText_),
      raw_(other.raw_),
      rawInt_(other.rawInt_),
      defaultValue_(other.defaultValue_),
      minimumValue_(other.minimumValue_),
      maximumValue_(other.maximumValue_) {
    if (other.extMux_) extMux_ = std::make_unique<MuxTable>(*other.extMux_);
    if (other.savedExtMux_) savedExtMux_ = std::make_unique<MuxTable>(*other.savedExtMux_);
}

DadiIO::~DadiIO() = default;

DadiElt* DadiIO::Clone() { return dadi_mgr.Adopt(std::make_unique<DadiIO>(*this)); }

void DadiIO::EnsureExtMux() {
    if (!extMux_) {
        extMux_ = std::make_unique<MuxTable>();
        extMux_->fill(-1);
    }
    if (!savedExtMux_) {
        savedExtMux_ = std::make_unique<MuxTable>();
        savedExtMux_->fill(-1);
    }
}

// ------------------------------------------------------------------------------ parsing

bool DadiIO::ParseDSPreg(const char* value) {
    const char* p = value;
    SkipSpace(p);
    const char letter = *p;
    if (letter != 'I' && letter != 'O' && letter != 'S')
        DadiError("Bad format, item: %s", "DSPreg");
    ++p;
    SkipSpace(p);
    char word[33];
    DadiReadName(word, p);
    if (letter == 'S') {
        const int number = DspRegisterByName(word);
        if (number == 0) DadiError("Invalid register name: %s", word);
        space_ = kNamedSpace;
        register_ = number;
    } else {
        space_ = letter == 'I' ? kInputSpace : kOutputSpace;
        // The whole word is the number, and it stays inside its space (I 256..511, O 512..1023).
        char* numberEnd = nullptr;
        const long number = std::strtol(word, &numberEnd, 0);
        const long spaceSize =
            letter == 'I' ? kOutputSpace - kInputSpace : kNamedSpace - kOutputSpace;
        if (numberEnd == word || *numberEnd != '\0' || number < 0 || number >= spaceSize)
            DadiError("Bad register #, item: %s", "DSPreg");
        register_ = space_ + static_cast<int>(number);
    }
    SkipSpace(p);
    char* end = nullptr;
    const long bits = std::strtol(p, &end, 10);
    // A bit count without digits would leave the full scale at 1: refused like a missing sign.
    if (end == p || (*end != 's' && *end != 'u')) DadiError("Bad format, item: %s", "DSPreg");
    // Registers are 1 to 32 bits wide; the count sets the full scale (2 to the bits).
    if (bits < 1 || bits > 32) DadiError("Bad bit count, item: %s", "DSPreg");
    bits_ = static_cast<int>(bits);
    signed_ = *end == 's' ? 1 : 0;
    return true;
}

void DadiIO::ParseTndExtMux(const char* value) {
    const char* end = value;
    const char first = value != nullptr ? value[0] : '\0';
    // A lone name or number, or one not followed by exactly a blank, names no mux.
    double n = -1;
    if (first != '\0') n = DadiConstantValue(value, &end);
    const std::int32_t mux = Truncate(n);
    if (end == value || *end != ' ' || mux < 0 || mux > 15)
        DadiError("Bad mux #, item: %s", "TndExtMux");
    const std::int32_t setting = Truncate(DadiConstantValue(end + 1));
    if (setting < 0 || setting > 15) DadiError("Bad mux value, item: %s", "TndExtMux");
    EnsureExtMux();
    (*extMux_)[static_cast<std::size_t>(mux)] = static_cast<std::int16_t>(setting);
}

void DadiIO::ParseVirtual(const char* value) {
    virtualChannel_ = nullptr;
    virtualName_.clear();
    hasVirtual_ = false;
    const char* p = value != nullptr ? value : "";
    char word[33];
    DadiReadName(word, p);
    if (word[0] == '\0') DadiError("Missing virtual name, item: %s", "Virtual");
    virtualName_ = word;
    hasVirtual_ = true;
    virtualReg_ = -1;
    SkipSpace(p);
    if (*p != '\0') {
        virtualReg_ = Truncate(DadiConstantValue(p));
        if (virtualReg_ < 0) DadiError("Bad virtual register #, item: %s", "Virtual");
    }
}

bool DadiIO::ParseItem(int item, const char* value) {
    if (DadiElt::ParseItem(item, value)) return true;
    switch (item) {
    case itemRange:
    case itemGain:
        if (item == itemRange && HasParm(itemGain))
            DadiError("Repeated item %s in description for %s", "Gain", "Range");
        if (item == itemGain && HasParm(itemRange))
            DadiError("Repeated item %s in description for %s", "Range", "Gain");
        range_ = Meas(value != nullptr ? value : "");
        unitsText_ = range_.Format("%U");
        return true;
    case itemDefaultValue: defaultValue_ = DadiConstantValue(value); return true;
    case itemMinimumValue: minimumValue_ = DadiConstantValue(value); return true;
    case itemMaximumValue: maximumValue_ = DadiConstantValue(value); return true;
    case itemLinearIncrement: linearIncrement_ = DadiConstantValue(value); return true;
    case itemLogIncrement: logIncrement_ = DadiConstantValue(value); return true;
    case itemMultiplier:
    case itemOffset: {
        auto* io = dynamic_cast<DadiIO*>(DadiFindDescription(value));
        if (io == nullptr) DadiError("Bad format, item: %s", DadiKeywordName(item));
        (item == itemOffset ? offset_ : multiplier_) = io;
        return true;
    }
    case itemSoftSensitivity: {
        auto* sens = dynamic_cast<DadiSoftSens*>(DadiFindDescription(value));
        if (sens == nullptr) DadiError("Bad format, item: %s", "SoftSensitivity");
        sens_ = sens;
        return true;
    }
    case itemDSPreg: return ParseDSPreg(value != nullptr ? value : "");
    case itemIn1Mux: {
        const std::int32_t mux = Truncate(DadiConstantValue(value));
        if (mux < 0 || mux > 3) DadiError("Bad format, item: %s", "In1Mux");
        in1Mux_ = mux;
        return true;
    }
    case itemTndExtMux: ParseTndExtMux(value); return true;
    case itemVirtual: ParseVirtual(value); return true;
    case itemVirtualSum: {
        const std::int32_t mux = Truncate(DadiConstantValue(value));
        if (mux < 0 || mux > 15) DadiError("Bad mux #, item: %s", "VirtualSum");
        virtualSum_ = mux;
        return true;
    }
    default: return false;  // remembered as present only
    }
}

// ----------------------------------------------------------------------------- resolving

void DadiIO::InheritFrom(DadiIO* source) {
    if (source == nullptr) return;
    if (!HasParm(itemOffset) && source->HasParm(itemOffset)) {
        offset_ = source->offset_;
        SetParm(itemOffset);
    }
    if (!HasParm(itemMultiplier) && source->HasParm(itemMultiplier)) {
        multiplier_ = source->multiplier_;
        SetParm(itemMultiplier);
    }
    if (!HasParm(itemRange)) {
        if (!HasParm(itemGain)) {
            unitsText_ = source->unitsText_;
            SetParm(itemGain, source->HasParm(itemGain));
        }
        if (!HasParm(itemGain)) SetParm(itemRange, source->HasParm(itemRange));
        range_ = range_ * source->range_;
    }
    if (source->HasParm(itemSoftSensitivity) && !HasParm(itemSoftSensitivity)) {
        sens_ = source->sens_;
        SetParm(itemSoftSensitivity);
    }
    const struct {
        int item;
        double DadiIO::*field;
    } values[] = {{itemDefaultValue, &DadiIO::defaultValue_},
                  {itemMinimumValue, &DadiIO::minimumValue_},
                  {itemMaximumValue, &DadiIO::maximumValue_},
                  {itemLinearIncrement, &DadiIO::linearIncrement_},
                  {itemLogIncrement, &DadiIO::logIncrement_}};
    for (const auto& v : values) {
        if (HasParm(v.item)) continue;
        this->*v.field = source->*v.field;
        SetParm(v.item, source->HasParm(v.item));
    }
    // The register part: a description that gives it itself must not also inherit it, unless
    // it borrows a virtual channel.
    for (int item : {itemDSPreg, itemIn1Mux, itemVirtualSum, itemTndExtMux}) {
        if (!source->HasParm(item)) continue;
        if (HasParm(item) && !HasParm(itemVirtual))
            DadiError("Repeated item %s in description for %s", DadiKeywordName(item),
                      OrNull(DisplayName()));
        switch (item) {
        case itemDSPreg:
            register_ = source->register_;
            space_ = source->space_;
            bits_ = source->bits_;
            signed_ = source->signed_;
            break;
        case itemIn1Mux: in1Mux_ = source->in1Mux_; break;
        case itemVirtualSum: virtualSum_ = source->virtualSum_; break;
        default:
            EnsureExtMux();
            if (source->extMux_)
                for (std::size_t i = 0; i < 16; ++i)
                    if ((*source->extMux_)[i] != -1) (*extMux_)[i] = (*source->extMux_)[i];
            break;
        }
        SetParm(item);
    }
}

void DadiIO::Resolve() {
    if (HasParm(itemVirtual)) {
        // A virtual user takes its ranges and limits from the channel type, its registers only
        // when it is selected.
        DadiVirtualIter channels(this, 0);
        DadiElt* channel = channels.Current();
        if (channel == nullptr)
            sys_abort("DadiIO::ResolveElt: couldn't find any matching virtual items");
        DadiElt* source = channel->Connection() != nullptr ? channel->Connection() : channel;
        InheritFrom(dynamic_cast<DadiIO*>(source));
        ClearRegs();
    }
    DadiElt::Resolve();
    if (offset_) offset_->ResolveOnce();
    if (multiplier_) multiplier_->ResolveOnce();
    if (auto* target = dynamic_cast<DadiIO*>(Connection())) {
        if (HasClass(classVirtual)) {
            if (!HasParm(itemIn1Mux) && target->HasParm(itemIn1Mux)) {
                in1Mux_ = target->in1Mux_;
                SetParm(itemIn1Mux);
            }
            if (!HasParm(itemVirtualSum) && target->HasParm(itemVirtualSum)) {
                virtualSum_ = target->virtualSum_;
                SetParm(itemVirtualSum);
            }
            if (!HasParm(itemTndExtMux) && target->HasParm(itemTndExtMux) && target->extMux_) {
                EnsureExtMux();
                for (std::size_t i = 0; i < 16; ++i)
                    if ((*target->extMux_)[i] != -1) (*extMux_)[i] = (*target->extMux_)[i];
                SetParm(itemTndExtMux);
            }
        } else {
            InheritFrom(target);
        }
    }
    // The initial value, on this element only.
    const double lsb = MeasToLSB(Meas(defaultValue_, range_.GetUnits()));
    raw_ = LSBFactor() * lsb;
    rawInt_ = Truncate(raw_);
}

void DadiIO::Bind() {
    DadiElt::Bind();
    if (DadiGroup* owner = OwnerGroup()) {
        if (offset_) offset_ = dynamic_cast<DadiIO*>(owner->FindCopy(offset_));
        if (multiplier_) multiplier_ = dynamic_cast<DadiIO*>(owner->FindCopy(multiplier_));
    }
}

// ---------------------------------------------------------------------------- conversion

int DadiIO::LSBFactor() {
    if (!signed_) return 1;
    const int rangeSign = range_.Value() >= 0 ? 1 : -1;
    const int sensSign = sens_ != nullptr ? sens_->Sign() : 1;
    return rangeSign * sensSign;
}

double DadiIO::FullScale() { return std::ldexp(1.0, bits_); }

bool DadiIO::OffsetActive() { return offset_ != nullptr && offset_->ModeHolds(); }

bool DadiIO::MultiplierActive() { return multiplier_ != nullptr && multiplier_->ModeHolds(); }

Meas DadiIO::GetSens() {
    if (MultiplierActive()) return multiplier_->GetMeas().Abs();
    return range_.Abs();
}

double DadiIO::MeasToLSB(const Meas& m) {
    const Meas sens = GetSens();
    // A zero sensitivity has no LSB value: 0 rather than an infinite count.
    if (sens.Value() == 0) return 0;
    const double fs = FullScale();
    if (HasFlag(flagAmplEntry)) {
        const double ratio = (m / (sens * 0.5)).Value();
        return std::sqrt(ratio) * fs * 0.5;
    }
    double lsb = ((m * fs) / sens).Value();
    if (HasFlag(flag56000ClockEntry)) lsb -= 1;
    return lsb;
}

Meas DadiIO::LSBToMeas(double lsb) {
    const Meas sens = GetSens();
    const double fs = FullScale();
    if (HasFlag(flagAmplEntry)) {
        const double r = lsb / (fs * 0.5);
        return sens * 0.5 * (r * r);
    }
    if (HasFlag(flag56000ClockEntry)) lsb += 1;
    return sens * lsb / fs;
}

void DadiIO::StoreRaw(double raw) {
    const std::int32_t whole = Truncate(raw);
    // The Connect chain is free of circles once resolved; the bound keeps an unresolved one
    // from looping.
    std::size_t steps = dadi_mgr.ElementCount() + 1;
    for (DadiIO* e = this; e != nullptr && steps-- > 0;
         e = dynamic_cast<DadiIO*>(e->Connection())) {
        e->raw_ = raw;
        e->rawInt_ = whole;
    }
}

void DadiIO::StoreRawInt(std::int32_t raw) {
    std::size_t steps = dadi_mgr.ElementCount() + 1;
    for (DadiIO* e = this; e != nullptr && steps-- > 0;
         e = dynamic_cast<DadiIO*>(e->Connection())) {
        e->raw_ = raw;
        e->rawInt_ = raw;
    }
}

Meas DadiIO::GetScaledMeas() { return GetMeas() * SensParmMeas(); }

// ------------------------------------------------------------------------ setting values

void DadiIO::Set(const Meas& m) { SetLSB(std::floor(MeasToLSB(m) + 0.5)); }

void DadiIO::SetValue(double value) { Set(Meas(value, range_.GetUnits())); }

void DadiIO::SetLSB(double lsb) {
    const double raw = LSBFactor() * lsb;
    StoreRaw(raw);
    WriteRegWide(register_, raw, false);
}

void DadiIO::SetLSBint(std::int32_t n) {
    const std::int32_t raw = LSBFactor() * n;
    StoreRawInt(raw);
    WriteReg(register_, raw, false);
}

Meas DadiIO::GetCurrent() {
    if (parm_ == nullptr) return GetMeas();
    Meas m;
    parm_->Get(m, 1);
    return m;
}

Meas DadiIO::GetCurrentScaled() {
    if (parm_ == nullptr) return GetScaledMeas();
    Meas m;
    parm_->Get(m, 2);
    return m;
}

double DadiIO::CurrentValue() { return MeasToLSB(GetCurrent()); }

void DadiIO::UpdateParm() {
    if (parm_ != nullptr) parm_->Set(GetMeas(), 1);
}

// ---------------------------------------------------------------------------------- ramps

void DadiIO::RampLSB(double target, double rate) {
    const double raw = LSBFactor() * target;
    StoreRaw(raw);
    DspRampRegister(register_, Truncate(raw), rate);
}

void DadiIO::RampValue(double target, double rate) {
    const std::uint32_t word = DspSync();
    RampLSB(target, rate);
    DspCmd13();
    DspCmd22(word);
}

void DadiIO::RampLSBHalted(double target, double rate) {
    const std::uint32_t word = DspSync();
    DspHaltScan();
    RampLSB(target, rate);
    DspCmd13();
    DspCmd22(word);
}

void DadiIO::Ramp(double value, double rate) {
    RampLSB(MeasToLSB(Meas(value, range_.GetUnits())), MeasToLSB(Meas(rate, range_.GetUnits())));
}

void DadiIO::RampSynced(double value, double rate) {
    RampValue(MeasToLSB(Meas(value, range_.GetUnits())), MeasToLSB(Meas(rate, range_.GetUnits())));
}

void DadiIO::RampHalted(double value, double rate) {
    RampLSBHalted(MeasToLSB(Meas(value, range_.GetUnits())),
                  MeasToLSB(Meas(rate, range_.GetUnits())));
}

// ------------------------------------------------------------------------------ registers

int DadiIO::DPBufferOffset() const {
    return dpChannel_ >= 0 && dpChannel_ <= 2 ? dpChannel_ * 2048 : 0;
}

void DadiIO::WriteReg(int reg, std::int32_t value, bool inSequence) {
    if (inSequence)
        DspSeqAddWrite(769, reg, value);
    else
        DspWriteRegisterSeq(reg, value);
}

void DadiIO::WriteRegWide(int reg, double value, bool inSequence) {
    if (inSequence)
        DspSeqAddWriteReal(769, reg, value);
    else
        DspWriteRegisterWide(reg, value);
}

void DadiIO::AssertTndExtMux() {
    if (!extMux_ || !savedExtMux_) sys_abort("DadiIO::AssertTndExtMux: TndExtMux doesn't exist!");
}

void DadiIO::ClearRegs() {
    register_ = 0;
    SetParm(itemDSPreg, false);
    in1Mux_ = -1;
    SetParm(itemIn1Mux, false);
    extMux_.reset();
    savedExtMux_.reset();
    SetParm(itemTndExtMux, false);
}

void DadiIO::CopyRegs(DadiIO* source) {
    ClearRegs();
    if (source == nullptr) return;
    if (source->HasParm(itemDSPreg)) {
        register_ = source->register_;
        space_ = source->space_;
    }
    bits_ = source->bits_;
    signed_ = source->signed_;
    if (source->HasParm(itemIn1Mux)) in1Mux_ = source->in1Mux_;
    if (source->HasParm(itemTndExtMux) && source->extMux_) {
        EnsureExtMux();
        *extMux_ = *source->extMux_;
    }
}

// ---------------------------------------------------------------- sensitivity, parameters

Meas DadiIO::SoftSensMeas() { return sens_ != nullptr ? sens_->Value() : Meas(1.0); }

void DadiIO::SoftSensUpdate() {
    if (sens_ != nullptr) sens_->ApplyNow();
}

void DadiIO::SetParm(ParmValue* p) {
    // One parameter per element: the link list the mode update reads holds just it.
    parm_ = p;
    links_.clear();
    if (p != nullptr) BindParm(p);
}

void DadiIO::SetSensParm(ParmValue* p) {
    if (sens_ != nullptr) sens_->SetParm(p);
}

ParmValue* DadiIO::SensParm() const { return sens_ != nullptr ? sens_->Parm() : nullptr; }

Meas DadiIO::SensParmMeas() {
    ParmValue* p = SensParm();
    if (p == nullptr) return Meas(1.0);
    Meas m;
    p->Get(m, 1);
    return m;
}

Meas DadiIO::GetSensRange() { return GetSens() * SensParmMeas().Abs(); }

Meas DadiIO::SensPerLSB() { return Meas(GetSens().Value() / FullScale()); }

Meas DadiIO::LSBSens() {
    const Meas value = MultiplierActive() ? multiplier_->GetCurrent() : GetSens();
    return value / Meas(FullScale(), "LSB");
}

double DadiIO::LSBSize() {
    const double sens =
        MultiplierActive() ? multiplier_->GetSens().Value() : std::fabs(range_.Value());
    return sens / FullScale();
}

Meas DadiIO::ParmPhysical() { return SensParmMeas() * LSBSens(); }

double DadiIO::MultiplierRatio() {
    if (!MultiplierActive()) return 1.0;
    return std::fabs(multiplier_->GetCurrent().Value()) / range_.Value();
}

double DadiIO::DefaultPhysical() { return GetSens().Value() * defaultValue_; }

double DadiIO::LinearStep() { return IsBitfield() ? 1.0 : GetSens().Value() * linearIncrement_; }

double DadiIO::LogStep() { return IsBitfield() ? 0.0 : logIncrement_; }

double DadiIO::HalfRange() {
    const double sens = GetSens().Value();
    if (HasParm(itemMaximumValue)) return sens * maximumValue_;
    if (signed_ && Kind() != kindMultiplier) return 0.5 * sens;
    return sens;
}

void DadiIO::SetMinimum(double value) {
    if (HasParm(itemMinimumValue)) minimumValue_ = value;
}

void DadiIO::SetMaximum(double value) {
    if (HasParm(itemMaximumValue)) maximumValue_ = value;
}

bool DadiIO::IsFreqEntry() const { return HasFlag(flagFreqEntry); }

bool DadiIO::IsAmplEntry() const { return HasFlag(flagAmplEntry); }

bool DadiIO::IsBitfield() const { return HasFlag(flagBitfield); }

// ------------------------------------------------------------------------------ sampling

double DadiIO::SampleLSB() { return SampleLSBint(); }

Meas DadiIO::SampleMeas() {
    SampleLSBint();
    return GetMeas();
}

Meas DadiIO::SampleScaled() {
    SampleLSBint();
    return GetScaledMeas();
}

// ------------------------------------------------------------------------------- applying

// ---------------------------------------------------------------------------------- dump

void DadiIO::Dump(std::string& text) {
    DadiElt::Dump(text);
    auto shortLine = [&](const char* label, DadiElt* e) {
        DadiDumpLabel(text, label);
        if (e != nullptr) e->ShortForm(text);
        text += '\n';
    };
    if (HasParm(itemOffset)) shortLine("Offset", offset_);
    if (HasParm(itemMultiplier)) shortLine("Multiplier", multiplier_);
    if (HasParm(itemRange) || HasParm(itemGain)) {
        DadiDumpLabel(text, HasParm(itemRange) ? "Range" : "Gain");
        text += range_.Format("%V %U\n");
    }
    if (HasParm(itemSoftSensitivity)) shortLine("SoftSensitivity", sens_);
    const struct {
        int item;
        double value;
    } numbers[] = {{itemDefaultValue, defaultValue_},
                   {itemMinimumValue, minimumValue_},
                   {itemMaximumValue, maximumValue_},
                   {itemLinearIncrement, linearIncrement_},
                   {itemLogIncrement, logIncrement_}};
    for (const auto& n : numbers) {
        if (!HasParm(n.item)) continue;
        DadiDumpLabel(text, DadiKeywordName(n.item));
        DadiAppendf(text, "%g\n", n.value);
    }
    if (HasParm(itemDSPreg)) {
        DadiDumpLabel(text, "DSPreg");
        const char sign = signed_ ? 's' : 'u';
        if (space_ == kNamedSpace)
            DadiAppendf(text, "S %s %02d%c\n", DspRegisterName(register_), bits_, sign);
        else
            DadiAppendf(text, "%c 0x%02X %02d%c\n", space_ == kInputSpace ? 'I' : 'O',
                        register_ - space_, bits_, sign);
    }
    if (HasParm(itemVirtual)) {
        DadiDumpLabel(text, "Virtual");
        text += virtualName_;
        if (virtualReg_ >= 0) DadiAppendf(text, "(%d)", virtualReg_);
        if (virtualChannel_ != nullptr) {
            text += ": ";
            virtualChannel_->ShortForm(text);
        }
        text += '\n';
    }
    if (HasParm(itemIn1Mux)) {
        DadiDumpLabel(text, "In1Mux");
        DadiAppendf(text, "%d\n", in1Mux_);
    }
    if (HasParm(itemTndExtMux)) {
        DadiDumpLabel(text, "TndExtMux");
        const char* separator = "";
        if (extMux_) {
            for (int i = 0; i < 16; ++i) {
                if ((*extMux_)[static_cast<std::size_t>(i)] == -1) continue;
                DadiAppendf(text, "%s%d=%d", separator, i, (*extMux_)[static_cast<std::size_t>(i)]);
                separator = ", ";
            }
        }
        text += '\n';
    }
    if (HasParm(itemVirtualSum)) {
        DadiDumpLabel(text, "VirtualSum");
        DadiAppendf(text, "%d\n", virtualSum_);
    }
}

// ------------------------------------------------------------------------------- factory
