// The scope screen over the current capture set: the scan list and the three image lists of
// PFimage answer the screen's reads.
#include <memory>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "PC/params/units.h"
#include "PC/plists/datalist.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/scopescreen.h"

namespace {

std::int32_t Long(parm* p, std::int32_t otherwise = 0) { return p ? p->AsLong() : otherwise; }

double InUnits(parm* p, int selector) {
    if (auto* real = dynamic_cast<parm_float*>(p)) return real->get_value(selector);
    return p != nullptr ? p->AsLong() : 0;
}

// The entry's value in the units it is shown in, with its units text.
double Shown(parm* p, std::string& units) {
    if (!p) return 0;
    char text[64] = {};
    p->UnitsText(text, 1);
    units = text;
    return p->Get(Units(text)).Value();
}

class CaptureSetScopeSource : public ScopeSource {
public:
    ScopeScan ReadScan() override {
        ScopeScan s;
        auto* scan = dynamic_cast<dadi_scan_plist*>(CaptureScanList());
        if (!scan) return s;
        s.samples = scan->samps_line()->get_value(1);
        s.scanRate = scan->scan_rate()->get_value(1);
        s.dualTrace = scan->scope_dualtrace()->get_value();
        s.lineShift = static_cast<std::int32_t>(scan->scan_line_shift()->get_value(1) * 65536.0);
        return s;
    }
    std::int32_t ChannelType(int i) override {
        data_plist* list = List(i);
        // A scope image list (or none) ends the channels.
        if (!list || !dynamic_cast<dadi_image_plist*>(list)) return -1;
        auto* selection =
            dynamic_cast<parm_select*>(list->search(data_plist::kTagImageData, false));
        return selection ? selection->get_value() : softImageOff;
    }
    ScopeChannel ReadChannel(int i) override {
        ScopeChannel c;
        data_plist* list = List(i);
        c.address = 0x2000 + static_cast<std::uint32_t>(i) * 0x2000;
        if (!list) return c;
        c.type = ChannelType(i);
        if (parm* image = list->search(data_plist::kTagImageData, false)) {
            char value[96] = {}, units[32] = {}, label[96] = {};
            image->Format(value, 1, units, label);
            c.name = value;
        }
        c.scanLine = static_cast<std::uint16_t>(Long(list->scan_line()));
        c.planefit = Long(list->realtime_planefit());
        c.lineDirection = Long(list->line_direction());
        c.highpass = Long(list->highpass());
        c.lowpass = Long(list->lowpass());
        if (list->HasZScale() && list->z_scale()) {
            c.zScale = InUnits(list->z_scale(), 4);
            c.centreOffset = static_cast<std::int32_t>(InUnits(list->z_offset(), 4));
            const double shown = Shown(list->z_scale(), c.zUnits);
            c.unitsPerCount = c.zScale != 0 ? shown / c.zScale : 0;
            c.scalePerDivision = shown;
            c.scaleUnits = c.zUnits;
        }
        c.scanPerDivision = Shown(list->scan_size(), c.scanUnits) / 20;
        return c;
    }
    void SetDualTrace(int on) override {
        if (auto* scan = dynamic_cast<dadi_scan_plist*>(CaptureScanList()))
            scan->scope_dualtrace()->set_value(on);
    }
    bool StmMode() override { return IsStmModeFlag(); }

private:
    static data_plist* List(int i) {
        if (i < 0 || i > 2) return nullptr;
        return dynamic_cast<data_plist*>(CaptureDataList(i));
    }
};

}  // namespace

std::unique_ptr<rtScopeScreen> NewRtScopeScreen() {
    return std::make_unique<rtScopeScreen>(std::make_unique<CaptureSetScopeSource>());
}
