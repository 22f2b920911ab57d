#include "PC/graphics/input/pointermotion.h"

#include <limits>

#include "System/debug.h"

namespace {

GraphicMotionSink* installedSink = nullptr;

}  // namespace

void GraphicMotionStandIn::MouseMove(std::int32_t dx, std::int32_t dy, std::int32_t buttons) {
    ++dropped_;
    Debug(dtMouse, "no graphic window list yet: motion dx:%d dy:%d buttons:%x not delivered\n",
          static_cast<int>(dx), static_cast<int>(dy), static_cast<unsigned>(buttons));
}

GraphicMotionSink& CurrentGraphicMotionSink() {
    static GraphicMotionStandIn standIn;
    return installedSink ? *installedSink : standIn;
}

void SetGraphicMotionSink(GraphicMotionSink* sink) { installedSink = sink; }

void GraphicPointerScaler::OnPointerInput(PointerRecord* input) {
    if (!input) return;
    Scale(*input);
    // Pointer records count y downward, the graphic windows upward (the lowest value has no
    // negative and stays at the far end).
    const std::int32_t dy = input->yMotion == std::numeric_limits<std::int32_t>::min()
                                ? std::numeric_limits<std::int32_t>::max()
                                : -input->yMotion;
    CurrentGraphicMotionSink().MouseMove(input->xMotion, dy, input->rawCode);
}
