// The file lists of data-file headers, one class per kind of file list. Each is the header set
// (ListSet) of its kind and checks, after its sub-lists were read, that the header holds the
// lists its kind of data needs; a header that lacks one is refused ("couldn't read sub plists!",
// after a line naming what is missing):
//
//   "File list" (20)        a scan list, a microscope or scanner list, a data list
//   "File sweep list" (21)  the same and a sweep list
//   "Force file list" (52)  the same as "File list" and a force list
//   "EC File list" (49)     the same as "File list" and an electrochemistry list; unless its
//                           Start context is SCPOL, three data lists, of which the second and
//                           third become the current electrochemistry plot lists (none when
//                           the header is refused)
//
// The older file lists (kinds 23, 27, 29 and 31) read their sub-lists as the plain set does.
#pragma once
#include <cstdint>

#include "PC/params/listset.h"

class file_plist : public ListSet {
public:
    static constexpr std::int32_t kKind = 20;
    explicit file_plist(parmlist* parent = nullptr) : ListSet(parent) { SetKind(kKind); }
    ~file_plist() override;
    bool ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) override;
};

class sweep_file_plist : public file_plist {
public:
    static constexpr std::int32_t kKind = 21;
    explicit sweep_file_plist(parmlist* parent = nullptr) : file_plist(parent) { SetKind(kKind); }
    ~sweep_file_plist() override;
    bool ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) override;
};

class ec_file_plist : public file_plist {
public:
    static constexpr std::int32_t kKind = 49;
    explicit ec_file_plist(parmlist* parent = nullptr) : file_plist(parent) { SetKind(kKind); }
    ~ec_file_plist() override;
    bool ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) override;
};

class force_file_plist : public ListSet {
public:
    static constexpr std::int32_t kKind = 52;
    explicit force_file_plist(parmlist* parent = nullptr) : ListSet(parent) { SetKind(kKind); }
    ~force_file_plist() override;
    bool ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) override;
};

// Never made from a header: the list factory builds no list of this kind.
class sts_file_plist : public ListSet {
public:
    static constexpr std::int32_t kKind = 22;
    explicit sts_file_plist(parmlist* parent = nullptr) : ListSet(parent) { SetKind(kKind); }
    ~sts_file_plist() override;
};

// The older file lists keep the plain set's reading.
class legacy_file_plist : public ListSet {
public:
    legacy_file_plist(parmlist* parent, std::int32_t kind) : ListSet(parent) { SetKind(kind); }
    ~legacy_file_plist() override;
};

// Lets the list factory make the file lists of this library.
void InstallFileListKinds();
