// The motorised stage, as far as the signal configuration needs it: the stage object, its
// command entry, and the program-wide stage mode number (the Z mode the imaging technique asks
// of the stage).
//
// There is no stage driver yet: a stage object records the command codes it is given, in order,
// and does nothing else with them; its moves do nothing and answer that they did not happen.
// `Cstage` is null unless something (tests) installs one.
#pragma once
#include <cstdint>
#include <vector>

class Stage {
public:
    virtual ~Stage() = default;
    // Hands a command code to the stage.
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
    // The codes given so far, oldest first.
    const std::vector<int>& Commands() const { return commands_; }
    void ClearCommands() { commands_.clear(); }

private:
    std::vector<int> commands_;
};

// The stage object (not owned); null without a stage.
extern Stage* Cstage;

// The program-wide stage mode number (0 at start-up).
std::int32_t StageModeNumber();
void SetStageModeNumber(std::int32_t mode);
