// Groups of the signal configuration: elements that hold other elements, resolve soft names to
// elements (the soft table) and carry the mode update's passes. The eight required groups are
// subclasses that differ in how they collect their members at load.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/hardware/dadielt.h"

class DadiList;

// One node of a member list: the element (not owned) and the entry the mode update clears.
struct DadiMember {
    DadiElt* elt = nullptr;
    std::int32_t entry = 0;
};

class DadiGroup : public DadiElt {
public:
    DadiGroup();
    ~DadiGroup() override;

    void Dump(std::string& text) override;
    // A group cannot be copied: "Can't Dup a group" through DadiError.
    DadiElt* Clone() override;
    bool ParseItem(int item, const char* value) override;
    void Resolve() override;
    void Bind() override;
    bool StateChanged() override;
    // Load-time member collection; the base does nothing.
    virtual void CollectMembers();

    // For 93..322 the soft-table entry, for 324..last serial the serial-table entry, else null.
    DadiElt* Elt(int id);
    bool Defined(int id) { return Elt(id) != nullptr; }
    // Starting here and going up through the owners: the first element of a group with the same
    // origin as e; null after the default group.
    DadiElt* FindCopy(DadiElt* e);
    // Unless a member has the same origin: a clone of e, owned by this group, is appended.
    void AddMember(DadiElt* e);
    // Appends e itself (the default group's collection).
    void AppendMember(DadiElt* e);
    std::vector<DadiMember>& Members() { return members_; }
    // The member groups of this group, in member order (the default group never lists itself).
    std::vector<DadiGroup*> SubGroups();

    // Dual-port channels 0..2; the fourth allocation is a broken invariant.
    int DPSelect();
    void DPRelease(int index);
    void DPClear() { dpMask_ = 0; }
    static int DPAddress(int index);
    static int DPCode(int index);

    // Selected, or the update-parameters expression holds.
    bool UpdatesParms();
    // Orders the group's lists by dependency ("Circular list dependencies").
    void BuildListOrder();
    bool HasListOrder() const { return listOrder_ != nullptr; }
    std::vector<DadiList*>& ListOrder();
    DadiExp* UpdateParmsExp() const { return updateParms_.get(); }

    int Sequence() const { return sequence_; }
    int ActiveSequence() const { return activeSequence_; }
    void SetActiveSequence(int sequence) { activeSequence_ = sequence; }
    // The soft-table entry for 93..322 (the update passes write it).
    DadiElt*& SoftEntry(int soft) { return softTable_[soft - kDadiFirstSoft]; }
    // Depth below the default group (0 for the default group).
    int Depth();

    // ---- mode-update passes; each recurses into the sub-groups
    void ResetSelections();
    void SelectModes();
    void ReselectVirtualInputs();
    void SelectBoundIO();
    void BuildSoftTable();
    void InheritSoftTable();
    void ApplySensitivities();
    void ApplyAll();

protected:
    std::vector<DadiMember> members_;
    std::array<DadiElt*, kDadiLastSoft - kDadiFirstSoft + 1> softTable_{};
    int sequence_ = 0;
    int activeSequence_ = 0;
    std::uint8_t dpMask_ = 0;
    std::unique_ptr<std::vector<DadiList*>> listOrder_;
    std::unique_ptr<DadiExp> updateParms_;
};

// The required groups.
class DadiDefaultGroup : public DadiGroup {
public:
    void CollectMembers() override;
};
class DadiSystemGroup : public DadiGroup {
public:
    void CollectMembers() override;
};
class DadiModeGroup : public DadiGroup {
public:
    void CollectMembers() override;
};
class DadiSweepMainGroup : public DadiModeGroup {
public:
    void CollectMembers() override;
};
class DadiSweepInterGroup : public DadiModeGroup {
public:
    void CollectMembers() override;
};
class DadiImageGroup : public DadiModeGroup {
public:
    void CollectMembers() override;
};
class DadiImageMainGroup : public DadiImageGroup {
public:
    void CollectMembers() override;
};
class DadiImageInterGroup : public DadiImageGroup {
public:
    void CollectMembers() override;
};

// The factory for Group descriptions: any modifier is "unknown modifier"; the soft id (or the
// kind without one) chooses the class.
DadiElt* DadiNewGroup(const char* name, int kind, int soft, int modifier);
