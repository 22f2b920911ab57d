// The controller variables dialog "Special": the 95 variables (registers 1024 to 1118) with their
// names, each editable, and a small sequence editor. An edit is written at once with the group
// "Immediate"; with another group it is appended to that sequence once "&Init" began it (and
// dropped before), and "&Run" closes and runs the sequence.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"
#include "System/sysdebug/sysdebug.h"
#include "System/sysdebug/registers.h"

class SpecialRegistersDialog : public Dialog {
public:
    static constexpr int kVariables = 95;
    static constexpr int kFirstVariable = 1024;
    static constexpr int kPerColumn = 18;
    static constexpr int kImmediate = 768;

    SpecialRegistersDialog();
    ~SpecialRegistersDialog() override;

    static std::int32_t ReadVariable(int reg);
    void WriteVariable(int reg, std::int32_t value);
    void OnVariableChanged(int index);
    void RefreshValues();
    int OnInit();
    int OnRun();
    int RefreshLoop();

    HexRegisterParm& Variable(int i) { return *variables_[static_cast<std::size_t>(i)]; }
    RegisterChoiceParm& Group() { return *group_; }
    bool Begun(int sequence) const {
        return begun_[static_cast<std::size_t>(sequence - kImmediate)];
    }
    bool LoopRunning() const { return loop_.Running(); }

private:
    std::vector<std::unique_ptr<HexRegisterParm>> variables_;
    std::unique_ptr<RegisterChoiceParm> group_;
    std::array<bool, 4> begun_{};
    DialogRefreshLoop loop_;
};

int ShowSpecialRegisters();
