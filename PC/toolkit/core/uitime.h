// The toolkit's time of day, in hundredths of a second since midnight (-1: no time). Event time
// stamps, double clicks, auto-repeat and the caret blink are timed with it. The clock it reads
// can be replaced, so timing is tested without sleeping.
#pragma once
#include <cstdint>
#include <functional>

// Format and parse flags.
constexpr int TMF_SECONDS = 0x0001;
constexpr int TMF_HUNDREDTHS = 0x0002;
constexpr int TMF_NO_HOURS = 0x0004;
constexpr int TMF_NO_MINUTES = 0x0008;
constexpr int TMF_TWELVE_HOUR = 0x0010;
constexpr int TMF_TWENTY_FOUR_HOUR = 0x0020;
constexpr int TMF_ZERO_FILL = 0x0040;
constexpr int TMF_COLON_SEPARATOR = 0x0080;
constexpr int TMF_NO_SEPARATOR = 0x0100;
constexpr int TMF_UPPER_CASE = 0x0200;
constexpr int TMF_LOWER_CASE = 0x0400;
constexpr int TMF_SYSTEM = 0x0800;  // an empty text parses as now

class UI_TIME {
public:
    static constexpr std::int32_t kNoTime = -1;
    static constexpr std::int32_t kDay = 8640000;

    // The current time of day.
    UI_TIME() { SetNow(); }
    explicit UI_TIME(std::int32_t hundredths) : value(hundredths) {}
    virtual ~UI_TIME() = default;
    UI_TIME(const UI_TIME&) = default;
    UI_TIME& operator=(const UI_TIME&) = default;

    void SetNow();
    // 1, and nothing changes, when a part is out of range; else 0.
    int Import(int hours, int minutes, int seconds, int hundredths);
    void Export(int* hours, int* minutes, int* seconds, int* hundredths) const;
    // this - other, in hundredths.
    std::int32_t Difference(const UI_TIME& other) const { return value - other.value; }
    int Assign(const UI_TIME& other) {
        value = other.value;
        return 0;
    }
    std::int32_t AssignValue(const UI_TIME& other) {
        value = other.value;
        return value;
    }
    // Packed time: hours in bits 11-15, minutes 5-10, seconds / 2 in 0-4.
    int FromPackedTime(std::int32_t packed);
    void ToPackedTime(std::int32_t* packed) const;
    // Writes at most 31 characters and a terminator.
    void Format(char* buffer, int flags) const;
    // 0 when parsed (or empty), 1 when a part is out of range.
    int Parse(const char* text, int flags);

    std::int32_t Value() const { return value; }

    // The clock SetNow reads: a function answering hundredths since midnight. An empty function
    // restores the system clock.
    using Clock = std::function<std::int32_t()>;
    static void SetClock(Clock clock);
    // The system's local time of day in hundredths.
    static std::int32_t SystemNow();

    std::int32_t value = kNoTime;
};

// A settable clock for tests: installs itself and restores the system clock when destroyed.
class UiTestClock {
public:
    explicit UiTestClock(std::int32_t start = 0);
    ~UiTestClock();
    UiTestClock(const UiTestClock&) = delete;
    UiTestClock& operator=(const UiTestClock&) = delete;

    void Set(std::int32_t hundredths) { now_ = hundredths; }
    void Advance(std::int32_t hundredths) { now_ += hundredths; }
    std::int32_t Now() const { return now_; }

private:
    std::int32_t now_;
};
