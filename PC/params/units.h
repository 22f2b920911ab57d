// Physical units: a product of factors over a product of factors, each factor a base unit with
// a power-of-ten prefix, or a free text. Units read and write their text form ("nm/V", "1/s"),
// give conversion factors between each other, cancel factors when multiplied or divided, and
// can pick a prefix so that a value reads between 1 and 1000.
//
// Texts are Latin-1 bytes: the degree of angle is the one-byte name 0xBA.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "System/dllist.h"

// Base-unit indexes of a factor.
enum UnitIndex : std::int32_t {
    kUnitLsb = 0,
    kUnitMetre = 1,
    kUnitVolt = 2,
    kUnitAmpere = 3,
    kUnitHertz = 4,
    kUnitSecond = 5,
    kUnitCoulomb = 6,
    kUnitFarad = 7,
    kUnitDegree = 8,  // written as the byte 0xBA
    kUnitRadian = 9,
    kUnitNewton = 10,
    kUnitDegRead = 11,  // "deg" is read, stored as kUnitDegree
    kUnitFreeText = 12,
};

// Prefix indexes into "TGMk munpf?".
enum UnitPrefix : std::int32_t {
    kPrefixTera = 0,
    kPrefixGiga = 1,
    kPrefixMega = 2,
    kPrefixKilo = 3,
    kPrefixNone = 4,
    kPrefixMilli = 5,
    kPrefixMicro = 6,
    kPrefixNano = 7,
    kPrefixPico = 8,
    kPrefixFemto = 9,
    kPrefixAuto = 10,  // "?": chosen later by AutoPrefix
};

// One factor: base unit, prefix (kept as a bit, 1 << prefix index) and, for free text, its text.
class UnitElt : public DLlistElt {
public:
    static constexpr int kNameMax = 10;  // characters kept of a free-text factor

    UnitElt() = default;
    UnitElt(int unit, int prefixIndex);
    // A free-text factor (at most kNameMax characters are kept).
    explicit UnitElt(std::string_view freeText);
    UnitElt(const UnitElt& other);
    UnitElt& operator=(const UnitElt& other);
    ~UnitElt() override = default;

    DLlistElt* DupElt(heap* h) const override;
    void Assign(const UnitElt& other);

    // Reads one factor text (no separators in it). Leading blanks are skipped; a text that is no
    // known unit, with or without a prefix letter, becomes a free-text factor.
    void Parse(std::string_view text);
    // Appends the prefix letter (none for no prefix, "?" for the automatic one) and the canonical
    // name, or the free text.
    void Print(std::string& out) const;
    std::string Print() const;

    int Unit() const { return unit_; }
    std::uint32_t PrefixBit() const { return prefixBit_; }
    int PrefixIndex() const { return PrefixIndex(prefixBit_); }
    const char* Name() const { return name_; }  // free text; empty for a base unit
    bool IsFreeText() const { return unit_ == kUnitFreeText; }
    bool HasAutoPrefix() const { return PrefixIndex() == kPrefixAuto; }

    double PrefixFactor() const { return PrefixFactor(PrefixIndex()); }
    bool SameBase(const UnitElt& other) const { return unit_ == other.unit_; }
    bool SameUnit(const UnitElt& other) const {
        return unit_ == other.unit_ && prefixBit_ == other.prefixBit_;
    }
    void SetPrefix(int prefixIndex) { prefixBit_ = PrefixBit(prefixIndex); }

    // Only for a factor with the automatic prefix: picks the first prefix under which the value
    // reads between 0.99995 and 1000 and answers the factor by which the value is multiplied
    // (numerator side: 1 / prefix factor, denominator side: prefix factor); 1 when the factor
    // has no automatic prefix or no prefix fits (the "?" stays).
    double AutoPrefix(double value, bool numerator);

    static std::uint32_t PrefixBit(int prefixIndex) { return std::uint32_t{1} << prefixIndex; }
    // The index of the highest set bit.
    static int PrefixIndex(std::uint32_t prefixBit);
    // The power of ten of a prefix index (1 for no prefix and for "?", 0 outside 0..10).
    static double PrefixFactor(int prefixIndex);
    // "TGMk munpf?"
    static const char* PrefixLetters();
    // Canonical name of a base unit 0..10 ("" for others).
    static const char* BaseName(int unit);

private:
    std::int32_t unit_ = kUnitFreeText;
    std::uint32_t prefixBit_ = std::uint32_t{1} << kPrefixNone;
    char name_[kNameMax + 1] = {};
};

// The factors of one side. A single factor is kept in the object itself (no allocation); two or
// more are all linked, allocated next to the list.
class UnitList : public DLlist {
public:
    UnitList();
    UnitList(const UnitList& other);
    UnitList& operator=(const UnitList& other);
    ~UnitList() override;

    // Takes over a factor allocated with new.
    void Append(UnitElt* element);
    void AppendCopy(const UnitElt& element);
    void AppendCopies(const UnitList& other);
    // Removes (and frees) one factor of this list; the pointer is invalid afterwards, and so are
    // pointers to the other factors (a last remaining factor moves into local storage).
    void Remove(UnitElt* element);
    void Assign(const UnitList& other);
    void Clear();

    UnitElt* First() const;
    UnitElt* Last() const;
    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // The i-th factor (0-based), null when out of range.
    UnitElt* At(int index) const;

    // The factor f with value here = value in other × f; 0 when the lists do not match.
    double ConvFactor(const UnitList& other) const;
    bool Equal(const UnitList& other) const;
    bool Compatible(const UnitList& other) const;
    // UnitElt::AutoPrefix on each factor in order, until one answers other than 1.
    double AutoPrefix(double value, bool numerator);

    // Fatal when the single-factor storage rule is broken.
    void Sanity() const;

    void Print(std::string& out) const;  // factors joined by "*"

private:
    friend class UnitIter;
    void MoveLastToLocal();

    UnitElt* local_ = nullptr;
    UnitElt localElt_;
};

// Walks a UnitList, the local factor included.
class UnitIter : public DLlistIter {
public:
    explicit UnitIter(const UnitList& list);
    UnitElt* First();
    UnitElt* Next();

private:
    const UnitList* units_;
    bool onLocal_ = false;
};

class Units {
public:
    Units() = default;
    Units(const Units& other);
    // Reads a unit text (Parse).
    explicit Units(const char* text);
    explicit Units(const std::string& text) : Units(text.c_str()) {}
    Units& operator=(const Units& other);
    virtual ~Units() = default;

    void Assign(const Units& other);
    void Clear();

    // Reads a unit text: factors separated by "*" and "/"; the first "/" starts the
    // denominator; "1" and empty factors are skipped; trailing blanks of the text are dropped.
    // A null or empty text gives scalar units.
    void Parse(const char* text);
    // The text form: "nm/V", "1/Hz", "V*A"; "" for scalar units. Not reduced.
    std::string Print() const;
    // Bounded C form: writes at most size - 1 characters and a terminator (nothing when size is
    // 0); answers the length of the whole text.
    std::size_t Print(char* buffer, std::size_t size) const;

    bool IsScalar() const { return numer_.IsEmpty() && denom_.IsEmpty(); }

    // The factor f with which a value counted in other is expressed in these units (value here
    // = value there × f); 0 when the units do not match.
    double ConvFactor(const Units& other) const;
    bool Compatible(const Units& other) const;
    // Both sides' factors lie within 0.001 of 1.
    bool Equal(const Units& other) const;

    // Changes these units into the product (quotient) and answers the factor by which the
    // value must be multiplied.
    double Multiply(const Units& other);
    double Divide(const Units& other);
    // Cancels factors between numerator and denominator; answers the value factor.
    double Reduce();
    void Invert();

    // Gives the automatic prefix "?" to the first numerator factor that is no free text, else to
    // the first such denominator factor.
    void SetAutoPrefix();
    // Picks the automatic prefix for the value; answers the factor by which the value is
    // multiplied to read in it.
    double AutoPrefix(double value);

    const UnitList& Numerator() const { return numer_; }
    const UnitList& Denominator() const { return denom_; }
    UnitList& Numerator() { return numer_; }
    UnitList& Denominator() { return denom_; }

private:
    UnitList numer_;
    UnitList denom_;
};

// Built-in units, ready before ordinary static objects of other files are constructed.
extern const Units unitsMm;        // "mm"
extern const Units unitsUm;        // "um"
extern const Units unitsNm;        // "nm"
extern const Units unitsNmPerV;    // "nm/V"
extern const Units unitsNmPerLsb;  // "nm/LSB"
extern const Units unitsV;         // "V"
extern const Units unitsMv;        // "mV"
extern const Units unitsUv;        // "uV"
extern const Units unitsVPerLsb;   // "V/LSB"
extern const Units unitsUa;        // "uA"
extern const Units unitsNa;        // "nA"
extern const Units unitsPa;        // "pA"
extern const Units unitsMc;        // "mC"
extern const Units unitsHz;        // "Hz"
extern const Units unitsKhz;       // "kHz"
extern const Units unitsMhz;       // "MHz"
extern const Units unitsUs;        // "us"
extern const Units unitsNPerM;     // "N/m"
extern const Units unitsDeg;       // degree, the byte 0xBA
extern const Units unitsRad;       // "rad"
extern const Units unitsNn;        // "nN"
extern const Units unitsLsb;       // "LSB"
extern const Units unitsOne;       // scalar
