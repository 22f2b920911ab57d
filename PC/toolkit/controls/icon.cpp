#include "PC/toolkit/controls/icon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/core/uitime.h"

IconListHooks iconListHooks;

namespace {

// With this status bit the object handles the release itself.
constexpr std::uint16_t kObjectTakesRelease = 0x2000;

// The last click on any icon. No click is remembered until the first one: a first click is
// never half of a double click, however soon it follows the first icon event.
UI_TIME& LastClick() {
    static UI_TIME time(UI_TIME::kNoTime);
    return time;
}
bool clicked = false;

bool WithinDoubleClick(const UI_TIME& now) {
    return clicked && std::abs(now.Difference(LastClick())) < kDoubleClickInterval;
}

void RememberClick(const UI_TIME& now) {
    LastClick().Assign(now);
    clicked = true;
}

int ListIndent(const UI_WINDOW* list) {
    if (!iconListHooks.itemOffset) {
        NoteNotBuilt(
            "the list box is not built yet: icons in lists are drawn without the list's item indent");
        return 0;
    }
    return iconListHooks.itemOffset(list);
}

}  // namespace

void UI_ICON::ResetClickMemory() {
    LastClick() = UI_TIME(UI_TIME::kNoTime);
    clicked = false;
}

// ---- Construction ---------------------------------------------------------------------------------

UI_ICON::UI_ICON(int left, int top, const char* iconName, const char* title, std::uint16_t flags,
                 std::uint16_t objectFlags, UI_USER_FUNCTION function)
    : UI_OBJECT(left, top, 0, 0, objectFlags, 0), icFlags(flags) {
    InstallControlHooks();
    userFunction = function;
    SetTitle(title);
    if (iconName) name_ = iconName;
    UI_ICON::Information(I_INITIALIZE, nullptr, 0);
}

UI_ICON::~UI_ICON() {
    // A window must not keep standing for itself by an icon that is gone.
    if (parent && parent->icon == this) parent->icon = nullptr;
    DropDisplayIcon();
}

bool UI_ICON::ParentMinimized() const { return parent && parent->IsMinimized(); }

int UI_ICON::TitleWidth() const {
    return displayObject && HasTitle() ? displayObject->TextWidth(title_, screenID, font) : 0;
}

int UI_ICON::TitleHeight() const {
    return displayObject && HasTitle() ? displayObject->TextHeight(title_, screenID, font) : 0;
}

void UI_ICON::SetTitle(const char* text) {
    if (text != title_) {
        if (!text) {
            title_ = nullptr;
            ownedTitle_.clear();
        } else if (woFlags & OF_BORROWED_TEXT) {
            title_ = text;
            ownedTitle_.clear();
        } else {
            std::string copy(text);  // the text may lie inside the old copy
            ownedTitle_ = std::move(copy);
            title_ = ownedTitle_.c_str();
        }
    }
    HotKeyFromText(title_);
    if (screenID == 0) return;
    if (displayObject && !displayObject->isText && HasTitle()) {
        const int width = TitleWidth();
        const int height = TitleHeight();
        const int middle = iconRegion.left + iconRegion.Width() / 2;
        titleRegion = Region{middle - width / 2, screenRegion.bottom - height, middle + width / 2,
                             screenRegion.bottom};
        screenRegion.left = std::min(screenRegion.left, titleRegion.left);
        screenRegion.right = std::max(screenRegion.right, titleRegion.right);
    }
    Event(UI_EVENT(S_REDISPLAY, 0));
}

// ---- Display icons --------------------------------------------------------------------------------

void UI_ICON::DropDisplayIcon() {
    // The display keeps no icons of its own to free: forgetting the handles is enough.
    iconHandles[0] = iconHandles[1] = nullptr;
}

void UI_ICON::MakeDisplayIcon() {
    if (!image_ || HasDisplayIcon() || (icFlags & ICF_KEEP_PIXELS) || !displayObject) return;
    displayObject->MakeIconHandle(screenID, iconWidth, iconHeight, image_.get(), palette,
                                  iconHandles);
    if (HasDisplayIcon()) image_.reset();
}

// ---- Information ----------------------------------------------------------------------------------

void UI_ICON::ChangedFlags(int request, std::int16_t typeID) {
    if (request == I_CHANGED_FLAGS && !IsMinimizeIcon())
        UI_OBJECT::Information(I_CHANGED_FLAGS, nullptr, typeID);
    woStatus |= OS_DRAW_ON_STATE;
    if (IsMinimizeIcon()) {
        if (request == I_CHANGED_FLAGS && parent) parent->Information(I_SET_ICON, this, 0);
    } else if (screenID != 0) {
        Event(UI_EVENT(S_INITIALIZE, 0));
        Event(UI_EVENT(S_CREATE, 0));
    }
}

void* UI_ICON::Information(int request, void* data, std::int16_t typeID) {
    const bool own = typeID == 0 || typeID == ID_ICON;
    switch (request) {
    case I_INITIALIZE:
        typeIDs[0] = ID_ICON;
        numberID = ID_ICON;
        if (IsMinimizeIcon()) woFlags |= OF_SUPPORT;
        font = (stateWord & OPT_LITERAL_FONT) ? kFontLiteral : 0;
        HotKeyFromText(title_);
        ChangedFlags(request, typeID);
        return data;
    case I_CHANGED_FLAGS: ChangedFlags(request, typeID); return nullptr;
    case I_GET_FLAGS:
        if (!own) break;
        if (!data) return &icFlags;
        *static_cast<std::uint16_t*>(data) = icFlags;
        return data;
    case I_SET_FLAGS:
    case I_CLEAR_FLAGS:
        if (!own) break;
        if (data) {
            const std::uint16_t value = *static_cast<std::uint16_t*>(data);
            if (request == I_SET_FLAGS)
                icFlags |= value;
            else
                icFlags &= static_cast<std::uint16_t>(~value);
        }
        return data;
    case I_GET_TEXT:
        if (data) *static_cast<const char**>(data) = title_;
        return const_cast<char*>(title_);
    case I_SET_TEXT: SetTitle(static_cast<const char*>(data)); return nullptr;
    case I_COPY_TEXT:
        if (data) std::strcpy(static_cast<char*>(data), title_ ? title_ : "");
        return data;
    case I_GET_ICON_IMAGE:
        if (!image_ && HasDisplayIcon() && displayObject) {
            std::int8_t* pixels = nullptr;
            int width = iconWidth;
            int height = iconHeight;
            displayObject->ReadIconHandles(screenID, iconHandles[0], iconHandles[1], &width,
                                           &height, &pixels);
            if (pixels) {
                image_.reset(pixels);
                iconWidth = width;
                iconHeight = height;
            }
        }
        if (data) *static_cast<std::int8_t**>(data) = image_.get();
        return image_.get();
    case I_SET_ICON_IMAGE: {
        image_.reset();
        DropDisplayIcon();
        const long long bytes = static_cast<long long>(iconWidth) * iconHeight;
        if (data && bytes > 0) {
            image_ = std::make_unique<std::int8_t[]>(static_cast<std::size_t>(bytes));
            std::memcpy(image_.get(), data, static_cast<std::size_t>(bytes));
        }
        return image_.get();
    }
    default: break;
    }
    return UI_OBJECT::Information(request, data, typeID);
}

// ---- Events -----------------------------------------------------------------------------------------

int UI_ICON::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_ICON);
    switch (code) {
    case S_INITIALIZE: return Size(event, code);
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: return Place(event, code);
    case S_REGION_DEFINE:
        return IsMinimizeIcon() ? DefineRegions(event, code) : UI_OBJECT::Event(event);
    case S_NON_CURRENT:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE:
    case S_CURRENT: return DisplayState(event, code);
    case L_BEGIN_SELECT: return IsMinimizeIcon() ? Press(event, code) : UI_OBJECT::Event(event);
    case L_END_SELECT: return Release(event, code);
    default: return UI_OBJECT::Event(event);
    }
}

int UI_ICON::Size(const UI_EVENT& event, int code) {
    woStatus &= ~OS_DRAW_ON_STATE;
    iconWidth = iconHeight = kIconSize;
    if (woFlags & OF_SUPPORT) icFlags |= ICF_MINIMIZE_ICON;
    if (IsMinimizeIcon()) {
        // Stands where the parent stands; the title goes under the picture.
        woFlags |= OF_CENTRED;
        RegionConvert(relative, !parent || (woFlags & OF_FILL));
        if (parent) {
            relative.left = parent->relative.left;
            relative.top = parent->relative.top;
        }
    } else {
        UI_OBJECT::Event(event);
    }
    relative.right = relative.left + kIconSize + 2 - 1;
    relative.bottom = relative.top + kIconSize + 2 - 1;
    if (UI_DISPLAY* display = displayObject) {
        if (!display->isText) {
            if (HasTitle() && (woFlags & OF_CENTRED)) {
                relative.bottom += display->cellHeight / 4 + TitleHeight();
                const int width = TitleWidth();
                if (width > kIconSize)
                    relative.right = relative.left + width + display->cellWidth - 1;
            } else if (HasTitle()) {
                relative.right = relative.left + TitleWidth() - 1;
            }
        } else {
            // One line of title, or a single point.
            relative.right = HasTitle() ? relative.left + TitleWidth() - 1 : relative.left;
            relative.bottom = relative.top;
        }
    }
    if (IsMinimizeIcon()) {
        screenRegion = relative;
        if (parent) parent->Information(I_SET_ICON, this, 0);
    }
    return code;
}

int UI_ICON::Place(const UI_EVENT& event, int code) {
    if (IsMinimizeIcon() && parent) {
        // The window places its minimized form itself: only its screen is taken here.
        screenID = parent->screenID;
        woStatus |= OS_REDRAW;
    } else {
        UI_OBJECT::Event(event);
    }
    UI_DISPLAY* display = displayObject;
    if (!display || display->isText || !HasTitle()) {
        iconRegion = titleRegion = screenRegion;
    } else {
        const Region& r = screenRegion;
        const int left = r.Width() > kIconSize ? r.left + (r.Width() - kIconSize) / 2 : r.left;
        iconRegion = Region{left, r.top, left + kIconSize - 1, r.top + kIconSize - 1};
        titleRegion = r;
        titleRegion.top = r.bottom - TitleHeight();
        SetTitle(title_);
    }
    MakeDisplayIcon();
    return code;
}

int UI_ICON::DefineRegions(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display) return code;
    if (display->isText) {
        display->DefineRegion(screenID, screenRegion.left, screenRegion.top, screenRegion.right,
                              screenRegion.bottom);
        return code;
    }
    // The picture and the title only: what lies between them stays with the windows behind.
    for (const Region* part : {&iconRegion, &titleRegion}) {
        Region r;
        if (part->Intersect(clip, r))
            display->DefineRegion(screenID, r.left, r.top, r.right, r.bottom);
    }
    return code;
}

int UI_ICON::DisplayState(const UI_EVENT& event, int code) {
    const bool stands = IsMinimizeIcon() && ParentMinimized();
    if (IsMinimizeIcon()) {
        // Out of the pointer's way while the window shows itself.
        if (stands)
            woFlags &= static_cast<std::uint16_t>(~OF_DISABLED);
        else
            woFlags |= OF_DISABLED;
    }
    const int answer = UI_OBJECT::Event(event);
    if (IsMinimizeIcon() && !stands) {
        woStatus &= ~OS_REDRAW;
    } else if (woStatus & OS_REDRAW) {
        DrawItem(event, code);
        woStatus &= ~OS_REDRAW;
    }
    return answer;
}

bool UI_ICON::OnPicture(const UI_EVENT& event) const {
    const int x = event.Position().x;
    const int y = event.Position().y;
    return iconRegion.Contains(x, y) || titleRegion.Contains(x, y);
}

int UI_ICON::Press(const UI_EVENT& event, int code) {
    const UI_TIME now;
    const bool twice = OnPicture(event) && WithinDoubleClick(now);
    RememberClick(now);
    if (!parent) return code;
    if (twice) {
        parent->Event(UI_EVENT(S_RESTORE, 1));
    } else {
        UI_EVENT move(L_MOVE, 1);
        move.data.position = event.Position();
        parent->Event(move);
    }
    return code;
}

int UI_ICON::Release(const UI_EVENT& event, int /*code*/) {
    if ((woStatus & kObjectTakesRelease) || !OnPicture(event)) return UI_OBJECT::Event(event);
    const UI_TIME now;
    if ((icFlags & ICF_DOUBLE_CLICK) && WithinDoubleClick(now))
        return UserFunction(event, L_DOUBLE_CLICK);
    const int answer = UserFunction(event, L_SELECT);
    RememberClick(now);
    return answer;
}

// ---- Drawing ----------------------------------------------------------------------------------------

int UI_ICON::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display || screenID == 0) return 0;
    // The minimized form never shows over its own window.
    if (IsMinimizeIcon() && !ParentMinimized()) return 0;
    if (display->isText) {
        Region r = screenRegion;
        DrawText(screenID, r, title_, palette, true, code);
        return 1;
    }
    if (parent && parent->IsA(ID_LIST)) return DrawInList(code);
    return DrawAlone(code);
}

int UI_ICON::DrawInList(int code) {
    UI_DISPLAY* display = displayObject;
    const UI_PALETTE* itemPalette = LogicalPalette(code, 0);
    Region r = screenRegion;
    display->LockRegion(screenID, r);
    if (woFlags & OF_BORDER) DrawBorder(screenID, r, false, code);
    display->Rectangle(screenID, r, itemPalette, 0, true, false, &clip);
    r.left += 4 + ListIndent(parent);
    if (woFlags & (OF_CENTRED | OF_RIGHT)) r.right -= 4;

    int x = r.left;
    if (woFlags & OF_CENTRED)
        x = r.left + (r.Width() - iconWidth) / 2;
    else if (woFlags & OF_RIGHT)
        x = r.right - iconWidth + 1;
    const bool under = (woFlags & OF_CENTRED) && HasTitle();
    const int y = under ? r.top + 2 : r.top + (r.Height() - iconHeight) / 2;
    if (HasPicture())
        display->PutImage(screenID, x, y, iconWidth, iconHeight, image_.get(), itemPalette, &clip,
                          &iconHandles[0], &iconHandles[1]);
    if (HasTitle()) {
        Region t = r;
        if (woFlags & OF_CENTRED)
            t.top = y + iconHeight;
        else if (woFlags & OF_RIGHT)
            t.right = x - 4;
        else
            t.left = x + iconWidth + 4;
        DrawText(screenID, t, title_, itemPalette, false, code);
    }
    display->ReleaseRegion(screenID);
    palette = itemPalette;
    return 1;
}

int UI_ICON::DrawAlone(int code) {
    UI_DISPLAY* display = displayObject;
    if (woFlags & OF_BORDER) {
        Region around = iconRegion;
        around.Grow();
        DrawBorder(screenID, around, false, code);
    }
    // A top-level window's minimized form lies on the screen's background.
    const UI_PALETTE* ground =
        (IsMinimizeIcon() && !(parent && parent->parent)) ? &backgroundPalette : palette;
    if (HasPicture()) {
        if (IsMinimizeIcon())
            display->Rectangle(screenID, iconRegion, ground, 0, true, false, &clip);
        display->PutImage(screenID, iconRegion.left, iconRegion.top, iconWidth, iconHeight,
                          image_.get(), palette, &clip, &iconHandles[0], &iconHandles[1]);
    } else {
        display->Rectangle(screenID, iconRegion, palette, 0, true, false, &clip);
    }
    if (HasTitle()) {
        Region t = titleRegion;
        DrawText(screenID, t, title_, ground, true, code);
    }
    return 1;
}
