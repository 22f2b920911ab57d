// Parameters bound to signal-configuration elements.
//
// A bound value (DadiParmValue and its scale and offset variants) is a measured value whose
// hardware scale, limits, stepping and default come from an input or output element, read live
// so that a changed sensitivity or attenuator setting is used at once. DadiParmSens is the
// sensitivity parameter made for a soft-sensitivity element. The bound selections
// (DadiParmSelect and its switch and mode variants) offer the members of a list or group
// element that the configuration accepts as a choice; lists reach them as DadiSelector.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/hardware/dadielt.h"
#include "PC/params/dynparm.h"

class DadiIO;
class DadiIter;
class DadiSoftSens;

// ---------------------------------------------------------------------------- bound values

class DadiParmValue : public ParmValue {
public:
    // Label: the element's display name (else its name); tag: its name (else the display name).
    // An element with neither is fatal.
    DadiParmValue(DadiIO* io, parm* linkTarget);
    // The given label, no tag of its own.
    DadiParmValue(DadiIO* io, const char* label);
    // No link target (a bare null would fit both forms above).
    DadiParmValue(DadiIO* io, std::nullptr_t) : DadiParmValue(io, static_cast<parm*>(nullptr)) {}
    explicit DadiParmValue(DadiIO* io) : DadiParmValue(io, static_cast<parm*>(nullptr)) {}
    ~DadiParmValue() override;

    // Takes hard scale, limits, steps, handle, scale link and default value from the element.
    void Bind(DadiIO* io, parm* linkTarget);
    DadiIO* Element() const { return io_; }

    bool IsUngrayed() const override;
    void TempStep(std::int32_t steps) override;
    // Recomputed from the element on every call.
    const Meas* HardScale() const override;
    float MinValue() override;
    float MaxValue() override;
    void SetMeas(const Meas& in) override;
    // Elements with discrete settings store the setting nearest the written quantity.
    void SetScaled(const Meas& in, int scale) override;
    std::int32_t ElementSerial() override;
    std::int32_t ElementKey() override;
    // Frequencies show six significant digits.
    void FormatMeas(const Meas& quantity, int scale, char* valueText, char* unitsText,
                    char* labelText) override;

    // Scale 0 always goes through the element's present LSB sensitivity.
    void TryConvHardMeasTo(Meas& out, const Meas& in, int scale, bool& ok) override;
    void ConvHardMeasTo(Meas& out, const Meas& in, int scale) override;
    void ConvHardMeasFrom(Meas& out, const Meas& in, int scale) override;
    // A stored record's hard scale is only a snapshot; the element's present one replaces it.
    bool LoadBinary(const char*& cursor, const char* end) override;

protected:
    // The names the element gives (label, tag); fatal "No tag!" when it has none.
    static void ElementNames(DadiIO* io, const char*& label, const char*& tag);
    void RefreshHardScale();
    // The scale and offset names: label the text; tag the text, a blank and the element's tag.
    void SetChannelNames(const char* text);

    DadiIO* io_ = nullptr;
};

// The scale of a data channel ("Z scale", "FV scale", ...): from one LSB to the element's span.
class DadiParmScale : public DadiParmValue {
public:
    DadiParmScale(DadiIO* io, const char* text, parm* linkTarget);
    ~DadiParmScale() override;

    // Greyed for the "ImageOff" channel.
    bool IsUngrayed() const override;
    float MinValue() override;
    // The element's span, read live.
    float MaxValue() override;
};

// The offset (centre) of a data channel, over the element's range.
class DadiParmOffset : public DadiParmValue {
public:
    DadiParmOffset(DadiIO* io, const char* text, parm* linkTarget);
    ~DadiParmOffset() override;

    bool IsUngrayed() const override;
};

// The sensitivity of a soft-sensitivity element: unbound, label "<name> Sens.", tag
// "Sens. <name>"; a unitless sensitivity makes a unitless 1.0 that takes any units.
class DadiParmSens : public ParmValue {
public:
    explicit DadiParmSens(DadiSoftSens* sens);
    ~DadiParmSens() override;
};

// ------------------------------------------------------------------------- bound selections

class DadiParmSelect : public ParmSelect, public DadiSelector {
public:
    // Label: the element's display name; tag: its label word.
    explicit DadiParmSelect(DadiElt* element);
    ~DadiParmSelect() override;

    // ---- associations (key, member) -> parameter; not owned
    void AddAssociation(std::int32_t key, std::int32_t member, parm* p);
    // A member of -1 stands for SelectedSerial.
    parm* AssociatedParm(std::int32_t key, std::int32_t member) override;

    // At least two members can be chosen, and the offered element is not greyed.
    bool IsUngrayed() const override;
    void CheckLimits() override { Resync(); }
    void DumpLine(char* buffer) override;
    void SetTemporary(bool on) override;
    // One accepted member per call, wrapping round.
    void TempStep(std::int32_t steps) override;
    // The chosen member's key.
    std::int32_t get_value() override;
    int SelectedSerial() override;
    std::int32_t SelectedKey() override;
    // A serial number or key; normalised to an accepted member.
    void set_value(std::int32_t number) override;
    using ParmSelect::ItemText;
    void ItemText(char* buffer, std::int32_t member) override;
    void SelectedText(char* buffer) override;
    const char* NameText() const override;
    const char* DisplayText() const override;

    // ---- choices (accepted members of the offered element)
    virtual DadiElt* FirstChoice();
    virtual DadiElt* CurrentChoice();
    virtual DadiElt* NextChoice();
    virtual DadiElt* PrevChoice();
    virtual DadiElt* OfferedElement();
    virtual void Refresh(int id);

    // Takes the offered element again, turns texts read from list text into a member and
    // normalises the stored number.
    void Resync();
    // The serial number of the accepted member whose key or serial number is number (mapped to
    // the handle's group first); the first accepted member when none is; 0 when none is accepted.
    std::int32_t FindChoice(std::int32_t number);
    // Whether the offered element accepts e as a choice for this parameter.
    bool Accepts(DadiElt* e);

    // ---- DadiSelector
    void RefreshPlace(int ownerSoft) override { Refresh(ownerSoft); }
    const char* SelectorLabel() override { return Label(); }
    int SelectorKey() override { return SelectedKey(); }
    std::vector<DadiElt*> SelectorChoices() override;

    DadiElt* SyncedElement() const { return synced_; }

protected:
    struct Association {
        std::int32_t key;
        std::int32_t member;
        parm* p;
    };
    // The member of the handle's group (null when none).
    DadiElt* Member(std::int32_t member) const;
    // Counterpart of the stored member (serial or key) in the given group.
    DadiElt* StoredMemberIn(int groupId);
    // The counterpart, in this parameter's group, of what the mirror target selects.
    DadiElt* MirroredMember();
    // Leaves the iterator on no member (the next step starts from the first).
    void ParkIterator();
    // Notes an element this parameter may be bound to; the destructor takes the parameter off
    // the element's links while the element is still part of the loaded configuration.
    void NoteBindable(DadiElt* e);

    struct Bindable {
        DadiElt* e;
        int serial;
    };
    std::vector<Bindable> bindable_;

    DadiElt* element_ = nullptr;  // the fixed offered element
    DadiElt* synced_ = nullptr;   // the element offered at the last Resync
    std::unique_ptr<DadiIter> iter_;
    std::vector<Association> associations_;
};

// Offers element B while the switch parameter's value is not 0, else element A.
class DadiParmSwitchSelect : public DadiParmSelect {
public:
    DadiParmSwitchSelect(DadiElt* a, DadiElt* b, parm_select* switchParm);
    ~DadiParmSwitchSelect() override;

    // The owner of element A, whichever element is offered.
    std::int32_t Index() const override;
    DadiElt* OfferedElement() override;
    // Only for the group of the element offered now.
    void Refresh(int id) override;

protected:
    parm_select* switch_ = nullptr;
    DadiElt* a_ = nullptr;
    DadiElt* b_ = nullptr;
};

// Offers element B for the mode values 5 and 6, element C for 4, else element A.
class DadiParmModeSelect : public DadiParmSelect {
public:
    DadiParmModeSelect(DadiElt* a, DadiElt* b, DadiElt* c, parm_select* modeParm);
    ~DadiParmModeSelect() override;

    std::int32_t Index() const override;
    DadiElt* OfferedElement() override;
    void Refresh(int id) override;

protected:
    DadiElt* a_ = nullptr;
    DadiElt* b_ = nullptr;
    DadiElt* c_ = nullptr;
    parm_select* mode_ = nullptr;
};
