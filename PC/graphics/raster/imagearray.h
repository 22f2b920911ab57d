// Integer routines over whole images of 16-bit samples (row after row): the deviation from a
// plane and its removal, quadrant means, the 3 x 3 and 5 x 5 medians of the image-filter menu,
// the mean square, and a square image resized and turned in one pass.
//
// Like the line routines they allocate nothing and work between the caller's buffers. The plane
// is a 32-bit accumulator with 15 fraction bits: it starts at z0 on the first row, grows by dzy
// per row, and within a row by dzx per sample from the row's value.
#pragma once
#include <cstdint>

// The largest |sample - plane value| over an nx x ny image, from 0.
std::int32_t MaxDeviationFromPlane(const std::int16_t* image, std::int32_t nx, std::int32_t ny,
                                   std::int32_t z0, std::int32_t dzx, std::int32_t dzy);
// In place: sample := ((sample - plane value) x gain) >> 15, kept to 16 bits.
void SubtractPlaneScaled(std::int16_t* image, std::int32_t nx, std::int32_t ny, std::int32_t z0,
                         std::int32_t dzx, std::int32_t dzy, std::int32_t gain);

// The means of the four quadrants of a w x h image (w a power of two): each row's left and right
// halves averaged (rounded down), those row means averaged over the top h/2 and the bottom h/2
// rows. Images under 2 x 2 answer 0 for all four.
struct QuadrantMeanValues {
    std::int32_t topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
};
QuadrantMeanValues QuadrantMeans(const std::int16_t* image, std::int32_t w, std::int32_t h);

// n x n medians. Median3x3: the border rows take the median of each sample and its left and right
// neighbours (their end samples copied), the border columns that of the sample and its upper and
// lower neighbours, and every interior sample the median of the three row medians around it.
void Median3x3(std::int16_t* destination, const std::int16_t* source, std::int32_t n);
// Median5x5 likewise with two-sample borders: the two top and bottom rows take five-sample
// horizontal medians (their first and last two samples copied), the two left and right columns
// five-sample vertical ones, and every interior sample the median of the five row medians around it.
void Median5x5(std::int16_t* destination, const std::int16_t* source, std::int32_t n);

// The sum of squares of an n x n image divided by n x n.
std::int32_t MeanSquare(const std::int16_t* image, std::int32_t n);

// A square image of 128, 256 or 512 samples a side to one of nOut = n, n/2, n/4 (means of 2 x 2
// or 4 x 4 blocks), 2n or 4n (linear interpolation, the last samples extrapolated with 16-bit
// saturation), turned by 0, 90, 180 or 270 degrees (clockwise, the first row on top). False, and
// nothing written, for any other side, size or angle.
bool ResizeRotateSquare(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                        std::int32_t nOut, std::int32_t angle);
