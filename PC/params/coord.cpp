#include "PC/params/coord.h"

#include <strings.h>

namespace {

constexpr const char* kUnitNames[kCoordUnitCount] = {"default", "refCounts", "refMicrons",
                                                     "userMicrons", "invalid"};

std::int32_t Combined(std::int32_t a, std::int32_t b) { return a == b ? a : CoordInvalid; }
std::int32_t CombinedSecond(std::int32_t a, std::int32_t b) { return a == b ? a : CoordDefault; }

}  // namespace

const char* CoordUnitName(std::int32_t code) {
    return code >= 0 && code < kCoordUnitCount ? kUnitNames[code] : kUnitNames[CoordDefault];
}

std::int32_t CoordUnitFromName(const char* name) {
    if (name == nullptr) return CoordDefault;
    for (int i = 0; i < kCoordUnitCount; ++i)
        if (strcasecmp(name, kUnitNames[i]) == 0) return i;
    return CoordDefault;
}

// ------------------------------------------------------------------------------------ Coord3D

Coord3D& Coord3D::operator+=(const Coord3D& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    unit = Combined(unit, other.unit);
    return *this;
}

Coord3D& Coord3D::operator-=(const Coord3D& other) {
    x -= other.x;
    y -= other.y;
    z -= other.z;
    unit = Combined(unit, other.unit);
    return *this;
}

bool Coord3D::operator==(const Coord3D& other) const {
    return x == other.x && y == other.y && z == other.z && unit == other.unit;
}

Coord3D operator+(const Coord3D& a, const Coord3D& b) {
    Coord3D r(a.x + b.x, a.y + b.y, a.z + b.z, Combined(a.unit, b.unit));
    r.unit2 = CombinedSecond(a.unit2, b.unit2);
    return r;
}

Coord3D operator-(const Coord3D& a, const Coord3D& b) {
    Coord3D r(a.x - b.x, a.y - b.y, a.z - b.z, Combined(a.unit, b.unit));
    r.unit2 = CombinedSecond(a.unit2, b.unit2);
    return r;
}

// ------------------------------------------------------------------------------------ Coord2D

Coord2D& Coord2D::operator+=(const Coord2D& other) {
    x += other.x;
    y += other.y;
    unit = Combined(unit, other.unit);
    return *this;
}

Coord2D& Coord2D::operator-=(const Coord2D& other) {
    x -= other.x;
    y -= other.y;
    unit = Combined(unit, other.unit);
    return *this;
}

bool Coord2D::operator==(const Coord2D& other) const {
    return x == other.x && y == other.y && unit == other.unit;
}

Coord2D operator+(const Coord2D& a, const Coord2D& b) {
    Coord2D r(a.x + b.x, a.y + b.y, Combined(a.unit, b.unit));
    r.unit2 = CombinedSecond(a.unit2, b.unit2);
    return r;
}

Coord2D operator-(const Coord2D& a, const Coord2D& b) {
    Coord2D r(a.x - b.x, a.y - b.y, Combined(a.unit, b.unit));
    r.unit2 = CombinedSecond(a.unit2, b.unit2);
    return r;
}
