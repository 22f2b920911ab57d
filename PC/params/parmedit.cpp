// Editing, stepping and display of parameters: the temporary value that holds a pending change,
// accelerated knob steps, accepting typed text, and the display and listing texts.
#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "PC/params/parm.h"
#include "System/action.h"

namespace {

// Display texts are cut at the buffer size the callers guarantee.
__attribute__((format(printf, 3, 4))) void FormatInto(char* buffer, std::size_t size,
                                                      const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
}

void Empty(char* buffer) {
    if (buffer != nullptr) buffer[0] = '\0';
}

// A bounded copy of typed text, so that cutting the units never writes into the caller's text.
struct TypedText {
    char text[kParmTextSize];
    explicit TypedText(const char* source) { FormatInto(text, sizeof text, "%s", source); }
};

int ClampDecimals(double decimals) {
    if (!(decimals > 0)) return 0;  // also NaN
    if (decimals > 6) return 6;
    return static_cast<int>(decimals);
}

}  // namespace

// ---- parm (base) --------------------------------------------------------------------------

int parm::CutUnits(char* text) {
    if (text == nullptr) return 0;
    for (char* c = text; *c != '\0'; ++c) {
        if (std::isalpha(static_cast<unsigned char>(*c))) {
            *c = '\0';
            break;
        }
    }
    return 0;
}

void parm::Format(char* valueText, int, char* unitsText, char* labelText) {
    Empty(valueText);
    Empty(unitsText);
    Empty(labelText);
}

void parm::FormatTemp(char* valueText, int, char* unitsText, char* labelText) {
    Empty(valueText);
    Empty(unitsText);
    Empty(labelText);
}

void parm::Accept(const char*) { temporary_ = false; }

void parm::DumpLine(char* buffer) { Empty(buffer); }

bool parm::StepInput(char* valueText, int, std::int16_t, char* unitsText, char* labelText) {
    Empty(valueText);
    Empty(unitsText);
    Empty(labelText);
    return false;
}

void parm::SetTemporary(bool on) { temporary_ = on; }

void parm::TempStep(std::int32_t) {}

bool parm::StepInputSteps(char* valueText, int mode, std::int16_t amount, char* unitsText,
                          char* labelText) {
    if (amount == 0) return false;
    int sign;
    int steps;
    if (mode == 0) {
        const int remainder = stepRemainder_ + amount;
        sign = remainder >= 0 ? 1 : -1;
        steps = std::abs(remainder);
        if (stepDivisor_ != 0) {
            const int span = stepDivisor_ + 1;
            stepRemainder_ = static_cast<std::int16_t>((steps % span) * sign);
            steps /= span;
            if (steps == 0) return false;
        } else {
            stepRemainder_ = 0;
        }
    } else if (mode == 1) {
        sign = amount >= 0 ? 1 : -1;
        steps = std::abs(static_cast<int>(amount));
    } else {
        return false;
    }
    TempStep(sign * steps);
    FormatTemp(valueText, 2, unitsText, labelText);
    return true;
}

// ---- parm_long / parm_hex -----------------------------------------------------------------

void parm_long::Accept(const char* text) {
    if (text != nullptr) {
        temporary_ = false;
        TypedText typed(text);
        const int selector = CutUnits(typed.text);
        int number = 0;
        if (std::sscanf(typed.text, "%d", &number) == 1)
            set_value(number, selector != 0 ? selector : 2, 1);
        return;
    }
    if (temporary_) set_value(temp_, 1, 1);
    temporary_ = false;
}

void parm_hex::Accept(const char* text) {
    if (text != nullptr) {
        temporary_ = false;
        unsigned number = 0;
        if (std::sscanf(text, "%x", &number) == 1)
            set_value(static_cast<std::int32_t>(number), 2, 1);
        return;
    }
    if (temporary_) set_value(temp_, 1, 1);
    temporary_ = false;
}

void parm_long::SetTemporary(bool on) {
    if (on && !temporary_) temp_ = value_;
    temporary_ = on;
}

void parm_long::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        temp_ = value_;
    }
    const std::int64_t sign = steps >= 0 ? 1 : -1;
    const double n = std::fabs(static_cast<double>(steps));
    double d =
        (std::pow(1.0 + Rate(), n) - 1.0) * std::fabs(static_cast<double>(temp_)) + n * Increment();
    // Beyond any 32-bit range; keeps the conversion defined.
    if (!(d < 1e10)) d = 1e10;
    if (d < -1e10) d = -1e10;
    std::int64_t delta = static_cast<std::int64_t>(d);
    if (delta < MinStep()) delta = MinStep();
    std::int64_t t = temp_ + sign * delta;
    if (t < Min()) t = Min();
    if (t > Max()) t = Max();
    temp_ = static_cast<std::int32_t>(t);
}

bool parm_long::StepInput(char* valueText, int mode, std::int16_t amount, char* unitsText,
                          char* labelText) {
    return StepInputSteps(valueText, mode, amount, unitsText, labelText);
}

void parm_long::Format(char* valueText, int selector, char* unitsText, char* labelText) {
    if (valueText != nullptr) FormatValue(valueText, get_value(selector));
    if (unitsText != nullptr) UnitsText(unitsText, selector);
    if (labelText != nullptr) CopyLabel(labelText);
}

void parm_long::FormatTemp(char* valueText, int selector, char* unitsText, char* labelText) {
    const std::int32_t kept = value_;
    value_ = temp_;
    Format(valueText, selector, unitsText, labelText);
    value_ = kept;
}

void parm_long::FormatValue(char* buffer, std::int32_t value) {
    if (formatter_ != nullptr) {
        ActionCall(formatter_, buffer, value);
        return;
    }
    FormatInto(buffer, kParmTextSize, "%ld", static_cast<long>(value));
}

void parm_hex::FormatValue(char* buffer, std::int32_t value) {
    if (formatter_ != nullptr) {
        ActionCall(formatter_, buffer, value);
        return;
    }
    FormatInto(buffer, kParmTextSize, "0x%x", static_cast<unsigned>(value));
}

void parm_long::FormatPlain(char* valueText, char* unitsText, int selector) {
    if (valueText != nullptr)
        FormatInto(valueText, kParmTextSize, "%ld", static_cast<long>(get_value(selector)));
    if (unitsText != nullptr) UnitsText(unitsText, selector);
}

void parm_long::DumpLine(char* buffer) {
    const std::int32_t value = get_value(3);
    char units[kParmTextSize];
    char label[kParmTextSize];
    UnitsText(units, 3);
    CopyLabel(label);
    FormatInto(buffer, kParmTextSize, "%-19s%8ld %s        ", label, static_cast<long>(value),
               units);
}

// ---- parm_float ---------------------------------------------------------------------------

void parm_float::Accept(const char* text) {
    if (text != nullptr) {
        temporary_ = false;
        TypedText typed(text);
        const int selector = CutUnits(typed.text);
        float number = 0;
        if (std::sscanf(typed.text, "%f", &number) == 1)
            set_value(number, selector != 0 ? selector : 2, 1);
        return;
    }
    if (temporary_) set_value(temp_, 1, 1);
    temporary_ = false;
}

void parm_float::SetTemporary(bool on) {
    if (on && !temporary_) temp_ = value_;
    temporary_ = on;
}

void parm_float::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        temp_ = value_;
    }
    const float sign = steps >= 0 ? 1.0f : -1.0f;
    const float n = std::fabs(static_cast<float>(steps));
    float delta = (std::pow(1.0f + Rate(), n) - 1.0f) * std::fabs(temp_) + n * Increment();
    const float minStep = MinStep();
    if (std::fabs(delta) < minStep) delta = delta < 0 ? -minStep : minStep;
    float t = temp_ + sign * delta;
    if (t < Min()) t = Min();
    if (t > Max()) t = Max();
    temp_ = t;
}

bool parm_float::StepInput(char* valueText, int mode, std::int16_t amount, char* unitsText,
                           char* labelText) {
    return StepInputSteps(valueText, mode, amount, unitsText, labelText);
}

void parm_float::Format(char* valueText, int selector, char* unitsText, char* labelText) {
    if (valueText != nullptr) FormatValue(valueText, get_value(selector));
    if (unitsText != nullptr) UnitsText(unitsText, selector);
    if (labelText != nullptr) CopyLabel(labelText);
}

void parm_float::FormatTemp(char* valueText, int selector, char* unitsText, char* labelText) {
    const float kept = value_;
    value_ = temp_;
    Format(valueText, selector, unitsText, labelText);
    value_ = kept;
}

void parm_float::FormatValue(char* buffer, float value) {
    if (formatter_ != nullptr) {
        ActionCall(formatter_, buffer, value);
        return;
    }
    const double v = value;
    int decimals;
    if (v == 0)
        decimals = ClampDecimals(digits_ - 1);
    else
        decimals = ClampDecimals(std::trunc(digits_ - 1e-7 - std::log10(std::fabs(v))));
    FormatInto(buffer, kParmTextSize, "%.*f", decimals, v);
}

void parm_float::FormatPlain(char* valueText, char* unitsText, int selector) {
    if (valueText != nullptr)
        FormatInto(valueText, kParmTextSize, "%0.2f", static_cast<double>(get_value(selector)));
    if (unitsText != nullptr) UnitsText(unitsText, selector);
}

void parm_float::ScaledUnitsText(char*&, int, char* unitsText) { Empty(unitsText); }

void parm_float::DumpLine(char* buffer) {
    const double value = get_value(3);
    char units[kParmTextSize];
    char label[kParmTextSize];
    UnitsText(units, 3);
    CopyLabel(label);
    const int decimals =
        value == 0 ? 0 : ClampDecimals(std::trunc(3.999999 - std::log10(std::fabs(value))));
    FormatInto(buffer, kParmTextSize, "%-19s%8.*f %s        ", label, decimals, value, units);
}

// ---- parm_select --------------------------------------------------------------------------

void parm_select::Accept(const char* text) {
    if (text == nullptr && temporary_) set_value(tempIndex_);
    temporary_ = false;
}

void parm_select::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        tempIndex_ = index_;
    }
    const std::int64_t count = Count();
    if (count == 0) return;  // nothing to step through
    const std::int64_t n = steps;
    const std::int64_t magnitude = n < 0 ? -n : n;
    tempIndex_ =
        static_cast<std::int32_t>(((magnitude / count + 1) * count + tempIndex_ + n) % count);
}

void parm_select::SetTemporary(bool on) {
    if (on && !temporary_) {
        TempStep(1);
        std::int32_t noted = tempIndex_;
        for (;;) {
            TempStep(-1);
            if (tempIndex_ >= noted) break;
            noted = tempIndex_;
        }
        tempIndex_ = noted;
    }
    temporary_ = on;
}

bool parm_select::StepInput(char* valueText, int mode, std::int16_t amount, char* unitsText,
                            char* labelText) {
    return StepInputSteps(valueText, mode, amount, unitsText, labelText);
}

void parm_select::Format(char* valueText, int selector, char* unitsText, char* labelText) {
    if (valueText != nullptr) FormatValue(valueText, get_value());
    if (unitsText != nullptr) UnitsText(unitsText, selector);
    if (labelText != nullptr) CopyLabel(labelText);
}

void parm_select::FormatTemp(char* valueText, int selector, char* unitsText, char* labelText) {
    const std::int32_t kept = index_;
    index_ = tempIndex_;
    Format(valueText, selector, unitsText, labelText);
    index_ = kept;
}

void parm_select::FormatValue(char* buffer, std::int32_t index) {
    if (formatter_ != nullptr) {
        ActionCall(formatter_, buffer, ItemText(index), index);
        return;
    }
    FormatInto(buffer, kParmTextSize, "%s", ItemText(index));
}

void parm_select::CurrentText(char* buffer) {
    FormatInto(buffer, kParmTextSize, "%s", ItemText(get_value()));
}

void parm_select::DumpLine(char* buffer) {
    char label[kParmTextSize];
    CopyLabel(label);
    FormatInto(buffer, kParmTextSize, "%-17s%10s        ", label, ItemText(index_));
}

// ---- parm_string / parm_text --------------------------------------------------------------

void parm_string::Accept(const char* text) {
    if (text == nullptr) return;
    std::strncpy(buffer_, text, static_cast<std::size_t>(length_));
    buffer_[length_] = '\0';
    MarkChanged(1);
}

void parm_string::Format(char* valueText, int selector, char* unitsText, char* labelText) {
    if (valueText != nullptr) FormatValue(valueText, GetText());
    if (unitsText != nullptr) UnitsText(unitsText, selector);
    if (labelText != nullptr) CopyLabel(labelText);
}

void parm_string::FormatValue(char* destination, const char* text) {
    if (formatter_ != nullptr) {
        ActionCall(formatter_, destination, text);
        return;
    }
    const std::size_t size =
        static_cast<std::size_t>(length_) + 1 > static_cast<std::size_t>(kParmTextSize)
            ? static_cast<std::size_t>(length_) + 1
            : static_cast<std::size_t>(kParmTextSize);
    FormatInto(destination, size, "%s", text != nullptr ? text : "");
}

void parm_string::DumpLine(char* buffer) {
    char label[kParmTextSize];
    CopyLabel(label);
    FormatInto(buffer, kParmTextSize, "%-17s%13s     ", label, buffer_);
}
