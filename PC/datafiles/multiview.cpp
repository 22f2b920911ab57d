#include "PC/datafiles/multiview.h"

#include <cstring>

#include "PC/datafiles/browsethumb.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filespanel.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grpointer.h"
#include "PC/graphics/device/grtext.h"
#include "PC/offline/offline.h"
#include "PC/offline/offlinerender.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/plists/offline.h"
#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/servicetrace.h"

namespace {

constexpr std::int16_t kTextColour = 243;
constexpr std::int16_t kFrameColour = 253;
constexpr std::int16_t kCentred = 1;
constexpr int kNameMax = 29;
constexpr int kCommentX = 512, kCommentY = 720;
constexpr std::size_t kCommentBoxMax = 80;

MultiViewState* current = nullptr;
// The last comment typed stays for the next multi-view while the program runs.
char lastComment[kMultiViewComment + 1] = {};

struct Grid {
    int firstX, columns, gap;
};

Grid GridFor(int count) {
    if (count == 1) return {368, 1, 0};
    if (count == 2 || count == 4) return {171, 2, 170};
    return {64, 3, 64};
}

}  // namespace

MultiViewSlot MultiViewPlace(int count, int index) {
    const Grid g = GridFor(count);
    const int x = g.firstX + (index % g.columns) * (g.gap + kMultiViewImage);
    if (count < 4) return {x, 256};
    // Two rows: the first stands on top.
    const int row = 1 - index / g.columns;
    return {x, 96 + row * (64 + kMultiViewImage)};
}

std::string MultiViewName(const std::string& name) {
    if (name.size() <= static_cast<std::size_t>(kNameMax)) return name;
    return name.substr(0, 14) + "..." + name.substr(name.size() - 12);
}

bool MultiViewState::Draw(const FileSpec& files) {
    if (guiObject) guiObject->BeginBusy();
    struct Image {
        std::string name;
        std::vector<std::uint8_t> data;
    };
    std::vector<Image> images;
    for (int i = 0; i < files.Count() && static_cast<int>(images.size()) < kMultiViewMax; ++i) {
        const FileName name = files.NameAt(i);
        filehand handle(name);
        handle.Open();
        if (handle.TakeFailed()) continue;
        Image image{name.File().Name(), {}};
        const int type = MakeThumbnail(handle, kMultiViewImage, image.data);
        handle.Close();
        if (type == kBrowseImage || type == kBrowseImageOL2) images.push_back(std::move(image));
    }
    if (!images.empty()) {
        files_ = files;
        shown_.clear();
        const int n = static_cast<int>(images.size());
        for (int i = 0; i < n; ++i)
            shown_.push_back(
                {MultiViewName(images[static_cast<std::size_t>(i)].name), MultiViewPlace(n, i)});
        if (grDevice) {
            const GrPointerAside aside;
            grDevice->Clear(-1);
            grDevice->SetColor(1);
            for (int i = 0; i < n; ++i) {
                const Shown& s = shown_[static_cast<std::size_t>(i)];
                const std::vector<std::uint8_t>& data = images[static_cast<std::size_t>(i)].data;
                for (int r = 0; r < kMultiViewImage; ++r)
                    grDevice->WriteRowRaw(
                        s.at.x, s.at.y + r,
                        data.data() + static_cast<std::size_t>(r) * kMultiViewImage,
                        kMultiViewImage);
                GrPort port(static_cast<std::int16_t>(s.at.x), static_cast<std::int16_t>(s.at.y));
                GrPen pen(port, kFrameColour);
                pen.Rectangle(-1, -1, kMultiViewImage, kMultiViewImage);
                GrText writer(port, 0, kTextColour, 8, 8, 0);
                writer.Draw(128, 264, kCentred, s.name.c_str());
            }
            if (!comment_.empty()) {
                GrPort port(0, 0);
                GrText writer(port, 0, kTextColour, 8, 8, 0);
                writer.Draw(kCommentX, kCommentY, kCentred, comment_.c_str());
            }
        }
    }
    if (guiObject) guiObject->EndBusy();
    return !images.empty();
}

void MultiViewState::EditComment() {
    char buffer[kMultiViewComment + 1];
    std::memcpy(buffer, lastComment, sizeof buffer);
    if (!AskStringOkCancel("Comment", "Comment: ", buffer, kMultiViewComment)) return;
    std::memcpy(lastComment, buffer, sizeof buffer);
    comment_ = std::string(buffer).substr(0, kCommentBoxMax);
    Redraw();
}

MultiViewState* CurrentMultiView() { return current; }

namespace {

void OnComment() {
    if (current) current->EditComment();
}

int OnChannel() {
    if (current) current->Redraw();
    return 1;
}

int OnColours() {
    ApplyOfflineColors();
    return 1;
}

// Closing the view reopens the file that was open before it.
void OnClose() {
    delete current;
    current = nullptr;
    FileOpen(true);
}

void OnBrowse() {
    delete current;
    current = nullptr;
    UserBrowse();
}

Dialog* MakeDialog(bool withBrowse) {
    auto* dialog = new (ToolkitHeap()) Dialog("Multi View");
    if (offlineParms) {
        auto* row = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
        row->Add(new (ToolkitHeap()) ParmControl(offlineParms->colorTable(), &OnColours));
        row->Add(new (ToolkitHeap()) ParmControl(offlineParms->colorContrast(), &OnColours));
        row->Add(new (ToolkitHeap()) ParmControl(offlineParms->colorOffset(), &OnColours));
        row->Add(new (ToolkitHeap()) ParmControl(offlineParms->browseChannelPref(), &OnChannel));
        dialog->Add(row);
    }
    auto* buttons = new (ToolkitHeap()) SpacedLayout(LP_CENTRE_X, LP_BELOW, LS_FIT, LS_FIT, 0);
    dialog->AddToLayout(buttons);
    auto button = [&](const char* text, void (*fn)(), UIBFlags flags) {
        Action* action =
            fn ? new (ToolkitHeap()) FnAction(FnRef(fn), 1, ActionArgs::List(acNone)) : nullptr;
        buttons->Add(new (ToolkitHeap()) PushButton(
            new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT), text, action, 0, flags));
    };
    button("&Comment", &OnComment, uibNone);
    if (withBrowse) button("&Browse", &OnBrowse, uibClose);
    button("&Quit", nullptr, uibClose);
    dialog->AddCloseAction(new (ToolkitHeap())
                               FnAction(FnRef(&OnClose), 0, ActionArgs::List(acNone)));
    return dialog;
}

int OpenFromFileManager() {
    FilesPanel* panel = FileMgr::Panel();
    ShowMultiView(panel ? panel->ListSelectionSpec() : FileSpec(), false);
    return 0;
}

}  // namespace

bool ShowMultiView(const FileSpec& selection, bool withBrowse) {
    if (selection.Count() == 0) {
        SayError("No files have been selected");
        return false;
    }
    ServiceNoteOnce("MultiView", "MultiView: the multi-image TIFF export is not built\n");
    FileMgr::FileClose(true, false, true);
    delete current;
    current = new MultiViewState;
    current->Draw(selection);
    if (guiObject) MakeDialog(withBrowse)->Show();
    return true;
}

void InstallMultiView() { SetMultiViewCommand(&OpenFromFileManager); }
