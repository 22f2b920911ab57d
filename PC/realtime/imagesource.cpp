// The image screen over the current capture set: the scan list and the three image lists of
// PFimage answer the screen's reads.
#include <memory>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "PC/params/units.h"
#include "PC/plists/datalist.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/rtimagescreen.h"

namespace {

std::int32_t Long(parm* p, std::int32_t otherwise = 0) { return p ? p->AsLong() : otherwise; }

// The entry's value through its own conversions (selector 4: the value as stored); the generic
// units path would end the program on a hardware-bound Z scale.
double InUnits(parm* p, int selector) {
    if (auto* real = dynamic_cast<parm_float*>(p)) return real->get_value(selector);
    return p != nullptr ? p->AsLong() : 0;
}

class CaptureSetSource : public LiveImageSource {
public:
    Scan ReadScan() override {
        Scan s;
        auto* live = dynamic_cast<dadi_scan_plist*>(CaptureScanList());
        if (!live) return s;
        dadi_scan_plist& scan = *live;
        s.samples = scan.samps_line()->get_value(1);
        s.lines = scan.lines()->get_value(1);
        s.bidirectional = scan.bidirectional_scan()->get_value() != 0;
        s.aspect = scan.aspect_ratio()->get_value();
        return s;
    }
    std::int32_t ChannelType(int i) override {
        data_plist* list = List(i);
        return list ? Signal(*list) : -1;
    }
    ChannelSetup ReadChannel(int i) override {
        ChannelSetup c;
        const Scan scan = ReadScan();
        c.samples = scan.samples;
        c.lines = scan.lines;
        c.bidirectional = scan.bidirectional;
        c.aspect = scan.aspect;
        if (auto* live = dynamic_cast<dadi_scan_plist*>(CaptureScanList())) {
            dadi_scan_plist& s = *live;
            c.lineShift = static_cast<std::int32_t>(s.scan_line_shift()->get_value(1) * 65536.0);
            c.slowAxis = s.y_disable()->get_value() == 1;
            c.scanRate = s.scan_rate()->get_value(1);
        }
        data_plist* list = List(i);
        if (!list) return c;
        c.softId = Signal(*list);
        c.lineDirection = Long(list->line_direction());
        c.scanLine = static_cast<std::uint16_t>(Long(list->scan_line()));
        c.highpass = Long(list->highpass());
        c.lowpass = Long(list->lowpass());
        c.planefit = Long(list->realtime_planefit(), 2);
        if (list->HasZScale()) {
            c.zScale = InUnits(list->z_scale(), 4);
            c.zOffset = static_cast<std::int32_t>(InUnits(list->z_offset(), 4));
        }
        c.address = SourceAddress(c.softId, i);
        return c;
    }

    std::int32_t ColorTable() override {
        auto* scan = dynamic_cast<dadi_scan_plist*>(CaptureScanList());
        return scan ? scan->color_table()->get_value(1) : -1;
    }

    ScaleValue ChannelScale(int i) override {
        data_plist* list = List(i);
        if (!list || !list->HasZScale() || !list->z_scale()) return {};
        // The Z scale in the units it is shown in.
        char units[64] = {};
        list->z_scale()->UnitsText(units, 1);
        return {list->z_scale()->Get(Units(units)).Value(), units};
    }

private:
    // Where the controller keeps the channel's samples: the dual-port buffer of the channel
    // its signal was given when the selection was applied. A signal without one (nothing
    // loaded) keeps a place of its own past the three buffers, which no input fills.
    static std::uint32_t SourceAddress(std::int32_t softId, int i) {
        if (DadiIO* io = DadiMainIO(softId); io != nullptr && io->DualPortChannel() >= 0)
            return static_cast<std::uint32_t>(io->DPBufferOffset());
        return 0x2000 + static_cast<std::uint32_t>(i) * 0x2000;
    }

    // The channel's signal is its "Image Data" selection (a soft channel id, 93 "ImageOff" for
    // none); a list without the selection (no signal configuration) shows nothing. "Data type"
    // is the file's kind of data, not the channel.
    static std::int32_t Signal(data_plist& list) {
        auto* selection = dynamic_cast<parm_select*>(list.search(data_plist::kTagImageData, false));
        return selection ? selection->get_value() : softImageOff;
    }
    static data_plist* List(int i) {
        if (i < 0 || i > 2) return nullptr;
        return dynamic_cast<data_plist*>(CaptureDataList(i));
    }
};

}  // namespace

std::unique_ptr<LiveImageSource> NewCaptureSetSource() {
    return std::make_unique<CaptureSetSource>();
}

std::unique_ptr<rtImageScreen> NewRtImageScreen() {
    auto screen = std::make_unique<rtImageScreen>(NewCaptureSetSource());
    screen->StartData(0);
    return screen;
}

rtImageScreen* OpenRtImageScreen() {
    InstallRtScreen(nullptr);
    auto screen = NewRtImageScreen();
    rtImageScreen* raw = screen.get();
    InstallRtScreen(std::move(screen));
    return raw;
}
