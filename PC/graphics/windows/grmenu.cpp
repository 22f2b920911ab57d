#include "PC/graphics/windows/grmenu.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "System/action.h"
#include "System/debug.h"

namespace {

std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(v); }

constexpr std::int16_t kXorOperation = 3;
constexpr std::int16_t kItemHeight = GrCharSize * 3 / 2 + 2;
constexpr std::int16_t kItemPitch = 2 * GrCharSize;
constexpr std::int32_t kRightmostColumn = 1023;
// The run-time bar along the top of the screen.
constexpr std::int16_t kMenuBarRect[4] = {0, 746, 1022, 766};

const char* LabelOf(const GrMenuEntry& e) {
    const GrMenuItemData* d = e.Item();
    return d && d->label ? d->label : "";
}

std::int32_t Length(const char* text) { return static_cast<std::int32_t>(std::strlen(text)); }

std::int32_t LongestLabel(const GrMenuEntry* header) {
    std::int32_t m = 0;
    for (const GrMenuEntry* e = header + 1; e->kind == kGrEntryItem; ++e)
        m = std::max(m, Length(LabelOf(*e)));
    return m;
}

// The items of a bar lie side by side from x1, each two cells wider than its label.
std::int16_t BarItemWidth(std::size_t labelLength) {
    return S16((static_cast<std::int32_t>(labelLength) + 2) * GrCharSize);
}

}  // namespace

// ---- The bar ---------------------------------------------------------------------------------

GrMenuWin::GrMenuWin(const std::int16_t* rect, const GrMenuEntry* header)
    : GrWindow(rect, kGrMenuInk, kGrMenuBack) {
    inside_ = false;
    if (!header) return;
    std::int16_t x = x1_;
    for (const GrMenuEntry* e = header + 1; e->kind == kGrEntryItem; ++e) {
        const std::int16_t right = S16(x + BarItemWidth(std::strlen(LabelOf(*e))));
        const std::int16_t itemRect[4] = {x, y1_, right, y2_};
        GrWindow::AddItem(std::make_unique<grsubmenu>(itemRect, *e));
        x = right;
    }
}

GrMenuWin::GrMenuWin() : GrWindow(kMenuBarRect, kGrMenuInk, kGrMenuBack) { inside_ = false; }

void GrMenuWin::Draw() {
    MouseCursorAside aside;
    pen_.SetModeValue(S16(drawMode_));
    pen_.SetOperation(0);
    pen_.SetColor(S16(backColour_));
    pen_.FillRect(0, 0, S16(x2_ - x1_), S16(y2_ - y1_));
    GrWindow::Draw();
}

void GrMenuWin::Fill() {
    MouseCursorAside aside;
    pen_.SetModeValue(S16(drawMode_));
    pen_.SetOperation(0);
    pen_.SetColor(S16(inkColour_));
    pen_.FillRect(0, 0, S16(x2_ - x1_), S16(y2_ - y1_));
}

bool GrMenuWin::AddItem(std::unique_ptr<grsubmenu> item) {
    if (!item) return false;
    if (ItemCount() >= kGrMenuMaxItems) {
        Debug("menu bar full: \"%s\" left out\n", item->Label().c_str());
        return false;
    }
    GrWindow::AddItem(std::move(item));
    return true;
}

void GrMenuWin::Layout() {
    std::int16_t x = x1_;
    for (auto& owned : items_) {
        auto* item = static_cast<grsubmenu*>(owned.get());
        const std::int16_t right = S16(x + BarItemWidth(item->Label().size()));
        item->SetRect(x, y1_, right, y2_);
        item->LayoutSubMenu();
        x = right;
    }
    currentItem_ = items_.empty() ? nullptr : items_.front().get();
}

// ---- The list --------------------------------------------------------------------------------

GrMenuList::GrMenuList(const std::int16_t* rect, const GrMenuEntry* groupHeader)
    : GrWindow(rect, kGrMenuInk, kGrMenuBack) {
    if (!groupHeader) return;
    const std::int16_t right = S16(x1_ + 1 + LongestLabel(groupHeader) * GrCharSize + GrCharSize);
    SetRect(x1_, y1_, S16(right + 1), y2_);
    std::int16_t top = S16(y2_ - 2);
    for (const GrMenuEntry* e = groupHeader + 1; e->kind == kGrEntryItem; ++e) {
        const std::int16_t itemRect[4] = {S16(x1_ + 1), S16(top - kItemHeight), right, top};
        GrWindow::AddItem(std::make_unique<grsubmenu>(itemRect, *e));
        top = S16(top - kItemPitch);
    }
}

GrMenuList::GrMenuList() : GrWindow(nullptr, kGrMenuInk, kGrMenuBack) {}

void GrMenuList::Draw() {
    MouseCursorAside aside;
    pen_.SetColor(S16(inkColour_));
    pen_.SetOperation(0);
    pen_.SetModeValue(S16(drawMode_));
    GrWindow::Fill();
    GrWindow::Draw();
}

bool GrMenuList::AddItem(std::unique_ptr<grsubmenu> item) {
    if (!item) return false;
    if (ItemCount() >= kGrMenuMaxItems) {
        Debug("menu list full: \"%s\" left out\n", item->Label().c_str());
        return false;
    }
    GrWindow::AddItem(std::move(item));
    return true;
}

void GrMenuList::Layout() {
    std::int32_t m = 0;
    for (auto& owned : items_) {
        const auto* item = static_cast<const grsubmenu*>(owned.get());
        m = std::max(m, (static_cast<std::int32_t>(item->Label().size()) + 1) * GrCharSize);
    }
    const std::int16_t c = S16(x1_ + m + GrCharSize + 1);
    const std::int16_t top = y2_;
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const std::int16_t e = S16(top - 2 - kItemPitch * static_cast<std::int32_t>(k));
        items_[k]->SetRect(S16(x1_ + 1), S16(e - 20), c, e);
    }
    const std::int32_t n = ItemCount();
    SetRect(x1_, S16(top - kItemPitch * n + 1), S16(c + 1), top);
}

// ---- The item --------------------------------------------------------------------------------

grsubmenu::grsubmenu(const std::int16_t* rect, const GrMenuEntry& entry)
    : GrWindow(rect, kGrMenuInk, kGrMenuBack), label_(LabelOf(entry)) {
    if (const GrMenuItemData* d = entry.Item()) function_ = d->action;
    BuildSubMenu(entry);
}

grsubmenu::grsubmenu(const char* label, Action* action)
    : GrWindow(nullptr, kGrMenuInk, kGrMenuBack), label_(label ? label : "") {
    SetAction(action);
}

grsubmenu::~grsubmenu() = default;

void grsubmenu::BuildSubMenu(const GrMenuEntry& entry) {
    if (entry.subKind == 0) return;
    if (entry.subKind != kGrEntryBar && entry.subKind != kGrEntryList) {
        Debug("Error: Bad grsubmenu type off of menu entry %s: %hd\n", label_.c_str(),
              static_cast<short>(entry.subKind));
        return;
    }
    const GrMenuEntry* group = entry.link;
    if (!group) {
        // The table was not paired: the item works without its sub-menu.
        Debug("menu entry %s has no sub-menu group\n", label_.c_str());
        return;
    }
    const std::int32_t n = MenuGroupSize(group);
    if (entry.subKind == kGrEntryBar) {
        std::int32_t w = 0;
        for (const GrMenuEntry* e = group + 1; e->kind == kGrEntryItem; ++e)
            w += (Length(LabelOf(*e)) + 3) * GrCharSize;
        std::int32_t left = (x1_ + x2_) / 2 - w / 2;
        const std::int32_t excess = left + w - kRightmostColumn;
        if (excess > 0) left -= excess;
        const std::int16_t rect[4] = {S16(left), S16(y1_ - 2 * GrCharSize), S16(left + w), y1_};
        subMenu_ = std::make_unique<GrMenuWin>(rect, group);
        return;
    }
    const std::int16_t rect[4] = {x1_, S16(y1_ - 2 - 2 * GrCharSize * n), S16(x1_ + 5 * GrCharSize),
                                  S16(y1_ - 2)};
    subMenu_ = std::make_unique<GrMenuList>(rect, group);
}

void grsubmenu::Draw() {
    pen_.SetModeValue(S16(drawMode_));
    pen_.SetColor(S16(inkColour_));
    text_->SetColors(S16(inkColour_), S16(kGrMenuBack));
    text_->SetAlign(0);
    text_->Draw(10, 2, 0, label_.c_str());
    highlighted_ = false;
}

void grsubmenu::Close(bool restore) {
    if (currentItem_) currentItem_->Close(restore);
}

void grsubmenu::InvertCell() {
    MouseCursorAside aside;
    pen_.SetModeValue(0);
    pen_.SetColor(S16(kGrMenuBack));
    pen_.SetOperation(kXorOperation);
    pen_.FillRect(0, 1, S16(x2_ - x1_), S16(y2_ - y1_ - 1));
    pen_.SetOperation(0);
    pen_.SetModeValue(S16(drawMode_));
}

void grsubmenu::Highlight() {
    if (highlighted_) return;
    InvertCell();
    highlighted_ = true;
}

void grsubmenu::Unhighlight() {
    if (highlighted_) InvertCell();
    highlighted_ = false;
}

void grsubmenu::RunCommand() {
    if (function_) {
        // A command runs in a fiber of its own, so that the menu's caller goes on.
        auto command = std::make_unique<FnAction>(FnRef(function_), 1, ActionArgs::List(acInt));
        ActionCall(command.get());
    } else if (action_) {
        ActionCall(action_.get());
    } else {
        OnSelect();
    }
}

int grsubmenu::HandleEvent() {
    const bool down = GrEventState.buttons & (kGrLeftDown | kGrRightDown);
    const bool changed = GrEventState.buttons & (kGrLeftChanged | kGrRightChanged);
    const bool inside = ContainsPointer();
    if (GrWindow* open = currentItem_) {
        const int status = open->HandleEvent();
        if (status == GrFinished || (status == GrNotMine && down)) {
            open->Close(true);
            currentItem_ = nullptr;
            --openMenuDepth;
            return GrFinished;
        }
        return inside ? status : GrNotMine;
    }
    if (inside && down) {
        Highlight();
        return GrKeep;
    }
    if (inside && changed) {
        Unhighlight();
        RunCommand();
        if (!subMenu_) return GrFinished;
        subMenu_->SaveUnder();
        subMenu_->Draw();
        currentItem_ = subMenu_.get();
        ++openMenuDepth;
        return GrKeep;
    }
    if (inside) return GrNotMine;
    if (down) {
        Unhighlight();
        return GrNotMine;
    }
    return GrOutside;
}

bool grsubmenu::AddSubItem(std::unique_ptr<grsubmenu> item) {
    if (!subMenu_) subMenu_ = std::make_unique<GrMenuList>();
    auto* list = dynamic_cast<GrMenuList*>(subMenu_.get());
    return list && list->AddItem(std::move(item));
}

void grsubmenu::LayoutSubMenu() {
    if (!subMenu_) return;
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    subMenu_->GetRect(x1, y1, x2, y2);
    subMenu_->SetRect(x1_, y1, x2, S16(y1_ - 2));
    if (auto* list = dynamic_cast<GrMenuList*>(subMenu_.get()))
        list->Layout();
    else if (auto* bar = dynamic_cast<GrMenuWin*>(subMenu_.get()))
        bar->Layout();
}
