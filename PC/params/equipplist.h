// The equipment configuration list: what hardware the instrument has (controller, microscope,
// extender and sensor modules, tip exchanger, host link, stage, robot, optics, air table,
// potentiostat, profiler, cassettes, temperature controller), the scanner file and hardware
// profile in use, and the signal-configuration overrides. Stored as one ".eqp" file in the
// equipment directory (list kind 72, "Equipment list", text form).
//
// `Pequip` is the configuration in force. Nearly every subsystem asks it capability questions;
// the consistency rules (Reconcile), the automatic description and the default file name live
// here too.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "System/filename.h"

// ---- choices of the selections (indices count from 0) ----
// "Controller"
constexpr std::int32_t controllerG1 = 0;
constexpr std::int32_t controllerG3 = 1;
constexpr std::int32_t controllerVARE = 2;
constexpr std::int32_t controllerVAREAD = 3;  // "VARE + A/D"
constexpr std::int32_t controllerG4 = 4;
constexpr std::int32_t controllerG4a = 5;
constexpr std::int32_t controllerG4Emulation = 6;  // "G4/VARE Emulation"
constexpr std::int32_t controllerDiduzodiv = 7;
constexpr std::int32_t controllerDadiVuvi = 8;
constexpr std::int32_t controllerTarvin = 9;
// "Microscope"
constexpr std::int32_t microscopeNone = 0;
constexpr std::int32_t microscopeSTM = 1;
constexpr std::int32_t microscopeAFM = 2;
constexpr std::int32_t microscopeSECPM = 3;
constexpr std::int32_t microscopePolymount = 4;
constexpr std::int32_t microscopeTernSTM = 5;
constexpr std::int32_t microscopeVitrel = 6;
constexpr std::int32_t microscopeClimara = 7;
constexpr std::int32_t microscopeWrenMan = 8;
constexpr std::int32_t microscopeWren = 9;
constexpr std::int32_t microscopeWren1 = 10;
constexpr std::int32_t microscopeLarkR = 11;
constexpr std::int32_t microscopeLark = 12;
constexpr std::int32_t microscopeFinch = 13;
constexpr std::int32_t microscopeHeron = 14;
constexpr std::int32_t microscopeHeron3 = 15;
constexpr std::int32_t microscopeVireo = 16;
constexpr std::int32_t microscopeVireo3 = 17;
constexpr std::int32_t microscopeOrrin3 = 18;
constexpr std::int32_t microscopeSeriesOrrin = 19;
// "Extender"
constexpr std::int32_t extenderNone = 0;
constexpr std::int32_t extenderBasic = 1;
constexpr std::int32_t extenderLattix = 2;
// "Sensor"
constexpr std::int32_t sensorNone = 0;
constexpr std::int32_t sensorVintageSCM = 1;
constexpr std::int32_t sensorSCM = 2;
constexpr std::int32_t sensorThermal = 3;
constexpr std::int32_t sensorMSM = 4;
constexpr std::int32_t sensorKOVA = 5;
constexpr std::int32_t sensorExtKOVA = 6;
constexpr std::int32_t sensorCAFM = 7;
constexpr std::int32_t sensorSSRM = 8;
constexpr std::int32_t sensorHFMFM = 9;
constexpr std::int32_t sensorMSMAndHFMFM = 10;
constexpr std::int32_t sensorCorvPotentio = 11;
constexpr std::int32_t sensorTorsion = 12;
constexpr std::int32_t sensorTRKOVA = 13;
constexpr std::int32_t sensorTRExtKOVA = 14;
constexpr std::int32_t sensorFourPointProbe = 15;
// "Tip Exchange", "Air Table"
constexpr std::int32_t tipExchangeNone = 0;
constexpr std::int32_t tipExchangeBasic = 1;
constexpr std::int32_t airTableNone = 0;
constexpr std::int32_t airTableBasic = 1;
// "SECS"
constexpr std::int32_t secsNone = 0;
constexpr std::int32_t secsSECS = 1;
constexpr std::int32_t secsGemHsms = 2;
constexpr std::int32_t secsGemRs232 = 3;
// "Serial stage"
constexpr std::int32_t serialStageNo = 0;
constexpr std::int32_t serialStageYes = 1;
// "Robot"
constexpr std::int32_t robotNone = 0;
constexpr std::int32_t robotGenmark = 1;
constexpr std::int32_t robotEquipe = 2;
constexpr std::int32_t robotVireoEquipe = 3;
constexpr std::int32_t robotTrackVireoEquipe = 4;
// "Vision"
constexpr std::int32_t visionNone = 0;
constexpr std::int32_t visionFrameGrabber = 1;
// "Zoom System"
constexpr std::int32_t zoomMotorized = 0;
constexpr std::int32_t zoomTwoCamera = 1;
// "EC Pot"
constexpr std::int32_t ecPotNone = 0;
constexpr std::int32_t ecPotBasic = 1;
constexpr std::int32_t ecPotPMECPOT = 2;
constexpr std::int32_t ecPotUniversal = 3;
// "Analog 2"
constexpr std::int32_t analog2UserDefined = 0;
constexpr std::int32_t analog2AttenSwitch = 1;
// "Profiler"
constexpr std::int32_t profilerNone = 0;
constexpr std::int32_t profilerSeriesOrrin = 1;
constexpr std::int32_t profilerDodeMotion = 2;
constexpr std::int32_t profilerStrataStage = 3;
// "Temp Controller"
constexpr std::int32_t tempControllerNone = 0;
constexpr std::int32_t tempControllerLakeShore = 1;
constexpr std::int32_t tempControllerOther = 2;

// The list kind of equipment lists ("Equipment list").
constexpr std::int32_t kListKindEquipment = 72;
// The equipment type of the temperature controller in the serial-port table.
constexpr int kEquipTypeTempController = 21;

// ---- services of other layers ----
// The parameter layer sits below the window toolkit and the hardware layer, so the few services
// this list asks of them are bound at start-up (the core main binds them to SayMessage,
// FindComPortForEquip and the current scanner list). Unbound: the reminder text goes to the
// debug log, no serial port is assigned, and there is no current scanner list. Binding:
//     EquipServiceHooks hooks;
//     hooks.sayMessage = [](const char* title, const char* text) { SayMessage(title, "%s", text); };
//     hooks.findComPortForEquip = &FindComPortForEquip;
//     SetEquipServiceHooks(hooks);
struct EquipServiceHooks {
    // Shows text in the say box with that title (SayMessage(title, "%s", text)).
    void (*sayMessage)(const char* title, const char* text) = nullptr;
    // Shows text in the error box and the debug log (SayError("%s", text)).
    void (*sayError)(const char* text) = nullptr;
    // The port index + 1 assigned to an equipment type, 0 for none (FindComPortForEquip).
    int (*findComPortForEquip)(int equipType) = nullptr;
    // The value of "OptoXY Scanner" of the current scanner list, -1 when there is none (null:
    // read from the current scanner list).
    int (*currentScannerOptoXY)() = nullptr;
};
void SetEquipServiceHooks(const EquipServiceHooks& hooks);
const EquipServiceHooks& GetEquipServiceHooks();

class equip_plist : public parmlist {
public:
    static constexpr std::int32_t kFirstTag = 0x1000;
    static constexpr std::int32_t kLastTag = 0x1017;
    static constexpr int kParmCount = 24;
    static constexpr int kTextLength = 80;        // the text parameters' fixed length
    static constexpr int kDescriptionSize = 128;  // the description buffer (127 + terminator)

    explicit equip_plist(parmlist* parent = nullptr);
    ~equip_plist() override;

    // Builds the 24 parameters, tags 0x1000 to 0x1017 in ascending order.
    void InitParms() override;
    // The equipment directory: "Equipment parameter path" of the system list, relative to the
    // current directory of the current drive.
    void Directory(DirName& out) override;

    // ---- accessors (fatal when the list is not built) ----
    parm_text* description();
    parm_select* controller();
    parm_select* microscope();
    parm_select* extender();
    parm_select* sensor();
    parm_select* tip_exchange();
    parm_select* secs();
    parm_select* serial_stage();
    parm_select* robot();
    parm_select* vision();
    parm_select* zoom_system();
    parm_select* air_table();
    parm_select* ec_pot();
    // Only a bare file name (no directory, no drive) is taken: the file lies in the equipment
    // directory. Another text leaves the value as it was.
    parm_text* scanner_file();
    // Likewise a bare name: the profile lives in the profile directories.
    parm_text* profile_name();
    parm_float* motor_sensitivity();
    parm_text* controller_dadi();
    parm_text* microscope_dadi();
    parm_text* input_dadi();
    parm_text* custom_dadi();
    parm_select* analog_2();
    parm_select* profiler();
    parm_long* number_of_cassettes();
    // Reads tempControllerNone while no serial port is assigned to the temperature controller.
    parm_select* temp_controller();

    // ---- index getters ----
    std::int32_t GetController();
    std::int32_t GetMicroscope();
    std::int32_t GetExtender();
    std::int32_t GetSensor();
    std::int32_t GetECPot();
    std::int32_t GetRobot();
    std::int32_t GetProfiler();
    const char* GetDescription();

    // ---- capability queries ----
    bool HasExtender();
    bool IsLattixExtender();
    bool IsThermalSensor();
    bool IsVintageSCM();
    bool IsSCM();
    bool HasMSM();
    bool HasKOVA();
    bool HasExtKOVA();
    bool IsCAFM();
    bool IsSSRM();
    bool HasHFMFM();
    bool IsMSMAndHFMFM();
    bool IsPotentioSensor();
    bool HasTorsion();
    bool IsTorsion();
    bool IsTorsionKOVA();
    bool IsFourPointProbe();
    bool AlwaysFalseCondition() { return false; }
    bool AlwaysTrueCondition() { return true; }
    bool AlwaysFalseQuery() { return false; }
    bool HasECPot();
    bool IsUniversalPotentiostat();
    bool HasECStm();
    bool HasECAfm();
    bool IsStmCapable();
    bool IsAfmCapable();
    bool IsMicroscopeTypeA();
    bool IsControllerGen4();
    bool IsControllerIV() { return IsControllerGen4(); }
    bool HasOptoXYScanner();
    bool IsMetrologyController();
    bool IsTubeLoopController();
    bool IsClosedLoopController();
    bool IsSmallSampleLattix();
    bool IsPolymount();
    bool IsPolymountTorsion();
    bool IsVitrel();
    bool IsClimara();
    bool IsSECPM();
    bool HasVireoMSMHFMFM();
    bool MicroscopeAtMost5();
    bool MicroscopeAtLeast5();
    bool MicroscopeAtLeast7();
    bool MicroscopeAtLeast8();
    bool MicroscopeAtLeast9();
    bool MicroscopeAtLeast10();
    bool MicroscopeAtLeast11();
    bool MicroscopeAtLeast12();
    bool MicroscopeAtLeast13();
    bool MicroscopeAtLeast14();
    bool MicroscopeAtLeast16();
    bool HasPolarStage();
    bool HasXYStage();
    bool IsWrenMicroscope();
    bool IsLarkMicroscope();
    bool IsOrrinMicroscope();
    bool IsVireoOrOrrin();
    bool AllowsRobot();
    bool AllowsAirTable();
    bool HasSerialStage();
    bool HasTipExchange();
    // A motorised stage: "Microscope" 9 or above.
    bool HasMotorizedStage() { return MicroscopeAtLeast9(); }
    bool HasRobot();
    bool IsGenmarkRobot();
    bool IsEquipeRobot();
    bool IsVireoEquipeRobot();
    bool IsTrackRobot();
    bool HasEquipeRobot();
    bool HasVireoEquipeRobot();
    bool IsSecsLink();
    bool IsGemLink();
    bool HasFrameGrabber();
    bool HasTwoCameraZoom();
    bool HasAirTable();
    bool HasProfiler();
    bool HasOrrinProfiler();
    bool HasAttenSwitch();

    // ---- derived values ----
    // The index of the scanner list's "Scanner type" the configuration needs (0 "None" ...
    // 7 "Dadi Vuvi").
    std::int32_t RequiredScannerType();
    // Fills the description buffer from the configuration and answers it; valid until the next
    // call on this list.
    const char* BuildDescription();
    // "Description" equals the built description, without regard to case.
    bool DescriptionMatches();
    // Sets "Description" to the built text when it does not match; true when it did so.
    bool UpdateDescription();
    // The consistency rules; with "Equip check" "No" nothing happens and the answer is false.
    // Shows the "Reminder" box when a potentiostat choice had to be cleared.
    bool Reconcile(bool autoDescription);
    // The file part of the configuration's default equipment file name ("wrenxt.eqp").
    FileBase DefaultFileName();

    // The full name of the scanner file in the equipment directory; false when "Scanner file" is
    // empty or not a bare file name.
    bool ScannerFilePath(FileName& out);

    // A bare file name: a valid file part with no directory and no drive.
    static bool IsBareFileName(const char* text);

private:
    parm_select* Select(std::int32_t tag);
    std::int32_t Index(std::int32_t tag);

    char descriptionBuffer_[kDescriptionSize] = {};
};

// The equipment configuration in force (owned; replaced by an equipment load, null before the
// start-up builds it).
extern equip_plist* Pequip;
