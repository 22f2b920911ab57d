// The data-source test box: a developer dialog for trying the data channels. Its button builds a
// test source with three channels, hangs three plain observers on channel 0 and starts the line
// generator there; the debug log then shows every registration and every notification.
//
// Also here: PosCode2007, the placement item that lines objects up in a row (each to the right
// of the earlier ones, tops aligned), used by many dialogs.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/window/layout.h"

class DataSink;
class SPMDataSource;

// A stack item placed right of its earlier siblings with its top on the previous sibling's.
// Callers pass LS_FIT for both sizes and 0 or LF_NO_SPACING | LF_NO_MARGINS for the flags.
class PosCode2007 : public StackLayout {
public:
    PosCode2007(int width, int height, int flags = 0)
        : StackLayout(LP_LEFT, LP_SAME_TOP, width, height, flags) {}
};

class dstBox : public Dialog {
public:
    static constexpr int kSinks = 3;

    dstBox();
    // Unregisters the observers, deletes the source (which stops its generator) and the sinks,
    // logging each step.
    ~dstBox() override;

    // The button's action: a new source of three channels on which three new sinks observe
    // channel 0 (every event, end of line, end of frame), and the generator started there with
    // a period of 0.2 s. A source of an earlier press is taken down first.
    int Test_SendNewDataNotifications();

    SPMDataSource* Source() const { return source_.get(); }
    DataSink* Sink(int i) const { return i >= 0 && i < kSinks ? sinks_[i].get() : nullptr; }

private:
    // Unregisters the sinks from channel 0 and deletes the source and the sinks, quietly.
    void Discard();

    std::unique_ptr<SPMDataSource> source_;
    std::array<std::unique_ptr<DataSink>, kSinks> sinks_;
};

// The "&DataSource..." command of the developer test box: a new box in the gui heap, shown (a
// fiber other than the gui's waits until it is closed). The box deletes itself when closed.
int DataSourceTestCommand();
