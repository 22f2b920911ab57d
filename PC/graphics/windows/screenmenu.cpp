#include "PC/graphics/windows/screenmenu.h"

#include "System/debug.h"

namespace {

ScreenBox* currentBox = nullptr;

template <int (ScreenBox::*Operation)()>
int RunOnBox(const char* name) {
    if (!currentBox) {
        Debug("%s: there is no current screen box\n", name);
        return 0;
    }
    return (currentBox->*Operation)();
}

GrMenuItemData offsetItem{"Offset", ScreenMenuOffset, 243};
GrMenuItemData zoomInItem{"Zoom In", ScreenMenuZoomIn, 243};
GrMenuItemData zoomOutItem{"Zoom Out", ScreenMenuZoomOut, 243};
// Filled by InitLiveScreenMenu.
GrMenuItemData executeItem{};
GrMenuItemData clearItem{};
GrMenuItemData rotateItem{"Rotate", nullptr, 243};
GrMenuItemData eraseItem{"Erase Image", nullptr, 243};

GrMenuEntry liveMenu[] = {
    {kGrEntryBar, 2, nullptr, 0, nullptr},       {kGrEntryItem, 0, nullptr, 0, &offsetItem},
    {kGrEntryItem, 0, nullptr, 0, &zoomInItem},  {kGrEntryItem, 0, nullptr, 0, &zoomOutItem},
    {kGrEntryItem, 0, nullptr, 0, &executeItem}, {kGrEntryItem, 0, nullptr, 0, &clearItem},
    {kGrEntryItem, 0, nullptr, 0, &rotateItem},  {kGrEntryItem, 0, nullptr, 0, &eraseItem},
    {kGrEntryEnd, 0, nullptr, 0, nullptr},
};

}  // namespace

ScreenBox* CurrentScreenBox() { return currentBox; }
void SetCurrentScreenBox(ScreenBox* box) { currentBox = box; }

int ScreenMenuOffset() { return RunOnBox<&ScreenBox::Offset>("Offset"); }
int ScreenMenuZoomIn() { return RunOnBox<&ScreenBox::ZoomIn>("Zoom In"); }
int ScreenMenuZoomOut() { return RunOnBox<&ScreenBox::ZoomOut>("Zoom Out"); }
int ScreenMenuExecute() { return RunOnBox<&ScreenBox::Execute>("Execute"); }
int ScreenMenuClear() { return RunOnBox<&ScreenBox::Clear>("Clear"); }

GrMenuEntry* LiveScreenMenu() { return liveMenu; }

void InitLiveScreenMenu() {
    executeItem = GrMenuItemData{"Execute", ScreenMenuExecute, 243};
    clearItem = GrMenuItemData{"Clear", ScreenMenuClear, 243};
}
