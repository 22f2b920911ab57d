// Measured values: a double with its Units. Arithmetic converts units and treats values whose
// units cannot be converted as a programming error (fatal); comparisons use an absolute
// tolerance of 1e-6 in the left operand's units; a printf-like formatter writes the value with
// significant digits (%V), its unit text (%U) or the plain value (%v).
//
// The comparisons follow their own rules, not the usual ones: with d = left - right,
//   ==  |d| < 1e-6      !=  |d| >= 1e-6
//   >   d >= 1e-6       <   d <= 1e-6      (so < holds for equal values)
//   >=  d > 1e-6        <=  d < 1e-6       (so >= does not hold for equal values)
#pragma once
#include <cstdarg>
#include <concepts>
#include <cstddef>
#include <string>

#include "System/debug.h"
#include "units.h"

class Meas {
public:
    static constexpr double kTolerance = 1e-6;

    Meas() = default;
    Meas(const Meas& other) = default;
    Meas(double value) : value_(value) {}
    Meas(float value) : value_(value) {}
    template <std::integral T>
    Meas(T value) : value_(static_cast<double>(value)) {}
    Meas(double value, const Units& units) : value_(value), units_(units) {}
    Meas(double value, const char* unitText) : value_(value), units_(unitText) {}
    // Reads "5 nm" (Parse).
    explicit Meas(const char* text);
    Meas& operator=(const Meas& other) {
        Assign(other);
        return *this;
    }
    virtual ~Meas() = default;

    virtual void Assign(const Meas& other);

    // "5 nm" is 5 with "nm"; "5nm" is the scalar 5; "nm" is 0 with "nm"; "" is the scalar 0.
    void Parse(const char* text);

    double Value() const { return value_; }
    void SetValue(double value) { value_ = value; }
    const Units& GetUnits() const { return units_; }
    Units UnitsCopy() const { return units_; }
    void SetUnits(const Units& units) { units_ = units; }
    void Clear();
    bool IsScalar() const { return units_.IsScalar(); }

    // The value expressed in u; fatal when the units do not convert.
    double ValueIn(const Units& u) const;
    // The value in u, then the automatic prefix of u (if any) chosen for it.
    Meas ConvertTo(const Units& u) const;
    // The value with the prefix that makes it read between 1 and 1000 (0 stays unchanged).
    Meas AutoScale() const;

    Meas& operator+=(const Meas& other);
    Meas& operator-=(const Meas& other);
    Meas& operator*=(const Meas& other);
    Meas& operator/=(const Meas& other);
    // Only on scalar values (fatal otherwise, also for 0).
    Meas& operator+=(double value);
    Meas& operator-=(double value);
    // Scale the value, keep the units.
    Meas& operator*=(double value);
    Meas& operator/=(double value);

    Meas operator+(const Meas& other) const { return Meas(*this) += other; }
    Meas operator-(const Meas& other) const { return Meas(*this) -= other; }
    Meas operator*(const Meas& other) const { return Meas(*this) *= other; }
    Meas operator/(const Meas& other) const { return Meas(*this) /= other; }
    Meas operator+(double value) const { return Meas(*this) += value; }
    Meas operator-(double value) const { return Meas(*this) -= value; }
    Meas operator*(double value) const { return Meas(*this) *= value; }
    Meas operator/(double value) const { return Meas(*this) /= value; }
    Meas operator-() const;
    Meas Abs() const;
    // 1 / value, numerator and denominator swapped.
    Meas Inverse() const;

    // Two Meas: fatal when the units do not convert. With a double: fatal when this has units
    // and the double is not 0.
    bool operator==(const Meas& other) const;
    bool operator!=(const Meas& other) const;
    bool operator>(const Meas& other) const;
    bool operator<(const Meas& other) const;
    bool operator>=(const Meas& other) const;
    bool operator<=(const Meas& other) const;
    bool operator==(double value) const;
    bool operator!=(double value) const;
    bool operator>(double value) const;
    bool operator<(double value) const;
    bool operator>=(double value) const;
    bool operator<=(double value) const;

    // The formatter. Directives %U (unit text), %V (value with significant digits: the width,
    // or 4, is the digit count and the field width) and %v (the value as %f) are replaced
    // first; the result then takes the caller's arguments as a printf format. Output is bounded
    // by size (at most size - 1 characters and a terminator); the answer is the length
    // written.
    int sprintf(char* buffer, std::size_t size, const char* format, ...) const;
    int vsprintf(char* buffer, std::size_t size, const char* format, va_list args) const;
    std::string Format(const char* format, ...) const;
    std::string VFormat(const char* format, va_list args) const;
    // ConvertTo(u), then the formatter.
    int sprintfIn(const Units& u, char* buffer, std::size_t size, const char* format, ...) const;
    // "%V %U"
    std::string ToText() const;
    int ToText(char* buffer, std::size_t size) const;

    // "%V %U\n" to the debug log.
    void Print() const;
    // Formats (at most 1023 characters) and writes the text to the debug log.
    void Debug(const char* format, ...) const;
    void Debug(DebugType type, const char* format, ...) const;

    // Fatal: "Meas::AbortUnits: Units don't match, <these> != <other>".
    [[noreturn]] void AbortUnits(const Units& other) const;

private:
    // d = this - other (in this value's units) and the double forms' check.
    double Difference(const Meas& other) const;
    double DifferenceScalar(double value, const char* failText) const;

    double value_ = 0.0;
    Units units_;
};

// A double on the left mirrors the operands.
inline bool operator==(double value, const Meas& m) { return m == value; }
inline bool operator!=(double value, const Meas& m) { return m != value; }
inline bool operator<(double value, const Meas& m) { return m > value; }
inline bool operator>(double value, const Meas& m) { return m < value; }
inline bool operator<=(double value, const Meas& m) { return m >= value; }
inline bool operator>=(double value, const Meas& m) { return m <= value; }
inline Meas operator*(double value, const Meas& m) { return m * value; }
