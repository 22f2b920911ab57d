// A four-point-probe sensor controller. Commands come one per line (CR or LF ends a line; empty
// lines are ignored). Setting commands (IA, IRS, GA, MUX, VS, VE, FGR, OG, FQ, SL) answer
// "OK" when the value is one the controller knows and "ERR <command>" otherwise; IT, Z, P, RE
// and TE answer nothing; U answers the readings:
//
//   "AM<amplitude> RM<mantissa> E<exponent> PH<phase count> <temperature> SL<0|1>" CR
//
// The amplitude drops as the head nears the surface: full above the contact range, falling
// towards half of it at contact. The head's gap comes from a source the test hands in (the
// instrument model's head) or from SetGap. A no-drop scenario keeps the amplitude flat. After
// PowerUp (the reset line's last rising edge) the controller sends two banner lines and asks
// to be set up (SL bit 0) until it gets "SL1".
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sim/serial/serialdevicesim.h"

namespace sim::serial {

class FourPointSim final : public SerialDeviceSim {
public:
    // The banner's second line; its characters 25 to 27 are a checksum the host blanks.
    static constexpr const char* kBanner = "4PT SENSOR HEAD REV 3.2  CK7 SN 0042";

    FourPointSim();
    ~FourPointSim() override { Stop(); }

    // The head's gap to the surface in nm: from the source when one is set, else the set value.
    void SetGap(double nm) { gap_ = nm; }
    void SetGapSource(std::function<double()> source);
    double Gap() const;
    // Amplitude far from the surface, and the range over which it falls.
    void SetBaseAmplitude(double volts) { base_ = volts; }
    void SetContactRange(double nm) { range_ = nm; }
    // The no-drop scenario: the amplitude stays at its base whatever the gap.
    void SetNoDrop(bool on) { noDrop_ = on; }
    double Amplitude() const;

    // The reset line: low then high powers the controller up again (banner, SL bit 0).
    void SetResetLine(bool high);
    void PowerUp();

    // Commands received (without their line ends), oldest first.
    std::vector<std::string> Commands() const;
    void ClearCommands();
    // The settings last accepted, by command letters ("IA" -> "25", "MUXA" -> "1", ...).
    std::string Setting(const std::string& key) const;
    bool SetUp() const { return slBit_; }

protected:
    void OnBytes(const uint8_t* data, size_t n) override;

private:
    void Handle(const std::string& command);
    std::string Reading() const;
    bool Accept(const std::string& command);

    std::string line_;
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::vector<std::pair<std::string, std::string>> settings_;
    std::function<double()> gapSource_;
    std::atomic<double> gap_{1e6};
    std::atomic<double> base_{1.25};
    std::atomic<double> range_{500};
    std::atomic<bool> noDrop_{false};
    std::atomic<bool> slBit_{false};
    std::atomic<bool> resetHigh_{true};
};

}  // namespace sim::serial
