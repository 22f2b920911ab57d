#include "PC/params/equipplist.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "PC/params/scanstate.h"
#include "PC/params/systemplist.h"
#include "System/debug.h"
#include "System/fatal.h"

equip_plist* Pequip = nullptr;

// ---- service hooks ----

namespace {

EquipServiceHooks serviceHooks;

void SayReminder(const char* title, const char* text) {
    if (serviceHooks.sayMessage != nullptr) {
        serviceHooks.sayMessage(title, text);
        return;
    }
    Debug("%s: %s", title, text);
}

bool TempControllerPortAssigned() {
    return serviceHooks.findComPortForEquip != nullptr &&
           serviceHooks.findComPortForEquip(kEquipTypeTempController) != 0;
}

}  // namespace

void SetEquipServiceHooks(const EquipServiceHooks& hooks) { serviceHooks = hooks; }
const EquipServiceHooks& GetEquipServiceHooks() { return serviceHooks; }

// ---- the parameters ----

namespace {

enum : std::int32_t {
    tagDescription = 0x1000,
    tagController,
    tagMicroscope,
    tagExtender,
    tagSensor,
    tagTipExchange,
    tagSecs,
    tagSerialStage,
    tagRobot,
    tagVision,
    tagZoomSystem,
    tagAirTable,
    tagEcPot,
    tagScannerFile,
    tagProfileName,
    tagMotorSensitivity,
    tagControllerDadi,
    tagMicroscopeDadi,
    tagInputDadi,
    tagCustomDadi,
    tagAnalog2,
    tagProfiler,
    tagNumberOfCassettes,
    tagTempController,
};
static_assert(tagTempController == equip_plist::kLastTag);

const char* const controllerItems[] = {
    "G1",        "G3",        "VARE",   "VARE + A/D", "G4", "G4a", "G4/VARE Emulation",
    "Diduzodiv", "Dadi Vuvi", "Tarvin", nullptr};
const char* const microscopeItems[] = {
    "None",    "STM",     "AFM",   "SECPM",  "Polymount", "Tern STM",     "Vitrel",
    "Climara", "WrenMan", "Wren",  "Wren1",  "LarkR",     "Lark",         "Finch",
    "Heron",   "Heron3",  "Vireo", "Vireo3", "Orrin3",    "Series Orrin", nullptr};
const char* const extenderItems[] = {"None", "Basic", "Lattix", nullptr};
const char* const sensorItems[] = {
    "None",           "Vintage SCM", "SCM",   "Thermal",     "MSM",          "KOVA",    "Ext. KOVA",
    "C-AFM",          "SSRM",        "HFMFM", "MSM & HFMFM", "CorvPotentio", "Torsion", "TR + KOVA",
    "TR + Ext. KOVA", "4 Pt Probe",  nullptr};
const char* const tipExchangeItems[] = {"None", "Basic", nullptr};
const char* const secsItems[] = {"None", "SECS", "GEM/HSMS", "GEM/RS232", nullptr};
const char* const serialStageItems[] = {"No", "Yes", nullptr};
const char* const robotItems[] = {"None", "Genmark", "Equipe", "Vireo Equipe", "Track Vireo Equipe",
                                  nullptr};
const char* const visionItems[] = {"None", "FrameGrabber", nullptr};
const char* const zoomItems[] = {"Motorized", "2-Camera", nullptr};
const char* const airTableItems[] = {"None", "Basic", nullptr};
const char* const ecPotItems[] = {"None", "Basic", "PMECPOT", "Universal", nullptr};
const char* const analog2Items[] = {"User defined", "Atten switch", nullptr};
const char* const profilerItems[] = {"None", "Series Orrin", "DodeMotion", "StrataStage", nullptr};
const char* const tempControllerItems[] = {"None", "LakeShore", "Other", nullptr};

void Name(parm& p, const char* text) {
    p.SetLabelText(text);
    p.UseLabelAsTag();
}

class EquipSelect : public parm_select {
public:
    EquipSelect(pi_list* list, const char* text, const char* const* items, std::int32_t initial)
        : parm_select(list) {
        Name(*this, text);
        SetItems(items);
        index_ = initial;
        tempIndex_ = initial;
    }
};

class EquipText : public parm_text {
public:
    EquipText(pi_list* list, const char* text, const char* initial = nullptr)
        : parm_text(list, equip_plist::kTextLength) {
        Name(*this, text);
        if (initial != nullptr) {
            std::strncpy(buffer_, initial, static_cast<std::size_t>(length_));
            buffer_[length_] = '\0';
        }
    }
};

// A text that names a file in a fixed directory: it only ever holds a bare file name (or
// nothing), so that a name read from a file cannot reach outside that directory.
class EquipBareNameText : public EquipText {
public:
    using EquipText::EquipText;

    void SetText(const char* text) override {
        Guarded([&] { EquipText::SetText(text); });
    }
    void Accept(const char* text) override {
        Guarded([&] { EquipText::Accept(text); });
    }
    void ReadValue(const char*& cursor) override {
        Guarded([&] { EquipText::ReadValue(cursor); });
    }
    bool RestoreState(const char*& cursor, const char* end) override {
        bool ok = false;
        Guarded([&] { ok = EquipText::RestoreState(cursor, end); });
        return ok;
    }

private:
    template <typename F>
    void Guarded(F&& change) {
        const std::string before = buffer_;
        change();
        if (buffer_[0] == '\0' || equip_plist::IsBareFileName(buffer_)) return;
        Debug("Equipment list: \"%s\" refused for %s: not a bare file name\n", buffer_, Label());
        std::memcpy(buffer_, before.c_str(), before.size() + 1);
    }
};

class MotorSensitivityParm : public parm_float {
public:
    explicit MotorSensitivityParm(pi_list* list) : parm_float(list) {
        Name(*this, "Motor sensitivity");
        value_ = 26.0f;
        temp_ = 26.0f;
        min_ = 1.0f;
        max_ = 1000.0f;
        rate_ = 0.1f;
        stepDivisor_ = 1;
        unitsA_ = 6;
        unitsB_ = 6;
    }
};

class NumberOfCassettesParm : public parm_long {
public:
    explicit NumberOfCassettesParm(pi_list* list) : parm_long(list) {
        Name(*this, "Number of Cassettes");
        value_ = 1;
        temp_ = 1;
        min_ = 1;
        max_ = 6;
        increment_ = 1;
        minStep_ = 1;
        quantum_ = 1;
    }
};

// Answers its choice only while a serial port is assigned to the temperature controller.
class TempControllerParm : public EquipSelect {
public:
    explicit TempControllerParm(pi_list* list)
        : EquipSelect(list, "Temp Controller", tempControllerItems, tempControllerNone) {}
    std::int32_t get_value() override {
        return TempControllerPortAssigned() ? EquipSelect::get_value() : tempControllerNone;
    }
};

void Append(char* buffer, std::size_t size, const char* text) {
    const std::size_t used = std::strlen(buffer);
    if (used + 1 >= size) return;
    std::strncat(buffer, text, size - used - 1);
}

}  // namespace

// ---- the list ----

equip_plist::equip_plist(parmlist* parent) : parmlist(parent) { SetKind(kListKindEquipment); }

equip_plist::~equip_plist() = default;

void equip_plist::InitParms() {
    parmlist::InitParms();
    auto add = [this](std::int32_t tag, parm* p) { pi_insert(tag, p, false); };
    const Near here(this);
    add(tagDescription, new (here) EquipText(this, "Description"));
    add(tagController, new (here) EquipSelect(this, "Controller", controllerItems, controllerVARE));
    add(tagMicroscope, new (here) EquipSelect(this, "Microscope", microscopeItems, microscopeNone));
    add(tagExtender, new (here) EquipSelect(this, "Extender", extenderItems, extenderNone));
    add(tagSensor, new (here) EquipSelect(this, "Sensor", sensorItems, sensorNone));
    add(tagTipExchange,
        new (here) EquipSelect(this, "Tip Exchange", tipExchangeItems, tipExchangeNone));
    add(tagSecs, new (here) EquipSelect(this, "SECS", secsItems, secsNone));
    add(tagSerialStage,
        new (here) EquipSelect(this, "Serial stage", serialStageItems, serialStageYes));
    add(tagRobot, new (here) EquipSelect(this, "Robot", robotItems, robotNone));
    add(tagVision, new (here) EquipSelect(this, "Vision", visionItems, visionFrameGrabber));
    add(tagZoomSystem, new (here) EquipSelect(this, "Zoom System", zoomItems, zoomMotorized));
    add(tagAirTable, new (here) EquipSelect(this, "Air Table", airTableItems, airTableNone));
    add(tagEcPot, new (here) EquipSelect(this, "EC Pot", ecPotItems, ecPotNone));
    add(tagScannerFile, new (here) EquipBareNameText(this, "Scanner file"));
    add(tagProfileName, new (here) EquipBareNameText(this, "Profile name", "default"));
    add(tagMotorSensitivity, new (here) MotorSensitivityParm(this));
    add(tagControllerDadi, new (here) EquipText(this, "Controller dadi"));
    add(tagMicroscopeDadi, new (here) EquipText(this, "Microscope dadi"));
    add(tagInputDadi, new (here) EquipText(this, "Input dadi"));
    add(tagCustomDadi, new (here) EquipText(this, "Custom dadi"));
    add(tagAnalog2, new (here) EquipSelect(this, "Analog 2", analog2Items, analog2AttenSwitch));
    add(tagProfiler, new (here) EquipSelect(this, "Profiler", profilerItems, profilerNone));
    add(tagNumberOfCassettes, new (here) NumberOfCassettesParm(this));
    add(tagTempController, new (here) TempControllerParm(this));
}

void equip_plist::Directory(DirName& out) {
    out = DirName();
    const char* path = nullptr;
    if (Psystem != nullptr) path = Psystem->equipment_parameter_path()->GetText();
    if (path != nullptr && *path != '\0')
        out.Set(
            path);  // relative texts are taken against the current directory of the current drive
    else
        out = DriveCurrentDir(CurrentDrive());
}

// ---- accessors ----

namespace {

template <typename T>
T* As(parm* p, std::int32_t tag) {
    auto* typed = dynamic_cast<T*>(p);
    if (typed == nullptr)
        sys_abortf("equip_plist: parameter @%08X has the wrong type", static_cast<unsigned>(tag));
    return typed;
}

}  // namespace

parm_select* equip_plist::Select(std::int32_t tag) {
    return As<parm_select>(search(tag, true), tag);
}
std::int32_t equip_plist::Index(std::int32_t tag) { return Select(tag)->get_value(); }

parm_text* equip_plist::description() {
    return As<parm_text>(search(tagDescription, true), tagDescription);
}
parm_select* equip_plist::controller() { return Select(tagController); }
parm_select* equip_plist::microscope() { return Select(tagMicroscope); }
parm_select* equip_plist::extender() { return Select(tagExtender); }
parm_select* equip_plist::sensor() { return Select(tagSensor); }
parm_select* equip_plist::tip_exchange() { return Select(tagTipExchange); }
parm_select* equip_plist::secs() { return Select(tagSecs); }
parm_select* equip_plist::serial_stage() { return Select(tagSerialStage); }
parm_select* equip_plist::robot() { return Select(tagRobot); }
parm_select* equip_plist::vision() { return Select(tagVision); }
parm_select* equip_plist::zoom_system() { return Select(tagZoomSystem); }
parm_select* equip_plist::air_table() { return Select(tagAirTable); }
parm_select* equip_plist::ec_pot() { return Select(tagEcPot); }
parm_text* equip_plist::scanner_file() {
    return As<parm_text>(search(tagScannerFile, true), tagScannerFile);
}
parm_text* equip_plist::profile_name() {
    return As<parm_text>(search(tagProfileName, true), tagProfileName);
}
parm_float* equip_plist::motor_sensitivity() {
    return As<parm_float>(search(tagMotorSensitivity, true), tagMotorSensitivity);
}
parm_text* equip_plist::controller_dadi() {
    return As<parm_text>(search(tagControllerDadi, true), tagControllerDadi);
}
parm_text* equip_plist::microscope_dadi() {
    return As<parm_text>(search(tagMicroscopeDadi, true), tagMicroscopeDadi);
}
parm_text* equip_plist::input_dadi() {
    return As<parm_text>(search(tagInputDadi, true), tagInputDadi);
}
parm_text* equip_plist::custom_dadi() {
    return As<parm_text>(search(tagCustomDadi, true), tagCustomDadi);
}
parm_select* equip_plist::analog_2() { return Select(tagAnalog2); }
parm_select* equip_plist::profiler() { return Select(tagProfiler); }
parm_long* equip_plist::number_of_cassettes() {
    return As<parm_long>(search(tagNumberOfCassettes, true), tagNumberOfCassettes);
}
parm_select* equip_plist::temp_controller() { return Select(tagTempController); }

std::int32_t equip_plist::GetController() { return Index(tagController); }
std::int32_t equip_plist::GetMicroscope() { return Index(tagMicroscope); }
std::int32_t equip_plist::GetExtender() { return Index(tagExtender); }
std::int32_t equip_plist::GetSensor() { return Index(tagSensor); }
std::int32_t equip_plist::GetECPot() { return Index(tagEcPot); }
std::int32_t equip_plist::GetRobot() { return Index(tagRobot); }
std::int32_t equip_plist::GetProfiler() { return Index(tagProfiler); }
const char* equip_plist::GetDescription() { return description()->GetText(); }

// ---- capability queries ----

bool equip_plist::HasExtender() { return GetExtender() > 0; }
bool equip_plist::IsLattixExtender() { return GetExtender() >= 2; }
bool equip_plist::IsThermalSensor() { return GetSensor() == 3; }
bool equip_plist::IsVintageSCM() { return GetSensor() == 1; }
bool equip_plist::IsSCM() { return GetSensor() == 2; }
bool equip_plist::HasMSM() {
    const auto s = GetSensor();
    return s == 4 || s == 10;
}
bool equip_plist::HasKOVA() {
    const auto s = GetSensor();
    return s == 5 || s == 13;
}
bool equip_plist::HasExtKOVA() {
    const auto s = GetSensor();
    return s == 6 || s == 14;
}
bool equip_plist::IsCAFM() { return GetSensor() == 7; }
bool equip_plist::IsSSRM() { return GetSensor() == 8; }
bool equip_plist::HasHFMFM() {
    const auto s = GetSensor();
    return s == 9 || s == 10;
}
bool equip_plist::IsMSMAndHFMFM() { return GetSensor() == 10; }
bool equip_plist::IsPotentioSensor() { return GetSensor() == 11; }
bool equip_plist::HasTorsion() {
    const auto s = GetSensor();
    return s >= 12 && s <= 14;
}
bool equip_plist::IsTorsion() { return GetSensor() == 12; }
bool equip_plist::IsTorsionKOVA() {
    const auto s = GetSensor();
    return s == 13 || s == 14;
}
bool equip_plist::IsFourPointProbe() { return GetSensor() == 15; }
bool equip_plist::HasECPot() { return GetECPot() > 0; }
bool equip_plist::IsUniversalPotentiostat() { return GetECPot() == 3; }
bool equip_plist::HasECStm() { return HasECPot() && IsStmCapable(); }
bool equip_plist::HasECAfm() { return HasECPot() && IsAfmCapable(); }
bool equip_plist::IsStmCapable() { return GetMicroscope() != 2; }
bool equip_plist::IsAfmCapable() {
    const auto m = GetMicroscope();
    return m != 1 && m != 3 && m != 5;
}
bool equip_plist::IsMicroscopeTypeA() {
    const auto m = GetMicroscope();
    return m == 3 || (m >= 4 && m != 5);
}
bool equip_plist::IsControllerGen4() {
    const auto c = GetController();
    return c == 4 || c == 5;
}
bool equip_plist::HasOptoXYScanner() {
    if (!IsControllerGen4()) return false;
    if (serviceHooks.currentScannerOptoXY != nullptr)
        return serviceHooks.currentScannerOptoXY() == 1;
    return ScanListValue(CurrentScannerList(), kTagOptoXYScanner) == 1;
}
bool equip_plist::IsMetrologyController() { return GetController() == 7; }
bool equip_plist::IsTubeLoopController() { return GetController() == 8; }
bool equip_plist::IsClosedLoopController() {
    const auto c = GetController();
    return c == 7 || c == 8;
}
bool equip_plist::IsSmallSampleLattix() { return GetMicroscope() < 5 && GetExtender() >= 2; }
bool equip_plist::IsPolymount() { return GetMicroscope() == 4; }
bool equip_plist::IsPolymountTorsion() { return IsPolymount() && HasTorsion(); }
bool equip_plist::IsVitrel() { return GetMicroscope() == 6; }
bool equip_plist::IsClimara() { return GetMicroscope() == 7; }
bool equip_plist::IsSECPM() { return GetMicroscope() == 3; }
bool equip_plist::HasVireoMSMHFMFM() {
    return GetMicroscope() == 16 && GetController() == 2 && GetExtender() >= 2 && GetSensor() == 10;
}
bool equip_plist::MicroscopeAtMost5() { return GetMicroscope() <= 5; }
bool equip_plist::MicroscopeAtLeast5() { return GetMicroscope() >= 5; }
bool equip_plist::MicroscopeAtLeast7() { return GetMicroscope() >= 7; }
bool equip_plist::MicroscopeAtLeast8() { return GetMicroscope() >= 8; }
bool equip_plist::MicroscopeAtLeast9() { return GetMicroscope() >= 9; }
bool equip_plist::MicroscopeAtLeast10() { return GetMicroscope() >= 10; }
bool equip_plist::MicroscopeAtLeast11() { return GetMicroscope() >= 11; }
bool equip_plist::MicroscopeAtLeast12() { return GetMicroscope() >= 12; }
bool equip_plist::MicroscopeAtLeast13() { return GetMicroscope() >= 13; }
bool equip_plist::MicroscopeAtLeast14() { return GetMicroscope() >= 14; }
bool equip_plist::MicroscopeAtLeast16() { return GetMicroscope() >= 16; }
bool equip_plist::HasPolarStage() { return GetMicroscope() == 11; }
bool equip_plist::HasXYStage() {
    const auto m = GetMicroscope();
    return m >= 9 && m != 11;
}
bool equip_plist::IsWrenMicroscope() {
    const auto m = GetMicroscope();
    return m == 9 || m == 10;
}
bool equip_plist::IsLarkMicroscope() { return GetMicroscope() == 12; }
bool equip_plist::IsOrrinMicroscope() {
    const auto m = GetMicroscope();
    return m == 18 || m == 19;
}
bool equip_plist::IsVireoOrOrrin() {
    const auto m = GetMicroscope();
    return m >= 16 && m <= 19;
}
bool equip_plist::AllowsRobot() {
    const auto m = GetMicroscope();
    return m == 13 || m >= 16;
}
bool equip_plist::AllowsAirTable() {
    const auto m = GetMicroscope();
    return m >= 9 && m <= 17;
}
bool equip_plist::HasSerialStage() {
    return GetMicroscope() > 5 && Index(tagSerialStage) == serialStageYes;
}
bool equip_plist::HasTipExchange() { return Index(tagTipExchange) == tipExchangeBasic; }
bool equip_plist::HasRobot() { return GetRobot() > 0; }
bool equip_plist::IsGenmarkRobot() { return GetRobot() == 1; }
bool equip_plist::IsEquipeRobot() { return GetRobot() == 2; }
bool equip_plist::IsVireoEquipeRobot() { return GetRobot() == 3; }
bool equip_plist::IsTrackRobot() { return GetRobot() == 4; }
bool equip_plist::HasEquipeRobot() {
    const auto r = GetRobot();
    return r >= 2 && r <= 4;
}
bool equip_plist::HasVireoEquipeRobot() {
    const auto r = GetRobot();
    return r == 3 || r == 4;
}
bool equip_plist::IsSecsLink() { return Index(tagSecs) == secsSECS; }
bool equip_plist::IsGemLink() {
    const auto s = Index(tagSecs);
    return s == 2 || s == 3;
}
bool equip_plist::HasFrameGrabber() { return Index(tagVision) == visionFrameGrabber; }
bool equip_plist::HasTwoCameraZoom() { return Index(tagZoomSystem) == zoomTwoCamera; }
bool equip_plist::HasAirTable() { return Index(tagAirTable) == airTableBasic; }
bool equip_plist::HasProfiler() { return GetProfiler() > 0; }
bool equip_plist::HasOrrinProfiler() {
    const auto f = GetProfiler();
    return f == 1 || (GetMicroscope() == 10 && f > 0);
}
bool equip_plist::HasAttenSwitch() { return Index(tagAnalog2) > 0; }

// ---- derived values ----

std::int32_t equip_plist::RequiredScannerType() {
    const auto m = GetMicroscope();
    const auto c = GetController();
    if (m <= 5) return (m == 1 || m == 5) ? 1 : 2;
    if (c == 7) return HasTipExchange() ? 6 : 5;
    if (c == 8) return 7;
    return HasTipExchange() ? 4 : 3;
}

const char* equip_plist::BuildDescription() {
    char* b = descriptionBuffer_;
    const std::size_t size = sizeof descriptionBuffer_;
    b[0] = '\0';
    const auto s = GetSensor();
    const auto x = GetExtender();
    if (s > 0) {
        Append(b, size, sensor()->ItemText(s));
        Append(b, size, " ");
    } else if (x >= 2) {
        Append(b, size, "Lattixed ");
    } else if (x > 0) {
        Append(b, size, "Extended ");
    }
    if (HasTipExchange()) Append(b, size, "TipX ");
    if (GetECPot() > 0 && GetMicroscope() != 3) Append(b, size, "EC ");
    Append(b, size, microscope()->ItemText(GetMicroscope()));
    if (GetController() == 7) Append(b, size, "M");
    return b;
}

bool equip_plist::DescriptionMatches() {
    const char* built = BuildDescription();
    const char* text = GetDescription();
    return strcasecmp(text != nullptr ? text : "", built) == 0;
}

bool equip_plist::UpdateDescription() {
    if (DescriptionMatches()) return false;
    description()->SetText(descriptionBuffer_);
    return true;
}

bool equip_plist::Reconcile(bool autoDescription) {
    if (Psystem != nullptr && Psystem->equip_check()->get_value() == system_plist::kNo)
        return false;

    bool fired = false;
    auto set = [&fired](parm_select* p, std::int32_t value) {
        p->set_value(value);
        fired = true;
    };
    const auto m = [this] { return GetMicroscope(); };
    const auto c = [this] { return GetController(); };
    const auto x = [this] { return GetExtender(); };
    const auto p = [this] { return GetECPot(); };

    if (c() == 7 && m() <= 5) set(controller(), controllerVARE);
    if (c() == 8 && m() <= 5) set(controller(), controllerVARE);
    if ((!IsMicroscopeTypeA() && x() > 0) || c() < 1) set(extender(), extenderNone);
    if (c() == 4 || c() == 5) set(extender(), extenderLattix);
    if (x() == 0) set(sensor(), sensorNone);

    // Potentiostat choices the rest of the configuration cannot drive: cleared, with a reminder.
    std::string reminder = "\n";
    bool remind = false;
    if (c() <= 2 && p() == 3) {
        set(ec_pot(), ecPotNone);
        reminder += "Controller VARe or below does not support Universal Potentiostat\n";
        remind = true;
    }
    if (m() == 3 && p() < 2) {
        set(ec_pot(), ecPotNone);
        reminder += "SECPM needs PMECPOT or Universal Potentiostat\n";
        remind = true;
    }
    if ((m() > 4 || x() > 0) && (p() == 1 || p() == 2)) {
        set(ec_pot(), ecPotNone);
        reminder += "Only Universal Potentiostat works with the selected Microscope/Extender\n";
        remind = true;
    }
    if (remind) SayReminder("Reminder", reminder.c_str());

    if (x() < 2) {
        fired = true;
        if (GetSensor() == sensorTRKOVA) sensor()->set_value(sensorTorsion);
    }
    if (m() < 10 && Index(tagZoomSystem) == zoomTwoCamera) set(zoom_system(), zoomMotorized);
    if (m() < 12 && Index(tagTipExchange) == tipExchangeBasic) set(tip_exchange(), tipExchangeNone);
    if (!AllowsRobot() && GetRobot() > 0) set(robot(), robotNone);
    if (m() < 13 && Index(tagSecs) >= 1 && Index(tagSecs) <= 3) set(secs(), secsNone);
    if (!AllowsAirTable() && Index(tagAirTable) == airTableBasic) set(air_table(), airTableNone);
    if (m() < 9 && GetProfiler() > 0) set(profiler(), profilerNone);
    // Wren heads and extenders always have a serial stage; this alone does not count as a change.
    if ((m() == 9 || m() == 10 || x() > 0) && Index(tagSerialStage) == serialStageNo)
        serial_stage()->set_value(serialStageYes);

    const char* text = GetDescription();
    if (autoDescription || text == nullptr || *text == '\0') return UpdateDescription();
    return fired;
}

FileBase equip_plist::DefaultFileName() {
    static const char* const stems[] = {"unk",    "stm",    "afm",     "secpm",  "pm",
                                        "unk",    "vitrel", "climara", "wrenm",  "wren",
                                        "wren1",  "larkr",  "lark",    "finch",  "heron",
                                        "heron3", "vireo",  "vireo3",  "orrin3", "seriesOrrin"};
    const auto m = GetMicroscope();
    std::string name =
        (m >= 0 && m < static_cast<std::int32_t>(std::size(stems))) ? stems[m] : "unk";
    if (GetController() == 7) name += "m";
    const auto s = GetSensor();
    const auto x = GetExtender();
    if (s == 1 || s == 2)
        name += "c";
    else if (x >= 2)
        name += "v";
    else if (x > 0)
        name += "x";
    if (HasTipExchange()) name += "t";
    if (GetECPot() > 0 && m != 3) name += "ec";
    name += ".eqp";
    return FileBase(name.c_str());
}

bool equip_plist::ScannerFilePath(FileName& out) {
    const char* text = scanner_file()->GetText();
    if (text == nullptr || !IsBareFileName(text)) return false;
    DirName dir;
    Directory(dir);
    out = FileName(dir, FileBase(text));
    return out.IsValid();
}

bool equip_plist::IsBareFileName(const char* text) {
    if (text == nullptr || *text == '\0') return false;
    if (std::strpbrk(text, "\\/:") != nullptr) return false;
    if (std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0) return false;
    const FileBase file(text);
    return file.IsValid() && !file.HasWildcards();
}
