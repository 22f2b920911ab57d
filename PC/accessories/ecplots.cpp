#include "PC/accessories/ecplots.h"

namespace {

parmlist* plotLists[2] = {nullptr, nullptr};

}  // namespace

parmlist* CurrentEcPlotList(int index) {
    return index == 0 || index == 1 ? plotLists[index] : nullptr;
}

void SetCurrentEcPlotLists(parmlist* first, parmlist* second) {
    plotLists[0] = first;
    plotLists[1] = second;
}
