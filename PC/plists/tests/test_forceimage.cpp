// The force calibration list and the force image lists as force files hold them: the Z ramp
// entries and their conversions, the older files' single Z scale, the Z scale of each data type,
// the display entries, the spectroscopy ranges and graph function, the curve conversion, and the
// golden sections with every entry set.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/params/listset.h"
#include "PC/params/dynparm.h"
#include "PC/params/forcelist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/force.h"
#include "PC/plists/forcecal.h"
#include "PC/plists/forcedisplay.h"
#include "PC/plists/forceimage.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/sts.h"
#include "System/fatal.h"

namespace {

constexpr int kMicron = 5;
constexpr int kNm = 6;
constexpr int kNanoNewton = 9;
constexpr int kPicoAmp = 13;
constexpr int kVolt = 22;

std::string Written(parmlist& list) {
    std::vector<char> out(1 << 16);
    char* c = out.data();
    EXPECT_EQ(list.WriteText(c, out.data(), out.data() + out.size()), 0);
    return std::string(out.data(), c);
}

std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(PLISTS_GOLDEN_DIR) + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A force file's header set: a scan list, the controller's Z max (V per count) and the
// microscope's Z sensitivity (nm/V), and lists read from text under it.
struct ForceFile {
    ListSet set;
    dadi_scan_plist scan{&set};
    controller_plist limits{&set};
    parmlist micro{&set};
    std::vector<std::unique_ptr<parmlist>> lists;

    explicit ForceFile(double voltsPerCount = 0.000305, double nmPerVolt = 20) {
        InstallDataListKinds();
        scan.InitParms();
        set.Place(&scan);
        limits.InitParms();
        dynamic_cast<parm_float*>(limits.search(0x1002, true))
            ->SetValueRaw(static_cast<float>(voltsPerCount * 32768));
        set.Place(&limits);
        micro.SetKind(3);
        auto* sens = new parm_float(&micro);
        sens->SetTagText("Z sensitivity");
        sens->SetValueRaw(static_cast<float>(nmPerVolt));
        micro.pi_insert(0x6044, sens, false);
        set.Place(&micro);
    }
    template <class T>
    T& Read(const std::string& text) {
        std::string buffer = text;
        buffer.push_back('\0');
        char* cursor = buffer.data();
        lists.emplace_back(
            ReadListBlock(nullptr, cursor, buffer.data(), buffer.data() + buffer.size(), &set));
        EXPECT_NE(lists.back(), nullptr) << text;
        set.Place(lists.back().get());
        auto* typed = dynamic_cast<T*>(lists.back().get());
        EXPECT_NE(typed, nullptr) << text;
        return *typed;
    }
    force_cal_plist& Cal(const std::string& lines = "") {
        return Read<force_cal_plist>("\\*Force cal. list\r\n" + lines);
    }
    force_image_plist& Old(const std::string& lines = "") {
        return Read<force_image_plist>("\\*Force image list\r\n" + lines);
    }
};

parm_float& Real(parmlist& list, std::int32_t tag) {
    auto* p = dynamic_cast<parm_float*>(list.search(tag, true));
    EXPECT_NE(p, nullptr) << std::hex << tag;
    return *p;
}

parm_select& Choice(parmlist& list, std::int32_t tag) {
    return *dynamic_cast<parm_select*>(list.search(tag, true));
}

// A Z scale of fixed readings per units kind, in place of an older list's hardware ranges.
class FixedScale : public parm_float {
public:
    FixedScale(pi_list* list, float counts, float volts, float nm)
        : parm_float(list), counts_(counts), volts_(volts), nm_(nm) {}
    float get_value(int kind) override {
        switch (kind) {
        case 4: return counts_;
        case 22: return volts_;
        case 6: return nm_;
        default: return parm_float::get_value(kind);
        }
    }

private:
    float counts_, volts_, nm_;
};

// Puts a fixed scale under the Height range of an older list of data type Height.
void FixHeightScale(force_image_plist& list, float counts, float volts, float nm) {
    Choice(list, data_plist::kTagImageData).set_value(datatype::kHeight);
    auto* scale = new FixedScale(&list, counts, volts, nm);
    list.pi_replace(0x201f, 0x201f, scale);
}

// A ramp channel on the set's force list that answers the keyword.
void SetRampChannel(ForceFile& f, std::int32_t keyword) {
    parmlist* force = f.set.ListOfCategory(7);
    if (force == nullptr) force = &f.Read<dadi_force_plist>("\\*Dadi force list\r\n");
    auto* channel = new parm_select(force);
    channel->SetTagText("Ramp channel");
    channel->SetIndexRaw(keyword);
    force->pi_insert(0x10005003, channel, false);
}

// The older scan lists' "AFM mode" ("Contact", "Tapping", "Forcemod").
void AfmMode(ForceFile& f, std::int32_t index) {
    static const char* const kModes[] = {"Contact", "Tapping", "Forcemod", nullptr};
    auto* mode = new parm_select(&f.scan);
    mode->SetTagText("AFM mode");
    mode->SetItems(kModes);
    mode->SetIndexRaw(index);
    f.scan.pi_insert(0x2061, mode, false);
}

}  // namespace

// ---- the force calibration list ----------------------------------------------------------

TEST(ForceCal, BuildsTheForceEntriesThenTheZRamp) {
    ForceFile f;
    force_cal_plist& cal = f.Cal();
    EXPECT_STREQ(cal.KindName(), "Force cal. list");
    EXPECT_EQ(ListKindCategory(force_cal_plist::kKind), 7);
    EXPECT_EQ(f.set.ListOfCategory(7), &cal);
    EXPECT_EQ(cal.ItemCount(), force_cal_plist::kCount);
    std::vector<std::int32_t> tags;
    for (pi_list::Iter it(cal); it.Parm() != nullptr; it.Next()) tags.push_back(it.Tag());
    const std::vector<std::int32_t> last(tags.end() - 3, tags.end());
    EXPECT_EQ(last, (std::vector<std::int32_t>{0x10005000, 0x10005004, 0x1000500f}));
    EXPECT_EQ(tags[45], 0x102e);
    for (std::int32_t tag : last) EXPECT_FALSE(cal.search(tag, true)->IsSet()) << std::hex << tag;
    // The force list's accessors serve it; the live build is the force list's.
    EXPECT_FLOAT_EQ(cal.sample_period()->get_value(1), 160.0f);
    EXPECT_FLOAT_EQ(cal.z_scan_start()->Increment(), -328.0f);
    force_cal_plist live(&f.set);
    live.InitParmsRealtime();
    EXPECT_EQ(live.ItemCount(), dadi_force_plist::kPlainCount) << "no configuration loaded";
}

TEST(ForceCal, ScanStartLineHoldsThePositionNegated) {
    struct Case {
        const char* line;
        float raw;
        const char* written;
    };
    const Case cases[] = {{"-250", 250, "\\Scan Start: -250\r\n"},
                          {"100", -100, "\\Scan Start: 100\r\n"},
                          {"0", 0, "\\Scan Start: 0\r\n"}};
    for (const Case& c : cases) {
        ForceFile f;
        force_cal_plist& cal = f.Cal(std::string("\\Scan Start: ") + c.line + "\r\n");
        EXPECT_FLOAT_EQ(cal.z_scan_start()->get_value(1), c.raw) << c.line;
        EXPECT_NE(Written(cal).find(c.written), std::string::npos) << c.line;
    }
}

TEST(ForceCal, ZRampConvertsThroughTheFilesZMaxAndSensitivity) {
    ForceFile f;
    force_cal_plist& cal = f.Cal();
    parm_float& start = *cal.z_scan_start();
    start.SetValueRaw(-1000);
    EXPECT_NEAR(start.get_value(kVolt), 0.305, 1e-6);
    EXPECT_NEAR(start.get_value(kNm), 6.1, 1e-5);
    start.set_value(-0.61f, kVolt, 1);
    EXPECT_NEAR(start.get_value(1), 2000, 0.01);
    start.set_value(12.2f, kNm, 1);
    EXPECT_NEAR(start.get_value(1), -2000, 0.01);
    // The size switches to µm at 1000 nm exactly (a converter count of exactly 1/32768 V here).
    ForceFile g(1.0 / 32768, 20);
    parm_float& size = Real(g.Cal(), 0x10005004);
    struct Case {
        double nm;
        float shown;
        int units;
    };
    const Case cases[] = {{999.9, 999.9f, kNm}, {1000, 1.0f, kMicron}, {2500, 2.5f, kMicron}};
    for (const Case& c : cases) {
        size.SetValueRaw(static_cast<float>(c.nm / 20 * 32768));
        EXPECT_NEAR(size.get_value(3), c.shown, 1e-3) << c.nm;
        EXPECT_EQ(size.UnitsIndexB(), c.units) << c.nm;
    }
    // Kind 2 shows volts unless the file is metric.
    EXPECT_EQ((size.get_value(2), size.UnitsIndexA()), kVolt);
    g.scan.units()->set_value(1);
    EXPECT_EQ((size.get_value(2), size.UnitsIndexA()), kMicron);
    // A size set with clamp stays within the room the start leaves.
    Real(*g.lists.back(), 0x10005000).SetValueRaw(-1000);
    size.set_value(100, kVolt, 1);
    EXPECT_FLOAT_EQ(size.get_value(1), 32767.5f + 1000);
    size.set_value(-1, kVolt, 1);
    EXPECT_FLOAT_EQ(size.get_value(1), 0);
    // The start's maximum leaves room for the ramp of the first force image list.
    auto& image = f.Read<dadi_force_image_plist>("\\*Dadi force image list\r\n");
    auto* ramp = new parm_float(&image);
    ramp->SetTagText("Z scan size");
    ramp->SetValueRaw(7000);
    image.pi_insert(0x10005001, ramp, false);
    EXPECT_FLOAT_EQ(start.Max(), 32767 - 7000);
    // Edited units and units nothing converts.
    char text[] = "12 u";
    size.CutUnits(text);
    EXPECT_STREQ(text, "12 ");
    EXPECT_EQ(size.UnitsIndexA(), kMicron);
    EXPECT_THROW(start.get_value(kMicron), SysAbortError);
    EXPECT_THROW(size.set_value(1, 42, 1), SysAbortError);
}

TEST(ForceCal, WithoutHardwareListsNothingConvertsAndNothingChanges) {
    ListSet bare;
    InstallDataListKinds();
    force_cal_plist cal(&bare);
    cal.InitParms();
    parm_float& start = *cal.z_scan_start();
    start.SetValueRaw(-500);
    EXPECT_FLOAT_EQ(start.get_value(kVolt), 0.0f);
    start.set_value(1, kVolt, 1);
    EXPECT_FLOAT_EQ(start.get_value(1), -500) << "no Z max to convert by: unchanged";
}

// ---- goldens -----------------------------------------------------------------------------

TEST(ForceGolden, CalibrationSectionWithEveryEntrySet) {
    ForceFile f;
    force_cal_plist& cal = f.Cal();
    for (pi_list::Iter it(cal); it.Parm() != nullptr; it.Next()) it.Parm()->MarkSet(true);
    cal.scan_rate()->set_value(2, 1, 1);
    cal.z_scan_start()->SetValueRaw(-1500);
    Real(cal, 0x10005004).SetValueRaw(3000);
    Real(cal, 0x1000500f).set_value(20, 1, 1);
    const std::string golden = ReadGolden("force_cal_list.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Written(cal), golden);
    ForceFile again;
    force_cal_plist& read = again.Cal(golden.substr(golden.find("\r\n") + 2));
    EXPECT_EQ(read.ItemCount(), force_cal_plist::kCount);
    EXPECT_FLOAT_EQ(read.z_scan_start()->get_value(1), -1500);
    EXPECT_EQ(Written(read), golden);
}

TEST(ForceGolden, ImageSectionsWithEveryEntrySet) {
    struct Case {
        std::int32_t kind;
        const char* golden;
    };
    for (const Case& c :
         {Case{54, "dadi_force_image_section.txt"}, Case{53, "force_image_section.txt"}}) {
        ForceFile f;
        std::unique_ptr<parmlist> list(MakeListOfKind(c.kind, nullptr, &f.set));
        list->InitExtra();
        list->InitParms();
        f.set.Place(list.get());
        for (pi_list::Iter it(*list); it.Parm() != nullptr; it.Next()) it.Parm()->MarkSet(true);
        list->search(0x2006, true)->SetString("force curve");
        Real(*list, 0x2032).set_value(2, 1, 1);
        Real(*list, 0x2034).set_value(-120, 1, 1);
        Choice(*list, 0x2031).set_value(2);
        if (c.kind == 54) {
            Choice(*list, 0x202e).set_value(3);
            Real(*list, 0x102f).set_value(20000, 1, 1);
        } else {
            Choice(*list, data_plist::kTagImageData).set_value(datatype::kDeflection);
            Real(*list, 0x2025).set_value(1200, 1, 1);
            Real(*list, 0x2011).set_value(4000, 1, 1);
            Real(*list, 0x202d).set_value(-300, 1, 1);
        }
        const std::string golden = ReadGolden(c.golden);
        ASSERT_FALSE(golden.empty()) << c.golden;
        EXPECT_EQ(Written(*list), golden) << c.kind;
        ForceFile again;
        parmlist& read = again.Read<parmlist>(golden);
        EXPECT_EQ(read.Kind(), c.kind);
        EXPECT_EQ(Written(read), golden) << c.kind;
    }
}

// ---- the force image lists ---------------------------------------------------------------

TEST(ForceImage, BothKindsAreDataListsOfTheForceGroups) {
    ForceFile f;
    for (std::int32_t kind : {53, 54}) {
        std::unique_ptr<parmlist> list(MakeListOfKind(kind, nullptr, &f.set));
        auto* image = dynamic_cast<dadi_force_image_plist*>(list.get());
        ASSERT_NE(image, nullptr) << kind;
        EXPECT_EQ(image->Kind(), kind);
        EXPECT_EQ(image->ByteFlag(), 0) << kind;
        EXPECT_EQ(ListKindCategory(kind), 11);
    }
    dadi_force_image_plist image(&f.set);
    image.InitParms();
    EXPECT_EQ(image.DynamicTag("Ramp size"), 0x10005004);
    EXPECT_EQ(image.DynamicTag("ramp size"), 0) << "bound names are matched in their case";
    EXPECT_EQ(image.DynamicTag("Z scale"), data_plist::kTagZScale);
    EXPECT_EQ(image.sts_range(4), image.search(0x1030, true));
    EXPECT_EQ(image.sts_range(5), nullptr);
    EXPECT_EQ(image.ramp_begin(), nullptr);
    EXPECT_THROW(image.ramp_offset(), SysAbortError);
}

TEST(ForceImage, OlderGraphRangeBecomesTheRangeOfTheRecordedSignal) {
    struct Case {
        std::int32_t mode;  // "AFM mode"
        std::int32_t type;
        std::int32_t rangeTag;
    };
    const Case cases[] = {{1, datatype::kAmplitude, 0x2026}, {0, datatype::kDeflection, 0x2025}};
    for (const Case& c : cases) {
        ForceFile f;
        AfmMode(f, c.mode);
        force_image_plist& old = f.Old("\\Graph range: 1234\r\n");
        EXPECT_EQ(Choice(old, data_plist::kTagImageData).get_value(), c.type) << c.mode;
        EXPECT_FLOAT_EQ(Real(old, c.rangeTag).get_value(1), 1234) << c.mode;
        EXPECT_EQ(old.z_scale(), old.search(c.rangeTag, true));
        EXPECT_EQ(Written(old).find("Graph range"), std::string::npos) << "never written back";
    }
}

TEST(ForceImage, OlderZScaleFollowsTheDataType) {
    ForceFile f;
    force_image_plist& old = f.Old();
    Choice(old, data_plist::kTagImageData).set_value(datatype::kHeight);
    EXPECT_EQ(old.z_scale(), old.search(0x201f, true));
    Choice(old, data_plist::kTagImageData).set_value(datatype::kOff);
    EXPECT_EQ(old.z_scale(), old.search(0x201c, true));
    EXPECT_EQ(old.z_offset(), old.search(0x2034, true));
    EXPECT_EQ(old.ramp_size(), old.search(0x2011, true)) << "the Z scan size stands in";
    EXPECT_EQ(old.z_display(), old.search(0x202d, true));
    const auto summary = old.SummaryParms();
    EXPECT_EQ(summary[0], old.search(0x2011, true));
    EXPECT_EQ(summary[2], old.search(data_plist::kTagZMagnify, true));
}

TEST(ForceImage, BoundNamesReadFromAFileGoUnderTheirTags) {
    ForceFile f;
    f.set.SetDynamicChildren(true);
    auto& image = f.Read<dadi_force_image_plist>(
        "\\*Dadi force image list\r\n\\@2:Ramp size 3: V 2 V\r\n\\@2:Z scan size: V 5 V\r\n");
    image.RekeyZScales();
    parm* ramp = image.search(0x10005004, false);
    ASSERT_NE(ramp, nullptr);
    EXPECT_STREQ(ramp->Tag(), "Ramp size");
    EXPECT_EQ(image.ramp_size(), ramp);
    EXPECT_EQ(image.z_scan_size(), image.search(0x10005001, true));
}

// A force image list as a file without its channel entries holds them: a data type, a Z scale
// and a Z offset of 100 counts.
dadi_force_image_plist& WithChannel(ForceFile& f) {
    auto& image = f.Read<dadi_force_image_plist>("\\*Dadi force image list\r\n");
    image.pi_insert(data_plist::kTagImageData, new DataTypeParm(&image), false);
    auto* z = new ParmValue("Z scale", nullptr, &image);
    z->SetNumber(2, "V");
    image.pi_insert(data_plist::kTagZScale, z, false);
    auto* offset = new parm_float(&image);
    offset->SetTagText("Z offset");
    offset->SetValueRaw(100);
    image.pi_insert(data_plist::kTagZOffset, offset, false);
    return image;
}

TEST(ForceImage, CurveScaleOfCurrentCurvesIsTheGraphFunctionsRange) {
    ForceFile f;
    dadi_force_image_plist& old = WithChannel(f);
    Choice(old, data_plist::kTagImageData).set_value(datatype::kCurrent);
    Choice(old, 0x202e).set_value(sts::kLogI);
    EXPECT_EQ(old.CurveScale(), old.search(0x1030, true));
    Choice(old, data_plist::kTagImageData).set_value(datatype::kHeight);
    EXPECT_EQ(old.CurveScale(), old.search(data_plist::kTagZScale, true));
    // A set of dynamic lists takes an unset Z scale's value from the range.
    f.set.SetDynamicChildren(true);
    Choice(old, 0x202e).set_value(sts::kDiDv);
    EXPECT_EQ(old.CurveScale(), old.search(0x1033, true));
    auto& z = dynamic_cast<ParmValue&>(*old.search(data_plist::kTagZScale, true));
    EXPECT_DOUBLE_EQ(z.Number(), 10);
    z.MarkSet(true);
    EXPECT_EQ(old.CurveScale(), &z) << "a Z scale with a value is the scale";
}

// ---- the display entries -----------------------------------------------------------------

TEST(ForceDisplay, DeflectionScaleShowsForceThroughTheSpringConstant) {
    struct Case {
        float counts, springConstant, nN;
    };
    // Off contact the deflection converts through "In2 max" (1 mV per count here), the aux A
    // input (1) and the detector (0.05 V/nm): a count is 0.02 nm.
    for (const Case& c : {Case{1000, 2, 40}, Case{2500, 0.3f, 15}}) {
        ForceFile f;
        AfmMode(f, 1);
        Real(f.limits, 0x1008).SetValueRaw(32.768f);
        for (const auto& [key, value] :
             {std::pair{"In sens. aux A", 1.0f}, std::pair{"Detect sens.", 0.05f}}) {
            auto* p = new parm_float(&f.micro);
            p->SetTagText(key);
            p->SetValueRaw(value);
            f.micro.pi_insert(0, p, false);
        }
        force_image_plist& old = f.Old();
        parm_float& defl = Real(old, 0x2025);
        ASSERT_NE(dynamic_cast<DeflScaleForceParm*>(&defl), nullptr);
        defl.SetValueRaw(c.counts);
        Real(old, 0x2032).set_value(c.springConstant, 1, 1);
        EXPECT_NEAR(defl.get_value(kNanoNewton), c.nN, 1e-3) << c.counts;
        // Shown as force in the "Force K" view of a metric file.
        f.scan.units()->set_value(1);
        Choice(old, 0x2031).set_value(ForceDisplayModeParm::kForceK);
        EXPECT_NEAR(defl.get_value(3), c.nN, 1e-3);
        EXPECT_EQ(defl.UnitsIndexB(), kNanoNewton);
        Choice(old, 0x2031).set_value(ForceDisplayModeParm::kNormal);
        (void)defl.get_value(3);
        EXPECT_NE(defl.UnitsIndexB(), kNanoNewton);
    }
}

TEST(ForceDisplay, DisplayModesAreNamedAfterTheDataType) {
    struct Case {
        std::int32_t type;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {datatype::kDeflection,
         {"Def v Z", "Def v Sep", "Frc v Sep", "Frc v Indent", "dZ vs. Setpoint", "Def v Z"}},
        {datatype::kHeight,
         {"Hei v Z", "Hei v Sep", "Frc v Sep", "dZ vs. Z", "dZ vs. Setpoint", "Hei v Z"}},
    };
    for (const Case& c : cases) {
        ForceFile f;
        force_image_plist& old = f.Old();
        Choice(old, data_plist::kTagImageData).set_value(c.type);
        auto& mode = dynamic_cast<ForceDisplayModeParm&>(Choice(old, 0x2031));
        for (std::int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(mode.ViewText(i), c.texts[static_cast<std::size_t>(i)]) << c.type << " " << i;
    }
    ForceFile f;
    parm_select& mode = Choice(f.Old(), 0x2031);
    struct Step {
        std::int32_t from, steps, to;
    };
    for (const Step& s : {Step{4, 1, 0}, Step{0, -1, 4}, Step{1, 7, 2}, Step{2, 0, 2}}) {
        mode.SetIndexRaw(s.from);
        mode.SetTemporary(false);
        mode.TempStep(s.steps);
        EXPECT_EQ(mode.TempIndex(), s.to) << s.from << " " << s.steps;
    }
}

TEST(ForceDisplay, ScalesAndOffsetsConvertThroughTheZScale) {
    ForceFile f;
    force_image_plist& old = f.Old();
    // The Z scale: 0.02 V and 40 nm per count (an older file's scaling).
    FixHeightScale(old, 1, 0.02f, 40);
    parm_float& offset = Real(old, 0x2034);
    offset.SetValueRaw(100);
    EXPECT_NEAR(offset.get_value(kVolt), 2, 1e-5);
    EXPECT_NEAR(offset.get_value(kNm), 4000, 1e-3);
    EXPECT_NEAR(offset.get_value(3), 4, 1e-5);
    EXPECT_EQ(offset.UnitsIndexB(), kMicron);
    EXPECT_NEAR(offset.get_value(2), 2, 1e-5) << "volts unless metric";
    offset.set_value(1, kVolt, 1);
    EXPECT_NEAR(offset.get_value(1), 50, 1e-3);
    offset.set_value(2, kMicron, 1);
    EXPECT_NEAR(offset.get_value(1), 50, 1e-3);
    // The magnification is a factor over the Z scale: 30 nm per count here.
    FixHeightScale(old, 1, 1, 30);
    parm_float& magnify = Real(old, data_plist::kTagZMagnify);
    magnify.set_value(2, 1, 1);
    EXPECT_FLOAT_EQ(magnify.get_value(kNm), 60);
    magnify.set_value(90, kNm, 1);
    EXPECT_FLOAT_EQ(magnify.get_value(1), 3);
    // The separation scale is a length.
    parm_float& separation = Real(old, 0x2033);
    separation.set_value(2.5f, kMicron, 1);
    EXPECT_FLOAT_EQ(separation.get_value(1), 2500);
    EXPECT_FLOAT_EQ(separation.get_value(3), 2.5f);
    EXPECT_EQ(separation.UnitsIndexB(), kMicron);
    EXPECT_THROW(separation.get_value(kVolt), SysAbortError);
}

// ---- spectroscopy ------------------------------------------------------------------------

TEST(Sts, CurrentRangeShowsPicoampsBelowATenthOfANanoamp) {
    ForceFile f;
    dadi_force_image_plist& image = f.Read<dadi_force_image_plist>("\\*Dadi force image list\r\n");
    parm_float& range = Real(image, 0x102f);
    range.SetLimits(0, 65535);
    struct Case {
        float nA, shown;
        int units;
    };
    for (const Case& c :
         {Case{0.02f, 20, kPicoAmp}, Case{0.05f, 50, kPicoAmp}, Case{0.5f, 0.5f, 14}}) {
        range.SetValueRaw(c.nA);
        EXPECT_NEAR(range.get_value(3), c.shown, 1e-4) << c.nA;
        EXPECT_EQ(range.UnitsIndexB(), c.units) << c.nA;
    }
    range.set_value(30, kPicoAmp, 1);
    EXPECT_NEAR(range.get_value(1), 0.03, 1e-6);
    EXPECT_THROW(range.get_value(kNm), SysAbortError);
    parm_float& log = Real(image, 0x1030);
    EXPECT_FLOAT_EQ(log.get_value(3), 10);
    EXPECT_EQ(log.UnitsIndexB(), 8) << "\"log\" after the first automatic reading";
    EXPECT_THROW(Real(image, 0x1031).set_value(1, kVolt, 1), SysAbortError);
}

TEST(Sts, GraphFunctionStepsOnlyToWhatTheRampOffers) {
    struct Case {
        std::int32_t ramp;  // the ramp channel's keyword
        std::int32_t from, steps, to;
    };
    const Case cases[] = {
        {130, 0, 1, 4},                                    // a Z ramp offers "i" and "log(i)"
        {130, 4, 1, 0},  {130, 0, -3, 4}, {114, 0, 1, 1},  // a bias ramp all but "log(i)"
        {114, 3, 1, 0},  {114, 1, -2, 3}, {114, 0, 4, 0},
        {114, 4, 5, 0},   // a count of five from where the ramp offers nothing ends
        {114, 2, -7, 3},  // and a count below -5 never goes negative
        {130, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ForceFile f;
        SetRampChannel(f, c.ramp);
        dadi_force_image_plist& image =
            f.Read<dadi_force_image_plist>("\\*Dadi force image list\r\n");
        parm_select& function = Choice(image, 0x202e);
        function.SetIndexRaw(c.from);
        function.SetTemporary(false);
        function.TempStep(c.steps);
        EXPECT_EQ(function.TempIndex(), c.to) << c.ramp << " " << c.from << " " << c.steps;
    }
    ForceFile f;
    parm_select& function =
        Choice(f.Read<dadi_force_image_plist>("\\*Dadi force image list\r\n"), 0x202e);
    function.set_value(9);
    EXPECT_EQ(function.get_value(), 4);
}

TEST(Sts, CurveArithmeticOnPlainArrays) {
    const std::vector<std::int32_t> flat(600, 1000);
    std::vector<std::int32_t> out(flat.size());
    EXPECT_EQ(sts::PlainDerivative(flat, out, 3), 0);
    for (std::int32_t v : out) ASSERT_EQ(v, 0);
    // The conductance is 1 x gain within n / 300 samples of zero bias, 0 elsewhere.
    sts::LogConductance(flat, out, 7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int p = static_cast<int>(i) + 1 - 300;
        ASSERT_EQ(out[i], std::abs(p) <= 2 ? 7 : 0) << i;
    }
    // No current and its logarithm give 0; a rising curve's last outputs repeat its last sample.
    const std::vector<std::int32_t> zero = {0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::int32_t> z(zero.size(), 99);
    sts::LogConductance(zero, z, 1);
    EXPECT_EQ(z, std::vector<std::int32_t>({0, 0, 0, 1, 0, 0, 0, 0}));
    sts::Logarithm(zero, z, 100);
    EXPECT_EQ(z, std::vector<std::int32_t>(8, 0));
    const std::vector<std::int32_t> rising = {0, 10, 20, 30};
    std::vector<std::int32_t> r(rising.size());
    sts::PlainDerivative(rising, r, 1);
    EXPECT_EQ(r, std::vector<std::int32_t>({10, 10, 5, 0}));
    const std::vector<std::int32_t> logs = {16, 32, -5, 0};
    EXPECT_EQ((sts::Logarithm(logs, r, 1000), r), std::vector<std::int32_t>({0, 693, 0, 0}));
    // Smoothing: ends with their neighbour, 1 2 1 inside, arithmetic shifts.
    std::vector<std::int32_t> s = {0, 4, 8, -9};
    sts::Smooth(s);
    EXPECT_EQ(s, std::vector<std::int32_t>({2, 4, 2, -1}));
    EXPECT_EQ(sts::Truncate16(40000.7), -25536);
    EXPECT_EQ(sts::Truncate16(std::nan("")), 0);
}

TEST(Sts, DisplayValuesAreHeldWithinTheBoundsAndRounded) {
    struct Case {
        double x, offset, gain;
        std::int16_t lower, upper, stored;
    };
    const Case cases[] = {
        {40000, 0, 1, -32768, 32767, 32767}, {-0.4, 0, 1, -100, 100, 0},
        {-2.7, 0, 1, -100, 100, -2},         {-33000, 0, 1, -32768, 32767, -32767},
        {300, 100, 0.5, -100, 100, 100},     {150, 100, 0.5, -100, 100, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(sts::DisplayValue(c.x, c.offset, c.gain, c.lower, c.upper), c.stored) << c.x;
}

TEST(Sts, ConvertCurveOffsetsByTheCouplingAndSmooths) {
    ForceFile f;
    dadi_force_image_plist& old = WithChannel(f);
    const std::vector<std::int16_t> curve = {200, 300, 200, 300};
    struct Case {
        std::int32_t coupling, smoothing, function;
        std::vector<std::int16_t> shown;
    };
    const Case cases[] = {
        {0, 0, sts::kI, {100, 200, 100, 200}},  // DC: the list's offset
        {1, 0, sts::kI, {-49, 50, -49, 50}},    // AC: the curve's mean; -49.5 rounds to -49
        {1, 1, sts::kI, {0, 0, 0, 0}},          // one pass evens it out (mean still 250)
        {0, 0, sts::kDiDv, {0, 0, 50, 0}},      // past the end the last sample repeats
        {0, 0, 7, {9, 9, 9, 9}},                // an unknown function leaves it alone
    };
    for (const Case& c : cases) {
        Choice(old, 0x2030).set_value(c.coupling);
        dynamic_cast<parm_long&>(*old.search(0x202f, true)).set_value(c.smoothing, 1, 1);
        Choice(old, 0x202e).SetIndexRaw(c.function);
        std::vector<std::int16_t> shown(curve.size(), 9);
        old.ConvertCurve(shown.data(), curve.data(), static_cast<std::int32_t>(curve.size()), 0,
                         65536, -32768, 32767);
        EXPECT_EQ(shown, c.shown) << c.coupling << " " << c.smoothing << " " << c.function;
    }
}
