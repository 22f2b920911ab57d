// The microscope list of older equipment and data files: the scanner calibration entries widened
// by the instrument's signal path - the Z piezo's sensitivity and polarity, the detector
// sensitivity, the main and four auxiliary inputs with their sensitivities, polarities and units
// names, the auxiliary channel choice and the synthesizer and feedback flags. The live
// instrument and newer files use the plain scanner list; these entries exist only in lists read
// from such files (or made by the old equipment-file converter).
//
// Its companions: an entry reads the other lists of its list's set (the file list that holds
// one list per category). Without a set the "Detect sens." conversions convert nothing and the
// units-name entries show their own list's input sensitivities.
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/listclasses.h"
#include "PC/params/parm.h"
#include "PC/plists/rows.h"
#include "PC/plists/scanner.h"

// A choice of "Forward" (0) and "Reverse" (1); read as a number with units 4 it is a sign:
// -1 for "Forward", 0 for "Reverse", 1 for anything else.
class parm_polarity : public parm_select {
public:
    explicit parm_polarity(pi_list* list);
    float IndexAsFloat(int selector) override;
};

// An input sensitivity: a real with a units name of its own (at most 79 characters, "V" when
// made). No units argument converts; its units text is always the name and "/V". Written
// "%g %s".
class parm_in_sens : public parm_float {
public:
    static constexpr std::size_t kNameSize = 80;

    explicit parm_in_sens(pi_list* list);
    void UnitsText(char* buffer, int selector) override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    // Takes at most 7 characters of the text, cut at their last blank.
    using parm::set_units;
    void set_units(const char* text);
    const char* UnitsNameText() const { return name_; }

private:
    char name_[kNameSize] = "V";
};

// Shows and sets the units name of an input sensitivity (its companion); never written to list
// files, the name travels in the companion's own line.
class parm_units_text : public parm_text {
public:
    explicit parm_units_text(pi_list* list);
    char* GetText() override;
    void Accept(const char* text) override;
    // The input sensitivity whose units name this entry shows; none in the class itself.
    virtual parm_in_sens* Companion() { return nullptr; }
};

class microscope_plist : public scanner_plist {
public:
    static constexpr std::int32_t kKind = 3;
    static constexpr std::int32_t kTagZSensitivity = microscope_tag::kZSensitivity;
    static constexpr std::int32_t kTagZPolarity = 0x6045;
    static constexpr std::int32_t kTagSynthesizerClock = microscope_tag::kSynthesizerClock;
    static constexpr std::int32_t kTagIsFM = 0x6047;
    static constexpr std::int32_t kTagIsLinear = 0x6048;
    static constexpr std::int32_t kTagDetectSens = 0x6049;
    static constexpr std::int32_t kTagInSensitivity = microscope_tag::kInSensitivity;
    static constexpr std::int32_t kTagInPolarity = 0x604b;
    static constexpr std::int32_t kTagAllowInAttenuation = 0x604c;
    static constexpr std::int32_t kTagAuxChannel = 0x604d;
    // Each auxiliary input: sensitivity, polarity, units name at these tags plus 0, 1, 2.
    static constexpr std::int32_t kTagAux[4] = {0x604e, 0x6051, 0x6054, 0x6057};
    // The old scan list's "Detect sens." that a text without its own line takes over.
    static constexpr std::int32_t kTagScanDetectSens = 0x2058;

    explicit microscope_plist(parmlist* parent = nullptr);
    ~microscope_plist() override;

    // The scanner entries, then the 22 of the signal path in table order. The next dynamic tag
    // stays the base list's.
    void InitParms() override;
    // The list text; a text without "Detect sens." takes the set's old scan list's one.
    int ReadText(const char*& cursor, const char* start, const char* end) override;

    // The set's microscope list (the one filed in the parent set), null without one.
    microscope_plist* SetMicroscope() const;
    // The set's scan list, null without one.
    parmlist* SetScanList() const;

    parm_float* z_sensitivity();
    parm_polarity* z_polarity();
    parm_float* synthesizer_clock();
    parm_select* is_fm();
    parm_select* is_linear();
    parm_float* detect_sens();
    parm_in_sens* in_sensitivity();
    parm_polarity* in_polarity();
    parm_select* allow_in_attenuation();
    parm_select* aux_channel();
    parm_in_sens* in_sens_aux_a();
    parm_polarity* in_polarity_aux_a();
    parm_units_text* aux_a_units();
    parm_in_sens* in_sens_aux_b();
    parm_polarity* in_polarity_aux_b();
    parm_units_text* aux_b_units();
    parm_in_sens* in_sens_aux_c();
    parm_polarity* in_polarity_aux_c();
    parm_units_text* aux_c_units();
    parm_in_sens* in_sen_aux_d();
    parm_polarity* in_polarity_aux_d();
    parm_units_text* aux_d_units();

    // The signal-path rows and the accessor names, for the goldens and the name check.
    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();
};

// Lets the list factory make microscope lists (kind 3).
void InstallMicroscopeKind();
