// The motorised stage, as far as the signal configuration needs it: the stage object, its
// command entry, and the program-wide stage mode number (the Z mode the imaging technique asks
// of the stage).
//
// There is no stage driver yet: a stage object records the command codes it is given, in order,
// and does nothing else with them. `Cstage` is null unless something (tests) installs one.
#pragma once
#include <cstdint>
#include <vector>

class Stage {
public:
    virtual ~Stage() = default;
    // Hands a command code to the stage.
    virtual void Command(int code);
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
