#include "PC/toolkit/core/uitime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace {
UI_TIME::Clock& ClockHook() {
    static UI_TIME::Clock hook;
    return hook;
}
}  // namespace

void UI_TIME::SetClock(Clock clock) { ClockHook() = std::move(clock); }

// The local time of day to the hundredth: double clicks (50) and the caret blink (40) are timed
// with it, so the 2-second packed clock would be too coarse.
std::int32_t UI_TIME::SystemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    const std::time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &local);
    return ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 100 +
           static_cast<std::int32_t>(ts.tv_nsec / 10000000);
}

void UI_TIME::SetNow() {
    const Clock& hook = ClockHook();
    value = hook ? hook() : SystemNow();
}

int UI_TIME::Import(int hours, int minutes, int seconds, int hundredths) {
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
        hundredths < 0 || hundredths > 99)
        return 1;
    value = ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
    return 0;
}

void UI_TIME::Export(int* hours, int* minutes, int* seconds, int* hundredths) const {
    const std::int32_t v = value < 0 ? 0 : value;
    if (hours) *hours = v / 360000;
    if (minutes) *minutes = (v % 360000) / 6000;
    if (seconds) *seconds = (v % 6000) / 100;
    if (hundredths) *hundredths = v % 100;
}

int UI_TIME::FromPackedTime(std::int32_t packed) {
    if (packed == -1 || packed == 0xFFFF) {
        value = kNoTime;
        return 0;
    }
    const std::uint32_t t = static_cast<std::uint32_t>(packed) & 0xFFFFu;
    return Import(static_cast<int>((t >> 11) & 0x1F), static_cast<int>((t >> 5) & 0x3F),
                  static_cast<int>((t & 0x1F) * 2), 0);
}

void UI_TIME::ToPackedTime(std::int32_t* packed) const {
    if (!packed) return;
    if (value < 0) {
        *packed = 0;
        return;
    }
    int h = 0, m = 0, s = 0;
    Export(&h, &m, &s, nullptr);
    *packed = (h << 11) | (m << 5) | (s / 2);
}

void UI_TIME::Format(char* buffer, int flags) const {
    if (!buffer) return;
    buffer[0] = '\0';
    if (value < 0) return;
    int parts[4];
    Export(&parts[0], &parts[1], &parts[2], &parts[3]);
    const bool twelveHour = !((flags & TMF_TWENTY_FOUR_HOUR) && !(flags & TMF_TWELVE_HOUR));
    const int hours24 = parts[0];
    if (twelveHour) {
        parts[0] %= 12;
        if (parts[0] == 0) parts[0] = 12;
    }
    const bool enabled[4] = {!(flags & TMF_NO_HOURS), !(flags & TMF_NO_MINUTES),
                             (flags & TMF_SECONDS) != 0, (flags & TMF_HUNDREDTHS) != 0};
    const bool noSeparator = (flags & TMF_NO_SEPARATOR) && !(flags & TMF_COLON_SEPARATOR);
    const char* separators[4] = {"", noSeparator ? "" : ":", noSeparator ? "" : ":", "."};
    std::string text;
    bool written = false;
    for (int i = 0; i < 4; ++i) {
        if (!enabled[i]) continue;
        char part[16];
        if (written) {
            text += separators[i];
            std::snprintf(part, sizeof part, "%02d", parts[i]);
        } else {
            const bool zeroFill = (flags & (TMF_ZERO_FILL | TMF_NO_SEPARATOR)) != 0;
            std::snprintf(part, sizeof part, zeroFill ? "%02d" : "%d", parts[i]);
        }
        text += part;
        written = true;
    }
    if (twelveHour) {
        text += hours24 < 12 ? " a.m." : " p.m.";
        if (flags & TMF_UPPER_CASE)
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (flags & TMF_LOWER_CASE)
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::snprintf(buffer, 32, "%s", text.c_str());
}

int UI_TIME::Parse(const char* text, int flags) {
    if (!text || !*text) {
        if (flags & TMF_SYSTEM)
            SetNow();
        else
            value = kNoTime;
        return 0;
    }
    static constexpr int kLimits[4] = {23, 59, 59, 99};
    static constexpr char kSeparators[4] = {':', ':', '.', '\0'};
    const bool enabled[4] = {!(flags & TMF_NO_HOURS), !(flags & TMF_NO_MINUTES),
                             (flags & TMF_SECONDS) != 0, (flags & TMF_HUNDREDTHS) != 0};
    const bool twoDigits = (flags & TMF_NO_SEPARATOR) != 0;
    int parts[4] = {0, 0, 0, 0};

    const char* p = text;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
    for (int i = 0; i < 4 && std::isdigit(static_cast<unsigned char>(*p)); ++i) {
        long number = 0;
        int digits = 0;
        while (std::isdigit(static_cast<unsigned char>(*p)) && (!twoDigits || digits < 2)) {
            if (number < 1000000) number = number * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        if (number > kLimits[i]) return 1;
        if (enabled[i]) parts[i] = static_cast<int>(number);
        if (!twoDigits && (*p == ':' || (kSeparators[i] && *p == kSeparators[i]))) ++p;
    }
    while (*p && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
    if (*p) {
        const int letter = std::tolower(static_cast<unsigned char>(*p));
        if (letter == 'p') {
            if (parts[0] > 12) return 1;
            if (parts[0] < 12) parts[0] += 12;
        } else if (letter == 'a') {
            if (parts[0] > 12) return 1;
            if (parts[0] == 12) parts[0] = 0;
        }
    }
    return Import(parts[0], parts[1], parts[2], parts[3]);
}

UiTestClock::UiTestClock(std::int32_t start) : now_(start) {
    UI_TIME::SetClock([this] { return now_; });
}

UiTestClock::~UiTestClock() { UI_TIME::SetClock(nullptr); }
