// The lists of a data file made by the profile import: the "File IBM list" (kind 25), a file
// list with the file list's own parameters, and the "IBM image list" (kind 26), an image list
// with the base data-list entries and what a profile image needs besides: samples per line,
// number of lines, scan size, Z scale and Z magnify. Files written with them read back through
// the list factory like any other header.
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/listset.h"
#include "PC/plists/datalist.h"

class file_ibm_plist : public ListSet {
public:
    static constexpr std::int32_t kKind = 25;
    explicit file_ibm_plist(parmlist* parent = nullptr);
    ~file_ibm_plist() override;
};

class ibm_image_plist : public data_plist {
public:
    static constexpr std::int32_t kKind = 26;
    explicit ibm_image_plist(parmlist* parent = nullptr);
    ~ibm_image_plist() override;

    // The base entries, then the profile-image entries.
    void InitParms() override;

    static std::span<const plrows::Row> ProfileRows();
};

// Lets the list factory make kinds 25 and 26.
void InstallIbmListKinds();
