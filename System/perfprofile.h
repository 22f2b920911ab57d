// The timing profile: cycles spent in 34 named phases, and an optional trace of phase entries
// written to "profile.dat" as 6-byte little-endian records.
#pragma once
#include <cstdint>

namespace PerfProfile {
constexpr int kPhaseCount = 34;
constexpr int kPhaseNew = 27;
constexpr int kPhaseDelete = 28;

void Enable(bool on);
void EnableTrace(bool on);
void SetEnabled(bool flag);
bool IsEnabled();
void Reset();
void Enter(int code);
void Leave(int code);
void Mark(int code);
double PhaseTime(int code);
const char* PhaseName(int code);
void WriteTrace();
void TracePush(std::uint16_t value);

// Enter on construction, Leave on destruction.
class Scope {
public:
    explicit Scope(int code) : code_(code) { Enter(code_); }
    ~Scope() { Leave(code_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    int code_;
};
}  // namespace PerfProfile
