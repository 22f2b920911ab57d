// The header of a data file as a set of parameter lists. Its first list, the file list, is the
// container of the whole set: it holds the file list's own nine parameters ("Version", "Date",
// "Start context", "Data length" and five texts) and the table of every other list of the
// header, reads the remaining lists of a header into that table, writes the whole header in its
// text and binary forms, and tells whether any list was changed. The real-time side uses the
// same container for the set of current image lists (the capture set), which its owner fills.
//
// The data-file library derives one class per file-list kind that checks, after reading, that
// the header holds the lists its kind of data needs; until it installs them the list factory
// makes a plain set of the kind, which checks nothing.
//
// A set owns none of its lists: they and their parameters live in the heap that holds the set
// and die with it (a data file's header heap is freed whole). So the tables are plain arrays.
#pragma once
#include <array>
#include <cstdint>
#include <ctime>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"

class heap;

class ListSet : public parmlist {
public:
    static constexpr std::int32_t kKind = 18;
    // A header holds at most eleven lists, the set included, and so at most ten data lists.
    static constexpr int kMaxLists = 11;
    static constexpr int kMaxDataLists = 10;
    static constexpr std::int32_t kDataCategory = 11;

    static constexpr std::int32_t kTagVersion = 0x7000;
    static constexpr std::int32_t kTagDate = 0x7001;
    static constexpr std::int32_t kTagStartContext = 0x7002;
    static constexpr std::int32_t kTagDataLength = 0x7003;
    static constexpr std::int32_t kTagText = 0x7004;
    static constexpr std::int32_t kTagHistory = 0x7005;
    static constexpr std::int32_t kTagNavigatorNote = 0x7006;
    static constexpr std::int32_t kTagEngageX = 0x7007;
    static constexpr std::int32_t kTagEngageY = 0x7008;

    explicit ListSet(parmlist* parent = nullptr);
    ~ListSet() override;

    // ---- parmlist operations ----
    // The file list's nine parameters.
    void InitParms() override;
    // Its own check, then every other list of the set.
    void CheckAll() override;
    // Its own text, every own-file list's file text, then the end line.
    int WriteFile(char*& cursor, const char* start, const char* end) override;
    // New values into the lists the set holds: its own, then each list text at the cursor into
    // the set's list of that category (data lists in order) until a file-list header.
    int ReadFile(const char*& cursor, const char* start, const char* end) override;
    // The base reader; a "Start context" the text does not name becomes OL.
    int ReadText(const char*& cursor, const char* start, const char* end) override;

    // ---- the header ----
    // Reads the lists after the file list (the header reader calls it): one list after the
    // other, each filed by its category, until the end line "File list end", the end of the
    // text or a list that cannot be made. False (the debug log says why) on a twelfth list or a
    // list of a category a header may not hold; the file-list kinds add their requirements.
    virtual bool ReadSubLists(heap* h, char*& cursor, const char* start, const char* end);
    // Every list of the set in order (data lists not in the file left out), each in its text
    // form, then the end line, one Ctrl-Z and zero bytes up to `end`. 0 when it fitted; 1 when
    // it did not (what was written is then not a header).
    int WriteHeaderText(char*& cursor, const char* start, const char* end);
    // The same lists in the binary list form, then one zero byte; 1 when it did not fit.
    int WriteHeaderBinary(char*& cursor, const char* start, const char* end);

    // ---- the tables ----
    // Appends a list to the set and files it by category (a later list of a category replaces
    // an earlier one as that category's list; a data list joins the data lists). False, filing
    // nothing, when the set is full or the category has no place in a header.
    bool Place(parmlist* list);
    // Makes the given list the only data list: the other data lists leave the set and it joins
    // at the end. Returns it.
    parmlist* Add(parmlist* dataList);
    // The lists that the set's own list file holds after its own parameters (a real-time set).
    bool AddOwnFileList(parmlist* list);

    int ListCount() const { return listCount_; }
    parmlist* List(int index) const;
    parmlist* ListOfCategory(std::int32_t category) const;
    int Count() const { return dataCount_; }
    int DataListCount() const { return dataCount_; }
    parmlist* DataList(int index) const;
    // The index of a data list in the set, -1 when it is not one.
    int DataListIndex(const parmlist* list) const;
    bool SubListsRead() const { return subListsRead_ != 0; }

    // Whether a data list is written into the header (a capture leaves out a channel it does not
    // store); every data list is in the file until said otherwise.
    bool InFile(const parmlist* dataList) const;
    void SetInFile(const parmlist* dataList, bool inFile);

    // True when any list of the set, the set included, was changed.
    bool IsModified();

    // ---- the file list's parameters (each fatal when missing) ----
    parm* version();
    parm* date();
    parm* start_context();
    parm* data_length();
    parm* text();
    parm* history();
    parm* navigator_note();
    parm* engage_x();
    parm* engage_y();
    // "Version" and "Data length" as numbers; 0 without the parameter.
    std::uint32_t Version();
    std::int32_t DataLength();

protected:
    std::uint8_t subListsRead_ = 0;

private:
    void ClearTables();
    bool FileByCategory(parmlist* list);

    std::array<parmlist*, kMaxLists + 1> lists_{};
    int listCount_ = 0;
    std::array<parmlist*, kMaxLists + 1> ownFile_{};
    int ownFileCount_ = 0;
    std::array<parmlist*, kMaxDataLists + 1> data_{};
    std::array<bool, kMaxDataLists + 1> notInFile_{};
    int dataCount_ = 0;
    std::array<parmlist*, 15> byCategory_{};
};

// Deletes a header set read from a file with every list it holds, each through its destructor (the
// parameters of a list may own memory outside the header's heap). The heap that held them stays
// with its owner, who empties or deletes it afterwards. Null does nothing.
void DeleteHeaderLists(ListSet* set);

// ---- the file list's parameter classes ----

// "Version": the version word of the program that wrote the file, "0x%08lX" in the text. Written
// into a text as this program's version (files older than 4.30 as 4.24); read with automatic
// base, never below 0x04000000; shown as "v5.31r1".
class VersionParm : public parm_long {
public:
    static constexpr std::uint32_t kOldest = 0x04000000;
    static constexpr std::uint32_t kOldWritten = 0x04240000;
    static constexpr std::uint32_t kNewFrom = 0x04300000;

    explicit VersionParm(pi_list* list);
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    void FormatValue(char* buffer, std::int32_t value) override;

    // The display form of a version word.
    static void Display(char* buffer, std::size_t size, std::uint32_t version);
    // What a text header carries for a version word.
    static std::uint32_t Written(std::uint32_t version);
};

// "Date": the text "%I:%M:%S %p %a %b %d %Y" (C locale) and the broken-down time it was made
// from or parsed into.
class DateParm : public parm_text {
public:
    static constexpr std::int32_t kLength = 80;
    explicit DateParm(pi_list* list);

    // The current local time (from the data-file clock) as the text; marks the parameter changed.
    void SetNow();
    // Parses the text: hour, minute, second, AM/PM, weekday, month, day, year. An hour of 12
    // counts as 0 and PM adds 12; an unknown month gives 12, an unknown weekday 7.
    const std::tm& Parse();
    const std::tm& Time() const { return time_; }

    bool RestoreState(const char*& cursor, const char* end) override;

private:
    std::tm time_{};
};

// "Start context": the data context a file was made in, one of the 21 context names.
class StartContextParm : public parm_select {
public:
    static constexpr std::int32_t kNames = 21;
    static constexpr std::int32_t kOL = 4;
    static constexpr std::int32_t kSCPOL = 13;
    explicit StartContextParm(pi_list* list);
    // "UNKNOWN" ... "OLPROF"; null outside 0..20.
    static const char* Name(std::int32_t index);
};

// The clock that dates data files: the local time, or a fixed one for tests (null: the system's).
using DataFileClock = std::time_t (*)();
void SetDataFileClock(DataFileClock clock);
std::time_t DataFileNow();
