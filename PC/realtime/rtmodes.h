// The real-time mode switches: which live screen is current (image, electrochemistry, scope,
// meter or blank, with a scope screen as the companion of an image screen), the hot keys of each
// mode, the scan list's "Operating mode", the main window's view, the capture start with its
// checks, and the engage and withdraw entry points of the hot keys and the automation exports.
//
// The screens, the engage objects, the device managers and the shell live in layers above this
// one: they are reached through RealtimeModeServices, and each unset service does the least
// (no such screen, no engage object, no view) and says so once in the debug log.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class rtScreen;

struct RealtimeModeServices {
    // The live screens. The makers start nothing: the switch starts the new screen's data.
    std::function<std::unique_ptr<rtScreen>()> makeImageScreen;  // kind 1 (kind 10 with a pot)
    std::function<std::unique_ptr<rtScreen>()> makeScopeScreen;
    // mode 2 camera and small meters, 0 the large meter, 1 the camera alone.
    std::function<std::unique_ptr<rtScreen>(int mode)> makeMeterScreen;
    std::function<std::unique_ptr<rtScreen>()> makeBlankScreen;
    // The configuration: an EC potentiostat; the meter wanted (microscope above 5, not STM,
    // MeterVert defined); a live camera.
    std::function<bool()> ecPotentiostat;
    std::function<bool()> meterWanted;
    std::function<bool()> cameraAvailable;
    std::function<void()> releaseVisionWindow;  // the vision object's side-window notice
    // The scan list's "Operating mode" and every device manager's update.
    std::function<int()> operatingMode;
    std::function<void(int mode)> setOperatingMode;
    std::function<void()> updateAllManagers;
    std::function<void(int view)> setView;  // the main window's view (1 meter, 2 image, 3 scope)
    // The engage object: its run flag, engage (with the height-engage and false-engage options),
    // the real-time withdraw, and the redisplay of the status and value windows.
    std::function<bool()> engageRunning;
    std::function<int(bool heightEngage, bool falseEngage)> engage;
    std::function<void()> withdraw;
    std::function<bool()> heightEngageChosen;  // the scan list's "Height engage" is 1
    std::function<void()> redisplayStatus;
    // Free capture units of the size given on the capture drive "!:\" (-1 unknown).
    std::function<std::int64_t(std::uint64_t bytes)> captureUnitsFree;
    // The keys of the image mode beside Ctrl+C (Ctrl+B, Ctrl+A, Ctrl+M) and of the potentiostat.
    std::function<void()> bindImageKeys;
    std::function<void()> bindPotentiostatKeys;
};
void SetRealtimeModeServices(RealtimeModeServices services);
const RealtimeModeServices& GetRealtimeModeServices();

// The hot keys every switch binds.
constexpr int kKeyEngage = 0x1205;       // Ctrl+E
constexpr int kKeyFalseEngage = 0x21D0;  // Ctrl+Alt+F
constexpr int kKeyWithdraw = 0x1117;     // Ctrl+W
constexpr int kKeyCapture = 0x2E03;      // Ctrl+C

void ShowImageScreen();
void ShowScopeScreen();
void ShowMeterScreen();
// Deletes the current live screen (telling the vision object first when asked) and the
// companion scope screen.
void CloseRealtimeScreen(bool visionNotice = true);
// The companion scope screen beside an image screen, or null.
rtScreen* CompanionScopeScreen();

// Starts a capture on the live screen after its checks; false when none was started.
bool StartRealtimeCapture();

void EngageFromProgram();
void DoFalseEngage();
// Answers the engage object's status word.
int HeightEngage();
void WithdrawFromProgram();
