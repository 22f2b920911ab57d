// The virtual instrument's equipment files (resources/instrument/), registered as built-in files
// under their upper-case names: its equipment list (VIRTUAL.EQP: VARE controller, AFM head with
// the tube scanner, no accessories), its scanner file (VIRTUAL.SCN: an "AFM" scanner whose
// sensitivities and motor step are those of the model in sim/) and the master of the "default"
// hardware profile (DEFAULT.PAN) with its real-time parameter file (DEFAULT.BAG: a 20 µm scan of
// 256 x 256 at 4 Hz, so that the first frame shows the model's grating within about a minute; the
// other items keep the lists' defaults). A new instrument directory starts with them, so that real
// time can be entered at once.
#pragma once
#include "System/binfile.h"

inline constexpr const char* kVirtualEquipmentFile = "virtual.eqp";
inline constexpr const char* kVirtualScannerFile = "virtual.scn";
inline constexpr const char* kDefaultProfileMaster = "default.pan";
inline constexpr const char* kDefaultProfileBag = "default.bag";

// Number of the files and the i-th (in name order); null outside 0 <= i < count.
int InstrumentBuiltinFileCount();
const BuiltinFile* InstrumentBuiltinFile(int i);
