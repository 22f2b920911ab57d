// Modes of the signal configuration: named states of the instrument that expressions test. A
// plain mode is selected by its count (or AutoSelect and its own Mode); selecting it selects
// its select list, each entry optionally written with a value first.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "PC/hardware/dadielt.h"

constexpr int kDadiSelectMax = 20;

class DadiMode : public DadiElt {
public:
    DadiMode() = default;
    DadiMode(const DadiMode& other);
    ~DadiMode() override;

    void Select(bool on) override;
    void Dump(std::string& text) override;
    DadiElt* Clone() override;
    bool ParseItem(int item, const char* value) override;
    void Resolve() override;
    void Bind() override;

    const char* UserWarn() const { return hasWarn_ ? warn_.c_str() : nullptr; }
    void SetUserWarn(const char* text);
    // 0, or 1..8 in "AFM", "TM", "STM", "ECAFM", "ECSTM", "ISAFM", "ISTM", "4PtProbe".
    int EngageKind() const { return engage_; }
    void SetEngageKind(int kind) { engage_ = kind; }
    // Broken invariant when the select list was never allocated.
    void AssertDadiSelect() const;
    bool HasSelectList() const { return select_ != nullptr; }
    // Entry i (null ends the list), its value and whether it carries none.
    DadiElt* SelectElt(int i) const;
    double SelectValue(int i) const;
    bool SelectHasValue(int i) const;

protected:
    struct SelectList {
        std::array<DadiElt*, kDadiSelectMax> elts{};
        std::array<double, kDadiSelectMax> values{};
        std::array<std::uint8_t, kDadiSelectMax> noValue{};
        SelectList() { noValue.fill(1); }
    };
    SelectList& EnsureSelectList();
    // Reads the entries of one Select line into the free slots.
    void ParseSelect(const char* value);

    std::string warn_;
    bool hasWarn_ = false;
    int engage_ = 0;
    std::unique_ptr<SelectList> select_;
};

// The engage-type names, index 1..8 (0 is null).
const char* DadiEngageName(int kind);

// The factory for Mode descriptions: the Shutdown modifier gives the shutdown mode, other
// modifiers "unknown modifier", otherwise the built-in class of the soft id or a plain mode.
DadiElt* DadiNewMode(const char* name, int kind, int soft, int modifier);
