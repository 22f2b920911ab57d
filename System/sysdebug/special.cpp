#include "System/sysdebug/special.h"

#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspregs.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "System/processman.h"
#include "System/sysdebug/sysdebug.h"
#include "System/timer.h"

namespace {

constexpr int kColumns = 6;
constexpr int kSequenceOpRegister = 1024;
constexpr int kSequenceOpBegin = 1280;

template <class D>
Action* Member(D* dialog, int (D::*routine)(), int mode) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(routine), mode, ActionArgs::List(acInt));
}

// The four sequences by name, choice c standing for sequence 768 + c.
const char* const* SequenceChoices() {
    static const char* names[] = {DspSequenceName(768), DspSequenceName(769), DspSequenceName(770),
                                  DspSequenceName(771), nullptr};
    return names;
}

}  // namespace

SpecialRegistersDialog::SpecialRegistersDialog() : Dialog("Special", DF_MODELESS, 0) {
    std::array<GroupBox*, kColumns> columns{};
    for (int c = 0; c < kColumns; ++c) {
        LayoutItem* layout = c == 0 ? static_cast<LayoutItem*>(
                                          new (ToolkitHeap()) LeftTopStackLayout(LS_FIT, LS_FIT, 0))
                                    : new (ToolkitHeap()) LeftStackLayout(LS_FIT, LS_FIT, 0);
        columns[static_cast<std::size_t>(c)] = new (ToolkitHeap()) GroupBox(layout, 0u);
        Add(columns[static_cast<std::size_t>(c)]);
    }
    for (int i = 0; i < kVariables; ++i) {
        variables_.push_back(
            std::make_unique<HexRegisterParm>(DspRegisterName(kFirstVariable + i), 0xFFFF));
        auto* changed = new (ToolkitHeap()) IndexAction<SpecialRegistersDialog>(
            this, &SpecialRegistersDialog::OnVariableChanged, i);
        columns[static_cast<std::size_t>(i / kPerColumn)]->Add(
            new (ToolkitHeap()) ParmControl(variables_.back().get(), changed));
    }
    auto* group = new (ToolkitHeap()) GroupBox("Group", 0u);
    Add(group);
    group_ = std::make_unique<RegisterChoiceParm>("Group", SequenceChoices());
    group->Add(new (ToolkitHeap()) ParmControl(group_.get()));
    group->Add(new (ToolkitHeap())
                   PushButton("&Init", Member(this, &SpecialRegistersDialog::OnInit, 1)));
    group->Add(new (ToolkitHeap())
                   PushButton("&Run", Member(this, &SpecialRegistersDialog::OnRun, 1)));
    RefreshValues();
    // As the register dialog's: the loop runs only in the core thread's ring.
    if (!ProcessManager::IsCoreThread()) return;
    FnAction loop(static_cast<void*>(this), FnRef(&SpecialRegistersDialog::RefreshLoop), 1,
                  ActionArgs::List(acInt));
    loop_.Owe();
    ActionCall(&loop);
}

SpecialRegistersDialog::~SpecialRegistersDialog() { loop_.Close(); }

std::int32_t SpecialRegistersDialog::ReadVariable(int reg) {
    if (reg == 0) return 0;
    std::int32_t value = DspRefreshRegister(reg);
    if (DspRegisterWidth(reg) == 32) value >>= 16;
    return value;
}

void SpecialRegistersDialog::WriteVariable(int reg, std::int32_t value) {
    if (reg == 0) return;
    if (DspRegisterWidth(reg) == 32)
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 16);
    const int sequence = kImmediate + group_->get_value();
    if (sequence == kImmediate) {
        DspWriteRegisterSeq(reg, value);
        return;
    }
    // Edits before "&Init" have no sequence to go into.
    if (Begun(sequence)) DspSeqAddWrite(sequence, reg, value);
}

void SpecialRegistersDialog::OnVariableChanged(int index) {
    WriteVariable(kFirstVariable + index,
                  variables_[static_cast<std::size_t>(index)]->StoredValue());
    RedisplayValueFields(this);
}

void SpecialRegistersDialog::RefreshValues() {
    for (int i = 0; i < kVariables; ++i)
        variables_[static_cast<std::size_t>(i)]->SetValueRaw(ReadVariable(kFirstVariable + i));
    RedisplayValueFields(this);
}

int SpecialRegistersDialog::OnInit() {
    const int choice = group_->get_value();
    if (choice == 0) return 0;
    const int sequence = kImmediate + choice;
    DspSeqBegin(sequence);
    DspSeqAddOp(sequence, kSequenceOpRegister, kSequenceOpBegin);
    begun_[static_cast<std::size_t>(choice)] = true;
    return 0;
}

int SpecialRegistersDialog::OnRun() {
    const int choice = group_->get_value();
    if (choice == 0) return 0;
    const int sequence = kImmediate + choice;
    if (begun_[static_cast<std::size_t>(choice)]) {
        DspSeqFinish(sequence);
        begun_[static_cast<std::size_t>(choice)] = false;
    }
    DspSeqRun(sequence);
    return 0;
}

int SpecialRegistersDialog::RefreshLoop() {
    loop_.Run(RegistersDialog::kRefreshSeconds, [this] { RefreshValues(); });
    return 0;
}

int ShowSpecialRegisters() {
    if (guiObject) guiObject->PutUp(new (guiObject->GuiHeap()) SpecialRegistersDialog);
    return 0;
}
