// The stage's motion control: the target of the exported stage calls (StageMoveTo,
// StageLocateTip). There is no motion control yet: the operations only say so in the debug log;
// `stageMotion` is null unless something (tests) installs one.
#pragma once

class StageMotion {
public:
    virtual ~StageMotion() = default;
    // The modal "Move To (x,y)" window.
    virtual void MoveTo();
    // Moves to the tip and lets the operator focus it; nonzero when the operator moved the tip
    // location by an unsafe distance.
    virtual int LocateTip(bool vision, int a, int b);
};

// The motion-control object (not owned); null without one.
extern StageMotion* stageMotion;
