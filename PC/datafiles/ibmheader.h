// Headers of image files from IBM instruments: a little-endian binary header whose sizes,
// date, note and Z factors become a "File IBM list" (kind 25) with one "IBM image list"
// (kind 26). The import reads and resamples the pixels into the square the lists describe.
#pragma once
#include <cstddef>
#include <cstdint>

class heap;
class file_ibm_plist;

// Bytes of the header that the conversion reads.
constexpr std::size_t kIbmHeaderBytes = 110;

// The list set of an IBM header of `bytes` bytes, made in `h` (which is emptied first); null
// when the header is short or its columns, rows or scan sizes are not above 0.
file_ibm_plist* ConvertIbmHeader(heap* h, const unsigned char* header, std::size_t bytes);
// The side of the square image of an IBM header once its shorter scan direction is widened
// (0 for a header that is refused).
int IbmImageSide(const unsigned char* header, std::size_t bytes);
