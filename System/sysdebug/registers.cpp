#include "System/sysdebug/registers.h"

#include <cstdio>

#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspregs.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/params/equipplist.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "System/processman.h"
#include "System/sysdebug/special.h"
#include "System/sysdebug/sysdebug.h"
#include "System/timer.h"

namespace {

const char* const kAuxChoices[] = {"A", "B", "C", "D", nullptr};
// The Control register's check boxes, bit 15 first.
const char* const kControlBits[] = {"T", "A4", "D3", "C2", "B1", "XYF", "D1", "D0"};
const char* const kDigitalBits[] = {"Line", "Frame", "Z Mod"};
constexpr int kXyfIndex = 5;
constexpr int kColumns = 4;
constexpr int kRegControl = 0x204;
constexpr int kRegClock = 0x206;
constexpr int kRegClockReset = 0x207;
constexpr int kRegDigital = 0x208;

template <class D>
Action* Member(D* dialog, int (D::*routine)(), int mode) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(routine), mode, ActionArgs::List(acInt));
}

bool Checked(const CheckBox* box) { return box && box->IsSelected(); }

void SetChecked(CheckBox* box, bool on) {
    if (!box || box->IsSelected() == on) return;
    if (on)
        box->woStatus |= OS_SELECTED;
    else
        box->woStatus &= static_cast<std::uint16_t>(~OS_SELECTED);
    box->Event(UI_EVENT(S_REDISPLAY, 0));
}

// Registers the controller keeps as plain 16-bit words.
bool IsUnsignedRegister(int reg) {
    switch (reg) {
    case 0x204:
    case 0x206:
    case 0x207:
    case 0x208:
    case 0x212:
    case 0x213:
    case 0x216: return true;
    default: return false;
    }
}

}  // namespace

// ---- Parameters --------------------------------------------------------------------------------

RegisterParm::RegisterParm(const char* label, std::int32_t maximum) : parm_long(nullptr) {
    SetLabelText(label ? label : "");
    SetLimits(-32768, maximum);
}

void HexRegisterParm::Accept(const char* text) {
    if (text == nullptr) {
        RegisterParm::Accept(text);
        return;
    }
    unsigned long number = 0;
    if (std::sscanf(text, "%lX", &number) != 1) return;
    auto value = static_cast<std::int32_t>(number);
    if (value < Min()) value = Min();
    if (value & 0x8000) value = static_cast<std::int16_t>(value & 0xFFFF);
    SetLong(value);
}

void HexRegisterParm::FormatValue(char* buffer, std::int32_t value) {
    std::snprintf(buffer, kParmTextSize, "%lX", static_cast<unsigned long>(value & 0xFFFF));
}

RegisterChoiceParm::RegisterChoiceParm(const char* label, const char* const* choices)
    : parm_select(nullptr) {
    SetLabelText(label);
    SetItems(choices);
    set_value(0);
}

void WriteControllerRegister(int reg, std::int32_t value) {
    if (reg == 0) return;
    if (IsUnsignedRegister(reg))
        value &= 0xFFFF;
    else if (value & 0x8000)
        value |= static_cast<std::int32_t>(0xFFFF0000u);
    DspSetRegisterSynced(reg, value);
}

// ---- The dialog ---------------------------------------------------------------------------------

const std::array<RegistersDialog::RegisterEntry, RegistersDialog::kInputs>
    RegistersDialog::kInputTable = {{
        {"In0", 0x100, 0x7FFF},
        {"InDig", 0x102, 0x7FFF},
        {nullptr, 0x103, 0x7FFF},
        {nullptr, 0x106, 0x7FFF},
        {"In1a", 0x101, 0x7FFF},
        {"In1b", 0x103, 0x7FFF},
        {"In1c", 0x105, 0x7FFF},
        {"In1d", 0x107, 0x7FFF},
    }};

const std::array<RegistersDialog::RegisterEntry, RegistersDialog::kOutputs>
    RegistersDialog::kOutputTable = {{
        {"Z", 0x200, 0x7FFF},     {"Zmdac", 0x216, 0xFFFF}, {"Zoff", 0x215, 0x7FFF},
        {nullptr, 0x214, 0x7FFF}, {"X", 0x201, 0x7FFF},     {"Xmdac", 0x212, 0xFFFF},
        {"Xoff", 0x210, 0x7FFF},  {nullptr, 0x217, 0x7FFF}, {"Y", 0x202, 0x7FFF},
        {"Ymdac", 0x213, 0xFFFF}, {"Yoff", 0x211, 0x7FFF},  {nullptr, 0x20B, 0x7FFF},
        {"Ana0", 0x203, 0x7FFF},  {"Dig", 0x208, 0xFFFF},   {nullptr, 0x209, 0x7FFF},
        {nullptr, 0x20A, 0x7FFF}, {"Cont", 0x204, 0xFFFF},  {nullptr, 0x21C, 0x7FFF},
        {nullptr, 0x21D, 0x7FFF}, {nullptr, 0x21E, 0x7FFF}, {"Ana1", 0x219, 0x7FFF},
        {"Ana2", 0x21A, 0x7FFF},  {"Ana3", 0x21B, 0x7FFF},  {"Ana4", 0x218, 0x7FFF},
    }};

RegistersDialog::RegistersDialog() : Dialog("Registers", DF_MODELESS, 0) {
    const int controller = Pequip ? Pequip->GetController() : 0;
    hasXyf_ = controller != 4 && controller != 5;
    BuildRegisterColumns();
    BuildBitGroups();
    RefreshValues();
    // The loop is a fiber of the core thread's ring; a dialog drawn elsewhere (a screenshot, a
    // benchmark) shows its first values only.
    if (!ProcessManager::IsCoreThread()) return;
    FnAction loop(static_cast<void*>(this), FnRef(&RegistersDialog::RefreshLoop), 1,
                  ActionArgs::List(acInt));
    loop_.Owe();
    ActionCall(&loop);
}

void RegistersDialog::BuildRegisterColumns() {
    std::array<GroupBox*, kColumns> columns{};
    for (int c = 0; c < kColumns; ++c) {
        LayoutItem* layout = c == 0 ? static_cast<LayoutItem*>(
                                          new (ToolkitHeap()) LeftTopStackLayout(LS_FIT, LS_FIT, 0))
                                    : new (ToolkitHeap()) LeftStackLayout(LS_FIT, LS_FIT, 0);
        columns[static_cast<std::size_t>(c)] = new (ToolkitHeap()) GroupBox(layout, 0u);
        Add(columns[static_cast<std::size_t>(c)]);
    }
    int number = 0;
    for (const RegisterEntry& e : kInputTable) {
        inputs_.push_back(std::make_unique<HexRegisterParm>(e.label, e.maximum));
        columns[static_cast<std::size_t>(number++ % kColumns)]->Add(
            new (ToolkitHeap()) ParmControl(inputs_.back().get()));
    }
    for (int i = 0; i < kOutputs; ++i) {
        const RegisterEntry& e = kOutputTable[static_cast<std::size_t>(i)];
        outputs_.push_back(std::make_unique<HexRegisterParm>(e.label, e.maximum));
        auto* changed = new (ToolkitHeap())
            IndexAction<RegistersDialog>(this, &RegistersDialog::OnOutputChanged, i);
        columns[static_cast<std::size_t>(number++ % kColumns)]->Add(
            new (ToolkitHeap()) ParmControl(outputs_.back().get(), changed));
    }
}

void RegistersDialog::BuildBitGroups() {
    auto* buttons = new (ToolkitHeap()) GroupBox(0u);
    Add(buttons);
    dump_ = new (ToolkitHeap()) CheckBox("&Dump");
    buttons->Add(dump_);
    buttons->Add(new (ToolkitHeap()) PushButton(
        "&Special",
        new (ToolkitHeap()) FnAction(FnRef(&ShowSpecialRegisters), 1, ActionArgs::List(acInt))));

    auto* control = new (ToolkitHeap()) GroupBox("Control", 0u);
    Add(control);
    for (int b = 0; b < 8; ++b) {
        if (b == kXyfIndex && !hasXyf_) continue;
        auto* box = new (ToolkitHeap())
            CheckBox(kControlBits[b], Member(this, &RegistersDialog::OnControlChanged, 0));
        controlBoxes_[static_cast<std::size_t>(b)] = box;
        control->Add(box);
    }
    aux_ = std::make_unique<RegisterChoiceParm>("Aux", kAuxChoices);
    control->Add(new (ToolkitHeap())
                     ParmControl(aux_.get(), Member(this, &RegistersDialog::OnControlChanged, 0)));

    auto* digital = new (ToolkitHeap()) GroupBox("Digital", 0u);
    Add(digital);
    for (int b = 0; b < 3; ++b) {
        auto* box = new (ToolkitHeap())
            CheckBox(kDigitalBits[b], Member(this, &RegistersDialog::OnDigitalChanged, 0));
        digitalBoxes_[static_cast<std::size_t>(b)] = box;
        digital->Add(box);
    }
    out_ = std::make_unique<HexRegisterParm>("Out", 0xFFF);
    digital->Add(new (ToolkitHeap())
                     ParmControl(out_.get(), Member(this, &RegistersDialog::OnDigitalChanged, 0)));

    auto* clock = new (ToolkitHeap()) GroupBox("Clock", 0u);
    Add(clock);
    clock->Add(new (ToolkitHeap()) PushButton("Reset", Member(this, &RegistersDialog::OnReset, 0)));
    clock_ = std::make_unique<RegisterParm>("Clock", 0xFFFF);
    clock->Add(new (ToolkitHeap())
                   ParmControl(clock_.get(), Member(this, &RegistersDialog::OnClockChanged, 0)));
}

RegistersDialog::~RegistersDialog() { loop_.Close(); }

std::int32_t RegistersDialog::ReadRegister(int reg) const {
    if (reg == 0) return 0;
    std::int32_t value = Checked(dump_) ? DspReadRegisterSynced(reg) : DspReadRegister(reg);
    if (DspRegisterWidth(reg) == 32) value >>= 16;
    return value;
}

HexRegisterParm* RegistersDialog::OutputFor(int reg) {
    for (int i = 0; i < kOutputs; ++i)
        if (kOutputTable[static_cast<std::size_t>(i)].reg == reg)
            return outputs_[static_cast<std::size_t>(i)].get();
    return nullptr;
}

void RegistersDialog::RefreshValues() {
    for (int i = 0; i < kInputs; ++i)
        inputs_[static_cast<std::size_t>(i)]->SetValueRaw(
            ReadRegister(kInputTable[static_cast<std::size_t>(i)].reg));
    for (int i = 0; i < kOutputs; ++i)
        outputs_[static_cast<std::size_t>(i)]->SetValueRaw(
            ReadRegister(kOutputTable[static_cast<std::size_t>(i)].reg));
    clock_->SetValueRaw(ReadRegister(kRegClock));
    RefreshBits();
}

void RegistersDialog::RefreshBits() {
    const std::int32_t cont = OutputFor(kRegControl)->StoredValue();
    for (int b = 0; b < 8; ++b)
        SetChecked(controlBoxes_[static_cast<std::size_t>(b)], (cont >> (15 - b)) & 1);
    aux_->set_value((cont >> 6) & 3);
    const std::int32_t dig = OutputFor(kRegDigital)->StoredValue();
    for (int b = 0; b < 3; ++b)
        SetChecked(digitalBoxes_[static_cast<std::size_t>(b)], (dig >> (15 - b)) & 1);
    out_->SetValueRaw(dig & 0xFFF);
    RedisplayValueFields(this);
}

void RegistersDialog::OnOutputChanged(int index) {
    WriteControllerRegister(kOutputTable[static_cast<std::size_t>(index)].reg,
                            outputs_[static_cast<std::size_t>(index)]->StoredValue());
    RefreshBits();
}

std::int32_t RegistersDialog::ComposeControl() {
    std::int32_t value = 0;
    for (int b = 0; b < 8; ++b)
        if (Checked(controlBoxes_[static_cast<std::size_t>(b)])) value |= 1 << (15 - b);
    value |= (aux_->get_value() & 3) << 6;
    // Bits 5 and 4 stay clear; the low four bits are the register's own.
    value |= ReadRegister(kRegControl) & 0xF;
    return value;
}

std::int32_t RegistersDialog::ComposeDigital() {
    std::int32_t value = 0;
    for (int b = 0; b < 3; ++b)
        if (Checked(digitalBoxes_[static_cast<std::size_t>(b)])) value |= 1 << (15 - b);
    return value | (out_->StoredValue() & 0xFFF);
}

int RegistersDialog::OnControlChanged() {
    const std::int32_t value = ComposeControl();
    OutputFor(kRegControl)->SetValueRaw(value);
    WriteControllerRegister(kRegControl, value);
    RedisplayValueFields(this);
    return 0;
}

int RegistersDialog::OnDigitalChanged() {
    const std::int32_t value = ComposeDigital();
    OutputFor(kRegDigital)->SetValueRaw(value);
    WriteControllerRegister(kRegDigital, value);
    RedisplayValueFields(this);
    return 0;
}

int RegistersDialog::OnClockChanged() {
    WriteControllerRegister(kRegClock, clock_->StoredValue());
    return 0;
}

int RegistersDialog::OnReset() {
    WriteControllerRegister(kRegClockReset, 0);
    return 0;
}

int RegistersDialog::RefreshLoop() {
    loop_.Run(kRefreshSeconds, [this] { RefreshValues(); });
    return 0;
}

void ShowRegisters() {
    if (guiObject) guiObject->PutUp(new (guiObject->GuiHeap()) RegistersDialog);
}
