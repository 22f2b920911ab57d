// The controller register dialog "Registers": a live view of the controller's eight input and
// twenty-four output registers, the bits of the Control (0x204) and Digital (0x208) registers as
// check boxes and choices, and the Clock register. The values are read again every 0.27 s in a
// fiber of the dialog's own; an edited output is written to the controller at once. Also here:
// the register parameters the variables dialog ("Special") shares.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/params/parm.h"
#include "PC/toolkit/dialog/dialog.h"
#include "System/sysdebug/sysdebug.h"
#include "System/action.h"

class CheckBox;

// An integer with a label, a minimum of -32768 and the given maximum.
class RegisterParm : public parm_long {
public:
    RegisterParm(const char* label, std::int32_t maximum);
};

// A register shown and typed in hexadecimal: the low 16 bits shown without leading zeros; a
// typed value with bit 15 set is taken as a negative 16-bit number ("FFFF" is -1).
class HexRegisterParm : public RegisterParm {
public:
    using RegisterParm::RegisterParm;
    void Accept(const char* text) override;
    void FormatValue(char* buffer, std::int32_t value) override;
};

// A choice over a null-terminated list of texts, starting at 0.
class RegisterChoiceParm : public parm_select {
public:
    RegisterChoiceParm(const char* label, const char* const* choices);
};

// Calls a member routine of a dialog with a fixed index.
template <class D>
class IndexAction : public Action {
public:
    IndexAction(D* dialog, void (D::*routine)(int), int index)
        : dialog_(dialog), routine_(routine), index_(index) {}
    void Do(const std::byte*, ActionValue& result) override {
        (dialog_->*routine_)(index_);
        result.SetType(acNone);
    }

private:
    D* dialog_;
    void (D::*routine_)(int);
    int index_;
};

// Writes a register: 0x204, 0x206, 0x207, 0x208 and the three mdac registers take their low 16
// bits, every other register a value sign-extended from bit 15. Register 0 is no register.
void WriteControllerRegister(int reg, std::int32_t value);

class RegistersDialog : public Dialog {
public:
    static constexpr int kInputs = 8;
    static constexpr int kOutputs = 24;
    static constexpr double kRefreshSeconds = 0.27;
    struct RegisterEntry {
        const char* label;  // null: an empty label
        int reg;
        std::int32_t maximum;
    };
    static const std::array<RegisterEntry, kInputs> kInputTable;
    static const std::array<RegisterEntry, kOutputs> kOutputTable;

    RegistersDialog();
    // Stops the refresh loop and waits for it to end.
    ~RegistersDialog() override;

    void RefreshValues();
    void RefreshBits();
    void OnOutputChanged(int index);
    int OnControlChanged();
    int OnDigitalChanged();
    int OnClockChanged();
    int OnReset();
    int RefreshLoop();
    std::int32_t ReadRegister(int reg) const;

    HexRegisterParm& Input(int i) { return *inputs_[static_cast<std::size_t>(i)]; }
    HexRegisterParm& Output(int i) { return *outputs_[static_cast<std::size_t>(i)]; }
    RegisterChoiceParm& Aux() { return *aux_; }
    HexRegisterParm& Out() { return *out_; }
    bool LoopRunning() const { return loop_.Running(); }
    bool HasXyf() const { return hasXyf_; }

private:
    HexRegisterParm* OutputFor(int reg);
    std::int32_t ComposeControl();
    std::int32_t ComposeDigital();
    void BuildRegisterColumns();
    void BuildBitGroups();

    std::vector<std::unique_ptr<HexRegisterParm>> inputs_;
    std::vector<std::unique_ptr<HexRegisterParm>> outputs_;
    std::unique_ptr<RegisterChoiceParm> aux_;
    std::unique_ptr<HexRegisterParm> out_;
    std::unique_ptr<RegisterParm> clock_;
    std::array<CheckBox*, 8> controlBoxes_{};  // bits 15 to 8; null where absent
    std::array<CheckBox*, 3> digitalBoxes_{};  // bits 15 to 13
    CheckBox* dump_ = nullptr;
    bool hasXyf_ = true;
    DialogRefreshLoop loop_;
};

void ShowRegisters();
