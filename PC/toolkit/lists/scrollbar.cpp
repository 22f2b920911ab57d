#include "PC/toolkit/lists/scrollbar.h"

#include <algorithm>
#include <cstdlib>

#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/core/uitime.h"
#include "System/processman.h"

int UI_SCROLL_BAR::repeatInterval = kRepeatInterval;

// ---- Events and pictures --------------------------------------------------------------------------

UI_EVENT ScrollSetEvent(int type, const ScrollInfo& info) {
    UI_EVENT e(type, 0);
    e.data.words[0] = info.current;
    e.data.words[1] = info.minimum;
    e.data.words[2] = info.maximum;
    e.data.words[3] = info.showing;
    e.data.words[4] = info.delta;
    return e;
}

UI_EVENT ScrollStepEvent(int type, int step) {
    UI_EVENT e(type, 0);
    e.data.words[4] = step;
    return e;
}

ScrollInfo ScrollInfoOf(const UI_EVENT& event) {
    return ScrollInfo{event.Word(0), event.Word(1), event.Word(2), event.Word(3), event.Word(4)};
}

namespace {

constexpr std::int8_t X = 0;   // black
constexpr std::int8_t o = -1;  // the background (0xFF)

}  // namespace

const std::int8_t upArrowBitmap[49] = {
    o, o, o, X, o, o, o, o, o, X, X, X, o, o, o, X, X, X, X, X, o, X, X, X, X,
    X, X, X, o, o, X, X, X, o, o, o, o, X, X, X, o, o, o, o, X, X, X, o, o,
};
const std::int8_t downArrowBitmap[49] = {
    o, o, X, X, X, o, o, o, o, X, X, X, o, o, o, o, X, X, X, o, o, X, X, X, X,
    X, X, X, o, X, X, X, X, X, o, o, o, X, X, X, o, o, o, o, o, X, o, o, o,
};
const std::int8_t leftArrowBitmap[49] = {
    o, o, o, X, o, o, o, o, o, X, X, o, o, o, o, X, X, X, X, X, X, X, X, X, X,
    X, X, X, o, X, X, X, X, X, X, o, o, X, X, o, o, o, o, o, o, X, o, o, o,
};
const std::int8_t rightArrowBitmap[49] = {
    o, o, o, X, o, o, o, o, o, o, X, X, o, o, X, X, X, X, X, X, o, X, X, X, X,
    X, X, X, X, X, X, X, X, X, o, o, o, o, X, X, o, o, o, o, o, X, o, o, o,
};

namespace {

bool GraphicsDisplay() { return displayObject && !displayObject->isText; }

int ThreeQuartersOfACell() { return displayObject ? 3 * displayObject->cellHeight / 4 : 0; }

Region Union(const Region& a, const Region& b) {
    return Region{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

const std::int8_t* ArrowPicture(std::uint16_t part) {
    switch (part) {
    case SBP_UP_ARROW: return upArrowBitmap;
    case SBP_DOWN_ARROW: return downArrowBitmap;
    case SBP_LEFT_ARROW: return leftArrowBitmap;
    case SBP_RIGHT_ARROW: return rightArrowBitmap;
    default: return nullptr;
    }
}

const char* PartGlyph(std::uint16_t part) {
    static const char up[] = {kUpArrowChar, 0};
    static const char down[] = {kDownArrowChar, 0};
    static const char left[] = {kLeftArrowChar, 0};
    static const char right[] = {kRightArrowChar, 0};
    static const char thumb[] = {kThumbChar, 0};
    switch (part) {
    case SBP_UP_ARROW: return up;
    case SBP_DOWN_ARROW: return down;
    case SBP_LEFT_ARROW: return left;
    case SBP_RIGHT_ARROW: return right;
    default: return thumb;
    }
}

}  // namespace

// ---- UI_SCROLL_BUTTON -------------------------------------------------------------------------------

UI_SCROLL_BUTTON::UI_SCROLL_BUTTON(std::uint16_t type)
    : UI_BUTTON(0, 0, 0, nullptr, BTF_STATIC_BITMAP, OF_FILL | OF_BORDER | OF_CENTRED),
      partType(type) {
    if (partType & SBP_ARROWS) woFlags |= OF_SUPPORT;
    depth = 1;
}

void* UI_SCROLL_BUTTON::Information(int request, void* data, std::int16_t typeID) {
    void* answer = UI_BUTTON::Information(request, data, typeID);
    if (request == I_INITIALIZE || request == I_CHANGED_FLAGS) depth = 1;
    return answer;
}

int UI_SCROLL_BUTTON::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_SCROLL_BAR);
    switch (code) {
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: {
        const int answer = UI_OBJECT::Event(event);
        if (IsThumb() && code == S_MOVE) return answer;
        if (!parent) return answer;
        std::uint16_t barFlags = 0;
        parent->Information(I_GET_FLAGS, &barFlags, ID_SCROLL_BAR);
        const Region& bar = parent->screenRegion;
        int w = bar.right - bar.left;
        int h = bar.bottom - bar.top;
        if (GraphicsDisplay()) {
            w -= 2;
            h -= 2;
        }
        const bool vertical = (barFlags & SBF_VERTICAL) != 0;
        const int c = vertical ? w : h;
        Region& s = screenRegion;
        switch (partType) {
        case SBP_UP_ARROW: s.bottom = s.top + std::min(c, h / 3); break;
        case SBP_DOWN_ARROW: s.top = s.bottom - std::min(c, h / 2); break;
        case SBP_LEFT_ARROW: s.right = s.left + std::min(c, w / 3); break;
        case SBP_RIGHT_ARROW: s.left = s.right - std::min(c, w / 2); break;
        default: {
            // A square at the start of the track, no longer than the bar.
            const int across = c;
            const int along = std::min(c, vertical ? h : w);
            const int dx = vertical ? across : along;
            const int dy = vertical ? along : across;
            s = Region{clip.left, clip.top, clip.left + dx, clip.top + dy};
            relative = Region{0, 0, dx, dy};
            break;
        }
        }
        if (parent->woFlags & OF_BORDER) {
            s.Grow();
            if (IsThumb()) relative.Grow();
        }
        return answer;
    }
    case S_INITIALIZE: {
        const int answer = UI_OBJECT::Event(event);
        if (GraphicsDisplay()) {
            DropText();
            if (const std::int8_t* picture = ArrowPicture(partType))
                SetBitmap(kScrollArrowSize, kScrollArrowSize, const_cast<std::int8_t*>(picture));
            else
                SetBitmap(0, 0, nullptr);
        } else {
            AssignText(PartGlyph(partType));
            SetBitmap(0, 0, nullptr);
        }
        if (IsArrow())
            woFlags |= OF_FILL;
        else
            woFlags &= static_cast<std::uint16_t>(~OF_FILL);
        return answer;
    }
    default: return UI_BUTTON::Event(event);
    }
}

// ---- UI_SCROLL_BAR: construction and requests --------------------------------------------------------

UI_SCROLL_BAR::UI_SCROLL_BAR(int left, int top, int width, int height, std::uint16_t flags,
                             std::uint16_t objectFlags)
    : UI_WINDOW(left, top, width, height, objectFlags, 0), scrollFlags(flags) {
    InstallControlHooks();
    UI_SCROLL_BAR::Information(I_INITIALIZE, nullptr, 0);
}

UI_SCROLL_BAR::UI_SCROLL_BAR(int left, int top, int width, int height, const ScrollInfo& record,
                             std::uint16_t flags, std::uint16_t objectFlags,
                             std::uint16_t advancedFlags, UI_USER_FUNCTION function)
    : UI_WINDOW(left, top, width, height, objectFlags, advancedFlags), scrollFlags(flags) {
    InstallControlHooks();
    UI_SCROLL_BAR::Information(I_INITIALIZE, nullptr, 0);
    info = record;
    userFunction = function;
}

UI_SCROLL_BAR::~UI_SCROLL_BAR() {
    if (alive_) *alive_ = false;
    // A thumb drag of this bar ends with the bar, without a step.
    if (auto* drag = dynamic_cast<ThumbDrag*>(DragObject()); drag && drag->bar == this) {
        SetDragObject(nullptr);
        delete drag;
    }
}

void* UI_SCROLL_BAR::Information(int request, void* data, std::int16_t typeID) {
    if (typeID == 0) typeID = ID_SCROLL_BAR;
    switch (request) {
    case I_INITIALIZE:
    case I_CHANGED_FLAGS: {
        if (request == I_INITIALIZE) {
            if (woFlags & OF_SUPPORT) woAdvancedFlags |= AF_NEVER_CURRENT;
            if (scrollFlags & (SBF_CORNER | SBF_HORIZONTAL)) woFlags |= OF_RIGHT;
            typeIDs[0] = ID_SCROLL_BAR;
            typeIDs[1] = ID_WINDOW;
            numberID = ID_SCROLL_BAR;
            // Until the scrolled window says more: one line per step and per page.
            info = ScrollInfo{0, 0, 1, 1, 1};
        } else {
            UI_WINDOW::Information(I_CHANGED_FLAGS, nullptr, ID_SCROLL_BAR);
        }
        RebuildParts();
        if (parent && !(woFlags & OF_SUPPORT) && typeID == ID_SCROLL_BAR &&
            (woStatus & OS_REDRAW)) {
            Event(UI_EVENT(S_INITIALIZE, 0));
            Event(UI_EVENT(S_CREATE, 0));
        } else if (screenID != 0) {
            // New parts on a bar on the screen: the track is measured again.
            Event(UI_EVENT(S_CREATE, 0));
        }
        return request == I_INITIALIZE ? data : nullptr;
    }
    case I_GET_FLAGS:
    case I_SET_FLAGS:
    case I_CLEAR_FLAGS:
        if (typeID != ID_SCROLL_BAR) return UI_OBJECT::Information(request, data, typeID);
        if (!data) return request == I_GET_FLAGS ? &scrollFlags : nullptr;
        if (request == I_GET_FLAGS)
            *static_cast<std::uint16_t*>(data) = scrollFlags;
        else if (request == I_SET_FLAGS)
            scrollFlags |= *static_cast<std::uint16_t*>(data);
        else
            scrollFlags &= static_cast<std::uint16_t>(~*static_cast<std::uint16_t*>(data));
        return data;
    case I_GET_VALUE:
        if (data) *static_cast<std::int32_t*>(data) = info.current;
        return data;
    case I_SET_VALUE:
        if (data) info.current = *static_cast<std::int32_t*>(data);
        return data;
    case 128:
    case 129: return UI_OBJECT::Information(request, data, typeID);
    default: return UI_WINDOW::Information(request, data, typeID);
    }
}

void UI_SCROLL_BAR::RebuildParts() {
    // Old parts always go, shown or not, so that no part is ever held twice.
    for (UI_SCROLL_BUTTON** part : {&firstArrow, &thumb, &lastArrow}) {
        if (!*part) continue;
        SubtractObject(*part);
        delete *part;
        *part = nullptr;
    }
    std::uint16_t types[3];
    if (IsVertical()) {
        types[0] = SBP_UP_ARROW;
        types[1] = SBP_VTHUMB;
        types[2] = SBP_DOWN_ARROW;
    } else if (IsHorizontal()) {
        types[0] = SBP_LEFT_ARROW;
        types[1] = SBP_HTHUMB;
        types[2] = SBP_RIGHT_ARROW;
    } else {
        return;  // a corner piece has no parts
    }
    firstArrow = new (ToolkitHeap()) UI_SCROLL_BUTTON(types[0]);
    thumb = new (ToolkitHeap()) UI_SCROLL_BUTTON(types[1]);
    lastArrow = new (ToolkitHeap()) UI_SCROLL_BUTTON(types[2]);
    AddObject(firstArrow);
    AddObject(thumb);
    AddObject(lastArrow);
}

Region UI_SCROLL_BAR::Track() const {
    const RegionElement* e = freeAreas.First();
    return e ? e->region : screenRegion;
}

// ---- UI_SCROLL_BAR: events ----------------------------------------------------------------------------

int UI_SCROLL_BAR::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_SCROLL_BAR);
    switch (code) {
    case S_VSCROLL_SET:
    case S_HSCROLL_SET:
    case S_VSCROLL:
    case S_HSCROLL: return Scroll(event, code);
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: return Geometry(event, code);
    case S_INITIALIZE:
        if ((woFlags & OF_SUPPORT) && parent) {
            if (IsVertical())
                parent->Information(I_SET_VSCROLL, this, 0);
            else if (IsHorizontal())
                parent->Information(I_SET_HSCROLL, this, 0);
        }
        return UI_WINDOW::Event(event);
    case L_BEGIN_SELECT: return Press(event, code);
    case L_CONTINUE_SELECT:
    case L_END_SELECT: return code;
    default: return UI_WINDOW::Event(event);
    }
}

int UI_SCROLL_BAR::Scroll(const UI_EVENT& event, int code) {
    const bool set = code == S_VSCROLL_SET || code == S_HSCROLL_SET;
    if (set) info = ScrollInfoOf(event);
    const int step = set ? 0 : event.Word(4);
    int value = info.current + step;
    if (value < info.minimum)
        value = info.minimum;
    else if (value > info.maximum)
        value = info.maximum;
    const bool moved = set || (step != 0 && value != info.current);
    info.current = value;
    if (moved) PlaceThumb(true);
    return code;
}

void UI_SCROLL_BAR::PlaceThumb(bool redraw) {
    if (!thumb || !freeAreas.First()) return;
    const Region track = Track();
    const bool vertical = IsVertical();
    const int length = vertical ? track.Height() : track.Width();
    const int trackStart = vertical ? track.top : track.left;
    const long long range = static_cast<long long>(info.maximum) - info.minimum;
    const long long fromMin = static_cast<long long>(info.current) - info.minimum;
    Region& s = thumb->screenRegion;
    const Region old = s;
    int lead;
    int size;
    if (GraphicsDisplay()) {
        size = vertical ? s.Height() : s.Width();
        long long offset = fromMin * (length - size + 2);
        if (range > 0) offset /= range;
        // At the extremes the thumb overlaps the arrows by one pixel.
        lead = trackStart + static_cast<int>(offset) - 1;
        const int relLead = static_cast<int>(offset) - 1;
        if (vertical) {
            thumb->relative.top = relLead;
            thumb->relative.bottom = relLead + size - 1;
        } else {
            thumb->relative.left = relLead;
            thumb->relative.right = relLead + size - 1;
        }
    } else {
        size = 1;
        const long long offset = range > 0 ? fromMin * (length - 1) / range : 0;
        lead = trackStart + static_cast<int>(offset);
    }
    if (vertical) {
        s.top = lead;
        s.bottom = lead + size - 1;
    } else {
        s.left = lead;
        s.right = lead + size - 1;
    }
    if (redraw && screenID != 0 && (old.left != s.left || old.top != s.top))
        Event(UI_EVENT(S_DISPLAY_ACTIVE, 0, Union(old, s)));
}

int UI_SCROLL_BAR::Geometry(const UI_EVENT& event, int code) {
    freeAreas.Destroy();
    UI_OBJECT::Event(event);
    const bool graphics = GraphicsDisplay();
    const bool bordered = (woFlags & OF_BORDER) != 0;
    if (displayObject && !graphics) {
        if (scrollFlags & (SBF_CORNER | SBF_VERTICAL)) screenRegion.left = screenRegion.right;
        if (scrollFlags & (SBF_CORNER | SBF_HORIZONTAL)) screenRegion.top = screenRegion.bottom;
    } else if (graphics) {
        const int thickness = ThreeQuartersOfACell();
        if (bordered) {
            ++screenRegion.right;
            ++screenRegion.bottom;
        }
        if (scrollFlags & (SBF_CORNER | SBF_VERTICAL))
            screenRegion.left = screenRegion.right - thickness;
        else if (bordered)
            --screenRegion.left;
        if (scrollFlags & (SBF_CORNER | SBF_HORIZONTAL))
            screenRegion.top = screenRegion.bottom - thickness;
        else if (bordered)
            --screenRegion.top;
        // The bar's outline lies on its window's: draw it there.
        if (parent && bordered) screenRegion.Intersect(parent->clip, clip);
    }
    freeAreas.Destroy();
    Region inside = screenRegion;
    if (graphics && bordered) inside.Shrink(1);
    freeAreas.Append(screenID, inside);
    for (UI_NODE* n = support.First(); n; n = n->Next()) {
        auto* o = static_cast<UI_OBJECT*>(n);
        o->Event(event);
        if (o->woFlags & OF_FILL) freeAreas.Split(screenID, o->screenRegion, false);
    }
    for (UI_NODE* n = UI_NODELIST::First(); n; n = n->Next()) {
        auto* o = static_cast<UI_OBJECT*>(n);
        o->Event(event);
        if (o->woFlags & OF_FILL) freeAreas.Split(screenID, o->screenRegion, false);
    }
    // The thumb stands where the record says, also after the bar changed its size.
    PlaceThumb(false);
    return code;
}

void UI_SCROLL_BAR::SendStep(const UI_EVENT& step) {
    if ((woFlags & OF_SUPPORT) && parent)
        parent->Event(step);
    else
        Event(step);
}

UI_EVENT UI_SCROLL_BAR::StepEvent(const UI_POSITION& press) const {
    const bool vertical = IsVertical();
    const int type = vertical ? S_VSCROLL : S_HSCROLL;
    const UI_OBJECT* part = Current();
    if (part && part == firstArrow) return ScrollStepEvent(type, -info.delta);
    if (part && part == lastArrow) return ScrollStepEvent(type, info.delta);
    // The track: a page towards the side of the thumb the press lies on.
    const int lead = thumb ? (vertical ? thumb->screenRegion.top : thumb->screenRegion.left) : 0;
    const int at = vertical ? press.y : press.x;
    return ScrollStepEvent(type, at < lead ? -info.showing : info.showing);
}

int UI_SCROLL_BAR::Press(const UI_EVENT& event, int code) {
    const UI_POSITION p = event.Position();
    if (IsCorner() || !screenRegion.Contains(p.x, p.y)) return UI_OBJECT::Event(event);
    if (thumb && thumb->screenRegion.Contains(p.x, p.y)) {
        // One drag at a time: one still running ends as if closed.
        if (DragTracker* running = DragObject()) {
            running->Event(UI_EVENT(S_CLOSE, 0));
            if (DragObject() == running) SetDragObject(nullptr);
        }
        SetDragObject(new (ToolkitHeap()) ThumbDrag(this, event));
        return code;
    }
    if (!IsVertical() && !IsHorizontal()) return code;
    UI_SCROLL_BUTTON* arrow = nullptr;
    if (firstArrow && firstArrow->screenRegion.Contains(p.x, p.y))
        arrow = firstArrow;
    else if (lastArrow && lastArrow->screenRegion.Contains(p.x, p.y))
        arrow = lastArrow;
    SetCurrent(arrow);
    if (arrow) arrow->Event(event);  // shows itself pressed
    SendStep(StepEvent(p));
    Repeat(event);
    return code;
}

void UI_SCROLL_BAR::Repeat(const UI_EVENT& press) {
    if (!eventManager) return;
    // A program event handled meanwhile may take the bar away: then only the release goes back.
    bool alive = true;
    bool* const outer = alive_;
    alive_ = &alive;
    UI_EVENT last = press;
    UI_TIME stepped;
    int code = L_BEGIN_SELECT;
    while (code != L_END_SELECT) {
        UI_EVENT next;
        if (eventManager->Get(next, Q_NO_WAIT) != 0) {
            // Nothing queued: step while an arrow is held with the pointer on it, and let the
            // other fibers run meanwhile.
            auto* part = static_cast<UI_OBJECT*>(Current());
            const UI_TIME now;
            if (part && (part == firstArrow || part == lastArrow) &&
                std::abs(now.Difference(stepped)) > repeatInterval &&
                part->screenRegion.Contains(last.Position().x, last.Position().y)) {
                SendStep(StepEvent(last.Position()));
                stepped = now;
            }
            Yield();
            continue;
        }
        code = LogicalEvent(next, ID_SCROLL_BAR);
        if (next.type >= msgCommand) {
            if (UI_WINDOW* manager = windowObjectHooks.windowManager) manager->Event(next);
            if (!alive) {
                if (outer) *outer = false;
                if (eventManager) eventManager->Put(last, Q_FRONT);
                return;
            }
            continue;
        }
        if (next.type == E_MOUSE) last = next;
        if (auto* part = static_cast<UI_OBJECT*>(Current())) part->Event(next);
    }
    alive_ = outer;
    SetCurrent(thumb);
    eventManager->Put(last, Q_FRONT);
}

// ---- ThumbDrag ------------------------------------------------------------------------------------------

ThumbDrag::ThumbDrag(UI_SCROLL_BAR* bar_, const UI_EVENT& press)
    : bar(bar_),
      start(bar_->thumb ? bar_->thumb->screenRegion : bar_->screenRegion),
      moving(start),
      last(press.Position()),
      bounds(bar_->Track()) {
    bounds.Grow();
    Outline(moving);
    outlined_ = true;
}

ThumbDrag::~ThumbDrag() {
    if (outlined_) Outline(GraphicsDisplay() ? moving : start);
}

void ThumbDrag::Outline(const Region& r) {
    if (displayObject)
        displayObject->Rectangle(kWholeScreen, r, &highlightPalette, 1, false, true, nullptr);
}

int ThumbDrag::Event(const UI_EVENT& event) {
    const int code = bar->LogicalEvent(event, 0);
    switch (code) {
    case L_CONTINUE_SELECT: {
        const UI_POSITION p = event.Position();
        int dx = bar->IsVertical() ? 0 : p.x - last.x;
        int dy = bar->IsHorizontal() ? 0 : p.y - last.y;
        if (moving.left + dx < bounds.left) dx = bounds.left - moving.left;
        if (moving.right + dx > bounds.right) dx = bounds.right - moving.right;
        if (moving.top + dy < bounds.top) dy = bounds.top - moving.top;
        if (moving.bottom + dy > bounds.bottom) dy = bounds.bottom - moving.bottom;
        if (dx == 0 && dy == 0) return code;
        const Region old = moving;
        moving = Region{moving.left + dx, moving.top + dy, moving.right + dx, moving.bottom + dy};
        last.x += dx;
        last.y += dy;
        if (GraphicsDisplay()) displayObject->MoveXorRectangle(old, moving);
        return code;
    }
    case S_CLOSE: End(last); return code;
    case L_END_SELECT: End(event.Position()); return code;
    default: return code;
    }
}

void ThumbDrag::End(const UI_POSITION& release) {
    if (DragObject() == this) SetDragObject(nullptr);
    Outline(GraphicsDisplay() ? moving : start);
    outlined_ = false;
    UI_SCROLL_BAR* owner = bar;
    if (owner->screenRegion.Contains(release.x, release.y)) {
        const bool vertical = owner->IsVertical();
        const long long d = vertical ? moving.top - bounds.top : moving.left - bounds.left;
        const long long r = (vertical ? bounds.bottom - bounds.top : bounds.right - bounds.left) -
                            ThreeQuartersOfACell();
        const ScrollInfo& info = owner->info;
        long long step = 0;
        if (r != 0)
            step = d * (static_cast<long long>(info.maximum) - info.minimum) / r + info.minimum -
                   info.current;
        if (info.delta != 0) {
            const long long delta = std::llabs(info.delta);
            step += step < 0 ? -(delta / 2) : delta / 2;
            step = step / delta * delta;
        }
        if (step != 0 && (vertical || owner->IsHorizontal()))
            owner->SendStep(
                ScrollStepEvent(vertical ? S_VSCROLL : S_HSCROLL, static_cast<int>(step)));
    }
    delete this;
}
