// The motorised stage, as far as the rest of the program needs it yet: the stage object with its
// stage list and stage file, its command entry and controller links, and the program-wide stage
// mode number (the Z mode the imaging technique asks of the stage).
//
// The stage object makes the one stage list (PC/plists/stage.h) in its own heap, publishes it in
// `Pstage`, loads it from the stage file at start-up and writes it back at shutdown. There is no
// stage driver yet: no axes, no homing, no moves; the operations that would need one say so in
// the debug log and answer that nothing happened. `Cstage` is null unless something (tests)
// installs a stage.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "PC/core/devicemgr.h"

class stage_plist;

// A controller link of the stage. The base link has no controller behind it: its output word
// reads 0 and a written word goes nowhere (noted once), and both answer 1 (nothing read or
// written); the serial motor-controller link comes with the stage driver.
class StageLink {
public:
    virtual ~StageLink() = default;
    // The link's digital output word; 0 when read from the controller.
    virtual int GetOutputs(std::uint32_t& word);
    // Writes the output word; 0 when sent.
    virtual int SetOutputs(std::uint32_t word);
    // A mode code the stage does not handle itself; -71 ("Unknown stage error") without a
    // controller.
    virtual int SetMode(int code);
};

class Stage : public DeviceMgr {
public:
    static constexpr int kAxisLinks = 4;

    // Makes the stage list in the stage's heap, publishes it in `Pstage` and builds it.
    Stage();
    // Deletes the stage list; `Pstage` is null again.
    ~Stage() override;

    // Loads the stage list from the stage file (fatal "Error reading %s" when it cannot be
    // read) and gives an empty "X format" "%.3hf" on the polar stage, "%.1hf" otherwise, and
    // an empty "Y format", "Optics format" or "SPM format" "%.1hf".
    void startup() override;
    // Saves the positions and the stage file (fatal "Error writing %s" when it cannot be
    // written).
    void shutdown() override;

    // The axes' positions (once the stage is initialized) into the remembered positions, then
    // the stage list into the stage file; true when the file could not be written. With
    // positions not to be saved (mode 6) nothing is written and the answer is false.
    virtual bool SavePositions(int axis, bool valid);
    // Mode codes: 5 saves the positions at shutdown, 6 does not; the stage hands other codes
    // to its default link.
    virtual int SetMode(int code);

    // The stage file, in the list directory: "stage.par" unless a stage model names its own.
    const std::string& StageFile() const { return stageFile_; }
    void SetStageFile(const std::string& name) { stageFile_ = name; }
    stage_plist* List() const { return list_.get(); }

    // Hands a command code (the technique's stage mode number) to the stage.
    virtual void Command(int code);

    // Moves to the load (1) or unload (2) position; nonzero is an error told by ErrorText.
    virtual int LoadUnload(int which);
    // The text of the last error.
    virtual const char* ErrorText();
    // Moves to the stored tip-replace point (ask: offer the move first when far from it).
    virtual void MoveToTipReplacePosition(int ask);
    // Moves axis 2 to the tip-replace height; false when it did not.
    virtual bool TipReplaceZMove();
    virtual void TipReplaceSetup();
    // Lifts axis 7 by the distance (0: 2.5), never more than 2.5 in all since its last reset.
    virtual void LiftForTipFocus(double distance);
    virtual void MoveToTipFocus();
    // The laser sum signal reaches the stage's threshold.
    virtual bool LaserSignalGood();

    // The readiness query (-3: the stage has been initialised). Without a stage driver nothing
    // is ever initialised: false.
    virtual bool Ready(int query);

    // Controller link n (0 to 3), or the default link when slot n is empty or n is outside.
    StageLink* GetAxisLink(int n);
    // Puts a link (not owned; null: empty) into slot n.
    void SetAxisLink(int n, StageLink* link);

private:
    std::unique_ptr<stage_plist> list_;
    std::string stageFile_ = "stage.par";
    bool savePositions_ = true;
    std::array<StageLink*, kAxisLinks> links_{};
    StageLink defaultLink_;
};

// The stage object (not owned); null without a stage.
extern Stage* Cstage;

// Initialises the stage (homing its axes). No stage driver yet: noted once, false answered.
bool StageInitialize();

// The program-wide stage mode number (0 at start-up).
std::int32_t StageModeNumber();
void SetStageModeNumber(std::int32_t mode);
