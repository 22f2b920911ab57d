#include "PC/params/listset.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <strings.h>

#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

constexpr char kEndLine[] = "\\*File list end\r\n";
constexpr std::size_t kEndLineLength = sizeof kEndLine - 1;

const char* const kContextNames[] = {"UNKNOWN", "TOP",    "RTCON",  "NOOL",  "OL",    "OL2",
                                     "OL_CITS", "ECCON",  "STSOL",  "FOL",   "ROL",   "FOL2",
                                     "FVOL",    "SCPOL",  "OLHIST", "OLTIP", "OLSEC", "OLLINE",
                                     "OLPSD",   "OL1BIG", "OLPROF", nullptr};
static_assert(sizeof kContextNames / sizeof kContextNames[0] == StartContextParm::kNames + 1);

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

DataFileClock dataFileClock = nullptr;

// The categories that have a list of their own in a set (11 is the data lists').
bool HasCategorySlot(std::int32_t category) {
    return (category >= 3 && category <= 10) || (category >= 12 && category <= 14);
}

// The first of the names whose first three letters match the text without regard to case; the
// number of names when none does.
int MatchName(const char* text, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (strncasecmp(text, names[i], 3) == 0) return i;
    return count;
}

parm_string* NewText(ListSet* set, const char* label) {
    auto* p = new (Near(set)) parm_string(set, 1024);
    p->SetLabelText(label);
    p->UseLabelAsTag();
    return p;
}

}  // namespace

void DeleteHeaderLists(ListSet* set) {
    if (set == nullptr) return;
    // Data lists first: they look into the set's other lists, never the other way round.
    for (int i = set->ListCount() - 1; i > 0; --i) delete set->List(i);
    delete set;
}

// ---- the clock ----

void SetDataFileClock(DataFileClock clock) { dataFileClock = clock; }

std::time_t DataFileNow() {
    return dataFileClock != nullptr ? dataFileClock() : std::time(nullptr);
}

// ---- VersionParm ----

VersionParm::VersionParm(pi_list* list) : parm_long(list) {
    SetLabelText("Version");
    UseLabelAsTag();
    SetLimits(0, 2147483647);
    value_ = static_cast<std::int32_t>(kOldest);
    MarkSet(true);
}

std::uint32_t VersionParm::Written(std::uint32_t version) {
    return version < kNewFrom ? kOldWritten : kProgramVersion;
}

bool VersionParm::WriteValue(char*& cursor, const char* end) {
    value_ = static_cast<std::int32_t>(Written(static_cast<std::uint32_t>(value_)));
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(value_)));
    const std::size_t n = std::strlen(text);
    if (cursor >= end || static_cast<std::size_t>(end - cursor) <= n) return false;
    std::memcpy(cursor, text, n + 1);
    cursor += n;
    return true;
}

void VersionParm::ReadValue(const char*& cursor) {
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    char* stop = nullptr;
    const unsigned long long v = std::strtoull(cursor, &stop, 0);
    if (stop != cursor) {
        std::uint32_t word = static_cast<std::uint32_t>(v);
        if (v > 0xFFFFFFFFull) word = 0xFFFFFFFFu;
        if (word < kOldest) word = kOldest;
        value_ = static_cast<std::int32_t>(word);
        cursor = stop;
    }
    MarkSet(true);
}

void VersionParm::Display(char* buffer, std::size_t size, std::uint32_t version) {
    const unsigned major = version >> 24;
    const unsigned minor = (version >> 16) & 0xFFu;
    unsigned kind = (version >> 8) & 0xFFu;
    if (kind > 3) kind = 3;
    const unsigned number = version & 0xFFu;
    const char* letters = major * 256 + minor < 0x430 ? "abr?" : "rba?";
    if (number != 0)
        std::snprintf(buffer, size, "v%X.%02X%c%u", major, minor, letters[kind], number);
    else
        std::snprintf(buffer, size, "v%X.%02X%c", major, minor, letters[kind]);
}

void VersionParm::FormatValue(char* buffer, std::int32_t value) {
    Display(buffer, kParmTextSize, static_cast<std::uint32_t>(value));
}

// ---- DateParm ----

DateParm::DateParm(pi_list* list) : parm_text(list, kLength) {
    SetLabelText("Date");
    UseLabelAsTag();
}

void DateParm::SetNow() {
    const std::time_t now = DataFileNow();
    std::tm local{};
    localtime_r(&now, &local);
    time_ = local;
    // The English day and month names and AM/PM whatever locale the program runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char text[kLength + 1] = {};
    if (cLocale == nullptr ||
        strftime_l(text, sizeof text, "%I:%M:%S %p %a %b %d %Y", &local, cLocale) == 0)
        text[0] = '\0';
    SetText(text);
}

const std::tm& DateParm::Parse() {
    int hour = 0, minute = 0, second = 0, day = 0, year = 0;
    char ampm[4] = {}, weekday[5] = {}, month[5] = {};
    std::sscanf(GetText(), "%d:%d:%d %3s %4s %4s %d %d", &hour, &minute, &second, ampm, weekday,
                month, &day, &year);
    if (hour == 12) hour = 0;
    if (ampm[0] == 'p' || ampm[0] == 'P') hour += 12;
    time_ = std::tm{};
    time_.tm_sec = second;
    time_.tm_min = minute;
    time_.tm_hour = hour;
    time_.tm_mday = day;
    time_.tm_mon = MatchName(month, kMonths, 12);
    time_.tm_year = year - 1900;
    time_.tm_wday = MatchName(weekday, kWeekdays, 7);
    time_.tm_yday = -1;
    time_.tm_isdst = -1;
    return time_;
}

bool DateParm::RestoreState(const char*& cursor, const char* end) {
    if (!parm_text::RestoreState(cursor, end)) return false;
    Parse();
    return true;
}

// ---- StartContextParm ----

StartContextParm::StartContextParm(pi_list* list) : parm_select(list) {
    SetLabelText("Start context");
    UseLabelAsTag();
    SetItems(kContextNames);
}

const char* StartContextParm::Name(std::int32_t index) {
    return index >= 0 && index < kNames ? kContextNames[index] : nullptr;
}

// ---- ListSet ----

ListSet::ListSet(parmlist* parent) : parmlist(parent) {
    SetKind(kKind);
    ClearTables();
}

ListSet::~ListSet() = default;

void ListSet::ClearTables() {
    lists_.fill(nullptr);
    ownFile_.fill(nullptr);
    data_.fill(nullptr);
    notInFile_.fill(false);
    byCategory_.fill(nullptr);
    lists_[0] = this;
    listCount_ = 1;
    ownFileCount_ = 0;
    dataCount_ = 0;
}

void ListSet::InitParms() {
    parmlist::InitParms();
    const Near here(this);
    pi_insert(kTagVersion, new (here) VersionParm(this), false);
    pi_insert(kTagDate, new (here) DateParm(this), false);
    pi_insert(kTagStartContext, new (here) StartContextParm(this), false);
    auto* length = new (here) parm_long(this);
    length->SetLabelText("Data length");
    length->UseLabelAsTag();
    length->SetLimits(0, 2147483647);
    length->SetSteps(0, 1, 1);
    length->SetValueRaw(static_cast<std::int32_t>(kDataFileHeaderSize));
    pi_insert(kTagDataLength, length, false);
    pi_insert(kTagText, NewText(this, "Text"), false);
    pi_insert(kTagHistory, NewText(this, "History"), false);
    pi_insert(kTagNavigatorNote, NewText(this, "Navigator note"), false);
    pi_insert(kTagEngageX, NewText(this, "Engage X Pos"), false);
    pi_insert(kTagEngageY, NewText(this, "Engage Y Pos"), false);
}

void ListSet::CheckAll() {
    parmlist::CheckAll();
    for (int i = 1; i < listCount_; ++i) lists_[static_cast<std::size_t>(i)]->CheckAll();
}

int ListSet::WriteFile(char*& cursor, const char* start, const char* end) {
    if (WriteText(cursor, start, end) != 0) return 1;
    for (int i = 0; i < ownFileCount_; ++i) {
        parmlist* list = ownFile_[static_cast<std::size_t>(i)];
        if (list != this && list->WriteFile(cursor, start, end) != 0) return 1;
    }
    if (cursor >= end || static_cast<std::size_t>(end - cursor) <= kEndLineLength) return 1;
    std::memcpy(cursor, kEndLine, kEndLineLength + 1);
    cursor += kEndLineLength;
    return 0;
}

int ListSet::ReadFile(const char*& cursor, const char* start, const char* end) {
    if (parmlist::ReadFile(cursor, start, end) != 0) return 1;
    int nextData = 0;
    while (cursor < end && *cursor != '\0') {
        const std::int32_t kind = ListKindOfHeader(cursor, end);
        if (kind == kListKindFileListEnd) {
            SkipListHeader(cursor, end);
            return 0;
        }
        const std::int32_t category = ListKindCategory(kind);
        if (category == 2) return 0;
        parmlist* target = nullptr;
        if (category == kDataCategory) {
            target = DataList(nextData++);
        } else if (category != 0) {
            for (int i = 1; i < listCount_ && target == nullptr; ++i)
                if (lists_[static_cast<std::size_t>(i)]->Category() == category)
                    target = lists_[static_cast<std::size_t>(i)];
        }
        if (target == nullptr) return 1;
        const char* before = cursor;
        if (target->ReadFile(cursor, start, end) != 0 || cursor == before) return 1;
    }
    return 0;
}

int ListSet::ReadText(const char*& cursor, const char* start, const char* end) {
    const int result = parmlist::ReadText(cursor, start, end);
    if (result != 0) return result;
    if (parm* context = search(kTagStartContext, false); context != nullptr && !context->IsSet()) {
        if (auto* select = dynamic_cast<parm_select*>(context))
            select->SetIndexRaw(StartContextParm::kOL);
        context->MarkSet(true);
    }
    return 0;
}

bool ListSet::ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) {
    subListsRead_ = 1;
    // A data-file header: its lists take the dynamic ("@") parameters of the signal configuration.
    SetDynamicChildren(true);
    ClearTables();
    while (cursor < end && *cursor != '\0') {
        if (ListKindOfHeader(cursor, end) == kListKindFileListEnd) {
            SkipListHeader(cursor, end);
            return true;
        }
        char* const before = cursor;
        parmlist* list = ReadListBlock(h, cursor, start, end, this);
        if (list == nullptr) return true;
        if (listCount_ >= kMaxLists) {
            Debug("max number of plists read in\n");
            delete list;
            return false;
        }
        if (!Place(list)) {
            Debug("unknown plist type for %s\n", list->KindName());
            delete list;
            return false;
        }
        if (cursor == before) return true;
    }
    return true;
}

int ListSet::WriteHeaderText(char*& cursor, const char* start, const char* end) {
    for (int i = 0; i < listCount_; ++i) {
        parmlist* list = lists_[static_cast<std::size_t>(i)];
        if (!InFile(list)) continue;
        if (list->WriteText(cursor, start, end) != 0) return 1;
    }
    if (cursor >= end || static_cast<std::size_t>(end - cursor) < kEndLineLength + 1) return 1;
    std::memcpy(cursor, kEndLine, kEndLineLength);
    cursor += kEndLineLength;
    *cursor++ = '\x1a';
    std::memset(cursor, 0, static_cast<std::size_t>(end - cursor));
    return 0;
}

int ListSet::WriteHeaderBinary(char*& cursor, const char* start, const char* end) {
    for (int i = 0; i < listCount_; ++i) {
        parmlist* list = lists_[static_cast<std::size_t>(i)];
        if (!InFile(list)) continue;
        if (list->WriteBinary(cursor, start, end) != 0) return 1;
    }
    if (cursor >= end) return 1;
    *cursor++ = '\0';
    return 0;
}

bool ListSet::FileByCategory(parmlist* list) {
    const std::int32_t category = list->Category();
    if (category == kDataCategory) {
        if (dataCount_ >= kMaxDataLists) return false;
        notInFile_[static_cast<std::size_t>(dataCount_)] = false;
        data_[static_cast<std::size_t>(dataCount_++)] = list;
        return true;
    }
    if (!HasCategorySlot(category)) return false;
    byCategory_[static_cast<std::size_t>(category)] = list;
    return true;
}

bool ListSet::Place(parmlist* list) {
    if (list == nullptr || list == this || listCount_ >= kMaxLists) return false;
    if (!FileByCategory(list)) return false;
    lists_[static_cast<std::size_t>(listCount_++)] = list;
    return true;
}

parmlist* ListSet::Add(parmlist* dataList) {
    int kept = 0;
    for (int i = 0; i < listCount_; ++i) {
        parmlist* list = lists_[static_cast<std::size_t>(i)];
        if (list != this && list->Category() == kDataCategory) continue;
        lists_[static_cast<std::size_t>(kept++)] = list;
    }
    for (int i = kept; i < listCount_; ++i) lists_[static_cast<std::size_t>(i)] = nullptr;
    listCount_ = kept;
    data_.fill(nullptr);
    notInFile_.fill(false);
    dataCount_ = 0;
    if (dataList != nullptr && listCount_ < kMaxLists) {
        lists_[static_cast<std::size_t>(listCount_++)] = dataList;
        data_[0] = dataList;
        dataCount_ = 1;
    }
    return dataList;
}

bool ListSet::AddOwnFileList(parmlist* list) {
    if (list == nullptr || ownFileCount_ >= kMaxLists) return false;
    ownFile_[static_cast<std::size_t>(ownFileCount_++)] = list;
    return true;
}

parmlist* ListSet::List(int index) const {
    return index >= 0 && index < listCount_ ? lists_[static_cast<std::size_t>(index)] : nullptr;
}

parmlist* ListSet::ListOfCategory(std::int32_t category) const {
    if (category < 0 || category >= static_cast<std::int32_t>(byCategory_.size())) return nullptr;
    return byCategory_[static_cast<std::size_t>(category)];
}

parmlist* ListSet::DataList(int index) const {
    return index >= 0 && index < dataCount_ ? data_[static_cast<std::size_t>(index)] : nullptr;
}

int ListSet::DataListIndex(const parmlist* list) const {
    for (int i = 0; i < dataCount_; ++i)
        if (data_[static_cast<std::size_t>(i)] == list) return i;
    return -1;
}

bool ListSet::InFile(const parmlist* list) const {
    const int i = DataListIndex(list);
    return i < 0 || !notInFile_[static_cast<std::size_t>(i)];
}

void ListSet::SetInFile(const parmlist* list, bool inFile) {
    const int i = DataListIndex(list);
    if (i >= 0) notInFile_[static_cast<std::size_t>(i)] = !inFile;
}

bool ListSet::IsModified() {
    if (parmlist::IsModified()) return true;
    for (int i = 1; i < listCount_; ++i)
        if (lists_[static_cast<std::size_t>(i)]->IsModified()) return true;
    return false;
}

parm* ListSet::version() { return search(kTagVersion, true); }
parm* ListSet::date() { return search(kTagDate, true); }
parm* ListSet::start_context() { return search(kTagStartContext, true); }
parm* ListSet::data_length() { return search(kTagDataLength, true); }
parm* ListSet::text() { return search(kTagText, true); }
parm* ListSet::history() { return search(kTagHistory, true); }
parm* ListSet::navigator_note() { return search(kTagNavigatorNote, true); }
parm* ListSet::engage_x() { return search(kTagEngageX, true); }
parm* ListSet::engage_y() { return search(kTagEngageY, true); }

std::uint32_t ListSet::Version() {
    parm* p = search(kTagVersion, false);
    return p != nullptr ? static_cast<std::uint32_t>(p->AsLong()) : 0;
}

std::int32_t ListSet::DataLength() {
    parm* p = search(kTagDataLength, false);
    return p != nullptr ? p->AsLong() : 0;
}
