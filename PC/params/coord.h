// Positions with unit codes. Coord3D and Coord2D cross the automation interface by value and by
// reference, so their layouts are fixed: float coordinates, a reserved word, the second unit
// code, the unit code. The reserved word is never set or copied by the coordinate operations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

enum CoordUnit : std::int32_t {
    CoordDefault = 0,
    CoordRefCounts = 1,
    CoordRefMicrons = 2,
    CoordUserMicrons = 3,
    CoordInvalid = 4,
};
constexpr int kCoordUnitCount = 5;

// The table name of a unit code; "default" for a code outside the table.
const char* CoordUnitName(std::int32_t code);
// The code of the first table name that matches without regard to case; 0 when none does.
std::int32_t CoordUnitFromName(const char* name);

class Coord3D {
public:
    explicit Coord3D(std::int32_t unitCode = CoordDefault) : unit(unitCode) {}
    Coord3D(float x_, float y_, float z_, std::int32_t unitCode = CoordDefault)
        : x(x_), y(y_), z(z_), unit(unitCode) {}
    Coord3D(const Coord3D& other)
        : x(other.x), y(other.y), z(other.z), unit2(other.unit2), unit(other.unit) {}
    // Coordinates and both codes; the reserved word stays as it was.
    Coord3D& operator=(const Coord3D& other) {
        x = other.x;
        y = other.y;
        z = other.z;
        unit2 = other.unit2;
        unit = other.unit;
        return *this;
    }

    // Coordinate-wise; mixed unit codes make the result invalid. The second code is kept.
    Coord3D& operator+=(const Coord3D& other);
    Coord3D& operator-=(const Coord3D& other);
    // The unit code is compared, the second unit code is not.
    bool operator==(const Coord3D& other) const;
    bool operator!=(const Coord3D& other) const { return !(*this == other); }

    const char* UnitName() const { return CoordUnitName(unit); }
    const char* Unit2Name() const { return CoordUnitName(unit2); }
    void SetUnitName(const char* name) { unit = CoordUnitFromName(name); }
    void SetUnit2Name(const char* name) { unit2 = CoordUnitFromName(name); }

    float x = 0;
    float y = 0;
    float z = 0;
    std::int32_t reserved = 0;
    std::int32_t unit2 = CoordDefault;
    std::int32_t unit = CoordDefault;
};

// Unit code: the common one or invalid; second unit code: the common one or 0.
Coord3D operator+(const Coord3D& a, const Coord3D& b);
Coord3D operator-(const Coord3D& a, const Coord3D& b);

class Coord2D {
public:
    explicit Coord2D(std::int32_t unitCode = CoordDefault) : unit(unitCode) {}
    Coord2D(float x_, float y_, std::int32_t unitCode = CoordDefault)
        : x(x_), y(y_), unit(unitCode) {}
    Coord2D(const Coord2D& other) : x(other.x), y(other.y), unit2(other.unit2), unit(other.unit) {}
    Coord2D& operator=(const Coord2D& other) {
        x = other.x;
        y = other.y;
        unit2 = other.unit2;
        unit = other.unit;
        return *this;
    }

    Coord2D& operator+=(const Coord2D& other);
    Coord2D& operator-=(const Coord2D& other);
    bool operator==(const Coord2D& other) const;
    bool operator!=(const Coord2D& other) const { return !(*this == other); }

    const char* UnitName() const { return CoordUnitName(unit); }
    const char* Unit2Name() const { return CoordUnitName(unit2); }
    void SetUnitName(const char* name) { unit = CoordUnitFromName(name); }
    void SetUnit2Name(const char* name) { unit2 = CoordUnitFromName(name); }

    float x = 0;
    float y = 0;
    std::int32_t reserved = 0;
    std::int32_t unit2 = CoordDefault;
    std::int32_t unit = CoordDefault;
};

Coord2D operator+(const Coord2D& a, const Coord2D& b);
Coord2D operator-(const Coord2D& a, const Coord2D& b);

static_assert(std::is_standard_layout_v<Coord3D> && sizeof(Coord3D) == 24);
static_assert(offsetof(Coord3D, x) == 0 && offsetof(Coord3D, y) == 4 && offsetof(Coord3D, z) == 8);
static_assert(offsetof(Coord3D, reserved) == 12 && offsetof(Coord3D, unit2) == 16 &&
              offsetof(Coord3D, unit) == 20);
static_assert(std::is_standard_layout_v<Coord2D> && sizeof(Coord2D) == 20);
static_assert(offsetof(Coord2D, x) == 0 && offsetof(Coord2D, y) == 4);
static_assert(offsetof(Coord2D, reserved) == 8 && offsetof(Coord2D, unit2) == 12 &&
              offsetof(Coord2D, unit) == 16);
