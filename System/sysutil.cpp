#include "System/sysutil.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "System/debserver.h"
#include "System/fatal.h"
#include "System/safefile.h"
#include "System/sysman.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/dynlib.h"
#include "platform/kernel/vmem.h"

// ---------------------------------------------------------------------------------------------
// DosTime

DosTime DosTime::FromFields(unsigned year, unsigned month, unsigned day, unsigned hours,
                            unsigned minutes, unsigned seconds) {
    if (year < 1980 || year > 1980 + 127 || month < 1 || month > 12 || day < 1 || day > 31 ||
        hours > 23 || minutes > 59 || seconds > 59) {
        return DosTime(0);
    }
    return DosTime(((year - 1980) << 25) | (month << 21) | (day << 16) | (hours << 11) |
                   (minutes << 5) | (seconds / 2));
}

DosTime DosTime::FromTimeT(std::time_t t) {
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return DosTime(0);
    if (local.tm_year < 80) return DosTime(0);
    return FromFields(static_cast<unsigned>(local.tm_year + 1900),
                      static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                      static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                      // A leap second has no DOS form.
                      static_cast<unsigned>(local.tm_sec > 59 ? 59 : local.tm_sec));
}

bool DosTime::ToTimeT(std::time_t* t) const {
    if (value_ == 0 || Month() < 1 || Month() > 12 || Day() < 1 || Hours() > 23 || Minutes() > 59 ||
        Seconds() > 59) {
        return false;
    }
    std::tm local{};
    local.tm_year = static_cast<int>(Year()) - 1900;
    local.tm_mon = static_cast<int>(Month()) - 1;
    local.tm_mday = static_cast<int>(Day());
    local.tm_hour = static_cast<int>(Hours());
    local.tm_min = static_cast<int>(Minutes());
    local.tm_sec = static_cast<int>(Seconds());
    local.tm_isdst = -1;
    const std::time_t result = std::mktime(&local);
    if (result == static_cast<std::time_t>(-1)) return false;
    // mktime normalises a day past the month's end; such a stamp names no time.
    if (local.tm_mday != static_cast<int>(Day()) || local.tm_mon != static_cast<int>(Month()) - 1) {
        return false;
    }
    if (t != nullptr) *t = result;
    return true;
}

DosTime DosTime::Now() { return FromTimeT(std::time(nullptr)); }

// ---------------------------------------------------------------------------------------------
// Identity texts

namespace {

struct Identity {
    std::mutex mutex;
    char texts[kIdentityCount][kIdentityTextMax + 1] = {};
};

Identity& TheIdentity() {
    // Never destroyed: the texts may be asked for on exit paths.
    static Identity& identity = *new Identity;
    return identity;
}

std::string ProgramPathForIdentity() {
    const char* path = ProgramPathText();
    if (path != nullptr && path[0] != '\0') return path;
    return platform::ProgramPath();
}

// Taken during static construction.
const DosTime programFileStamp = FileTimeOf(platform::ProgramPath().c_str());
const DosTime processStartTime = DosTime::Now();

void AppendStamp(std::string& out, const char* label, DosTime stamp) {
    char line[600];
    std::snprintf(line, sizeof line, "%s %02u/%02u/%04u %02u:%02u:%02u", label, stamp.Month(),
                  stamp.Day(), stamp.Year(), stamp.Hours(), stamp.Minutes(), stamp.Seconds());
    out += line;
}

}  // namespace

DosTime ProgramFileStamp() { return programFileStamp; }
DosTime ProcessStartTime() { return processStartTime; }

void SetIdentityString(int index, const char* text) {
    if (index < 0 || index >= kIdentityCount) return;
    {
        Identity& identity = TheIdentity();
        std::lock_guard lock(identity.mutex);
        char* slot = identity.texts[index];
        std::memset(slot, 0, kIdentityTextMax + 1);
        if (text != nullptr) std::strncpy(slot, text, kIdentityTextMax);
    }
    SendSystemIdentity();
}

void SetProductName(const char* text) { SetIdentityString(IdentityProduct, text); }
void SetVersionText(const char* text) { SetIdentityString(IdentityVersion, text); }
void SetUserName(const char* text) { SetIdentityString(IdentityUser, text); }
void SetEquipmentDescription(const char* text) { SetIdentityString(IdentityEquipment, text); }
void SetDataFilePath(const char* text) { SetIdentityString(IdentityDataFile, text); }

const char* IdentityString(int index) {
    if (index < 0 || index >= kIdentityCount) return "";
    return TheIdentity().texts[index];
}

std::string SystemIdentityText() {
    std::string texts[kIdentityCount];
    {
        Identity& identity = TheIdentity();
        std::lock_guard lock(identity.mutex);
        for (int i = 0; i < kIdentityCount; ++i) texts[i] = identity.texts[i];
    }
    std::string out;
    AppendStamp(out, ProgramPathForIdentity().c_str(), programFileStamp);
    out += "\r\n";
    if (!texts[IdentityProduct].empty()) out += texts[IdentityProduct] + " ";
    if (!texts[IdentityVersion].empty()) out += texts[IdentityVersion] + "\r\n";
    if (!texts[IdentityEquipment].empty()) out += texts[IdentityEquipment] + ", ";
    if (!texts[IdentityUser].empty()) out += texts[IdentityUser] + " \r\n";
    if (!texts[IdentityDataFile].empty()) out += texts[IdentityDataFile] + "\r\n";
    AppendStamp(out, "Run", processStartTime);
    out += ", ";
    if (out.size() >= kIdentityBufferSize) out.resize(kIdentityBufferSize - 1);
    return out;
}

void SendSystemIdentity() {
    if (!CoreIsRunning()) return;
    const std::string text = SystemIdentityText();
    DebRecord record;
    record.w[0] = Deb_Header;
    record.w[1] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text.c_str()));
    record.w[2] = static_cast<std::uint32_t>(text.size());
    DebugServerSend(&record, text.c_str());
}

void ProcessReport(char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0 || !CoreIsRunning()) return;
    const std::string text = SystemIdentityText();
    const std::size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Small routines

void HexToText8(char* destination, unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = 7; i >= 0; --i) {
        destination[i] = kDigits[value & 0xFu];
        value >>= 4;
    }
    destination[8] = '\0';
}

bool BitTest(const unsigned char* bytes, int n) { return (bytes[n / 8] & (1u << (n % 8))) != 0; }

void BitSetInBytes(unsigned char* bytes, int n, bool on) {
    const auto mask = static_cast<unsigned char>(1u << (n % 8));
    if (on) {
        bytes[n / 8] = static_cast<unsigned char>(bytes[n / 8] | mask);
    } else {
        bytes[n / 8] = static_cast<unsigned char>(bytes[n / 8] & ~mask);
    }
}

void Beep880() {
    // No tone generator here; the terminal bell is the nearest thing.
    if (isatty(STDERR_FILENO)) {
        const char bell = '\a';
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, &bell, 1);
    }
}

std::uint64_t ReadTimeStampCounter() { return platform::TimeStampCounter(); }

void ComputerName(char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return;
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    std::snprintf(buffer, size, "%s", name);
}

void CommitRegion(void* address, std::size_t size) {
    if (!platform::VirtualCommit(address, size)) sys_abort("sysman error");
}
