#include "PC/plists/ibmlists.h"

#include "PC/params/listkinds.h"
#include "PC/plists/rows.h"
#include "System/heap.h"

namespace {

using plrows::Knob;
using plrows::Row;
using plrows::Type;

constexpr Knob kSizeKnob{.rate = 0.1f, .minStep = 20};
constexpr Knob kRangeKnob{.rate = 0.1f, .minStep = 20};

const Row kProfileRows[] = {
    {0x200e, Type::Integer, "Samps/line", "Number of samples", 1, 1, 65536, 512},
    {0x200f, Type::Integer, "Number of lines", nullptr, 1, 1, 65536, 512},
    {0x2011, Type::Real, "Scan size", nullptr, 2, 0, 1000000000, 0, kSizeKnob},
    {data_plist::kTagZScale, Type::Real, "Z scale", "Range", 2, 0, 1000000000, 65536, kRangeKnob},
    {data_plist::kTagZMagnify,
     Type::Real,
     "Z magnify",
     "Data scale",
     1,
     0.0000152587890625,
     65536,
     1,
     {.rate = 0.01f, .divider = 16}},
};

template <class T>
parmlist* Make(heap* h, parmlist* parent) {
    return plrows::NewList<T>(h, parent);
}

parmlist* MakeIbmList(std::int32_t kind, heap* h, parmlist* parent) {
    if (kind == file_ibm_plist::kKind) return Make<file_ibm_plist>(h, parent);
    return Make<ibm_image_plist>(h, parent);
}

}  // namespace

file_ibm_plist::file_ibm_plist(parmlist* parent) : ListSet(parent) { SetKind(kKind); }

file_ibm_plist::~file_ibm_plist() = default;

ibm_image_plist::ibm_image_plist(parmlist* parent) : data_plist(parent, kKind) {}

ibm_image_plist::~ibm_image_plist() = default;

void ibm_image_plist::InitParms() {
    data_plist::InitParms();
    plrows::BuildRows(*this, kProfileRows);
}

std::span<const Row> ibm_image_plist::ProfileRows() { return kProfileRows; }

void InstallIbmListKinds() {
    SetListMaker(file_ibm_plist::kKind, &MakeIbmList);
    SetListMaker(ibm_image_plist::kKind, &MakeIbmList);
}
