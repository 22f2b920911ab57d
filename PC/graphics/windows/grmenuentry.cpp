#include "PC/graphics/windows/grmenuentry.h"

#include "System/fatal.h"

namespace {

// Items and the first header are never group headers.
bool IsGroupHeader(const GrMenuEntry& e) { return e.kind != kGrEntryItem && e.root == 0; }

}  // namespace

void PairMenuEntries(GrMenuEntry* table) {
    if (!table) return;
    GrMenuEntry* next = table;
    for (GrMenuEntry* e = table; e->kind != kGrEntryEnd; ++e) {
        while (next->kind != kGrEntryEnd && !IsGroupHeader(*next)) ++next;
        if (e->kind == kGrEntryItem && e->subKind != 0) {
            // The end of the table is no group: an item must not point past it.
            if (next->kind == kGrEntryEnd)
                sys_abort("menu entry table: no group left for a sub-menu");
            e->link = next++;
        } else {
            e->link = nullptr;
        }
    }
}

int MenuGroupSize(const GrMenuEntry* header) {
    int n = 0;
    if (!header || header->kind == kGrEntryEnd) return 0;
    for (const GrMenuEntry* e = header + 1; e->kind == kGrEntryItem; ++e) ++n;
    return n;
}
