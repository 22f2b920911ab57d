// The elements of the signal configuration. Every description of a configuration file becomes
// one element: a DadiElt, or one of the classes derived from it (groups, lists, modes, inputs
// and outputs, sensitivities, feedback). The manager (dadimgr.h) owns every element it made,
// clones included; groups and lists only refer to them.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/dadikeywords.h"

class DadiExp;
class DadiGroup;
class InstrHandle;
class parm;

// A parameter bound to an element (BindParm). Lists keep, per link, the serial number of the
// member they selected for it at the last update and the one the parameter reported last.
struct DadiParmLink {
    parm* p = nullptr;
    std::int32_t entry = 0;     // member selected for this parameter at the last update
    std::int32_t reported = 0;  // SelectedSerial the parameter reported when last read
};

// What lists ask of the selection parameters bound to them (the signal-bound selection
// parameters implement it).
class DadiSelector {
public:
    virtual ~DadiSelector() = default;
    // Re-synchronises the parameter with its place on the list; ownerSoft is the list owner's
    // soft id.
    virtual void RefreshPlace(int ownerSoft) = 0;
    // Serial number of the member the parameter selects now (0 when none).
    virtual int SelectedSerial() = 0;
    // For the dump: the parameter's label, its key and the elements it offers.
    virtual const char* SelectorLabel() = 0;
    virtual int SelectorKey() = 0;
    virtual std::vector<class DadiElt*> SelectorChoices() = 0;
};

// The state of an element, from made to resolved.
enum DadiEltState : std::uint8_t {
    dsMade = 1,
    dsReading = 2,
    dsRead = 3,
    dsResolving = 4,
    dsResolved = 5,
};

class DadiElt {
public:
    // A new element: serial number from the manager's counter, state "made", its own origin.
    DadiElt();
    // The copy that Clone makes: a new serial number, the sets, names, kind, soft id, state,
    // origin and connection copied, both expressions deep-copied; no owner, counterparts or
    // counts.
    DadiElt(const DadiElt& other);
    DadiElt& operator=(const DadiElt&) = delete;
    virtual ~DadiElt();

    // ---- virtual operations
    virtual bool DependsOn(DadiElt* e);
    virtual bool IsSelected();
    virtual bool ModeHolds();
    virtual void Select(bool on);
    virtual bool Conflicts(DadiElt* e);
    virtual bool IsUser();
    virtual bool IsUserInput();
    virtual void DPSelect(bool on);
    virtual bool IsDPSelected();
    // Appends the description dump.
    virtual void Dump(std::string& text);
    // A copy owned by the manager.
    virtual DadiElt* Clone();
    // Interprets one item of the description; true when it used the item.
    virtual bool ParseItem(int item, const char* value);
    virtual void Resolve();
    virtual void Bind();
    virtual void Apply();
    virtual void ApplyNow();
    virtual bool StateChanged();
    virtual void CacheState();

    // ---- accessors
    const char* Name() const { return hasName_ ? name_.c_str() : nullptr; }
    const char* UserName() const { return hasUserName_ ? userName_.c_str() : nullptr; }
    // User name when set, else name (may be null).
    const char* DisplayName() const;
    // The keyword of the soft id when set, else the display name.
    const char* Label() const;
    int Kind() const { return kind_; }
    int Soft() const { return soft_; }
    int SerialNo() const { return serial_; }
    // Soft id when set, else serial number.
    int Key() const { return soft_ ? soft_ : serial_; }
    // The owner's soft id; 0 without owner.
    int OwnerId() const;
    DadiElt* Owner() const { return owner_; }
    DadiGroup* OwnerGroup() const;
    DadiElt* Origin() const { return origin_; }
    DadiElt* Connection() const { return connection_; }
    DadiExp* ModeExp() const { return mode_.get(); }
    DadiExp* UngrayedExp() const { return ungrayed_.get(); }
    int SelectCount() const { return selectCount_; }
    int DPSelectCount() const { return dpSelectCount_; }
    int State() const { return state_; }
    bool IsUngrayed();
    // The counterpart in required group groupId (197..204) when the element has one, else the
    // element's copy in that group (DadiGroup::FindCopy).
    DadiElt* Counterpart(int groupId);
    // The stored counterpart only (null when none).
    DadiElt* StoredCounterpart(int groupId) const;
    bool HasCounterparts() const { return counterparts_ != nullptr; }
    // False while a list tries a choice and while any required group holding a counterpart of
    // this element is selected.
    bool NotShadowed();
    // IsDPSelected, IsSelected, ModeHolds, NotShadowed from high to low bit.
    int StateBits();

    // ---- setters (each name setter replaces the old copy; null leaves none)
    void SetKind(int kind) { kind_ = kind; }
    void SetName(const char* name);
    void SetUserName(const char* name);
    void SetSoft(int soft) { soft_ = soft; }
    void SetOwner(DadiElt* owner) { owner_ = owner; }
    void SetConnection(DadiElt* e) { connection_ = e; }
    void SetState(int state) { state_ = static_cast<std::uint8_t>(state); }
    void SetCounterpart(int groupId, DadiElt* e);
    void SetModeExp(std::unique_ptr<DadiExp> exp);
    void SetUngrayedExp(std::unique_ptr<DadiExp> exp);
    // The mode update clears the counts of every member.
    void ClearCounts() {
        selectCount_ = 0;
        dpSelectCount_ = 0;
    }

    // ---- sets; an id outside the set's range is a broken invariant
    bool HasFlag(int id) const;
    void SetFlag(int id, bool on = true);
    std::uint32_t FlagBits() const { return flags_; }
    void SetFlagBits(std::uint32_t bits) { flags_ = bits & 0x7FFFF; }
    bool HasClass(int id) const;
    void SetClass(int id, bool on = true);
    std::uint16_t ClassBits() const { return classes_; }
    void SetClassBits(std::uint16_t bits) { classes_ = bits; }
    bool HasParm(int id) const;
    void SetParm(int id, bool on = true);

    // ---- actions
    // Apply when the element and its owner are selected.
    void ApplyIfSelected();
    // Apply with the manager's forced flag set for the call.
    void ForceApply();
    void BindParm(parm* p);
    parm* Parm() const { return links_.empty() ? nullptr : links_.front().p; }
    std::vector<DadiParmLink>& ParmLinks() { return links_; }
    // Reads the items of the description the handle is inside of.
    void ParseDescription(InstrHandle& handle);
    void ResolveOnce();

    // Short form "<!`*%1d %3d Kind Name>"; align pads the kind word to 12 characters.
    void ShortForm(std::string& text, bool align = false);

protected:
    std::uint32_t flags_ = 0;    // bit id - 73
    std::uint16_t classes_ = 0;  // bit id - 56
    std::uint64_t items_ = 0;    // bit id - 17
    DadiElt* owner_ = nullptr;
    std::string name_;
    bool hasName_ = false;
    std::string userName_;
    bool hasUserName_ = false;
    int kind_ = 0;
    int serial_ = 0;
    int soft_ = 0;
    DadiElt* origin_ = nullptr;
    std::unique_ptr<std::array<DadiElt*, 8>> counterparts_;
    DadiElt* connection_ = nullptr;
    std::unique_ptr<DadiExp> mode_;
    std::unique_ptr<DadiExp> ungrayed_;
    int selectCount_ = 0;
    int dpSelectCount_ = 0;
    std::uint8_t state_ = dsMade;
    std::uint8_t cachedState_ = 0;
    std::vector<DadiParmLink> links_;
};

// Owner steps from e to the default group (0 for the default group itself).
int DadiEltDepth(const DadiElt* e);
// Appends "%*s: " with width 16 and the word (the label of a dump line).
void DadiDumpLabel(std::string& text, const char* word);
// Appends printf output.
void DadiAppendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
