#include "PC/plists/install.h"

#include "PC/params/listkinds.h"
#include "PC/plists/ecpotentio.h"
#include "PC/plists/ecprogram.h"
#include "PC/plists/force.h"
#include "PC/plists/forceimage.h"
#include "PC/plists/ibmlists.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/microscope.h"
#include "PC/plists/scan/oldscanparm.h"
#include "System/heap.h"

namespace {

template <class T, class... A>
parmlist* Make(heap* h, A... args) {
    return plrows::NewList<T>(h, args...);
}

parmlist* MakeDataList(std::int32_t kind, heap* h, parmlist* parent) {
    switch (kind) {
    case 7: return Make<ec_potentio_plist>(h, parent, kind);
    case 8: return Make<ec_program_plist>(h, parent);
    case 9: return Make<ec_segment_plist>(h, parent);
    case 10: return Make<ec_potentio_stm_plist>(h, parent);
    case 11: return Make<ec_potentio_afm_plist>(h, parent);
    case 34:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42: return Make<old_image_plist>(h, parent, std::int32_t{34});
    case 55:
    case 57:
    case 58:
    case 59: return Make<old_image_plist>(h, parent, std::int32_t{55});
    case 35:
    case 36:
    case 56: return Make<dadi_image_plist>(h, parent, kind);
    case 37: return Make<line_plist>(h, parent, kind);
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48: return Make<ec_plot_plist>(h, parent, kind);
    default: return Make<legacy_data_plist>(h, parent, kind);  // 24, 28, 30, 32, 69
    }
}

constexpr std::int32_t kKinds[] = {7,  8,  9,  10, 11, 24, 28, 30, 32, 34, 35, 36, 37, 38, 39,
                                   40, 41, 42, 43, 44, 45, 46, 47, 48, 55, 56, 57, 58, 59, 69};

[[maybe_unused]] const bool installed = (InstallDataListKinds(), true);

}  // namespace

void InstallDataListKinds() {
    for (std::int32_t kind : kKinds) SetListMaker(kind, &MakeDataList);
    InstallMicroscopeKind();
    InstallForceListKinds();
    InstallForceImageKinds();
    InstallIbmListKinds();
    InstallOldImageTransfer();
    SetOldScanDataMakers(&MakeOldScanImageData, &MakeOldScanZScale);
}
