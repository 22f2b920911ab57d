#include "meas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System/fatal.h"

namespace {

bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+'; }

// printf into a std::string.
std::string VPrint(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string PrintF(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string PrintF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = VPrint(format, args);
    va_end(args);
    return out;
}

// One %U/%V/%v directive as written: flags, width and precision (-1 when absent).
struct Directive {
    bool blank = false, minus = false, plus = false, zero = false;
    int width = -1;
    int precision = -1;
};

// A text in a field: precision cuts it, width pads it (left with "-"; with "0" the padding is
// zeros, for texts as for numbers).
std::string Field(std::string text, const Directive& d, bool usePrecision) {
    if (usePrecision && d.precision >= 1 && text.size() > static_cast<std::size_t>(d.precision))
        text.resize(static_cast<std::size_t>(d.precision));
    if (d.width >= 1 && text.size() < static_cast<std::size_t>(d.width)) {
        const std::size_t pad = static_cast<std::size_t>(d.width) - text.size();
        if (d.minus)
            text.append(pad, ' ');
        else
            text.insert(0, pad, d.zero ? '0' : ' ');
    }
    return text;
}

// The value with significant digits: the width (4 when none; 1 for the value 0) is the count.
std::string SignificantText(double value, const Directive& d) {
    const int digits = value == 0.0 ? 1 : (d.width >= 1 ? d.width : 4);
    int decimals = 0;
    if (value == 0.0) {
        decimals = digits - 1;
    } else if (std::isfinite(value)) {
        const double wanted = std::trunc((digits - 1e-10) - std::log10(std::fabs(value)));
        decimals = static_cast<int>(std::clamp(wanted, 0.0, 10.0));
    }
    decimals = std::clamp(decimals, 0, 10);
    return PrintF("%.*f", decimals, value);
}

// The plain value as the directive's %f.
std::string FixedText(double value, const Directive& d) {
    std::string format = "%";
    if (d.blank) format += ' ';
    if (d.minus) format += '-';
    if (d.plus) format += '+';
    if (d.zero) format += '0';
    if (d.width >= 1) format += std::to_string(d.width);
    if (d.precision >= 1) format += '.' + std::to_string(d.precision);
    format += 'f';
    return PrintF(format.c_str(), value);
}

// Inserted texts become part of a printf format: their "%" must stay literal.
void AppendLiteral(std::string& out, const std::string& text) {
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
}

// The first pass: %U, %V and %v replaced by their texts, everything else kept.
std::string ExpandDirectives(const char* format, double value, const Units& units) {
    std::string out;
    if (format == nullptr) return out;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        Directive d;
        for (;; ++p) {
            if (*p == ' ')
                d.blank = true;
            else if (*p == '-')
                d.minus = true;
            else if (*p == '+')
                d.plus = true;
            else if (*p == '0')
                d.zero = true;
            else
                break;
        }
        auto readNumber = [&p]() {
            int n = 0;
            while (*p >= '0' && *p <= '9') {
                n = std::min(n * 10 + (*p - '0'), 100000);
                ++p;
            }
            return n;
        };
        if (*p >= '0' && *p <= '9') d.width = readNumber();
        if (*p == '.') {
            ++p;
            d.precision = readNumber();
        }
        const char conversion = *p;
        if (conversion == 'U') {
            AppendLiteral(out, Field(units.Print(), d, true));
        } else if (conversion == 'V') {
            AppendLiteral(out, Field(SignificantText(value, d), d, false));
        } else if (conversion == 'v') {
            AppendLiteral(out, FixedText(value, d));
        } else {
            if (conversion == '\0') {
                // A directive cut off by the end of the format prints as it stands.
                out += '%';
                out.append(start, p);
                break;
            }
            out.append(start, p + 1);
        }
        ++p;
    }
    return out;
}

int CopyBounded(const std::string& text, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

Meas::Meas(const char* text) { Parse(text); }

void Meas::Assign(const Meas& other) {
    if (&other == this) return;
    value_ = other.value_;
    units_ = other.units_;
}

void Meas::Clear() {
    value_ = 0.0;
    units_.Clear();
}

void Meas::Parse(const char* text) {
    Clear();
    if (text == nullptr) return;
    while (*text == ' ') ++text;
    if (*text == '\0') return;
    const char* blank = std::strchr(text, ' ');
    if (blank != nullptr) {
        const char* after = blank + std::strspn(blank, " ");
        if (*after != '\0') {
            value_ = std::strtod(text, nullptr);
            units_.Parse(after);
            return;
        }
    }
    if (IsNumberStart(*text))
        value_ = std::strtod(text, nullptr);
    else
        units_.Parse(text);
}

// ---- conversion ---------------------------------------------------------------------------

double Meas::ValueIn(const Units& u) const {
    const double f = units_.ConvFactor(u);
    if (f == 0.0) AbortUnits(u);
    return value_ / f;
}

Meas Meas::ConvertTo(const Units& u) const {
    Meas result(ValueIn(u), u);
    result.value_ *= result.units_.AutoPrefix(result.value_);
    return result;
}

Meas Meas::AutoScale() const {
    if (value_ == 0.0) return *this;
    Units u(units_);
    u.SetAutoPrefix();
    return ConvertTo(u);
}

// ---- arithmetic ---------------------------------------------------------------------------

Meas& Meas::operator+=(const Meas& other) {
    const double f = units_.ConvFactor(other.units_);
    if (f == 0.0) AbortUnits(other.units_);
    value_ += f * other.value_;
    return *this;
}

Meas& Meas::operator-=(const Meas& other) {
    const double f = units_.ConvFactor(other.units_);
    if (f == 0.0) AbortUnits(other.units_);
    value_ -= f * other.value_;
    return *this;
}

Meas& Meas::operator*=(const Meas& other) {
    value_ *= other.value_;
    value_ *= units_.Multiply(other.units_);
    return *this;
}

Meas& Meas::operator/=(const Meas& other) {
    value_ /= other.value_;
    value_ *= units_.Divide(other.units_);
    return *this;
}

Meas& Meas::operator+=(double value) {
    if (!IsScalar()) sys_abort("Meas::operator +=: scalar add not allowed");
    value_ += value;
    return *this;
}

Meas& Meas::operator-=(double value) {
    if (!IsScalar()) sys_abort("Meas::operator -=: scalar subtract not allowed");
    value_ -= value;
    return *this;
}

Meas& Meas::operator*=(double value) {
    value_ *= value;
    return *this;
}

Meas& Meas::operator/=(double value) {
    value_ /= value;
    return *this;
}

Meas Meas::operator-() const { return Meas(-value_, units_); }

Meas Meas::Abs() const { return Meas(std::fabs(value_), units_); }

Meas Meas::Inverse() const {
    Meas result(1.0 / value_, units_);
    result.units_.Invert();
    return result;
}

// ---- comparisons --------------------------------------------------------------------------

double Meas::Difference(const Meas& other) const { return value_ - other.ValueIn(units_); }

double Meas::DifferenceScalar(double value, const char* failText) const {
    if (!IsScalar() && value != 0.0) sys_abort(failText);
    return value_ - value;
}

bool Meas::operator==(const Meas& other) const { return std::fabs(Difference(other)) < kTolerance; }
bool Meas::operator!=(const Meas& other) const {
    return std::fabs(Difference(other)) >= kTolerance;
}
bool Meas::operator>(const Meas& other) const { return Difference(other) >= kTolerance; }
bool Meas::operator<(const Meas& other) const { return Difference(other) <= kTolerance; }
bool Meas::operator>=(const Meas& other) const { return Difference(other) > kTolerance; }
bool Meas::operator<=(const Meas& other) const { return Difference(other) < kTolerance; }

bool Meas::operator==(double value) const {
    return std::fabs(DifferenceScalar(value, "Meas::operator ==; scalar == not allowed")) <
           kTolerance;
}
bool Meas::operator!=(double value) const {
    return std::fabs(DifferenceScalar(value, "Meas::operator !=; scalar != not allowed")) >=
           kTolerance;
}
bool Meas::operator>(double value) const {
    return DifferenceScalar(value, "Meas::operator >; scalar > not allowed") >= kTolerance;
}
bool Meas::operator<(double value) const {
    return DifferenceScalar(value, "Meas::operator <; scalar < not allowed") <= kTolerance;
}
bool Meas::operator>=(double value) const {
    return DifferenceScalar(value, "Meas::operator >=; scalar >= not allowed") > kTolerance;
}
bool Meas::operator<=(double value) const {
    return DifferenceScalar(value, "Meas::operator <=; scalar <= not allowed") < kTolerance;
}

// ---- formatting ---------------------------------------------------------------------------

std::string Meas::VFormat(const char* format, va_list args) const {
    const std::string expanded = ExpandDirectives(format, value_, units_);
    return VPrint(expanded.c_str(), args);
}

std::string Meas::Format(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    std::string out = VFormat(format, args);
    va_end(args);
    return out;
}

int Meas::vsprintf(char* buffer, std::size_t size, const char* format, va_list args) const {
    return CopyBounded(VFormat(format, args), buffer, size);
}

int Meas::sprintf(char* buffer, std::size_t size, const char* format, ...) const {
    va_list args;
    va_start(args, format);
    const int n = vsprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int Meas::sprintfIn(const Units& u, char* buffer, std::size_t size, const char* format, ...) const {
    const Meas converted = ConvertTo(u);
    va_list args;
    va_start(args, format);
    const int n = converted.vsprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

std::string Meas::ToText() const { return Format("%V %U"); }

int Meas::ToText(char* buffer, std::size_t size) const {
    return CopyBounded(ToText(), buffer, size);
}

void Meas::Print() const { ::Debug("%s", Format("%V %U\n").c_str()); }

void Meas::Debug(const char* format, ...) const {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsprintf(text, sizeof text, format, args);
    va_end(args);
    ::Debug("%s", text);
}

void Meas::Debug(DebugType type, const char* format, ...) const {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsprintf(text, sizeof text, format, args);
    va_end(args);
    ::Debug(type, "%s", text);
}

void Meas::AbortUnits(const Units& other) const {
    std::string mine = units_.Print();
    std::string theirs = other.Print();
    if (mine.size() > 99) mine.resize(99);
    if (theirs.size() > 99) theirs.resize(99);
    const std::string text = "Meas::AbortUnits: Units don't match, " + mine + " != " + theirs;
    sys_abort(text.c_str());
}
