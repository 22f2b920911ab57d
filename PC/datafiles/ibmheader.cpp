#include "PC/datafiles/ibmheader.h"

#include <cstring>
#include <string>

#include "PC/plists/ibmlists.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

constexpr std::int32_t kHeaderLength = 2048;
constexpr std::int32_t kContextOffline = 4;
constexpr int kUnitsMicrons = 5;
constexpr int kUnitsNm = 6;

std::int16_t Short(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

float Float(const unsigned char* p) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

struct Sizes {
    int side = 0;
    std::int16_t scan = 0;  // Å, the longer direction
};

// Widens the shorter direction to the longer one's scale; a size of 0 or below refuses the
// header, since the widening divides by the scan sizes.
bool SquareOf(const unsigned char* header, Sizes& out) {
    std::int16_t c = Short(header + 0);
    std::int16_t r = Short(header + 2);
    const std::int16_t x = Short(header + 98);
    const std::int16_t y = Short(header + 100);
    if (c <= 0 || r <= 0 || x <= 0 || y <= 0) {
        Debug("IBM header: sizes %d x %d, scan %d x %d: not an image\n", c, r, x, y);
        return false;
    }
    out.scan = x;
    if (y < x) {
        c = static_cast<std::int16_t>(c + static_cast<std::int32_t>(x - y) * c / y);
    } else if (x < y) {
        r = static_cast<std::int16_t>(r + static_cast<std::int32_t>(y - x) * r / x);
        out.scan = y;
    }
    const int n = (r + c) / 2;
    out.side = n <= 191 ? 128 : n <= 383 ? 256 : 512;
    return true;
}

void SetUnits(parm* p, int units) {
    p->SetUnitsIndex(units, 2);
    p->SetUnitsIndex(units, 3);
}

}  // namespace

int IbmImageSide(const unsigned char* header, std::size_t bytes) {
    Sizes sizes;
    if (header == nullptr || bytes < kIbmHeaderBytes || !SquareOf(header, sizes)) return 0;
    return sizes.side;
}

file_ibm_plist* ConvertIbmHeader(heap* h, const unsigned char* header, std::size_t bytes) {
    Sizes sizes;
    if (header == nullptr || bytes < kIbmHeaderBytes || !SquareOf(header, sizes)) return nullptr;
    if (h != nullptr) h->Reset();
    auto* set = h != nullptr ? new (h) file_ibm_plist() : new file_ibm_plist();
    set->InitParms();
    auto* image = h != nullptr ? new (h) ibm_image_plist(set) : new ibm_image_plist(set);
    image->InitParms();
    set->Add(image);

    set->data_length()->SetLong(kHeaderLength);
    set->data_length()->CheckLimits();
    set->start_context()->SetLong(kContextOffline);
    const std::string date(reinterpret_cast<const char*>(header + 8), 8);
    set->date()->SetString(date.c_str());

    const std::string note(reinterpret_cast<const char*>(header + 16), 38);
    image->note()->SetString(note.c_str());
    image->data_offset()->SetLong(kHeaderLength);
    image->data_offset()->CheckLimits();
    image->start_context()->SetLong(kContextOffline);
    image->data_type()->SetLong(0);
    image->bytes_pixel()->SetLong(2);
    image->bytes_pixel()->CheckLimits();
    for (parm* p : {image->samps_line(), image->number_of_lines()}) {
        p->SetLong(sizes.side);
        p->CheckLimits();
    }
    image->data_length()->SetLong(sizes.side * sizes.side * 2);
    image->data_length()->CheckLimits();

    parm* z = image->z_scale();
    z->SetFloat(Float(header + 64) * Float(header + 106) * Float(header + 90));
    SetUnits(z, kUnitsNm);
    image->z_magnify()->SetFloat(1.0f);
    image->z_magnify()->CheckLimits();

    float size = static_cast<float>(sizes.scan) * 0.1f;
    const bool microns = size >= 1000;
    if (microns) size *= 0.001f;
    SetUnits(image->scan_size(), microns ? kUnitsMicrons : kUnitsNm);
    image->scan_size()->SetFloat(size);
    if (auto* plane = dynamic_cast<PlaneFitParm*>(image->plane_fit()))
        plane->SetRaw(PlaneFitParm::Plane{});
    return set;
}
