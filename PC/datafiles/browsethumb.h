// Thumbnails of the browser: which image of a data file is shown, what kind of thumbnail a file
// gets, and the 128 x 128 colour indices (0..239 of the offline colour table) of an image.
//
// An image's samples are scaled by its "Z magnify" v: factor = trunc(65536 / v * 240 / 65536)
// and colour = ((sample * factor) >> 16) + 120, clamped to 0..239, so v = 1 spreads the full
// 16-bit range over the table. A v of 0 or below counts as 1. The image is resampled from its
// real width and height, and a block shorter than width x height samples gives "Unknown".
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ListSet;
class filehand;
class parmlist;

// The thumbnail types (also the browse database's record types).
enum BrowseType : int {
    kBrowseImage = 0,
    kBrowseImageOL2 = 1,  // an image of a two-image (OL2) file: drawn with a stacked outline
    kBrowseStsIs = 2,
    kBrowseStsIv = 3,
    kBrowseForce = 4,
    kBrowseScope = 5,
    kBrowseHistogram = 6,
    kBrowseBearing = 7,
    kBrowseTip = 8,
    kBrowseSection = 9,
    kBrowseProfile = 10,
    kBrowseUnknown = 11,
    kBrowseNone = 12,  // the file could not be opened (or the fill was aborted): no slot
};

constexpr int kThumbnailSize = 128;
constexpr int kThumbnailColours = 240;

// The data list of the image that browse and the multi-image view show, by the offline
// parameter "Browse Channel Pref" (1..3; the third or second image when the file has it, else the
// first); null for a set without data lists.
parmlist* BrowseChannelList(ListSet& lists);
// The same for a given preference.
parmlist* BrowseChannelList(ListSet& lists, int preference);

// The thumbnail type of a "Data type" index (0 "STM" ... 13 "PROFILE") in a file whose start
// context is or is not OL2.
int BrowseTypeOfDataType(int dataType, bool ol2);
// The label drawn for a type without image ("Unknown" for any other value), or "" for images.
const char* BrowseTypeLabel(int type);

// The colour-index factor of a "Z magnify" value.
std::int32_t ThumbnailFactor(double zMagnify);
// One sample's colour index.
std::uint8_t ThumbnailColour(std::int16_t sample, std::int32_t factor);

// The name under a thumbnail: at most size / 8 - 3 characters; a longer name shows its first
// 6 characters, "..." and its last 4.
std::string ThumbnailLabel(const std::string& name, int size = kThumbnailSize);

// Makes the thumbnail of an open data file: the type, and for images size x size colour
// indices in `data`. `aborted` is asked between steps and every third row; when it answers
// true the result is kBrowseNone.
using AbortTest = std::function<bool()>;
int MakeThumbnail(filehand& file, int size, std::vector<std::uint8_t>& data,
                  const AbortTest& aborted = {});
