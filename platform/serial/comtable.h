// Which device stands for which COM number. The table is a text file in the instrument
// directory, one "COMn = /dev/path" line per port; blank lines and lines starting with '#' or
// ';' are ignored. A COM number without a line does not exist.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/serial/serialport.h"

namespace serial {

inline constexpr const char* kComTableFile = "comports.txt";

class ComTable {
public:
    // Parses table text; malformed lines are skipped and counted.
    static ComTable Parse(const std::string& text);
    // Reads <instrumentRoot>/comports.txt; a missing file gives an empty table.
    static ComTable Load(const std::string& instrumentRoot);

    void Set(int comNumber, const std::string& device) { devices_[comNumber] = device; }
    // The device of a COM number, "" when the table has none.
    std::string DeviceOf(int comNumber) const;
    const std::map<int, std::string>& Entries() const { return devices_; }
    int BadLines() const { return badLines_; }

private:
    std::map<int, std::string> devices_;
    int badLines_ = 0;
};

// A stand-in for one COM number (a simulated line end, for tests and the virtual instrument):
// it returns the port or null with an error. Stand-ins are consulted before the table.
using PortFactory = std::function<std::unique_ptr<Port>(uint32_t& error)>;
void SetComPortFactory(int comNumber, PortFactory factory);  // an empty factory removes it
void ClearComPortFactories();

// Opens COM comNumber through the table: error 2 when it has no entry or the device is absent,
// 5 when the device is in use.
std::unique_ptr<Port> OpenComPort(const ComTable& table, int comNumber, uint32_t& error);

}  // namespace serial
