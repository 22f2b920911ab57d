// The motorised stage, as far as the signal configuration needs it: the stage object, its
// command entry, and the program-wide stage mode number (the Z mode the imaging technique asks
// of the stage).
//
// There is no stage driver yet: a stage object records the command codes it is given, in order,
// and does nothing else with them; its moves do nothing and answer that they did not happen.
// `Cstage` is null unless something (tests) installs one.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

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
};

class Stage {
public:
    static constexpr int kAxisLinks = 4;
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

    // Controller link n (0 to 3), or the default link when slot n is empty or n is outside.
    StageLink* GetAxisLink(int n);
    // Puts a link (not owned; null: empty) into slot n.
    void SetAxisLink(int n, StageLink* link);

private:
    std::vector<int> commands_;
    std::array<StageLink*, kAxisLinks> links_{};
    StageLink defaultLink_;
};

// The stage object (not owned); null without a stage.
extern Stage* Cstage;

// The program-wide stage mode number (0 at start-up).
std::int32_t StageModeNumber();
void SetStageModeNumber(std::int32_t mode);
