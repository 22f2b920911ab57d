#include "PC/toolkit/core/uiregion.h"

#include <cstdio>

namespace {
heap* toolkitHeap = nullptr;
}

heap* ToolkitHeap() { return toolkitHeap; }
void SetToolkitHeap(heap* h) { toolkitHeap = h; }

std::string RegionText(const Region& r) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
    return text;
}

RegionElement* UI_REGION_LIST::Append(int screenID, const Region& r) {
    auto* element = new (toolkitHeap) RegionElement(screenID, r);
    UI_NODELIST::Add(element);
    return element;
}

void UI_REGION_LIST::Split(int screenID, const Region& r, bool fallback) {
    RegionElement* element = First();
    while (element) {
        // Pieces appended during the walk are visited later; they never meet r.
        RegionElement* following = element->Next();
        const Region e = element->region;
        if (e.InsideOf(r)) {
            Subtract(element);
            delete element;
        } else if (e.Overlaps(r)) {
            const int owner = element->screenID;
            if (e.top < r.top) Append(owner, Region{e.left, e.top, e.right, r.top - 1});
            if (r.bottom < e.bottom) Append(owner, Region{e.left, r.bottom + 1, e.right, e.bottom});
            const int mtop = std::max(e.top, r.top);
            const int mbottom = std::min(e.bottom, r.bottom);
            if (e.left < r.left) Append(owner, Region{e.left, mtop, r.left - 1, mbottom});
            if (r.right < e.right) Append(owner, Region{r.right + 1, mtop, e.right, mbottom});
            if (!following) following = element->Next();
            Subtract(element);
            delete element;
        }
        element = following;
    }
    if (!first && fallback) Append(screenID, Region{r.left, r.bottom + 10, r.right, r.bottom + 20});
}

void UI_REGION_LIST::DefineOwner(int screenID, const Region& r, int width, int height) {
    if (r.left <= 0 && r.top <= 0 && r.right >= width - 1 && r.bottom >= height - 1) {
        Destroy();
        Append(screenID, Region{0, 0, width - 1, height - 1});
    } else if (!r.IsEmpty()) {
        Split(screenID, r, false);
        Append(screenID, r);
    }
}
