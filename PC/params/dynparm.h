// The dynamic parameter types that parameter lists create for "@" lines and records: measured
// values (ParmValue, letter "V"; ParmValueC, letter "C"; type code 6) and linked selections
// (ParmSelect, letter "S"; type code 7).
//
// A measured value holds a Meas with an optional hard scale (to controller counts) and an
// optional scale link (to a sensitivity that turns it metric); it is read and written in value
// scales, shown and edited through the dialog controls, and kept in list text and binary records.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "PC/params/meas.h"
#include "PC/params/units.h"

#include "PC/params/parm.h"

// The scale link of a measured value as text: the tag and dynamic index of another parameter.
struct ParmLinkText {
    std::string tag;  // empty: no link
    std::int32_t index = 0;

    // " [%d:%s]", or " [%s]" for index 0; nothing without a tag.
    bool Write(char*& cursor, const char* end) const;
    // "[" ... "]" at the cursor: a leading number is the index, the rest the tag; the cursor
    // passes the "]" and one blank. With store false the bracket is only skipped.
    void Read(const char*& cursor, bool store);
    // The tag and its zero byte, then the 32-bit index; one zero byte without a tag.
    bool Save(char*& cursor, const char* end) const;
    bool Load(const char*& cursor, const char* end);
};

// The scale link: names another parameter of the owning list. A tag read from text or binary
// stays pending until the first use looks it up (by then the whole list exists).
class ParmLink {
public:
    ParmLink(pi_list* list, parm* target);
    virtual ~ParmLink() = default;

    // A replacement for the target's tag in the binary form; none here.
    virtual const char* TagAlias(const char* tag) const;
    // Resolves a pending tag; the target or null.
    virtual parm* Target();
    void SetTarget(parm* target);
    void SetList(pi_list* list) { list_ = list; }

    bool WriteText(char*& cursor, const char* end);
    void ReadText(const char*& cursor, bool store);
    bool SaveBinary(char*& cursor, const char* end);
    bool LoadBinary(const char*& cursor, const char* end);

    // The link as last read or resolved.
    const ParmLinkText& Text() const { return text_; }

private:
    // The tag and index to write: the resolved target's, else the text as read.
    ParmLinkText Current();

    pi_list* list_ = nullptr;
    parm* target_ = nullptr;
    bool pending_ = false;
    ParmLinkText text_;
};

// A measured value (letter "V", type code 6): a Meas, read and written in value scales
//   0 hardware (through the hard scale), 1 own units, 2 metric (times the magnitude of the
//   linked parameter's value), 3 the default (1 or 2), 4 raw coefficient, 5 none.
class ParmValue : public parm_float {
public:
    // Answers the "Units" selection index (0 "Volts") of the scan list that decides the default
    // scale for a parameter, or -1 when there is none.
    using ScanUnitsSource = std::function<int(const ParmValue&)>;
    static void SetScanUnitsSource(ScanUnitsSource source);

    explicit ParmValue(pi_list* list);
    // A null tag takes the label as tag (the list reader passes the tag text as label).
    ParmValue(const char* label, const char* tag, pi_list* list);
    ParmValue(const Meas* hardScale, const char* label, const char* tag, pi_list* list);
    ParmValue(const Meas* hardScale, parm* linkTarget, const char* label, const char* tag,
              pi_list* list);
    ~ParmValue() override;

    int Type() const override { return 6; }
    bool HasValue() const override { return true; }
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    void CheckLimits() override { Limit(); }

    // ---- reading and writing ----
    Meas Get(const Units& units) override;
    void Set(const Meas& value) override;
    void Get(Meas& out, int scale);
    void Set(const Meas& in, int scale);
    void ReadScaled(Meas& out, int scale);
    void TryReadScaled(Meas& out, bool& ok, int scale);
    void GetIn(Meas& out, const Units& units);
    void GetAs(Meas& out, const Meas& in, int fromScale, int toScale);
    void MinAs(Meas& out, int scale);
    void MaxAs(Meas& out, int scale);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    int UnitsIndex(int kind) override { return get_units(kind); }
    int get_units(int kind);
    void UnitsText(char* buffer, int kind) override;
    void UnitsTextIf(char* buffer, int kind, bool& ok);
    float Max() override { return MaxValue(); }
    float Min() override { return MinValue(); }

    virtual void SetMeas(const Meas& in);
    virtual void SetScaled(const Meas& in, int scale);
    void SetAnyUnits(const Meas& in, int scale);
    void SetRaw(const Meas& in) { SetAnyUnits(in, 5); }
    void ScaleLinked(double factor);
    void DropHardScale() { hard_.reset(); }

    // ---- scales and conversions ----
    virtual char TypeLetter() const { return 'V'; }
    virtual const Meas* HardScale() const { return hard_.get(); }
    virtual void TryConvHardMeasTo(Meas& out, const Meas& in, int scale, bool& ok);
    virtual void ConvHardMeasTo(Meas& out, const Meas& in, int scale);
    virtual void ConvHardMeasFrom(Meas& out, const Meas& in, int scale);
    virtual int ScaleOfKind(int kind);
    virtual float MinValue() { return min_; }
    virtual float MaxValue() { return max_; }
    int ScaleFor(const Units& units);
    int DefaultScale() const;
    // Only bound values are held to their range; answers whether the number moved.
    bool Limit();

    // ---- forms ----
    // The value part after the letter and its blank: link, hard scale, number and units.
    virtual bool PrintText(char*& cursor, const char* end);
    virtual void ParseText(const char*& cursor);
    virtual bool SaveBinary(char*& cursor, const char* end);
    virtual bool LoadBinary(const char*& cursor, const char* end);
    // ---- display and editing ----
    void Format(char* valueText, int kind, char* unitsText, char* labelText) override;
    void FormatTemp(char* valueText, int kind, char* unitsText, char* labelText) override;
    virtual void FormatMeas(const Meas& quantity, int scale, char* valueText, char* unitsText,
                            char* labelText);
    // Two decimals in the normalized units; answers the number shown.
    float FormatFixed(char* valueText, char* unitsText, int kind);
    void DumpLine(char* buffer) override;
    void Accept(const char* text) override;
    void TempStep(std::int32_t steps) override;
    virtual void CommitTemp();
    // The edited number with its units: a units text of one prefix letter re-prefixes the
    // default units, no units text takes them whole.
    static Meas ParseEditedMeas(const char* text, const Units& defaultUnits);

    virtual std::int32_t ElementSerial() { return 0; }
    virtual std::int32_t ElementKey() { return 0; }
    // Whether the dialog control is shown enabled; a plain value always is.
    virtual bool IsUngrayed() const { return true; }

    // ---- names ----
    void SetNames(const char* label, const char* tag);

    // ---- stored state ----
    const Meas& Value() const { return value_; }
    double Number() const { return value_.Value(); }
    std::string UnitsText() const { return value_.GetUnits().Print(); }
    void SetNumber(double number, const char* units);
    bool HasHardScale() const { return hard_ != nullptr; }
    double HardNumber() const { return hard_ ? hard_->Value() : 0.0; }
    std::string HardUnits() const { return hard_ ? hard_->GetUnits().Print() : std::string(); }
    const ParmLinkText& Link() const { return link_.Text(); }
    ParmLink& ScaleLink() { return link_; }
    bool IsUnbound() const { return unbound_ != 0; }
    void SetUnbound(bool on) { unbound_ = on ? 1 : 0; }
    bool AnyUnits() const { return anyUnits_ != 0; }

protected:
    // The linked parameter as a measured value, or null.
    ParmValue* LinkedValue();
    // Metric and default readings show in the prefix that suits them when the link has units.
    bool Normalizes(int scale);

    std::uint8_t unbound_ = 1;
    Meas value_;
    std::unique_ptr<Meas> hard_;
    std::uint8_t anyUnits_ = 0;
    ParmLink link_;

private:
    ParmValue* MirrorValue(const char* failText);
    void DefaultsAndNames(const Meas* hardScale, const char* label, const char* tag);
};

// The coefficient variant: its quantity in a scale is its own number times the second linked
// parameter's value in that scale.
class ParmValueC : public ParmValue {
public:
    ParmValueC(const char* label, const char* tag, pi_list* list);
    ParmValueC(parm* target, const char* label, const char* tag, pi_list* list);

    char TypeLetter() const override { return 'C'; }
    void ConvHardMeasTo(Meas& out, const Meas& in, int scale) override;
    void ConvHardMeasFrom(Meas& out, const Meas& in, int scale) override;
    int ScaleOfKind(int kind) override;
    bool PrintText(char*& cursor, const char* end) override;
    void ParseText(const char*& cursor) override;
    bool SaveBinary(char*& cursor, const char* end) override;
    bool LoadBinary(const char*& cursor, const char* end) override;
    void CommitTemp() override;

    const ParmLinkText& SecondLink() const { return second_->Text(); }
    ParmLink& CoefLink() { return *second_; }

private:
    ParmValue* SecondValue();
    // The second value in scale, by which the hard value is multiplied; false when there is none
    // (scale 4, no second value, or the value itself).
    bool SecondFactor(int scale, Meas& factor);
    std::unique_ptr<ParmLink> second_;
};
using ParmCoef = ParmValueC;

// The units-index table: program units indices and their Units.
const Units& UnitsOfIndex(int index);     // fatal for an index not in the table
int ValueUnitsIndex(const Units& units);  // 0 when no row fits

// A selection that shows the choice of the parameter it is linked to: a name and a display
// text, no items of its own. Several may share a tag and index in one list.
class ParmSelect : public parm_select {
public:
    ParmSelect(const char* label, const char* tag, pi_list* list);

    int Type() const override { return 7; }
    bool HasValue() const override { return false; }
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;

    virtual char TypeLetter() const { return 'S'; }
    // " [name] \"display\"".
    virtual bool PrintText(char*& cursor, const char* end);
    virtual void ParseText(const char*& cursor);
    virtual bool SaveBinary(char*& cursor, const char* end);
    virtual bool LoadBinary(const char*& cursor, const char* end);

    // The dialog control of a plain linked selection is shown greyed.
    virtual bool IsUngrayed() const { return false; }
    void CheckLimits() override {}
    void DumpLine(char* buffer) override;
    void SetTemporary(bool on) override;
    void TempStep(std::int32_t steps) override;
    // The list's tag for the name (low 12 bits) while a name is set, else the stored index.
    std::int32_t get_value() override;
    // Any index, unchecked: there is no item table.
    void set_value(std::int32_t index) override;
    void CurrentText(char* buffer) override { SelectedText(buffer); }
    virtual std::int32_t SelectedSerial() { return index_; }
    virtual std::int32_t SelectedKey() { return index_; }
    // Both copy the display text, whatever the index.
    using parm_select::ItemText;
    virtual void ItemText(char* buffer, std::int32_t index);
    virtual void SelectedText(char* buffer);
    // The mirror target; fatal without one.
    parm* GetLink();
    // The parameter that belongs to a choice (key, member); none for a plain selection.
    virtual parm* AssociatedParm(std::int32_t key, std::int32_t member);

    // The name and display text that list text and the binary forms carry.
    virtual const char* NameText() const { return name_.c_str(); }
    virtual const char* DisplayText() const { return display_.c_str(); }

protected:
    // The texts as last read from list text or a binary record (empty when none), for
    // subclasses that turn them into a choice of their own.
    const std::string& ReadName() const { return name_; }
    const std::string& ReadDisplay() const { return display_; }
    void DropReadName() { name_.clear(); }
    void DropReadDisplay() { display_.clear(); }

private:
    std::string name_;
    std::string display_;
};
