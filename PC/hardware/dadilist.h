// Lists of the signal configuration: elements whose members are alternatives that bound
// selection parameters choose between. The data lists ("Image Data", "Output List",
// "Ramp List") collect their members themselves.
#pragma once
#include <vector>

#include "PC/hardware/dadielt.h"

class DadiList : public DadiElt {
public:
    DadiList() = default;
    DadiList(const DadiList& other);
    ~DadiList() override;

    bool DependsOn(DadiElt* e) override;
    void Dump(std::string& text) override;
    DadiElt* Clone() override;
    bool ParseItem(int item, const char* value) override;
    void Resolve() override;
    void Bind() override;
    void ApplyNow() override {}
    bool StateChanged() override;
    void CacheState() override;
    // Whether e would be in force if the member the list selected for p were taken away.
    virtual bool TestChoice(DadiElt* e, parm* p);

    std::vector<DadiElt*>& Members() { return members_; }
    void ResetSelection();
    void ApplySelection();

protected:
    std::vector<DadiElt*> members_;
};

class DadiDataList : public DadiList {
public:
    DadiDataList();
    DadiDataList(const DadiDataList& other) = default;
    DadiElt* Clone() override;
    void Resolve() override;
};

// Clears an element's select counts; an IO element also drops its dual-port channel and resets
// and releases the virtual channel it holds (lists and the mode update both use it).
void DadiResetMemberSelection(DadiElt* e);

// The factory for List descriptions: any modifier is "unknown modifier"; soft ids 205..207
// make a data list.
DadiElt* DadiNewList(const char* name, int kind, int soft, int modifier);
