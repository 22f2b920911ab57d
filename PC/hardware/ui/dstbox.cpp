#include "PC/hardware/ui/dstbox.h"

#include "PC/hardware/datachannel.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "System/action.h"
#include "System/debug.h"

namespace {

constexpr double kTickSeconds = 0.2;

}  // namespace

dstBox::dstBox() : Dialog("DataSource Test Features", DF_OVER_MODAL | DF_MODELESS, 0) {
    Add(new (ToolkitHeap())
            Label("For testing DataSource features under development. (4k points, etc.)"));
    Add(new (ToolkitHeap()) Label(""));
    auto* group = new (ToolkitHeap()) GroupBox(0u);
    Add(group);
    auto* row = new (ToolkitHeap()) PosCode2007(LS_FIT, LS_FIT, 0);
    group->AddToLayout(row);
    row->Add(new (ToolkitHeap()) PushButton(
        new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), "Send &New Data Notifications",
        new (ToolkitHeap())
            FnAction(static_cast<void*>(this), FnRef(&dstBox::Test_SendNewDataNotifications), 0,
                     ActionArgs::List(acInt)),
        0));
    Add(new (ToolkitHeap()) Label(""));
    Add(new (ToolkitHeap()) Label(""));
    Add(new (ToolkitHeap()) PushButton("&Close", 0, uibClose | uibDefault));
}

dstBox::~dstBox() {
    Debug("\nUnRegister DataSink observers\n");
    if (source_) {
        for (auto& sink : sinks_) source_->UnRegister(sink.get(), 0);
        DataChannel* channel = source_->Channel(0);
        Debug("\nnumber registered: %d\n",
              channel ? static_cast<int>(channel->GetNumRegistered()) : 0);
    }
    Debug("\ndelete objects\n");
    // The source's channels stop the generator and free their buffers.
    source_.reset();
    for (auto& sink : sinks_) sink.reset();
    Debug("\n~dstBox exit");
}

void dstBox::Discard() {
    if (source_)
        for (auto& sink : sinks_) source_->UnRegister(sink.get(), 0);
    source_.reset();
    for (auto& sink : sinks_) sink.reset();
}

int dstBox::Test_SendNewDataNotifications() {
    Debug("Test_SendNewDataNotifications() called\n");
    // Only the newest source is kept: an older one (still generating) goes first.
    Discard();
    Debug("\nmake dataSource\n");
    source_ = std::make_unique<SPMDataSource>(128, 16, 3, 3);
    Debug("\nmake dataSinks\n");
    for (auto& sink : sinks_) sink = std::make_unique<DataSink>();
    DataChannel* channel = source_->Channel(0);

    Debug("\nregister DataSink observers for Channel 0\n");
    for (auto& sink : sinks_) source_->Register(sink.get(), 0);
    Debug("\nregister DataSink observers for devtEndOfLine events\n");
    for (auto& sink : sinks_)
        if (channel) channel->Register(sink.get(), devtEndOfLine);
    Debug("\nregister DataSink observers for devtEndOfFrame events\n");
    for (auto& sink : sinks_)
        if (channel) channel->Register(sink.get(), devtEndOfFrame);
    Debug("\nnumber registered: %d\n", channel ? static_cast<int>(channel->GetNumRegistered()) : 0);

    if (channel) channel->SimulatePeriodicData(kTickSeconds, false);
    Debug("\nTest_SendNewDataNotifications() exit\n\n");
    return 1;
}

int DataSourceTestCommand() {
    auto* box = new (guiObject ? guiObject->GuiHeap() : ToolkitHeap()) dstBox;
    box->Show();
    return 0;
}
