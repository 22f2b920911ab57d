// The serial-port assignment list ("rs232.par"): for each of the 18 COM ports its line settings
// (baud, parity, word size, stop bits) and the equipment type connected to it. Five selection
// parameters per COM number, 90 in all, under tags 0x1000 + 5 * (n - 1) + field.
//
// Also the hexadecimal integer parameter whose list text is bare upper-case hex ("FF").
#pragma once
#include <cstdint>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"

// The equipment types of the serial ports: the index of each name is the type number that the
// port manager, the serial handles and the device drivers use. Null-terminated.
constexpr int kEquipTypeCount = 27;
constexpr int kEquipTypeNotUsed = 26;  // "NOT USED"
extern const char* const EquipTypeNames[kEquipTypeCount + 1];

// The five parameters of one COM number, in tag order.
enum Rs232Field : int {
    kRs232Baud = 0,
    kRs232Parity = 1,
    kRs232WordSize = 2,
    kRs232StopBits = 3,
    kRs232EquipType = 4,
};
constexpr int kRs232FieldCount = 5;

// The five selection classes differ only in texts, items and default.
class Rs232Select : public parm_select {
public:
    Rs232Select(pi_list* list, int com, const char* tagFormat, const char* labelFormat,
                const char* const* items, std::int32_t initial);
};

class BaudSelect : public Rs232Select {
public:
    static const char* const kItems[];           // "110" .. "115200"
    static constexpr std::int32_t kDefault = 8;  // "19200"
    BaudSelect(pi_list* list, int com);
};

class ParitySelect : public Rs232Select {
public:
    static const char* const kItems[];           // "O", "E", "N"
    static constexpr std::int32_t kDefault = 2;  // "N"
    ParitySelect(pi_list* list, int com);
};

class WordSizeSelect : public Rs232Select {
public:
    static const char* const kItems[];           // "7", "8"
    static constexpr std::int32_t kDefault = 1;  // "8"
    WordSizeSelect(pi_list* list, int com);
};

class StopBitsSelect : public Rs232Select {
public:
    static const char* const kItems[];           // "1", "2"
    static constexpr std::int32_t kDefault = 0;  // "1"
    StopBitsSelect(pi_list* list, int com);
};

class EquipTypeSelect : public Rs232Select {
public:
    static constexpr std::int32_t kDefault = kEquipTypeNotUsed;
    EquipTypeSelect(pi_list* list, int com);
};

// Accessor declarations for one COM number.
#define QUILL_RS232_ACCESSORS(n)      \
    parm_select* com##n##_baud();     \
    parm_select* com##n##_parity();   \
    parm_select* com##n##_wordsize(); \
    parm_select* com##n##_stopbits(); \
    parm_select* com##n##_equiptype();

class rs232_plist : public parmlist {
public:
    static constexpr int kComCount = 18;
    static constexpr int kParmCount = kComCount * kRs232FieldCount;
    static constexpr std::int32_t kFirstTag = 0x1000;
    static constexpr std::int32_t kLastTag = kFirstTag + kParmCount - 1;  // 0x1059
    static constexpr const char* kFileName = "rs232.par";

    // The list keeps the base kind ("Parmlist").
    explicit rs232_plist(parmlist* parent = nullptr);
    ~rs232_plist() override;

    // Builds the 90 parameters in tag order (COM1 first; baud, parity, word size, stop bits,
    // equipment type), each at its default. Every parameter counts as holding a value, so a
    // fresh list saves all 90 lines.
    void InitParms() override;

    // The tag of a field of COM number com (1..18).
    static constexpr std::int32_t Tag(int com, int field) {
        return kFirstTag + kRs232FieldCount * (com - 1) + field;
    }

    // The parameter of a field of COM number com (1..18); fatal when the list lacks it (not
    // built, or com / field out of range).
    parm_select* Port(int com, int field);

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
};

#undef QUILL_RS232_ACCESSORS

// An integer parameter whose list text is upper-case hexadecimal without prefix or leading
// zeros ("FF"), never with the "linked" word. Limits, units, display and editing are those of
// parm_long. (parm_hex keeps its "0x" text form, which other lists' files rely on.)
class parm_hex_upper : public parm_long {
public:
    explicit parm_hex_upper(pi_list* list) : parm_long(list) {}
    // The value's 32 bits as hex at the cursor; false when the text had to be cut.
    bool WriteValue(char*& cursor, const char* end) override;
    // Blanks skipped, then a hex number (as "%lX" reads it; the low 32 bits are kept); the
    // cursor moves past what was used. No number: value and cursor stay. Either way the
    // parameter counts as read.
    void ReadValue(const char*& cursor) override;
};
