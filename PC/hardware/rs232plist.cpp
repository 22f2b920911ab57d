#include "PC/hardware/rs232plist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System/fatal.h"
#include "System/heap.h"

const char* const EquipTypeNames[kEquipTypeCount + 1] = {
    "Track Ball",   "Serial Stage",      "Illuminator", "DarkFld Illum",
    "Robot",        "Air Table",         "UPS",         "Micro Fan",
    "SECSII/GEM",   "HP Wave Generator", "Mini Fan",    "Celerix",
    "Carrier ID A", "Carrier ID B",      "Wafer ID",    "SMIF/FOUP_1",
    "SMIF/FOUP_2",  "SMIF/FOUP_3",       "SMIF/FOUP_4", "SMIF/FOUP_5",
    "SMIF/FOUP_6",  "Temp Controller",   "LeCroy",      "Fennix",
    "4 Pt Probe",   "Vudizaviv IV",      "NOT USED",    nullptr};

const char* const BaudSelect::kItems[] = {"110",   "150",    "300",  "600",   "1200",
                                          "2400",  "4800",   "9600", "19200", "38400",
                                          "57600", "115200", nullptr};
const char* const ParitySelect::kItems[] = {"O", "E", "N", nullptr};
const char* const WordSizeSelect::kItems[] = {"7", "8", nullptr};
const char* const StopBitsSelect::kItems[] = {"1", "2", nullptr};

// ---- the selections ----

Rs232Select::Rs232Select(pi_list* list, int com, const char* tagFormat, const char* labelFormat,
                         const char* const* items, std::int32_t initial)
    : parm_select(list) {
    char text[64];
    std::snprintf(text, sizeof text, tagFormat, com);
    SetTagText(text);
    std::snprintf(text, sizeof text, labelFormat, com);
    SetLabelText(text);
    SetItems(items);
    index_ = initial;
    tempIndex_ = initial;
    // The default is a value of its own: a list that was never loaded still saves every port.
    set_ = true;
}

BaudSelect::BaudSelect(pi_list* list, int com)
    : Rs232Select(list, com, "COM%d baud", "COM %d Baud", kItems, kDefault) {}

ParitySelect::ParitySelect(pi_list* list, int com)
    : Rs232Select(list, com, "COM%d parity", "COM %d Parity", kItems, kDefault) {}

WordSizeSelect::WordSizeSelect(pi_list* list, int com)
    : Rs232Select(list, com, "COM%d wordsize", "COM %d Word Size", kItems, kDefault) {}

StopBitsSelect::StopBitsSelect(pi_list* list, int com)
    : Rs232Select(list, com, "COM%d stopbits", "COM %d Stop Bits", kItems, kDefault) {}

EquipTypeSelect::EquipTypeSelect(pi_list* list, int com)
    : Rs232Select(list, com, "COM%d equiptype", "COM %d Equipment Type", EquipTypeNames, kDefault) {
}

// ---- the list ----

rs232_plist::rs232_plist(parmlist* parent) : parmlist(parent) {}

rs232_plist::~rs232_plist() = default;

void rs232_plist::InitParms() {
    parmlist::InitParms();
    const Near here(this);
    for (int com = 1; com <= kComCount; ++com) {
        pi_insert(Tag(com, kRs232Baud), new (here) BaudSelect(this, com), false);
        pi_insert(Tag(com, kRs232Parity), new (here) ParitySelect(this, com), false);
        pi_insert(Tag(com, kRs232WordSize), new (here) WordSizeSelect(this, com), false);
        pi_insert(Tag(com, kRs232StopBits), new (here) StopBitsSelect(this, com), false);
        pi_insert(Tag(com, kRs232EquipType), new (here) EquipTypeSelect(this, com), false);
    }
}

parm_select* rs232_plist::Port(int com, int field) {
    // Out of range would name another port's tag (or none): refuse it by the missing-tag path.
    const bool valid = com >= 1 && com <= kComCount && field >= 0 && field < kRs232FieldCount;
    const std::int32_t tag = valid ? Tag(com, field) : 0;
    auto* p = dynamic_cast<parm_select*>(search(tag, true));
    if (p == nullptr)
        sys_abortf("rs232_plist: parameter @%08X is not a selection", static_cast<unsigned>(tag));
    return p;
}

#define QUILL_RS232_ACCESSORS(n)                                                      \
    parm_select* rs232_plist::com##n##_baud() { return Port(n, kRs232Baud); }         \
    parm_select* rs232_plist::com##n##_parity() { return Port(n, kRs232Parity); }     \
    parm_select* rs232_plist::com##n##_wordsize() { return Port(n, kRs232WordSize); } \
    parm_select* rs232_plist::com##n##_stopbits() { return Port(n, kRs232StopBits); } \
    parm_select* rs232_plist::com##n##_equiptype() { return Port(n, kRs232EquipType); }

QUILL_RS232_ACCESSORS(1)
QUILL_RS232_ACCESSORS(2)
QUILL_RS232_ACCESSORS(3)
QUILL_RS232_ACCESSORS(4)
QUILL_RS232_ACCESSORS(5)
QUILL_RS232_ACCESSORS(6)
QUILL_RS232_ACCESSORS(7)
QUILL_RS232_ACCESSORS(8)
QUILL_RS232_ACCESSORS(9)
QUILL_RS232_ACCESSORS(10)
QUILL_RS232_ACCESSORS(11)
QUILL_RS232_ACCESSORS(12)
QUILL_RS232_ACCESSORS(13)
QUILL_RS232_ACCESSORS(14)
QUILL_RS232_ACCESSORS(15)
QUILL_RS232_ACCESSORS(16)
QUILL_RS232_ACCESSORS(17)
QUILL_RS232_ACCESSORS(18)

#undef QUILL_RS232_ACCESSORS

// ---- hexadecimal integer ----

bool parm_hex_upper::WriteValue(char*& cursor, const char* end) {
    if (refresh_) (void)get_value(1);
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%X",
                                static_cast<unsigned>(static_cast<std::uint32_t>(value_)));
    if (cursor >= end) return false;
    const std::size_t room = static_cast<std::size_t>(end - cursor) - 1;
    const std::size_t want = static_cast<std::size_t>(n);
    const std::size_t take = want < room ? want : room;
    std::memcpy(cursor, text, take);
    cursor += take;
    *cursor = '\0';
    return take == want;
}

void parm_hex_upper::ReadValue(const char*& cursor) {
    refresh_ = false;
    // A bounded copy of the rest of the line, so that a blank skip never runs into the next line.
    char line[100];
    std::size_t length = 0;
    while (length + 1 < sizeof line && cursor[length] != '\0' && cursor[length] != '\r' &&
           cursor[length] != '\n') {
        line[length] = cursor[length];
        ++length;
    }
    line[length] = '\0';
    const char* start = line;
    while (*start == ' ' || *start == '\t') ++start;
    // strtoul reads what "%lX" reads (sign, optional 0x, hex digits) and saturates on overflow.
    char* stop = nullptr;
    const unsigned long value = std::strtoul(start, &stop, 16);
    if (stop != start) {
        value_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        cursor += stop - line;
    }
    set_ = true;
}
