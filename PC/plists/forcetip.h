// The cantilever tip factor of the force list ("Tip factor"): the spring constant of a cantilever
// scales with its resonance cubed, so the list keeps one factor in N/m per kHz cubed for each
// cantilever type ("Tip type"), and the value shown is the factor of the type chosen now. The
// factors come from a cantilever file: an instruction file with one section per type, whose first
// record names the type and whose second holds the factor.
#pragma once
#include <array>
#include <cstdint>

#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "System/filename.h"

class ForceTipFactorParm : public parm_float {
public:
    static constexpr int kFactorCount = 20;

    explicit ForceTipFactorParm(pi_list* list);

    // The factor of the current tip type; the kind is not looked at.
    float get_value(int kind) override;
    // Also becomes the factor of the current tip type.
    void set_value(float value, int kind, int clamp) override;
    void FormatValue(char* buffer, float value) override;
    void Accept(const char* text) override;

    // Reads the factors of the file's sections whose first record names a tip type exactly; an
    // unreadable file is a warning and changes nothing.
    void LoadCantileverFile(FileName file);
    // Called by the tuning code after its adjustment; nothing to do here.
    void AdjustmentDone() {}

    const Meas& Factor(int index) const { return factors_.at(static_cast<std::size_t>(index)); }
    const FileName& CantileverFile() const { return file_; }

private:
    // The current "Tip type" index within the table, or -1.
    int TipIndex() const;

    std::array<Meas, kFactorCount> factors_;
    FileName file_;
};
