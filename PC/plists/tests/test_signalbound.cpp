// The signal-bound builds of the header lists over the virtual instrument's own configurations:
// the potentiostat lists' channel entries, the live plot lists sharing the potentiostat list's
// entries, and the live image list's channel selection and the entries it shares with the scan
// list.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/datafiles/captureset.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listkinds.h"
#include "PC/params/profiles.h"
#include "PC/plists/ecpotentio.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/ecprogram.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/datacontext.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

namespace {

std::string gLog;
int Capture(DebugType, const char* format, va_list args) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    gLog += text;
    return n;
}

class SignalBound : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDataListKinds();
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        saved_ = Pequip;
        equip_.InitParms();
        Pequip = &equip_;
    }
    void TearDown() override {
        SetCurrentPotentioList(nullptr);
        Pequip = saved_;
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        inst_.Stop();
        if (DspLoIsOpen()) DspLoClose();
        platform::RunQueuedCalls();
        DspLoSetDriver(nullptr);
    }
    // Loads the configuration the profiles build for the equipment; "" when it loads.
    static std::string Load(int microscope, int ecPot) {
        DadiSelection s;
        s.controller = 2;
        s.microscope = microscope;
        s.ecPot = ecPot;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        return dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "";
    }

    // The least configuration over which a potentiostat list binds its channels: the required
    // groups, the four potentiostat signals and the bias, and the named extras.
    static std::string LoadPotentiostat(const std::string& extras) {
        const std::string ec =
            "CorvaneConfiguration = ec.iao\r\n{\r\n}\r\n"
            "Input = ecCur\r\n{\r\nSoft = CellCurrent\r\nDSPreg = I 0x06 16s\r\n"
            "Range = 10 V\r\n}\r\n"
            "Input = ecPot\r\n{\r\nSoft = CellPotential\r\nDSPreg = I 0x02 16s\r\n"
            "Range = 10 V\r\n}\r\n"
            "Output = ecSet\r\n{\r\nSoft = E\r\nDSPreg = O 0x02 16s\r\nRange = 10 V\r\n}\r\n"
            "Output = ecGalv\r\n{\r\nSoft = Icell\r\nDSPreg = O 0x03 16s\r\nRange = 10 V\r\n}\r\n"
            "Output = ecBias\r\n{\r\nSoft = Ebias\r\nClass = User\r\nDSPreg = O 0x04 16s\r\n"
            "Range = 10 V\r\n}\r\n" +
            extras;
        return daditest::Load({{"base.iao", daditest::kBase}, {"ec.iao", ec}});
    }

    sim::SimInstrument inst_;
    equip_plist equip_;
    equip_plist* saved_ = nullptr;
};

}  // namespace

TEST_F(SignalBound, PotentiostatChannelsFollowTheConfiguration) {
    // The channel entries are those whose keywords the configuration defines: the four common
    // ones, "EC Bias" in the tunnelling variant, "EC Tip" (107) and "SECPM Tip" (196) only when
    // defined. The virtual instrument's basic potentiostat has the cell current, the cell
    // potential and the potential setpoint, no galvanostat output and no bias potential.
    struct Case {
        const char* what;
        int microscope;
        std::int32_t kind;
        int fixed;
    };
    const Case cases[] = {
        {"STM variant, STM microscope", 1, 10, 35},
        {"STM variant, AFM microscope", 2, 10, 35},
        {"AFM variant, AFM microscope", 2, 11, 27},
        {"base, AFM microscope", 2, 7, 24},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Load(c.microscope, ecPotBasic), "") << c.what;
        std::unique_ptr<parmlist> list(MakeListOfKind(c.kind, nullptr, nullptr));
        list->InitParmsRealtime();
        int channels = 0;
        for (int keyword : {softCellCurrent, softCellPotential, softIcell, softE})
            channels += DadiDefined(keyword) ? 1 : 0;
        if (c.kind == 10) {
            channels += DadiDefined(softEbias) ? 1 : 0;
            channels += DadiDefined(softCurrent) ? 1 : 0;
            channels += DadiDefined(softSECPMPotential) ? 1 : 0;
        }
        EXPECT_EQ(list->ItemCount(), c.fixed + channels) << c.what;
        EXPECT_EQ(list->search(0x10007000, false) != nullptr, DadiDefined(softCellCurrent))
            << c.what;
        EXPECT_EQ(list->search(0x10007005, false) != nullptr,
                  c.kind == 10 && DadiDefined(softCurrent))
            << c.what;
        EXPECT_EQ(list->search(0x10007006, false), nullptr) << c.what;
        // The signal-bound build leaves the next dynamic tag alone.
        EXPECT_EQ(list->NextDynamicTag(), parmlist().NextDynamicTag()) << c.what;
    }
    // Over the AFM microscope's configuration neither keyword 107 nor 196 is defined.
    ASSERT_EQ(Load(2, ecPotBasic), "");
    EXPECT_FALSE(DadiDefined(softCurrent));
    EXPECT_FALSE(DadiDefined(softSECPMPotential));
    ec_potentio_stm_plist stm;
    stm.InitParmsRealtime();
    EXPECT_EQ(stm.ItemCount(), 38);
}

TEST_F(SignalBound, LivePlotListsShareThePotentiostatEntries) {
    ASSERT_EQ(Load(1, ecPotBasic), "");
    auto live = std::make_unique<ec_potentio_stm_plist>();
    live->InitParmsRealtime();
    SetCurrentPotentioList(live.get());
    struct Case {
        std::int32_t kind;
        std::int32_t plotTag;
        std::int32_t liveTag;
    };
    const Case cases[] = {
        {43, 0x2011, 0x4007},  // temporal: "Temporal time range"
        {43, 0x202c, 0x400a},  // "Temporal time start"
        {43, 0x202e, 0x400c},  // "Temporal function"
        {47, 0x2011, 0x4008},  // voltammetry: "Temporal volt range"
        {47, 0x202e, 0x4006},  // "Voltam function"
    };
    for (const Case& c : cases) {
        ec_plot_plist plot(nullptr, c.kind);
        plot.InitParmsRealtime();
        EXPECT_EQ(plot.search(c.plotTag, true), live->search(c.liveTag, true))
            << c.kind << " " << std::hex << c.plotTag;
    }
    // A plot list read from a file holds its own entries.
    ec_plot_plist stored(nullptr, 43);
    stored.InitParms();
    EXPECT_NE(stored.search(0x2011, true), live->search(0x4007, true));
}

TEST_F(SignalBound, LiveImageListSelectsItsChannelAndSharesTheScanEntries) {
    ASSERT_EQ(Load(2, ecPotNone), "");
    ListSet set;
    dadi_scan_plist scan(&set);
    scan.InitParmsRealtime();
    set.Place(&scan);
    dadi_image_plist image(&set, 35);
    image.InitParmsRealtime();
    // "Samps/line", "Number of lines", "Scan size" and "Aspect ratio" are the scan list's.
    const std::pair<std::int32_t, std::int32_t> shared[] = {
        {0x200e, 0x2008}, {0x200f, 0x2009}, {0x2011, 0x2003}, {0x2010, 0x200b}};
    for (const auto& [own, scanTag] : shared)
        EXPECT_EQ(image.search(own, true), scan.search(scanTag, true)) << std::hex << own;
    // The channel selection answers for the Z scale and Z offset of the selected channel.
    auto* select = dynamic_cast<DadiParmSelect*>(image.search(data_plist::kTagImageData, false));
    ASSERT_NE(select, nullptr);
    int withScale = 0;
    for (DadiUserIOIter it(199, 6); it; it.Next()) {
        DadiIO* io = it.CurrentIO();
        if (io == nullptr) continue;
        select->set_value(io->SerialNo());
        if (select->SelectedSerial() != io->SerialNo()) continue;  // not offered now
        ++withScale;
        auto* scale = dynamic_cast<DadiParmScale*>(image.search(data_plist::kTagZScale, false));
        ASSERT_NE(scale, nullptr) << io->Name();
        EXPECT_EQ(scale->Element(), io) << io->Name();
        EXPECT_NE(dynamic_cast<DadiParmOffset*>(image.search(data_plist::kTagZOffset, false)),
                  nullptr)
            << io->Name();
    }
    EXPECT_GT(withScale, 0);
    // Without the scan list the sharing is the search failure.
    ListSet bare;
    dadi_image_plist lone(&bare, 35);
    lone.InitParms();
    EXPECT_THROW(lone.ShareScanEntries(), SysAbortError);
}

TEST_F(SignalBound, TransferRefusesAChannelOutsideTheLiveImageLists) {
    ASSERT_EQ(Load(2, ecPotNone), "");
    ListSet set;
    dadi_scan_plist scan(&set);
    scan.InitParmsRealtime();
    set.Place(&scan);
    dadi_image_plist live(&set, 35);
    live.InitParmsRealtime();
    set.Place(&live);  // channels 1 and 2 have no list
    SetCaptureSet(&set);
    auto* select = dynamic_cast<DadiParmSelect*>(live.search(data_plist::kTagImageData, true));
    ASSERT_NE(select, nullptr);
    select->set_value(datatype::kHeight);
    const std::int32_t before = select->SelectedKey();
    ASSERT_EQ(before, datatype::kHeight);

    old_image_plist old(nullptr, 34);
    old.InitParms();
    static_cast<DataTypeParm*>(old.image_data())->set_value(datatype::kDeflection);
    SetDebugOutputHook(Capture);
    for (int channel : {-1, 1, 2, 3, 1000}) {
        gLog.clear();
        old.TransferOldImagePlist(channel);
        EXPECT_NE(gLog.find("no live image list " + std::to_string(channel)), std::string::npos)
            << channel << ": " << gLog;
        EXPECT_EQ(select->SelectedKey(), before) << channel;
    }
    SetDebugOutputHook(nullptr);
    // Off-line there are no live lists to convert into: the internal fault, nothing changed.
    int offlineContexts = 0;
    for (std::int32_t id = DataContext::UNKNOWN; id <= DataContext::OLPROF; ++id) {
        if (!DataContext::IsOffline(id)) continue;
        ++offlineContexts;
        DataContext offline(id);
        try {
            old.TransferOldImagePlist(0);
            ADD_FAILURE() << id << ": converted off-line";
        } catch (const SysAbortError& e) {
            EXPECT_STREQ(e.what(),
                         "old_image_plist::TransferOldImagePlist(): can't convert lists in offline")
                << id;
        }
        EXPECT_EQ(select->SelectedKey(), before) << id;
    }
    EXPECT_GT(offlineContexts, 0);
    // A live channel takes the old list's data type.
    DataContext realtime(DataContext::RTCON);
    old.TransferOldImagePlist(0);
    EXPECT_EQ(select->SelectedKey(), datatype::kDeflection);
    SetCaptureSet(nullptr);
}

TEST_F(SignalBound, ScanLineIsMainWhileInterleaveIsOff) {
    ASSERT_EQ(Load(2, ecPotNone), "");
    DadiElt* off = DadiGetElt(softInterleaveOffMode);
    ASSERT_NE(off, nullptr);
    struct Case {
        const char* what;
        bool dynamicHeader;
        bool interleaveOff;
        std::int32_t value;
        bool applicable;
    };
    const Case cases[] = {
        {"older header, interleave on", false, false, 1, true},
        {"older header, interleave off", false, true, 0, false},
        {"dynamic header, interleave on", true, false, 1, true},
        {"dynamic header, interleave off", true, true, 1, false},
    };
    for (const Case& c : cases) {
        ListSet set;
        set.SetDynamicChildren(c.dynamicHeader);
        dadi_image_plist image(&set, 35);
        image.InitParms();
        auto* line = dynamic_cast<parm_select*>(image.search(0x2012, true));
        ASSERT_NE(line, nullptr);
        line->set_value(1);
        off->Select(c.interleaveOff);
        EXPECT_EQ(off->IsSelected(), c.interleaveOff) << c.what;
        EXPECT_EQ(line->get_value(), c.value) << c.what;
        EXPECT_EQ(line->HasValue(), c.applicable) << c.what;
        EXPECT_EQ(line->StoredIndex(), 1) << c.what;
    }
    off->Select(false);
}

// The tunnelling variant holds 24 base and 11 own entries, and after the signal-bound build the
// four potentiostat channels and "EC Bias" always, "EC Tip" and "SECPM Tip" only where the
// configuration defines "Current" (107) and "SECPMPotential" (196).
TEST_F(SignalBound, TunnellingPotentiostatCountsFollowTheTipKeywords) {
    struct Case {
        const char* what;
        std::string extras;
        int count;
        bool tip;
        bool secpm;
    };
    const std::string tip =
        "Input = tipCur\r\n{\r\nSoft = Current\r\nClass = User\r\nDSPreg = I 0x05 16s\r\n"
        "Range = 10 V\r\n}\r\n";
    const std::string secpm =
        "Input = tipPot\r\n{\r\nSoft = SECPMPotential\r\nClass = User\r\nDSPreg = I 0x07 16s\r\n"
        "Range = 10 V\r\n}\r\n";
    const Case cases[] = {
        {"neither 107 nor 196", "", 40, false, false},
        {"107 only", tip, 41, true, false},
        {"196 only", secpm, 41, false, true},
        {"both", tip + secpm, 42, true, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(LoadPotentiostat(c.extras), "") << c.what;
        for (int keyword : {softCellCurrent, softCellPotential, softE, softIcell, softEbias})
            ASSERT_TRUE(DadiDefined(keyword)) << c.what << " " << keyword;
        ASSERT_EQ(DadiDefined(softCurrent), c.tip) << c.what;
        ASSERT_EQ(DadiDefined(softSECPMPotential), c.secpm) << c.what;
        ec_potentio_stm_plist built;
        built.InitParms();
        EXPECT_EQ(built.ItemCount(), 35) << c.what;
        ec_potentio_stm_plist stm;
        stm.InitParmsRealtime();
        EXPECT_EQ(stm.ItemCount(), c.count) << c.what;
        for (std::int32_t tag = 0x10007000; tag <= 0x10007004; ++tag)
            EXPECT_NE(stm.search(tag, false), nullptr) << c.what << " " << std::hex << tag;
        EXPECT_EQ(stm.search(0x10007005, false) != nullptr, c.tip) << c.what;
        EXPECT_EQ(stm.search(0x10007006, false) != nullptr, c.secpm) << c.what;
        dadi_mgr.Reset();
    }
}

// The tunnelling readout: cell current, cell potential and tip current, then the tip and bias
// potentials, or two blank lines while the SECPM mode is selected.
TEST_F(SignalBound, TheTunnellingReadoutBlanksTheBiasLinesInPotentialMicroscopy) {
    ASSERT_EQ(LoadPotentiostat("Mode = modeSECPM\r\n{\r\nSoft = SECPMMode\r\n}\r\n"), "");
    DadiElt* secpm = DadiGetElt(softSECPMMode);
    ASSERT_NE(secpm, nullptr);
    ec_potentio_stm_plist stm;
    stm.InitParms();
    const std::string blank = std::string(43, ' ');
    for (bool selected : {false, true}) {
        secpm->Select(selected);
        ASSERT_EQ(secpm->IsSelected(), selected);
        std::vector<std::string> lines;
        std::istringstream in(stm.ReadoutText());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 5u) << selected;
        EXPECT_EQ(lines[0].rfind("I ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[2].rfind("Itip", 0), 0u) << lines[2];
        if (selected) {
            EXPECT_EQ(lines[3], blank);
            EXPECT_EQ(lines[4], blank);
        } else {
            EXPECT_EQ(lines[3].rfind("Etip", 0), 0u) << lines[3];
            EXPECT_EQ(lines[4].rfind("Ebias", 0), 0u) << lines[4];
        }
    }
    secpm->Select(false);
}
