// Geometry of the native drawing operations: the 5-degree sine table of the ellipse operation,
// the points of an angle on an ellipse, angle normalisation and the text rotation matrices.
#pragma once
#include <cstdint>

#include "platform/ui/surface.h"
#include "platform/ui/uitypes.h"

// sin(5k degrees) * 10000, truncated, k = 0..18.
extern const std::int32_t kEllipseSineTable[19];

// The point of an angle (0..360 degrees) on the ellipse of centre (cx, cy) and radii rx, ry.
platform::ui::Point EllipsePoint(int angle, int cx, int cy, int rx, int ry);
// Brings start and end into 0..360 the way the ellipse operation does (start first).
void NormaliseEllipseAngles(std::int32_t& start, std::int32_t& end);
// The world transform of a rotation by whole degrees about (originX, originY).
platform::ui::Transform RotationTransform(int angle, double originX, double originY);
