// Pseudo-3-D views of a square height image: the oblique surface (shaded by a light or coloured
// by height) at 30 or 60 degrees, the relief-shaded top view, the oblique line plot with hidden
// lines removed, and the frame of the oblique views with its three labelled axes.
//
// The image is n lines of n heights already scaled to -4096..4064. Model coordinates are
// x = 32 x column, y = 32 x line, z = height; the projection works in half pixels from the view
// port's origin (surfacePort30 or surfacePort60), and the renderers write straight into the
// drawing device's frame buffer. A rendering stops as soon as a key waits in the toolkit's
// event queue (checked first and before every line whose number is divisible by 8) and then
// answers false.
#pragma once
#include <array>
#include <cstdint>
#include <utility>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grpen.h"

struct Projected {
    std::int32_t vertical = 0;    // half pixels up from the port origin
    std::int32_t horizontal = 0;  // half pixels right of it
    bool operator==(const Projected&) const = default;
};
Projected ProjectPoint(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t angle);

struct LightVector {
    std::int32_t x = 0, y = 0, z = 0;
    bool operator==(const LightVector&) const = default;
};
// Types 1 to 4 light from the four sides at a low slant; any other straight from above.
LightVector LightDirection(std::int32_t illumination);

// The port of the oblique views at an angle (30, else 60).
GrPort& SurfacePort(std::int32_t angle);

// True when a key waits in the toolkit's queue (false without an event manager).
bool RenderKeyWaiting();

bool RenderSurface(const std::int16_t* image, std::int32_t n, std::int32_t illumination,
                   std::int32_t angle, bool colourMode);
// Every line of the image on a screen row of its own from the port origin upward; only the
// shading shows the relief. Without stopOnKey no key is looked for.
bool RenderShadedTop(const std::int16_t* image, std::int32_t width, std::int32_t lines,
                     std::int32_t illumination, bool stopOnKey, const GrPort& port);
bool RenderShadedTopSquare(const std::int16_t* image, std::int32_t n, std::int32_t illumination,
                           bool stopOnKey, const GrPort& port);
// Profiles 0, spacing, 2 x spacing ... seen obliquely, white, or coloured by height when shaded.
bool RenderLinePlot(const std::int16_t* image, std::int32_t n, std::int32_t angle, bool shading,
                    std::int32_t spacing);

// The six corners of a view's frame in pixels: the top and foot of the near post (0, 1), of the
// right-front post (2, 3) and of the far post (4, 5). At an angle other than 30 or 60 they are
// the flat square around the top view at the port.
using FrameCorners = std::array<GrPoint, 6>;
FrameCorners SurfaceFrameCorners(const std::int16_t* image, std::int32_t n, std::int32_t frameWidth,
                                 std::int32_t rotation, std::int32_t scale, std::int32_t angle,
                                 const GrPort& topPort);
// The heights at the right-front and far corners of the frame, before scaling: a mean of the
// samples there when the image is larger than the frame, an extrapolation when it is smaller.
std::pair<std::int32_t, std::int32_t> FrameCornerHeights(const std::int16_t* image, std::int32_t n,
                                                         std::int32_t frameWidth,
                                                         std::int32_t rotation);
// The frame edges, the unit texts and the axes over the lateral span (x) and the height span
// (z). The unit texts are the data's; angle 0 is the top view.
void DrawPlotFrame(const FrameCorners& corners, std::int32_t angle, double xSpan, double zSpan,
                   const char* heightUnit, const char* lateralUnit);
