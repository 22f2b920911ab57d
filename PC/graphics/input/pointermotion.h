// Where scaled pointer motion goes in graphic-mouse mode: the graphic window list moves its
// pointer cursor by it and hands it to the current graphic window. Until that list exists, a
// stand-in takes the motion and says in the debug log that nothing moved.
#pragma once
#include <cstdint>

#include "PC/toolkit/display/inputdevices.h"

// What the graphic window list offers pointer motion (y upward, as in device coordinates).
class GraphicMotionSink {
public:
    GraphicMotionSink() = default;
    GraphicMotionSink(const GraphicMotionSink&) = delete;
    GraphicMotionSink& operator=(const GraphicMotionSink&) = delete;
    virtual ~GraphicMotionSink() = default;

    virtual void MouseMove(std::int32_t dx, std::int32_t dy, std::int32_t buttons) = 0;
};

// The stand-in: moves no cursor and reaches no window; logs each motion it drops (category
// Mouse) and counts them.
class GraphicMotionStandIn final : public GraphicMotionSink {
public:
    void MouseMove(std::int32_t dx, std::int32_t dy, std::int32_t buttons) override;
    int Dropped() const { return dropped_; }

private:
    int dropped_ = 0;
};

// The sink that pointer motion reaches now: the one installed, else a process-wide stand-in.
GraphicMotionSink& CurrentGraphicMotionSink();
// Installs the list (not owned); null goes back to the stand-in.
void SetGraphicMotionSink(GraphicMotionSink* sink);

// A pointer sink for graphic-mouse mode: scales each record in place and hands the whole pixels
// and the buttons to the current graphic motion sink, y turned upward.
class GraphicPointerScaler : public MouseScaler {
public:
    void OnPointerInput(PointerRecord* input) override;
};
