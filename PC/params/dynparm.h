// The dynamic parameter types that parameter lists create for "@" lines and records: measured
// values (ParmValue, letter "V"; ParmValueC, letter "C"; type code 6) and linked selections
// (ParmSelect, letter "S"; type code 7).
//
// This is the part the list reader needs: construction, the list-text value part and the binary
// state record. A measured value is kept here as its number and units text, with its optional
// scale link and hard scale; unit conversion and editing come with the full measured-value type.
#pragma once
#include <cstdint>
#include <string>

#include "PC/params/parm.h"

// The scale link of a measured value: the tag and dynamic index of another parameter of the list.
struct ParmLinkText {
    std::string tag;        // empty: no link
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

class ParmValue : public parm_float {
public:
    // A null tag takes the label as tag (the list reader passes the tag text as label).
    ParmValue(const char* label, const char* tag, pi_list* list);

    int Type() const override { return 6; }
    bool HasValue() const override { return true; }
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;

    virtual char TypeLetter() const { return 'V'; }
    // The value part after the letter and its blank: link, hard scale, number and units.
    virtual bool PrintText(char*& cursor, const char* end);
    virtual void ParseText(const char*& cursor);
    virtual bool SaveBinary(char*& cursor, const char* end);
    virtual bool LoadBinary(const char*& cursor, const char* end);

    double Number() const { return number_; }
    const std::string& UnitsText() const { return units_; }
    void SetNumber(double number, const char* units);
    bool HasHardScale() const { return hardNumber_ != 0; }
    double HardNumber() const { return hardNumber_; }
    const std::string& HardUnits() const { return hardUnits_; }
    const ParmLinkText& Link() const { return link_; }
    bool IsUnbound() const { return unbound_ != 0; }

protected:
    std::uint8_t unbound_ = 1;
    double number_ = 0;
    std::string units_;
    double hardNumber_ = 0;  // 0: no hard scale
    std::string hardUnits_;
    ParmLinkText link_;
};

// The coefficient variant: a second link before the value's own form.
class ParmValueC : public ParmValue {
public:
    ParmValueC(const char* label, const char* tag, pi_list* list);

    char TypeLetter() const override { return 'C'; }
    bool PrintText(char*& cursor, const char* end) override;
    void ParseText(const char*& cursor) override;
    bool SaveBinary(char*& cursor, const char* end) override;
    bool LoadBinary(const char*& cursor, const char* end) override;

    const ParmLinkText& SecondLink() const { return second_; }

private:
    ParmLinkText second_;
};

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

    const char* NameText() const { return name_.c_str(); }
    const char* DisplayText() const { return display_.c_str(); }

private:
    std::string name_;
    std::string display_;
};
