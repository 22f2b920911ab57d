// The built-in mode classes: modes that answer IsSelected from the program's state, and the
// technique modes that hand a Z mode to the stage when selected.
#pragma once
#include <cstdint>

#include "PC/hardware/dadimode.h"

// Makes the built-in class for a soft id (the Shutdown modifier passes modShutdown as soft), owned
// by the manager; null when the id has no built-in class. CellCurrent and CellPotential get the
// switched-input class only on a fourth-generation controller (Controller 4 or 5).
DadiMode* DadiNewBuiltinMode(int soft);

// A mode whose selection is a fact about the instrument. `question` is the soft id it answers for
// (modShutdown for the shutdown mode); the answer is computed each time it is asked.
class DadiStateMode : public DadiMode {
public:
    explicit DadiStateMode(int question) : question_(question) {}
    DadiStateMode(const DadiStateMode& other) = default;
    ~DadiStateMode() override;

    bool IsSelected() override;
    DadiElt* Clone() override;
    int Question() const { return question_; }

private:
    std::int32_t question_;
};

// The switched-input modes (VDAC2SwitchedMode .. YsensSwitchedMode, and CellCurrent/CellPotential
// on a fourth-generation controller, which never hold): in force when the switched aux board is
// selected and the switched element of the mode's soft id is selected in a selected sweep or
// force group, or in either image group while one of them is selected.
class DadiSwitchedInputMode : public DadiMode {
public:
    DadiSwitchedInputMode() = default;
    DadiSwitchedInputMode(const DadiSwitchedInputMode& other) = default;
    ~DadiSwitchedInputMode() override;

    bool IsSelected() override;
    DadiElt* Clone() override;
};

// HasTndmodXY: a controller extender is present and its reported word at the index is not 0.
class DadiExtenderWordMode : public DadiMode {
public:
    explicit DadiExtenderWordMode(int index = 0) : index_(index) {}
    DadiExtenderWordMode(const DadiExtenderWordMode& other) = default;
    ~DadiExtenderWordMode() override;

    bool IsSelected() override;
    DadiElt* Clone() override;
    int Index() const { return index_; }

private:
    std::int32_t index_;
};

// The imaging techniques (STMMode, AFMMode, TMMode ...): selected like plain modes; the first
// selection hands the technique's Z mode to the stage, the last deselection hands the saved one
// back (only when not shadowed and a stage exists).
class DadiTechniqueMode : public DadiMode {
public:
    DadiTechniqueMode() = default;
    DadiTechniqueMode(const DadiTechniqueMode& other) = default;
    ~DadiTechniqueMode() override;

    void Select(bool on) override;
    DadiElt* Clone() override;
    int SavedStageMode() const { return saved_; }

private:
    std::int32_t saved_ = 0;
};

// The stage mode number a technique asks for, given the number in force.
std::int32_t DadiTechniqueStageMode(int soft, std::int32_t current);
