// The graphic menus drawn into the picture: a bar of items along the top of a screen
// (GrMenuWin), a list hanging down from an item (GrMenuList), and the item (grsubmenu) that runs
// its command when released over and may open a sub-menu, either a bar centred below it or a
// list. They are built from a static menu-entry table or at run time from labels and Actions.
// Items are white cells with black labels; a held button inverts the item under the pointer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "PC/graphics/windows/grmenuentry.h"
#include "PC/graphics/windows/grwindow.h"

class grsubmenu;

// Colours of every menu window: black labels on white.
constexpr std::uint16_t kGrMenuInk = 240;
constexpr std::uint16_t kGrMenuBack = 243;
// The run-time forms hold at most this many items; more are refused.
constexpr int kGrMenuMaxItems = 10;

class GrMenuWin : public GrWindow {
public:
    // The bar of the items that follow the header; rect is (x1, y1, x2, y2).
    GrMenuWin(const std::int16_t* rect, const GrMenuEntry* header);
    // An empty bar along the top of the screen, filled with AddItem and Layout.
    GrMenuWin();

    void Draw() override;
    void Fill() override;

    // False (and the item deleted) when the bar is full.
    bool AddItem(std::unique_ptr<grsubmenu> item);
    // Places the items side by side from the left edge, each lays out its sub-menu, and the
    // first becomes current.
    void Layout();
};

class GrMenuList : public GrWindow {
public:
    // The list of the group's items; the right edge follows the longest label.
    GrMenuList(const std::int16_t* rect, const GrMenuEntry* groupHeader);
    // An empty list; Layout hangs it down from its top edge.
    GrMenuList();

    void Draw() override;

    bool AddItem(std::unique_ptr<grsubmenu> item);
    void Layout();
};

class grsubmenu : public GrWindow {
public:
    grsubmenu(const std::int16_t* rect, const GrMenuEntry& entry);
    // A run-time item: its command is the Action (taken; may be none).
    grsubmenu(const char* label, Action* action);
    ~grsubmenu() override;

    void Draw() override;
    void Close(bool restore) override;
    void Highlight() override;
    void Unhighlight() override;
    int HandleEvent() override;

    // Appends to the item's list, made on first use; false when the list is full.
    bool AddSubItem(std::unique_ptr<grsubmenu> item);
    // Hangs the sub-menu from just below the item and lays it out.
    void LayoutSubMenu();

    const std::string& Label() const { return label_; }
    GrWindow* SubMenu() const { return subMenu_.get(); }
    // The sub-menu while it is open.
    GrWindow* OpenMenu() const { return currentItem_; }
    bool Highlighted() const { return highlighted_; }

private:
    void BuildSubMenu(const GrMenuEntry& entry);
    void RunCommand();
    void InvertCell();

    int (*function_)() = nullptr;
    std::string label_;
    std::unique_ptr<GrWindow> subMenu_;
    bool highlighted_ = false;
};
