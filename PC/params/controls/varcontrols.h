// Parameter controls over plain program variables: each control makes a parameter of its own
// that mirrors an int or a float of the caller, shows and edits it like any parameter, writes
// every accepted edit back into the variable (then runs the caller's call-back), and copies the
// variable into its parameter before every refresh, so that changes made elsewhere appear. The
// variable is written only by an accepted edit: one outside the limits keeps its value while the
// field shows the clamped one. The variable must live as long as the control.
#pragma once
#include <cstdint>
#include <memory>

#include "PC/params/controls/parmcontrol.h"
#include "PC/params/parm.h"

// Units indexes the real-valued control converts typed input between.
constexpr int kUnitsMicrometre = 5;
constexpr int kUnitsNanometre = 6;
constexpr int kUnitsMillimetre = 70;

// The shared part: the own parameter, the caller's call-back and the write-back.
class VariableParmControl : public ParmControl {
public:
    ~VariableParmControl() override;
    // Copies the variable into the own parameter on the refresh, then the control's handling.
    int Event(const UI_EVENT& event) override;
    // The control's parameter (dummyParm when there is none).
    parm* OwnParameter() const { return Parameter(); }

protected:
    VariableParmControl();
    // Runs ParmControl::Init over the own parameter, with the write-back as change call-back.
    void Start(LayoutItem* layout, parm* own, Action* user, Action* enable, std::int32_t tag,
               int flags, int options);
    // Variable into own parameter (clamped), and own parameter into variable.
    virtual void LoadVariable() = 0;
    virtual void StoreVariable() = 0;

    std::unique_ptr<parm> own_;
    std::unique_ptr<Action> user_;

private:
    // The change call-back: the value into the variable, then the caller's call-back.
    int WriteBack(void* argument);
};

// An int variable shown as a decimal integer.
class LongParmControl : public VariableParmControl {
public:
    LongParmControl(LayoutItem* layout, const char* label, int* variable, int minimum, int maximum,
                    std::int32_t tag = 0, int flags = 0, int options = 0);
    LongParmControl(LayoutItem* layout, const char* label, int* variable, int minimum, int maximum,
                    Action* user, std::int32_t tag = 0, int flags = 0, int options = 0);
    LongParmControl(const char* label, int* variable, int minimum, int maximum,
                    std::int32_t tag = 0, int flags = 0, int options = 0);
    LongParmControl(const char* label, int* variable, int minimum, int maximum, Action* user,
                    std::int32_t tag = 0, int flags = 0, int options = 0);
    LongParmControl(const char* label, int* variable, int minimum, int maximum, Action* user,
                    Action* enable, std::int32_t tag = 0, int flags = 0, int options = 0);

    parm_long* LongParameter() const;

protected:
    struct Hex {};
    LongParmControl(Hex, LayoutItem* layout, const char* label, int* variable, int minimum,
                    int maximum, Action* user, Action* enable, std::int32_t tag, int flags,
                    int options);
    void LoadVariable() override;
    void StoreVariable() override;

private:
    void Build(bool hex, LayoutItem* layout, const char* label, int minimum, int maximum,
               Action* user, Action* enable, std::int32_t tag, int flags, int options);

    int* variable_;
};

// An int variable shown in hexadecimal.
class HexParmControl : public LongParmControl {
public:
    HexParmControl(LayoutItem* layout, const char* label, int* variable, int minimum, int maximum,
                   std::int32_t tag = 0, int flags = 0, int options = 0);
    HexParmControl(LayoutItem* layout, const char* label, int* variable, int minimum, int maximum,
                   Action* user, std::int32_t tag = 0, int flags = 0, int options = 0);
    HexParmControl(const char* label, int* variable, int minimum, int maximum, std::int32_t tag = 0,
                   int flags = 0, int options = 0);
    HexParmControl(const char* label, int* variable, int minimum, int maximum, Action* user,
                   std::int32_t tag = 0, int flags = 0, int options = 0);
};

// A float variable in the units of a units index; typed input in micrometres, nanometres and
// millimetres is converted ("500nm", "2m") when the units index is one of those three.
class FloatParmControl : public VariableParmControl {
public:
    FloatParmControl(LayoutItem* layout, const char* label, float* variable, float minimum,
                     float maximum, int units, std::int32_t tag = 0, int flags = 0,
                     int options = 0);
    FloatParmControl(LayoutItem* layout, const char* label, float* variable, float minimum,
                     float maximum, int units, Action* user, std::int32_t tag = 0, int flags = 0,
                     int options = 0);
    FloatParmControl(LayoutItem* layout, const char* label, float* variable, float minimum,
                     float maximum, Action* user, std::int32_t tag = 0, int flags = 0,
                     int options = 0);
    FloatParmControl(const char* label, float* variable, float minimum, float maximum, int units,
                     std::int32_t tag = 0, int flags = 0, int options = 0);
    FloatParmControl(const char* label, float* variable, float minimum, float maximum, int units,
                     Action* user, std::int32_t tag = 0, int flags = 0, int options = 0);
    FloatParmControl(const char* label, float* variable, float minimum, float maximum, Action* user,
                     std::int32_t tag = 0, int flags = 0, int options = 0);
    FloatParmControl(const char* label, float* variable, float minimum, float maximum, Action* user,
                     Action* enable, std::int32_t tag = 0, int flags = 0, int options = 0);

    parm_float* FloatParameter() const;

protected:
    void LoadVariable() override;
    void StoreVariable() override;

private:
    void Build(LayoutItem* layout, const char* label, float minimum, float maximum, int units,
               Action* user, Action* enable, std::int32_t tag, int flags, int options);

    float* variable_;
};

// An int variable holding an index into the caller's choice texts (which end at the first null
// or empty text and must live as long as the control).
class SelectParmControl : public VariableParmControl {
public:
    SelectParmControl(LayoutItem* layout, const char* label, const char* const* choices,
                      int* variable, std::int32_t tag = 0, int flags = 0, int options = 0);
    SelectParmControl(LayoutItem* layout, const char* label, const char* const* choices,
                      int* variable, Action* user, std::int32_t tag = 0, int flags = 0,
                      int options = 0);
    SelectParmControl(const char* label, const char* const* choices, int* variable,
                      std::int32_t tag = 0, int flags = 0, int options = 0);
    SelectParmControl(const char* label, const char* const* choices, int* variable, Action* user,
                      std::int32_t tag = 0, int flags = 0, int options = 0);
    SelectParmControl(const char* label, const char* const* choices, int* variable, Action* user,
                      Action* enable, std::int32_t tag = 0, int flags = 0, int options = 0);

    parm_select* SelectParameter() const;

protected:
    void LoadVariable() override;
    void StoreVariable() override;

private:
    void Build(LayoutItem* layout, const char* label, const char* const* choices, Action* user,
               Action* enable, std::int32_t tag, int flags, int options);

    int* variable_;
};
