#include "PC/toolkit/window/layout.h"

#include <algorithm>

#include "PC/toolkit/window/uiwindow.h"
#include "System/debug.h"

LayoutItem::TraceHook LayoutItem::traceHook = nullptr;

#define LAYOUT_TRACE(...)                                              \
    do {                                                               \
        if (LayoutItem::traceHook) LayoutItem::traceHook(__VA_ARGS__); \
    } while (0)

namespace {

// A guard against sweeps that never settle (a flowing item wider than its area).
constexpr int kMaxSweeps = 10000;

UI_WINDOW* FrontWindow() {
    UI_WINDOW* manager = WindowManager();
    return manager ? static_cast<UI_WINDOW*>(manager->First()) : nullptr;
}

bool IsWindow(const UI_OBJECT* object) { return object && object->IsA(ID_WINDOW); }

// Whether the span [lo, hi] starts or ends inside [otherLo, otherHi], or covers it.
bool SpansMeet(int lo, int hi, int otherLo, int otherHi) {
    return (lo >= otherLo && lo <= otherHi) || (hi >= otherLo && hi <= otherHi) ||
           (lo <= otherLo && hi >= otherHi);
}

}  // namespace

int LayoutCellWidth() { return displayObject ? displayObject->cellWidth : 1; }
int LayoutCellHeight() { return displayObject ? displayObject->cellHeight : 1; }

// ---- Child list --------------------------------------------------------------------------------

LayoutItemList::~LayoutItemList() {
    owner_ = nullptr;  // the item is going: only its child items remain to delete
    LayoutItemList::Destroy();
}

void LayoutItemList::Destroy() {
    // The item's window loses its children with its items.
    if (owner_ && owner_->object && IsWindow(owner_->object))
        static_cast<UI_WINDOW*>(owner_->object)->DeleteChildren();
    while (UI_NODE* node = first) {
        Subtract(node);
        auto* item = static_cast<LayoutItem*>(node);
        item->parent = nullptr;
        delete item;
    }
}

// ---- Construction ------------------------------------------------------------------------------

LayoutItem::LayoutItem(int c1, int c2, int w, int h, int f)
    : code1(c1), code2(c2), widthCode(w), heightCode(h), flags(f) {
    const int margin = (flags & LF_NO_MARGINS) ? 0 : 4;
    marginLeft = marginRight = marginTop = marginBottom = margin;
    hSpacing = hSpacingRight = (flags & LF_NO_SPACING) ? 0 : 8;
    vSpacing = vSpacingBottom = (flags & LF_NO_SPACING) ? 0 : 4;
    Reset();
}

LayoutItem::~LayoutItem() {
    if (object) {
        UI_OBJECT* placed = object;
        object = nullptr;
        placed->layout = nullptr;
        if (!placed->parent) delete placed;
    }
    Detach();
    children.Destroy();
}

SpacedLayout::SpacedLayout(int c1, int c2, int w, int h, int f)
    : LayoutItem(c1, c2, w, h, f | LF_NO_MARGINS) {
    if (!(flags & LF_NO_SPACING)) vSpacing = 8;
}

TightLayout::TightLayout(int c1, int c2, int w, int h, int f)
    : LayoutItem(c1, c2, w, h, f | LF_NO_MARGINS) {}

SpacedCenteredColumnLayout::SpacedCenteredColumnLayout(int w, int h, int f)
    : LayoutItem(LP_CENTRE_X, LP_BELOW, w, h, f) {
    if (!(flags & LF_NO_SPACING)) vSpacing = 8;
}

// ---- Working values ----------------------------------------------------------------------------

void LayoutItem::Reset() {
    curCode1 = code1;
    curCode2 = code2;
    width = widthCode;
    height = heightCode;
    for (LayoutItem* c = FirstChild(); c; c = c->Next()) c->Reset();
}

Region LayoutItem::InnerRect() const {
    return Region{0, 0, width - insetLeft - insetRight - 1, height - insetTop - insetBottom - 1};
}

// ---- Pass 1 ------------------------------------------------------------------------------------

void LayoutItem::Frame(int& minWidth, int& minHeight) {
    insetLeft = insetTop = insetRight = insetBottom = 0;
    minWidth = minHeight = 1;
    if (!IsWindow(object)) return;
    auto* window = static_cast<UI_WINDOW*>(object);
    for (UI_NODE* n = window->Support().First(); n; n = n->Next()) {
        auto* part = static_cast<UI_OBJECT*>(n);
        const Region& r = part->relative;
        const auto addFrame = [&] {
            insetLeft += r.left;
            insetTop += r.top;
            insetRight += r.right;
            insetBottom += r.bottom;
        };
        switch (part->NumberID()) {
        case ID_BORDER: addFrame(); break;
        case idGroupBorder: {
            const char* title = static_cast<const char*>(part->Information(I_GET_TEXT, nullptr, 0));
            minWidth = 0;
            if (title && *title && displayObject)
                minWidth = displayObject->TextWidth(title, part->screenID, part->font) +
                           5 * LayoutCellWidth();
            addFrame();
            break;
        }
        case ID_MAXIMIZE_BUTTON:
        case ID_MINIMIZE_BUTTON:
        case ID_SYSTEM_BUTTON: minWidth += r.Width(); break;
        case ID_TITLE:
            insetTop += r.Height();
            minWidth += r.Width();
            break;
        case ID_PULL_DOWN_MENU: insetTop += r.Height(); break;
        default: break;
        }
    }
    if (object->woFlags & OF_BORDER) {
        ++insetLeft;
        ++insetTop;
        ++insetRight;
        ++insetBottom;
    }
}

void LayoutItem::ApplyPass1Code(int code, const Region& area, int& x, int& y,
                                int& sweepCode) const {
    const LayoutItem* p = parent;
    const int pml = p ? p->marginLeft : 0;
    const int pmr = p ? p->marginRight : 0;
    const int pmt = p ? p->marginTop : 0;
    const int pmb = p ? p->marginBottom : 0;
    const LayoutItem* prev = Previous();
    UI_WINDOW* front = p ? nullptr : FrontWindow();
    switch (code) {
    case LP_CENTRE_Y: y = area.top + std::max((area.Height() - height) / 2, pmt); break;
    case LP_CENTRE_X: x = area.left + std::max((area.Width() - width) / 2, pml); break;
    case LP_AFTER:
        if (p)
            x = prev ? prev->region.right + 1 : area.left + pml;
        else
            x = front ? front->screenRegion.right + 1 : area.left;
        break;
    case LP_SAME_LEFT:
        if (p)
            x = prev ? prev->region.left : area.left + pml;
        else
            x = front ? front->screenRegion.left : area.left;
        break;
    case LP_SAME_BOTTOM:
        if (p)
            y = prev ? prev->region.bottom - height + 1 : area.bottom - pmb - height + 1;
        else
            y = front ? front->screenRegion.bottom - height + 1 : area.top;
        break;
    case LP_SAME_TOP:
        if (p)
            y = prev ? prev->region.top : area.top + pmt;
        else
            y = front ? front->screenRegion.top : area.top;
        break;
    case LP_FLOW:
        x = area.left + pml;
        y = area.top + pmt;
        sweepCode = code;
        break;
    case LP_RIGHT:
        x = area.right - pmr - width + 1;
        sweepCode = code;
        break;
    case LP_LEFT:
        x = area.left + pml;
        sweepCode = code;
        break;
    case LP_BOTTOM:
        y = area.bottom - pmb - height + 1;
        sweepCode = code;
        break;
    case LP_BELOW:
    case LP_BELOW_OVERLAPPING:
        y = area.top + pmt;
        sweepCode = code;
        break;
    default: break;
    }
}

Region LayoutItem::Pass1(const Region& area) {
    LAYOUT_TRACE("pass1 %d\n", traceId);
    LAYOUT_TRACE("avail %d %d %d %d\n", area.left, area.top, area.right, area.bottom);
    const LayoutItem* p = parent;
    const int pmr = p ? p->marginRight : 0;
    const int pmb = p ? p->marginBottom : 0;
    const LayoutItem* prev = Previous();
    const int wc = width;
    const int hc = height;

    // 1. Sizes known up front.
    if (wc == LS_OBJECT || hc == LS_OBJECT) {
        if (!object) Debug("no object\n");
        if (wc == LS_OBJECT) width = object ? object->relative.Width() : 0;
        if (hc == LS_OBJECT) height = object ? object->relative.Height() : 0;
    }
    if (wc == LS_PREVIOUS) width = prev ? prev->width : 0;
    if (hc == LS_PREVIOUS) height = prev ? prev->height : 0;

    // 2. The object's own frame.
    int minWidth, minHeight;
    Frame(minWidth, minHeight);

    // 3. Children first when the size depends on them.
    const bool childrenFirst = wc == LS_FIT || hc == LS_FIT || wc == LS_FILL || hc == LS_FILL;
    if (childrenFirst) {
        const Region childArea{
            0, 0, wc == LS_FILL ? area.Width() - 1 - insetLeft - insetRight : minWidth - 1,
            hc == LS_FILL ? area.Height() - 1 - insetTop - insetBottom : minHeight - 1};
        Region extent{0, 0, minWidth - 1, 0};
        LAYOUT_TRACE("children\n");
        for (LayoutItem* c = FirstChild(); c; c = c->Next()) {
            const Region r = c->Pass1(childArea);
            extent.right = std::max(extent.right, r.right + marginRight);
            extent.bottom = std::max(extent.bottom, r.bottom + marginBottom);
        }
        LAYOUT_TRACE("endchild\n");
        LAYOUT_TRACE("childUsed %d %d %d %d\n", extent.left, extent.top, extent.right,
                     extent.bottom);
        if (wc == LS_FIT || wc == LS_FILL) {
            width = extent.Width() + insetLeft + insetRight;
            if (wc == LS_FILL && object) width = std::max(width, object->relative.Width());
        }
        if (hc == LS_FIT || hc == LS_FILL) {
            height = extent.Height() + insetTop + insetBottom;
            if (hc == LS_FILL && object) height = std::max(height, object->relative.Height());
        }
    }

    // 4. The object's size after its children.
    if (wc == LS_STRETCH) width = object ? object->relative.Width() : 0;
    if (hc == LS_STRETCH) height = object ? object->relative.Height() : 0;

    // 5. Position: code2, then code1.
    int x = LP_UNSET;
    int y = LP_UNSET;
    int sweepCode = 0;
    ApplyPass1Code(curCode2, area, x, y, sweepCode);
    ApplyPass1Code(curCode1, area, x, y, sweepCode);
    if (x == LP_UNSET) x = curCode1 > LP_UNSET ? curCode1 : curCode2;
    if (y == LP_UNSET) y = curCode2 > LP_UNSET ? curCode2 : curCode1;
    LAYOUT_TRACE("pre-pos %d %d %d %d, %d\n", x, y, width, height, sweepCode);

    // 6. The rectangle.
    region.left = x + shiftX;
    region.right = region.left + width - 1;
    if (wc == LS_FILL && area.right - pmr > region.right) {
        region.right = area.right - pmr;
        width = region.Width();
    }
    region.top = y + shiftY;
    region.bottom = region.top + height - 1;
    if (hc == LS_FILL && area.bottom - pmb > region.bottom) {
        region.bottom = area.bottom - pmb;
        height = region.Height();
    }

    // 7. Keep clear of the earlier siblings.
    if (sweepCode != 0 && p) {
        const int hs = hSpacing;
        const int vs = vSpacing;
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            bool moved = false;
            for (LayoutItem* s = p->FirstChild(); s && s != this; s = s->Next()) {
                const Region& r = s->region;
                if (sweepCode == LP_FLOW || sweepCode == LP_RIGHT || sweepCode == LP_LEFT) {
                    const bool overlapsV = SpansMeet(region.top, region.bottom, r.top, r.bottom);
                    if (overlapsV && region.left <= r.right + hs + shiftX) {
                        region.left = r.right + hs + 1 + shiftX;
                        region.right = region.left + width - 1;
                        moved = true;
                        if (sweepCode == LP_FLOW && region.right + p->marginRight > area.right) {
                            region.left = x + shiftX;
                            region.right = region.left + width - 1;
                            region.top += height + vs;
                            region.bottom = region.top + height - 1;
                        }
                    }
                } else if (sweepCode == LP_BOTTOM || sweepCode == LP_BELOW) {
                    if (region.top <= r.bottom + vs) {
                        region.top = r.bottom + vs + 1 + shiftY;
                        region.bottom = region.top + height - 1;
                        moved = true;
                    }
                } else if (sweepCode == LP_BELOW_OVERLAPPING) {
                    const bool overlapsH = SpansMeet(region.left, region.right, r.left, r.right);
                    if (overlapsH && region.top <= r.bottom + vs + shiftY) {
                        region.top = r.bottom + vs + 1 + shiftY;
                        region.bottom = region.top + height - 1;
                        moved = true;
                    }
                }
            }
            if (!moved) break;
        }
    }

    // 8. Children not laid out yet.
    if (!childrenFirst && FirstChild()) {
        LAYOUT_TRACE("children 2\n");
        const Region inner = InnerRect();
        for (LayoutItem* c = FirstChild(); c; c = c->Next()) c->Pass1(inner);
        LAYOUT_TRACE("end children 2\n");
    }
    LAYOUT_TRACE("pass1 %d %d %d %d\n", region.left, region.top, region.right, region.bottom);
    return region;
}

Region StackLayout::Pass1(const Region& area) {
    if (curCode1 <= LP_UNSET && (!object || !(object->stateWord & OPT_BORDER))) {
        hSpacing = hSpacingRight = 2 * LayoutCellWidth();
        SetMargins(0);
    }
    return LayoutItem::Pass1(area);
}

// ---- Pass 2 ------------------------------------------------------------------------------------

Region LayoutItem::Pass2(const Region& area) {
    LAYOUT_TRACE("pass2 %d\n", traceId);
    const LayoutItem* p = parent;
    const int pml = p ? p->marginLeft : 0;
    const int pmr = p ? p->marginRight : 0;
    const int pmt = p ? p->marginTop : 0;
    const int pmb = p ? p->marginBottom : 0;
    (void)pml;
    (void)pmt;
    int x = region.left - shiftX;
    int y = region.top - shiftY;

    if (widthCode == LS_FILL) width = area.Width() - x - pmr;
    if (heightCode == LS_FILL) height = area.Height() - y - pmb;
    if (widthCode == LS_STRETCH)
        width = Next() ? Next()->region.left - x : area.right + 1 - x - pmr;
    if (heightCode == LS_STRETCH)
        height = Next() ? Next()->region.top - y : area.bottom + 1 - y - pmb;
    if (widthCode == LS_PREVIOUS && Previous()) width = Previous()->width;
    if (heightCode == LS_PREVIOUS && Previous()) height = Previous()->height;

    for (const int code : {curCode2, curCode1}) {
        switch (code) {
        case LP_CENTRE_Y: y = area.top + (area.Height() - height) / 2; break;
        case LP_CENTRE_X:
            x = area.left + (area.Width() - width) / 2;
            LAYOUT_TRACE("centerX %d %d %d\n", area.Width(), width, x);
            break;
        case LP_RIGHT: x = area.right - width - pmr + 1; break;
        case LP_BOTTOM: y = area.bottom - height - pmb + 1; break;
        default: break;
        }
    }
    region = Region{x + shiftX, y + shiftY, x + shiftX + width - 1, y + shiftY + height - 1};

    if ((curCode1 == LP_RIGHT || curCode1 == LP_BOTTOM) && p) {
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            bool moved = false;
            for (LayoutItem* s = p->FirstChild(); s && s != this; s = s->Next()) {
                if (!s->region.Overlaps(region)) continue;
                if (curCode1 == LP_RIGHT) {
                    region.right = s->region.left - hSpacingRight + shiftX - 1;
                    region.left = region.right - width + 1;
                } else {
                    region.bottom = s->region.top - vSpacingBottom + shiftY - 1;
                    region.top = region.bottom - height + 1;
                }
                moved = true;
            }
            if (!moved) break;
        }
    }

    if (FirstChild()) {
        LAYOUT_TRACE("post children\n");
        const Region inner = InnerRect();
        for (LayoutItem* c = FirstChild(); c; c = c->Next()) c->Pass2(inner);
        LAYOUT_TRACE("end post children\n");
    }
    LAYOUT_TRACE("pass2 %d %d %d %d\n", region.left, region.top, region.right, region.bottom);
    return region;
}

// ---- Layout, Apply, Move, Relayout -------------------------------------------------------------

Region LayoutItem::Layout(const Region& area) {
    Pass1(area);
    Pass2(area);
    Apply(0, 0);
    return result;
}

void LayoutItem::Apply(int originX, int originY) {
    result = Region{region.left + originX, region.top + originY, region.right + originX,
                    region.bottom + originY};
    if (object) object->relative = object->screenRegion = result;
    for (LayoutItem* c = FirstChild(); c; c = c->Next())
        c->Apply(result.left + insetLeft, result.top + insetTop);
}

void LayoutItem::Move(int dx, int dy) {
    region = Region{region.left + dx, region.top + dy, region.right + dx, region.bottom + dy};
    result = Region{result.left + dx, result.top + dy, result.right + dx, result.bottom + dy};
    if (object)
        object->relative = object->screenRegion = result;
    else
        for (LayoutItem* c = FirstChild(); c; c = c->Next()) c->Move(dx, dy);
}

namespace {

// Sends S_CREATE and a redisplay to the nearest objects of the subtree.
void RecreateObjects(LayoutItem* item) {
    for (LayoutItem* c = item->FirstChild(); c; c = c->Next()) {
        if (UI_OBJECT* o = c->Object()) {
            o->Event(UI_EVENT(S_CREATE, 0));
            o->Redisplay();
        } else {
            RecreateObjects(c);
        }
    }
}

}  // namespace

void LayoutItem::Relayout() {
    if (object) {
        object->Relayout();
        return;
    }
    Region area;
    int originX;
    int originY;
    if (parent) {
        area = parent->InnerRect();
        originX = parent->result.left + parent->insetLeft;
        originY = parent->result.top + parent->insetTop;
    } else {
        // A root lays itself out in its own extent and stays at its corner.
        area = Region{0, 0, result.Width() - 1, result.Height() - 1};
        originX = result.left;
        originY = result.top;
    }
    Reset();
    Pass1(area);
    Pass2(area);
    Apply(originX, originY);
    RecreateObjects(this);
}

// ---- Tree --------------------------------------------------------------------------------------

void LayoutItem::Detach() {
    if (!parent) return;
    parent->children.Subtract(this);
    parent = nullptr;
}

UI_WINDOW* LayoutItem::NearestWindow() const {
    for (const LayoutItem* i = this; i; i = i->parent)
        if (IsWindow(i->object)) return static_cast<UI_WINDOW*>(i->object);
    return nullptr;
}

namespace {

// The first object of the item's subtree that the window holds (nearest objects only).
UI_OBJECT* FirstHeldInside(const LayoutItem* item, const UI_WINDOW* window) {
    if (!item) return nullptr;
    if (UI_OBJECT* o = item->Object()) return o->parent == window ? o : nullptr;
    for (const LayoutItem* c = item->FirstChild(); c; c = c->Next())
        if (UI_OBJECT* o = FirstHeldInside(c, window)) return o;
    return nullptr;
}

// The first object the window holds after the item in layout order: the following siblings'
// subtrees, then those of the parent's following siblings, up to the window's item.
UI_OBJECT* FirstHeldAfter(const LayoutItem* item, const UI_WINDOW* window) {
    for (const LayoutItem* i = item; i && i != window->layout; i = i->Parent()) {
        for (const LayoutItem* s = i->Next(); s; s = s->Next())
            if (UI_OBJECT* o = FirstHeldInside(s, window)) return o;
    }
    return nullptr;
}

// Adds every object of the subtree that has no window yet (nearest objects only).
void AddUnparented(UI_WINDOW* window, LayoutItem* item, UI_OBJECT* beforeObject) {
    if (UI_OBJECT* o = item->Object()) {
        if (!o->parent) window->Insert(o, beforeObject);
        return;
    }
    for (LayoutItem* c = item->FirstChild(); c; c = c->Next())
        AddUnparented(window, c, beforeObject);
}

}  // namespace

void LayoutItem::Place(UI_WINDOW* window, LayoutItem* parentItem, LayoutItem* childItem,
                       LayoutItem* beforeItem, UI_OBJECT* object, UI_OBJECT* beforeObject) {
    if (!parentItem && window) parentItem = window->layout;
    if (!childItem && object) childItem = object->layout;

    if (parentItem && childItem && !childItem->parent && childItem != parentItem) {
        if (!beforeItem && beforeObject && beforeObject->layout &&
            beforeObject->layout->parent == parentItem)
            beforeItem = beforeObject->layout;
        if (beforeItem && beforeItem->parent != parentItem) beforeItem = nullptr;
        parentItem->children.Insert(beforeItem, childItem);
        childItem->parent = parentItem;
    }

    if (!window && parentItem) window = parentItem->NearestWindow();
    if (!window) return;

    if (!beforeObject) {
        if (beforeItem) {
            beforeObject = FirstHeldInside(beforeItem, window);
            if (!beforeObject) beforeObject = FirstHeldAfter(beforeItem, window);
        } else if (parentItem) {
            beforeObject = FirstHeldAfter(childItem ? childItem : parentItem, window);
        }
    }

    if (object) {
        if (!object->parent) window->Insert(object, beforeObject);
    } else if (childItem) {
        AddUnparented(window, childItem, beforeObject);
    }
}

LayoutItem* LayoutItem::Add(UI_OBJECT* newObject) {
    Place(nullptr, this, nullptr, nullptr, newObject, nullptr);
    return this;
}

void LayoutItem::Add(UI_OBJECT* newObject, UI_OBJECT* beforeObject, LayoutItem* beforeItem) {
    Place(nullptr, this, nullptr, beforeItem, newObject, beforeObject);
}

void LayoutItem::Add(UI_OBJECT* newObject, LayoutItem* beforeItem) {
    Place(nullptr, this, nullptr, beforeItem, newObject, nullptr);
}

void LayoutItem::AddItem(LayoutItem* item, LayoutItem* beforeItem, UI_OBJECT* beforeObject) {
    Place(nullptr, this, item, beforeItem, nullptr, beforeObject);
}

void LayoutItem::AddItem(LayoutItem* item, UI_OBJECT* beforeObject) {
    Place(nullptr, this, item, nullptr, nullptr, beforeObject);
}

void LayoutItem::AddItem(LayoutItem* item, LayoutItem* beforeItem, UI_OBJECT* newObject,
                         UI_OBJECT* beforeObject) {
    Place(nullptr, this, item, beforeItem, newObject, beforeObject);
}

void LayoutItem::RemoveItem(LayoutItem* item) {
    if (!item) return;
    if (UI_WINDOW* window = NearestWindow()) window->SubtractItem(item);
    if (item->parent == this) item->Detach();
}

void LayoutItem::Subtract(UI_OBJECT* removed) {
    if (!removed) return;
    if (UI_WINDOW* window = NearestWindow()) window->SubtractObject(removed);
    if (removed->layout && removed->layout->parent == this) removed->layout->Detach();
}

void LayoutItem::DeleteChildren() {
    while (LayoutItem* c = FirstChild()) {
        c->Detach();
        delete c;
    }
}

// ---- Debugging ---------------------------------------------------------------------------------

void LayoutItem::Dump() const {
    Debug("%d size %d %d %d %d", traceId, region.left, region.top, width, height);
    if (!FirstChild()) return;
    Debug("child\n");
    for (const LayoutItem* c = FirstChild(); c; c = c->Next()) c->Dump();
    Debug("end\n");
}

// ---- Cascade -----------------------------------------------------------------------------------

namespace {

// One axis of a cascaded window [lo, hi]: past the far edge of the area it moves back before the
// reference instead (end on the reference's far edge less the shift, but not starting after its
// near edge less the shift); then it is pushed inside the area, the near edge winning.
void FitCascadeAxis(int& lo, int& hi, int refLo, int refHi, int shift, int areaLo, int areaHi) {
    const int length = hi - lo + 1;
    if (hi > areaHi) {
        hi = refHi - shift;
        lo = hi - length + 1;
        if (lo > refLo - shift) {
            lo = refLo - shift;
            hi = lo + length - 1;
        }
    }
    if (hi > areaHi) {
        hi = areaHi;
        lo = hi - length + 1;
    }
    if (lo < areaLo) {
        lo = areaLo;
        hi = lo + length - 1;
    }
}

}  // namespace

Region CascadeLayout::Layout(const Region& area) {
    const bool unset = code1 == LP_UNSET;
    if (unset) {
        code1 = LP_SAME_LEFT;
        code2 = LP_SAME_TOP;
        shiftX = 2 * LayoutCellWidth();
        shiftY = LayoutCellHeight() * 12 / 10;
        Reset();
    }
    LayoutItem::Layout(area);
    if (!unset) return result;

    UI_WINDOW* manager = WindowManager();
    if (!reference || !manager || !manager->Holds(reference)) reference = FrontWindow();
    if (!reference) return result;
    shiftY = shiftX;
    const Region& ref = reference->screenRegion;
    int dx = 0;
    int dy = 0;
    if (region.right < ref.right + shiftX) dx = ref.right + shiftX - region.right;
    if (region.bottom < ref.bottom + shiftY) dy = ref.bottom + shiftY - region.bottom;
    Region r{region.left + dx, region.top + dy, region.right + dx, region.bottom + dy};
    FitCascadeAxis(r.left, r.right, ref.left, ref.right, shiftX, area.left, area.right);
    FitCascadeAxis(r.top, r.bottom, ref.top, ref.bottom, shiftY, area.top, area.bottom);
    region = r;
    Apply(0, 0);
    return result;
}
