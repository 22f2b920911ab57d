// The electrochemistry signal scaling's SECPM test: whether the potentiostat's tip channel
// measures a potential (scanning electrochemical potential microscopy) rather than a current.
// The scale functions of the channels come with the electrochemistry screens.
//
// Header-only so that the list library can ask it without linking the accessories library.
#pragma once
#include <cstring>

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/datacontext.h"
#include "System/servicetrace.h"

// The current scan list's "MicroscopeList" entry; null without either.
inline parm* FindMicroscopeListParm() {
    parmlist* scan = CurrentScanParmList();
    return scan != nullptr ? scan->find("MicroscopeList", 0) : nullptr;
}

// Off-line: the viewed file's microscope choice reads "SECPM" exactly. Otherwise the loaded
// signal configuration defines the SECPM mode and that mode is selected.
inline bool IsSECPMMode() {
    if (!DataContext::IsOffline()) {
        if (!DadiDefined(softSECPMMode)) return false;
        DadiElt* mode = DadiGetElt(softSECPMMode);
        return mode != nullptr && mode->IsSelected();
    }
    parm* microscope = FindMicroscopeListParm();
    if (microscope == nullptr) return false;
    char text[kParmTextSize] = "";
    microscope->Format(text, 1, nullptr, nullptr);
    return std::strcmp(text, "SECPM") == 0;
}

// The potential channel's data step in volts. The potentiostat parameters are not read yet: the
// step is that of a 16-bit input over +/-10 V, said once in the debug log. A test or the
// potentiostat code installs the real source.
using EcPotentialScaleSource = double (*)();
inline double EcConverterPotentialScale() {
    ServiceNoteOnce("EcConversion::PotentialScale",
                    "EcConversion: no potentiostat parameters yet; the potential step is the "
                    "converter's 10 V / 32768\n");
    return 10.0 / 32768.0;
}
inline EcPotentialScaleSource& EcPotentialScaleSlot() {
    static EcPotentialScaleSource source = &EcConverterPotentialScale;
    return source;
}
inline double EcPotentialScale() { return EcPotentialScaleSlot()(); }
