#include "PC/hardware/ui/iosignalmap.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/equipplist.h"
#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

IOSignalMapWindow* openWindow = nullptr;

// The data list's channel selection and its "Scan line" (the data lists' own tags).
constexpr std::int32_t kTagImageData = 0x100010cd;
constexpr std::int32_t kTagScanLine = 0x2012;

// The inputs of the controller's converters (registers 256 to 263).
constexpr int kFirstInputRegister = 256;
constexpr int kLastInputRegister = 263;

constexpr const char* kNone = "-----";

heap* WindowHeap() { return guiObject ? guiObject->GuiHeap() : ToolkitHeap(); }

IOSignalChannel ReadChannel(parmlist* list, int index) {
    IOSignalChannel channel;
    if (list == nullptr) return channel;
    auto* type = dynamic_cast<parm_select*>(list->search(kTagImageData, false));
    if (type == nullptr) {
        ServiceNoteOnce("IOSignalMap image data",
                        "IO Signal Map: data list %d has no \"Image Data\" selection yet; its "
                        "channel shows no row\n",
                        index + 1);
        return channel;
    }
    channel.present = true;
    channel.soft = type->get_value();
    std::int32_t line = ScanListValue(list, kTagScanLine);
    if (line < 0) line = ScanListValue(CaptureScanList(), kTagParameterSelect);
    channel.interleave = line > 0;
    return channel;
}

bool ModeSelected(int soft) {
    DadiElt* e = DadiGetElt(soft);
    return e != nullptr && e->IsSelected();
}

// The group's feedback element's input, when the group has a feedback element that names one.
DadiIO* FeedbackInput(DadiGroup* group) {
    auto* fb = group ? dynamic_cast<DadiSPMFeedback*>(group->Elt(softSPMFb)) : nullptr;
    return fb ? dynamic_cast<DadiIO*>(fb->Input()) : nullptr;
}

class RowBuilder {
public:
    explicit RowBuilder(const IOSignalMapInput& input) : input_(input) {}

    std::vector<IOSignalRow> Build() {
        for (int i = 0; i < 3; ++i) AddChannel(i);
        AddFeedback(softImageMainGroup, "Main ", mainShown_);
        AddFeedback(softImageInterGroup, "Inter", interShown_);
        return std::move(rows_);
    }

private:
    void AddChannel(int index) {
        const IOSignalChannel& c = input_.channels[static_cast<std::size_t>(index)];
        if (!c.present || c.soft == softImageOff) return;
        const int groupId = c.interleave ? softImageInterGroup : softImageMainGroup;
        DadiGroup* group = DadiRequiredGroup(groupId);
        DadiElt* e = group ? group->Elt(c.soft) : nullptr;
        if (e == nullptr) return;
        auto* io = dynamic_cast<DadiIO*>(e);
        const int reg = io ? io->DspReg() : 0;
        const DadiIO* fbInput = FeedbackInput(group);
        const bool isFeedback = io != nullptr && fbInput != nullptr && fbInput->DspReg() == reg;
        if (isFeedback) (c.interleave ? interShown_ : mainShown_) = true;
        rows_.push_back(
            Row(e, group, c.interleave ? "Inter" : "Main", std::to_string(index + 1), isFeedback));
    }

    void AddFeedback(int groupId, const char* label, bool shown) {
        if (shown) return;
        DadiGroup* group = DadiRequiredGroup(groupId);
        DadiIO* e = FeedbackInput(group);
        if (e == nullptr || !e->IsSelected()) return;
        if (groupId == softImageInterGroup &&
            (ModeSelected(softInterleaveOffMode) || ModeSelected(softRetHoverMode) ||
             ModeSelected(softHoverMode)))
            return;
        if (e->DspReg() < kFirstInputRegister || e->DspReg() > kLastInputRegister) return;
        rows_.push_back(Row(e, group, label, " ", true));
    }

    IOSignalRow Row(DadiElt* e, DadiGroup* group, const char* scan, std::string channel,
                    bool isFeedback) const {
        auto* io = dynamic_cast<DadiIO*>(e);
        const int reg = io ? io->DspReg() : 0;
        const int mux = io ? io->In1Mux() : -1;
        IOSignalRow row;
        row.name = e->DisplayName() ? e->DisplayName() : "";
        row.scan = scan;
        row.input = IOSignalInputText(reg, mux);
        if (input_.controllerGen4) {
            const int soft = IOSignalSwitchedSoft(reg);
            DadiElt* sw = soft && group ? group->Elt(soft) : nullptr;
            row.connector = IOSignalConnectorText(reg, mux, sw != nullptr && sw->IsSelected());
        }
        row.channel = std::move(channel);
        row.feedback = isFeedback ? "X" : " ";
        return row;
    }

    const IOSignalMapInput& input_;
    std::vector<IOSignalRow> rows_;
    bool mainShown_ = false;
    bool interShown_ = false;
};

// A read-only field of the table, `width` characters wide.
UI_OBJECT* Field(const std::string& text, int width) {
    const int length = std::max(static_cast<int>(text.size()), width);
    return new (ToolkitHeap()) EditField(width, text.c_str(), length, 0, TFO_READ_ONLY);
}

}  // namespace

// ---- Texts --------------------------------------------------------------------------------------

const char* IOSignalMapHeader(bool controllerGen4) {
    return controllerGen4 ? "Input Signal                            Main/Inter        Input      "
                            "         SBM*        Chan      FB "
                          : "Input Signal                            Main/Inter        Input      "
                            "    Chan      FB ";
}

const char* IOSignalInputText(int reg, int in1Mux) {
    switch (reg) {
    case 256: return "ADC 0";
    case 257: {
        static const char* const inputs[] = {"ADC 1a", "ADC 1b", "ADC 1c", "ADC 1d"};
        return in1Mux >= 0 && in1Mux <= 3 ? inputs[in1Mux] : "ADC 1";
    }
    case 259: return "ADC 2";
    case 260: return "ADC 5";
    case 261: return "ADC 3";
    case 263: return "ADC 4";
    case 520: return "InDig";
    default: return kNone;
    }
}

int IOSignalSwitchedSoft(int reg) {
    switch (reg) {
    case 259: return softVDAC1Switched;
    case 261: return softVDAC2Switched;
    case 263: return softVDAC3Switched;
    default: return 0;
    }
}

const char* IOSignalConnectorText(int reg, int in1Mux, bool switched) {
    switch (reg) {
    case 256: return "In 0";
    case 257: {
        static const char* const connectors[] = {"Aux A", "Aux B", "Aux C", "Aux D"};
        return in1Mux >= 0 && in1Mux <= 3 ? connectors[in1Mux] : "Aux A";
    }
    case 259: return switched ? "Aux B" : kNone;
    case 261: return switched ? "Aux C" : kNone;
    case 263: return switched ? "Aux D" : kNone;
    default: return kNone;
    }
}

// ---- Sources and rows ---------------------------------------------------------------------------

IOSignalMapInput CurrentIOSignalMapInput() {
    IOSignalMapInput input;
    for (int i = 0; i < 3; ++i)
        input.channels[static_cast<std::size_t>(i)] = ReadChannel(CaptureDataList(i), i);
    input.controllerGen4 = Pequip != nullptr && Pequip->IsControllerGen4();
    return input;
}

std::vector<IOSignalRow> IOSignalMapRows(const IOSignalMapInput& input) {
    if (!dadi_mgr.IsLoaded()) return {};
    return RowBuilder(input).Build();
}

// ---- The window ---------------------------------------------------------------------------------

IOSignalMapWindow::IOSignalMapWindow(IOSignalMapSource source)
    : Dialog("IO Signal Map", DF_MODELESS, 0), source_(std::move(source)) {
    openWindow = this;
    Build();
    if (guiObject) guiObject->PutUp(this);
}

IOSignalMapWindow::~IOSignalMapWindow() {
    if (openWindow == this) openWindow = nullptr;
}

UI_WINDOW* IOSignalMapWindow::MakeTable() {
    auto* table = new (ToolkitHeap()) GroupBox(new (ToolkitHeap()) EdgeLayout(LS_FIT, LS_FIT), 0u);
    // The fields follow the header's order: the connector comes after the input.
    table->Add(new (ToolkitHeap()) Label(IOSignalMapHeader(gen4_)));
    for (const IOSignalRow& r : rows_) {
        auto* line = new (ToolkitHeap()) RowGroup(new (ToolkitHeap()) EdgeLayout(LS_FIT, LS_FIT));
        line->Add(Field(r.name, kIOSignalColumnWidths[0]));
        line->Add(Field(r.scan, kIOSignalColumnWidths[1]));
        line->Add(Field(r.input, kIOSignalColumnWidths[2]));
        if (gen4_) line->Add(Field(r.connector, kIOSignalColumnWidths[3]));
        line->Add(Field(r.channel, kIOSignalColumnWidths[4]));
        line->Add(Field(r.feedback, kIOSignalColumnWidths[5]));
        table->Add(line);
    }
    if (gen4_) {
        table->Add(new (ToolkitHeap()) Label(kIOSignalMapFootnote));
        table->Add(new (ToolkitHeap()) Label(" "));
    }
    return table;
}

void IOSignalMapWindow::Build() {
    const IOSignalMapInput input = source_ ? source_() : IOSignalMapInput{};
    gen4_ = input.controllerGen4;
    rows_ = IOSignalMapRows(input);
    // The old children go before the new ones are made, in the order they were added.
    for (UI_WINDOW** old : {&table_, &buttonRow_}) {
        if (*old == nullptr) continue;
        Subtract(*old);
        delete *old;
        *old = nullptr;
    }
    table_ = MakeTable();
    Add(table_);
    auto* row = new (ToolkitHeap()) RowGroup(new (ToolkitHeap()) EdgeLayout(LS_FIT, LS_FIT));
    row->Add(new (ToolkitHeap()) PushButton("Quit", 0, uibClose));
    Add(row);
    buttonRow_ = row;
    if (screenID != 0) Relayout();
}

IOSignalMapWindow* CurrentIOSignalMap() { return openWindow; }

void ShowIOSignalMap() { ShowIOSignalMap(&CurrentIOSignalMapInput); }

void ShowIOSignalMap(IOSignalMapSource source) {
    if (openWindow) return;
    if (!DataContext::IsRealtime()) {
        AskOk("Input/Output Signal Map", "You must be in Realtime context");
        return;
    }
    if (!guiObject) {
        Debug(dtAlways, "IO Signal Map: no gui to show it on\n");
        return;
    }
    new (WindowHeap()) IOSignalMapWindow(std::move(source));
}

void IOSignalMapRefresh() {
    if (openWindow) openWindow->Build();
}
