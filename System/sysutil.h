// Packed DOS time stamps, the identity texts that head every crash dump, and a few small
// routines of the core.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// A local date and time packed as on DOS: the date in the high 16 bits (bits 9-15 year - 1980,
// 5-8 month, 0-4 day), the time in the low 16 bits (bits 11-15 hours, 5-10 minutes, 0-4 seconds
// / 2). 0 means "no time". Converts freely to and from its 32-bit value.
class DosTime {
public:
    constexpr DosTime() = default;
    constexpr DosTime(std::uint32_t value)
        : value_(value) {}  // NOLINT: the packed value is the type
    constexpr operator std::uint32_t() const { return value_; }

    static DosTime Now();
    // From calendar fields; 0 when they cannot be packed (year outside 1980..2107, or a field out
    // of range). Seconds are rounded down to even.
    static DosTime FromFields(unsigned year, unsigned month, unsigned day, unsigned hours,
                              unsigned minutes, unsigned seconds);
    // From a calendar time, taken as local time; 0 when it cannot be packed.
    static DosTime FromTimeT(std::time_t t);
    // The calendar time of this local time; false for 0 or fields no calendar has.
    bool ToTimeT(std::time_t* t) const;

    constexpr unsigned Seconds() const { return (value_ & 0x1Fu) * 2; }
    constexpr unsigned Minutes() const { return (value_ >> 5) & 0x3Fu; }
    constexpr unsigned Hours() const { return (value_ >> 11) & 0x1Fu; }
    constexpr unsigned Day() const { return (value_ >> 16) & 0x1Fu; }
    constexpr unsigned Month() const { return (value_ >> 21) & 0x0Fu; }
    constexpr unsigned Year() const { return 1980 + ((value_ >> 25) & 0x7Fu); }

    constexpr std::uint16_t Date() const { return static_cast<std::uint16_t>(value_ >> 16); }
    constexpr std::uint16_t Time() const { return static_cast<std::uint16_t>(value_ & 0xFFFFu); }
    void SetDate(std::uint16_t date) { value_ = (value_ & 0xFFFFu) | (std::uint32_t{date} << 16); }
    void SetTime(std::uint16_t time) { value_ = (value_ & 0xFFFF0000u) | time; }
    void Clear() { value_ = 0; }

private:
    std::uint32_t value_ = 0;
};
static_assert(sizeof(DosTime) == 4);

// The five identity texts, each at most 80 characters.
enum IdentityIndex : int {
    IdentityProduct = 0,    // product name
    IdentityVersion = 1,    // version text
    IdentityUser = 2,       // user name
    IdentityEquipment = 3,  // equipment description
    IdentityDataFile = 4,   // full path of the current data file
};
constexpr int kIdentityCount = 5;
constexpr std::size_t kIdentityTextMax = 80;
constexpr std::size_t kIdentityBufferSize = 32768;

// Copies at most 80 characters (null empties the text), then SendSystemIdentity. An index
// outside 0..4 changes nothing.
void SetIdentityString(int index, const char* text);
void SetProductName(const char* text);
void SetVersionText(const char* text);
void SetUserName(const char* text);
void SetEquipmentDescription(const char* text);
void SetDataFilePath(const char* text);
const char* IdentityString(int index);  // "" for an index outside 0..4

// Sends the identity text to the debug server (record 264) once the core runs; nothing before.
void SendSystemIdentity();
// The identity text, into `buffer` of `size` bytes (cut to fit, always terminated); nothing is
// written while the core is not running.
void ProcessReport(char* buffer, std::size_t size);
// The identity text as it stands (whether or not the core runs).
std::string SystemIdentityText();

// The program file's last-write time and the start time of this run.
DosTime ProgramFileStamp();
DosTime ProcessStartTime();

// Eight upper-case hexadecimal digits and a terminator.
void HexToText8(char* destination, unsigned value);

// Bit n is bit n % 8 (least significant first) of byte n / 8.
bool BitTest(const unsigned char* bytes, int n);
void BitSetInBytes(unsigned char* bytes, int n, bool on);

// A short beep on the terminal, when there is one.
void Beep880();
std::uint64_t ReadTimeStampCounter();
// The host's name, cut to fit and terminated ("" when unknown).
void ComputerName(char* buffer, std::size_t size);
// Commits pages of reserved address space, readable and writable; a failure is fatal.
void CommitRegion(void* address, std::size_t size);
