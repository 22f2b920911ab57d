// The data-list family read and written as data-file header sections: plane fit, Z scales and
// data types, scan size, old-section completion, the rows' key order and accessor names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/params/systemplist.h"
#include "PC/plists/datalist.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/ecpotentio.h"
#include "PC/plists/ecprogram.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/install.h"
#include "PC/plists/scanner.h"
#include "PC/realtime/capturedplane.h"
#include "System/debug.h"
#include "System/fatal.h"

namespace {

// The entries of an old scan list that the completion of old image sections reads (the old
// scan list's own classes come with the old-list conversion).
struct OldScanEntries : parmlist {
    explicit OldScanEntries(parmlist* parent) : parmlist(parent) {
        SetKind(5);
        static const char* const kTraceRetrace[] = {"Trace", "Retrace", nullptr};
        static const char* const kModes[] = {"Contact", "Tapping", "Forcemod", nullptr};
        auto* type = new DataTypeParm(this);
        type->SetTagText("Image data");
        type->set_value(datatype::kHeight);
        pi_insert(0x205b, type, false);
        auto* old = new ZScaleOldParm(this);
        old->SetTagText("Z scale old");
        const char* ranges = "0 1000 2000 3000";
        old->ReadValue(ranges);
        pi_insert(0x205c, old, false);
        direction = new parm_select(this);
        direction->SetTagText("Line direction");
        direction->SetItems(kTraceRetrace);
        direction->set_value(1);
        pi_insert(0x205d, direction, false);
        mode = new parm_select(this);
        mode->SetTagText("AFM mode");
        mode->SetItems(kModes);
        pi_insert(0x2061, mode, false);
    }
    parm_select* direction;
    parm_select* mode;
};

// A header set read from text, block after block, each list filed in the file list.
struct Header {
    ListSet file;
    OldScanEntries scan{&file};
    std::vector<std::unique_ptr<parmlist>> lists;
    std::string text;

    explicit Header(const std::string& blocks, bool dynamic = false, bool withScan = true)
        : text(blocks) {
        InstallDataListKinds();
        file.SetDynamicChildren(dynamic);
        if (withScan) file.Place(&scan);
        char* cursor = text.data();
        char* const end = text.data() + text.size();
        while (cursor < end && *cursor != '\0') {
            std::unique_ptr<parmlist> list(ReadListBlock(nullptr, cursor, text.data(), end, &file));
            if (list == nullptr) break;
            file.Place(list.get());
            lists.push_back(std::move(list));
        }
    }
    template <class T>
    T* Last() {
        return lists.empty() ? nullptr : dynamic_cast<T*>(lists.back().get());
    }
};

std::string gDebug;
int CaptureDebug(DebugType, const char* format, va_list args) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    gDebug += text;
    return n;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Written(parmlist& list) {
    std::vector<char> out(1 << 16);
    char* c = out.data();
    EXPECT_EQ(list.WriteText(c, out.data(), out.data() + out.size()), 0);
    return std::string(out.data(), c);
}

}  // namespace

TEST(DataList, PlaneFitReadsCornersOrReals) {
    struct Case {
        const char* text;
        double x, y, offset;
        int order;
    };
    const Case cases[] = {
        {"10 20 30 40 1", 20, 40, 25, 2},
        {"4 8 12 16 0", 8, 16, 10, 0},
        {"0.5 -0.25 100 0", 0.5, -0.25, 100, 0},
    };
    for (const Case& c : cases) {
        Header h(std::string("\\*Image list\r\n\\Plane fit: ") + c.text + "\r\n");
        auto* image = h.Last<data_plist>();
        ASSERT_NE(image, nullptr) << c.text;
        const auto& plane = static_cast<PlaneFitParm*>(image->plane_fit())->Value();
        EXPECT_DOUBLE_EQ(plane.slopeX, c.x) << c.text;
        EXPECT_DOUBLE_EQ(plane.slopeY, c.y) << c.text;
        EXPECT_DOUBLE_EQ(plane.offset, c.offset) << c.text;
        EXPECT_EQ(plane.order, c.order) << c.text;
    }
}

TEST(DataList, ZScaleTextFormsAndTheOldFourNumbers) {
    Header h(
        "\\*Image list\r\n\\Image data: Deflection\r\n\\Z scale: 250 nm\r\n"
        "\\*Image list\r\n\\Image data: Phase\r\n\\Z scale: 7 100 200 300\r\n");
    ASSERT_EQ(h.lists.size(), 2u);
    auto* first = static_cast<old_image_plist*>(h.lists[0].get());
    auto* z = static_cast<ZScaleParm*>(first->z_scale_range());
    EXPECT_FLOAT_EQ(z->get_value(1), 250);
    EXPECT_FLOAT_EQ(z->CountRange(), 65535);
    EXPECT_EQ(z->UnitsIndex(2), 6);
    auto* second = static_cast<old_image_plist*>(h.lists[1].get());
    auto* old = static_cast<ZScaleOldParm*>(second->z_scale_old());
    EXPECT_FLOAT_EQ(old->get_value(4), 300);  // Phase takes the third range
    EXPECT_FLOAT_EQ(old->RangeFor(datatype::kDeflection, false), 200);
    // Never written back.
    EXPECT_EQ(Written(*second).find("Z scale old"), std::string::npos);
}

// An old scan list reads its data type by name and keeps the three ranges of its Z scale, as
// the old image sections' completion needs them.
TEST(DataList, OldScanListsReadTheDataTypeByNameAndEveryZRange) {
    Header h("\\*Stm list\r\n\\Image data: Height\r\n\\Z scale old: 8 1.5 2.5 3.5\r\n", false,
             false);
    ASSERT_EQ(h.lists.size(), 1u);
    parmlist& old = *h.lists[0];
    parm* type = old.search(0x205b, false);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->AsLong(), datatype::kHeight);
    auto* z = dynamic_cast<ZScaleOldParm*>(old.search(0x205c, false));
    ASSERT_NE(z, nullptr);
    EXPECT_FLOAT_EQ(z->get_value(1), 1.5f);
    EXPECT_FLOAT_EQ(z->RangeFor(datatype::kDeflection, true), 2.5f);
    // Hidden: an old list writes neither.
    const std::string written = Written(old);
    EXPECT_EQ(written.find("Image data"), std::string::npos);
    EXPECT_EQ(written.find("Z scale old"), std::string::npos);
}

TEST(DataList, DataTypeNames) {
    Header h("\\*Image list\r\n\\Image data: Some Signal\r\n");
    auto* image = h.Last<old_image_plist>();
    ASSERT_NE(image, nullptr);
    auto* type = static_cast<DataTypeParm*>(image->image_data());
    EXPECT_EQ(type->get_value(), datatype::kUnknown);
    EXPECT_NE(Written(*image).find("\\Image data: Some Signal\r\n"), std::string::npos);
    type->set_value(93);
    EXPECT_NE(Written(*image).find("\\Image data: ImageOff\r\n"), std::string::npos);
    EXPECT_EQ(DataTypeFromName("Aux B", nullptr), 329);
    EXPECT_EQ(DataTypeFromName("Image File", nullptr), 333);
}

// "Start context" of a data list names the data context its block was made in, as the file
// list's does: every one of the 21 names reads and writes, a set value stays.
TEST(DataList, StartContextNamesEveryDataContext) {
    const struct {
        const char* name;
        std::int32_t index;
    } cases[] = {{"UNKNOWN", 0}, {"OL", 4},     {"ECCON", 7},  {"FOL", 9},
                 {"FOL2", 11},   {"SCPOL", 13}, {"OLPROF", 20}};
    for (const auto& c : cases) {
        Header h(std::string("\\*Image list\r\n\\Start context: ") + c.name + "\r\n");
        auto* image = h.Last<data_plist>();
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->start_context()->AsLong(), c.index) << c.name;
        EXPECT_NE(Written(*image).find(std::string("\\Start context: ") + c.name + "\r\n"),
                  std::string::npos)
            << c.name;
    }
    Header h("\\*Image list\r\n\\Start context: OL\r\n");
    auto* image = h.Last<data_plist>();
    ASSERT_NE(image, nullptr);
    image->start_context()->SetLong(20);
    EXPECT_EQ(image->start_context()->AsLong(), 20);
    EXPECT_NE(Written(*image).find("\\Start context: OLPROF\r\n"), std::string::npos);
}

TEST(DataList, AuxResolvesByTheMicroscopeListsAuxChannel) {
    InstallDataListKinds();
    ListSet file;
    parmlist micro(&file);
    micro.SetKind(3);
    static const char* const kAux[] = {"Aux A", "Aux B", "Aux C", "Aux D", nullptr};
    auto* aux = new parm_select(&micro);
    aux->SetTagText("Aux channel");
    aux->SetItems(kAux);
    aux->SetIndexRaw(1);
    micro.pi_insert(0x6050, aux, false);
    file.Place(&micro);
    old_image_plist image(&file, 34);
    image.InitParms();
    EXPECT_EQ(DataTypeFromName("Aux", &image), 329);
}

TEST(DataList, CurrentRangeConvertsWithTheFilesHardware) {
    struct Case {
        float sensitivity;
        float expected;
        int units;
    };
    const Case cases[] = {{4, 4, 14}, {0.5f, 500, 13}};
    for (const Case& c : cases) {
        InstallDataListKinds();
        ListSet file;
        controller_plist limits(&file);
        limits.InitParms();
        // 0.0005 V/lsb: the converter's span in volts over 32768 counts.
        static_cast<parm_float*>(limits.search(0x1007, true))->set_value(16.384f, 1, 0);
        file.Place(&limits);
        parmlist micro(&file);
        micro.SetKind(3);
        auto* sens = new parm_float(&micro);
        sens->SetTagText("In sensitivity");
        sens->SetValueRaw(c.sensitivity);
        micro.pi_insert(0x6051, sens, false);
        file.Place(&micro);
        old_image_plist image(&file, 34);
        image.InitParms();
        auto* current = static_cast<parm_float*>(image.z_scale_current());
        current->set_value(2000, 1, 0);
        EXPECT_NEAR(current->get_value(3), c.expected, 1e-3) << c.sensitivity;
        EXPECT_EQ(current->UnitsIndex(3), c.units) << c.sensitivity;
    }
}

// An older file's own hardware lists: its controller limits, an old AFM scan list and its
// microscope list, ahead of one image section.
std::string OldHardware(const char* scanLines, const char* microscopeLines) {
    return std::string("\\*Controller list\r\n\\*Afm list\r\n") + scanLines +
           "\\*Microscope list\r\n" + microscopeLines;
}

parm_float* Range(data_plist& image, std::int32_t tag) {
    return static_cast<parm_float*>(image.search(tag, true));
}

// A range in counts keeps its physical size when the hardware scale it was taken with changes:
// height follows "Z atten.", deflection and amplitude the input attenuation while they convert
// through it (deflection only in contact mode).
TEST(DataList, ZRangesFollowTheirHardwareScale) {
    struct Case {
        const char* what;
        const char* mode;
        std::int32_t tag;
        const char* before;  // scan list line, then the one that changes the scale
        const char* after;
        float factor;  // on the count range
    };
    const Case cases[] = {
        {"height, Z atten. halved", "Contact", 0x201f, "\\Z atten.: 32768\r\n",
         "\\Z atten.: 16384\r\n", 2},
        {"deflection in contact, 8x to 1x", "Contact", 0x2025, "\\Input attenuation mode: 8x\r\n",
         "\\Input attenuation mode: 1x\r\n", 8},
        {"deflection in tapping keeps its counts", "Tapping", 0x2025,
         "\\Input attenuation mode: 8x\r\n", "\\Input attenuation mode: 1x\r\n", 1},
        {"amplitude in tapping, 8x to 1x", "Tapping", 0x2026, "\\Input attenuation mode: 8x\r\n",
         "\\Input attenuation mode: 1x\r\n", 8},
    };
    for (const Case& c : cases) {
        const std::string scan =
            std::string("\\Units: Metric\r\n\\AFM mode: ") + c.mode + "\r\n" + c.before;
        Header h(OldHardware(scan.c_str(),
                             "\\Z sensitivity: 10\r\n\\Detect sens.: 0.05\r\n"
                             "\\In sensitivity: 2 V\r\n") +
                     "\\*Image list\r\n\\Image data: Height\r\n\\Line direction: Trace\r\n",
                 false, false);
        ASSERT_EQ(h.lists.size(), 4u) << c.what;
        auto* image = h.Last<old_image_plist>();
        parm_float* range = Range(*image, c.tag);
        range->set_value(1000, 4, 1);
        const float physical = range->get_value(22);
        ASSERT_GT(physical, 0) << c.what;
        // The scan list changes its scale.
        const char* line = c.after;
        const std::string key(line + 1, std::strchr(line, ':'));
        parm* p = h.lists[1]->find(key.c_str(), 0);
        ASSERT_NE(p, nullptr) << c.what;
        const char* value = std::strchr(line, ':') + 2;
        p->ReadValue(value);
        EXPECT_FLOAT_EQ(range->get_value(4), 1000 * c.factor) << c.what;
        EXPECT_NEAR(range->get_value(22), physical, physical * 1e-5) << c.what;
    }
}

// Deflection off the attenuation path converts through "In2 max" and the aux A input, or aux D
// on an FM instrument; it shows nm only where the attenuation path applies (or off-line).
TEST(DataList, DeflectionOutsideContactConvertsThroughAnAuxInput) {
    struct Case {
        const char* what;
        const char* mode;
        const char* fm;
        float perCountOverIn2;  // the aux sensitivity that applies
        int display;
    };
    const Case cases[] = {
        {"tapping, aux A", "Tapping", "No", 3, 22},
        {"tapping, FM: aux D", "Tapping", "Yes", 5, 22},
    };
    for (const Case& c : cases) {
        const std::string scan = std::string("\\Units: Metric\r\n\\AFM mode: ") + c.mode + "\r\n";
        const std::string micro = std::string("\\Is FM: ") + c.fm +
                                  "\r\n\\In sens. aux A: 3 V\r\n\\In sen. aux D: 5 V\r\n";
        Header h(OldHardware(scan.c_str(), micro.c_str()) +
                     "\\*Image list\r\n\\Image data: Deflection\r\n\\Line direction: Trace\r\n",
                 false, false);
        auto* image = h.Last<old_image_plist>();
        ASSERT_NE(image, nullptr) << c.what;
        auto* defl = static_cast<ZScaleHwParm*>(Range(*image, 0x2025));
        EXPECT_FALSE(defl->AttenuationPath()) << c.what;
        defl->set_value(1000, 4, 1);
        auto* in2 = static_cast<parm_float*>(h.lists[0]->search(0x1008, true));
        EXPECT_NEAR(defl->get_value(22), 1000 * in2->get_value(39) * c.perCountOverIn2, 1e-4)
            << c.what;
        (void)defl->get_value(3);
        EXPECT_EQ(defl->UnitsIndex(3), c.display) << c.what;
    }
}

// An aux range shows the units of its input's sensitivity less the "/V"; it answers those units
// (and 1 to 4) only.
TEST(DataList, AuxRangesShowTheirInputsUnits) {
    struct Case {
        const char* sensitivity;  // "In sens. aux B" as written
        int units;
    };
    const Case cases[] = {{"2.5 nm", 6}, {"4 nA", 14}, {"2 V", 22}};
    // Until first shown, each display kind's index is the kind itself.
    old_image_plist fresh(nullptr, 34);
    fresh.InitParms();
    EXPECT_EQ(fresh.z_scale_auxb()->UnitsIndex(2), 2);
    EXPECT_EQ(fresh.z_scale_auxb()->UnitsIndex(3), 3);
    for (const Case& c : cases) {
        const std::string micro = std::string("\\In sens. aux B: ") + c.sensitivity + "\r\n";
        Header h(OldHardware("\\Units: Metric\r\n", micro.c_str()) +
                     "\\*Image list\r\n\\Image data: Aux B\r\n\\Line direction: Trace\r\n",
                 false, false);
        auto* image = h.Last<old_image_plist>();
        ASSERT_NE(image, nullptr) << c.sensitivity;
        parm_float* aux = Range(*image, 0x2021);
        aux->set_value(2000, 4, 1);
        auto* in2 = static_cast<parm_float*>(h.lists[0]->search(0x1008, true));
        auto* sens = static_cast<parm_float*>(h.lists[2]->find("In sens. aux B", 0));
        const double expected = 2000 * in2->get_value(39) * sens->get_value(1);
        EXPECT_NEAR(aux->get_value(3), expected, 1e-4) << c.sensitivity;
        EXPECT_EQ(aux->UnitsIndex(3), c.units) << c.sensitivity;
        EXPECT_EQ(aux->UnitsIndex(2), c.units) << c.sensitivity;
        // Its own index now stands for the display kind; counts stay counts.
        EXPECT_NEAR(aux->get_value(c.units), expected, 1e-4) << c.sensitivity;
        EXPECT_FLOAT_EQ(aux->get_value(1), 2000) << c.sensitivity;
        EXPECT_THROW(aux->get_value(c.units == 6 ? 14 : 6), SysAbortError) << c.sensitivity;
    }
}

// "Offline planefit": the knob passes over "HSG" without the system's HSG and over "Captured"
// without a captured plane; the set does the same.
TEST(DataList, OfflinePlanefitStepsOverWhatTheInstrumentCannotGive) {
    system_plist system;
    system.InitParms();
    struct Restore {
        system_plist* saved = Psystem;
        ~Restore() {
            Psystem = saved;
            SetCapturedPlaneValid(false);
        }
    } restore;
    Psystem = &system;
    struct Case {
        std::int32_t from;
        std::int32_t steps;
        bool hsg;
        bool captured;
        std::int32_t to;
    };
    const Case cases[] = {
        {2, 1, false, false, 0},  {2, 1, false, true, 3},  {2, 1, true, false, 4},
        {3, 1, false, true, 0},   {3, 1, true, true, 4},   {0, -1, false, false, 2},
        {0, -1, true, false, 4},  {0, -1, false, true, 3}, {4, -1, true, false, 2},
        {1, -1, false, false, 0},
    };
    for (const Case& c : cases) {
        system.hsg()->set_value(c.hsg ? 1 : 0);
        SetCapturedPlaneValid(c.captured);
        old_image_plist image(nullptr, 34);
        image.InitParms();
        auto* planefit = static_cast<parm_select*>(image.offline_planefit());
        planefit->SetIndexRaw(c.from);
        planefit->TempStep(c.steps);
        EXPECT_EQ(planefit->TempIndex(), c.to)
            << c.from << " by " << c.steps << (c.hsg ? ", HSG" : "")
            << (c.captured ? ", plane" : "");
    }
    // Set: "HSG" without the system's HSG is "Captured", and that without a plane "Full".
    system.hsg()->set_value(0);
    SetCapturedPlaneValid(false);
    old_image_plist image(nullptr, 34);
    image.InitParms();
    auto* planefit = static_cast<parm_select*>(image.offline_planefit());
    planefit->set_value(4);
    EXPECT_EQ(planefit->get_value(), 2);
}

TEST(DataList, ScanSizeTextForms) {
    Header h(
        "\\*Image list\r\n\\Scan size: 2500 2500 nm\r\n"
        "\\*Image list\r\n\\Scan size: 0.5 0.5 ~m\r\n"
        "\\*Image list\r\n\\Scan size: 3 3 furlong\r\n");
    ASSERT_EQ(h.lists.size(), 3u);
    auto size = [&](int i) {
        return static_cast<parm_float*>(static_cast<data_plist*>(h.lists[i].get())->scan_size());
    };
    EXPECT_FLOAT_EQ(size(0)->get_value(1), 2.5f);
    EXPECT_EQ(size(0)->UnitsIndex(2), 5);
    EXPECT_FLOAT_EQ(size(1)->get_value(1), 500);
    EXPECT_EQ(size(1)->UnitsIndex(2), 6);
    EXPECT_EQ(size(2)->UnitsIndex(2), 2);
    EXPECT_NE(Written(*h.lists[2]).find("\\Scan size: 3 3 furlong\r\n"), std::string::npos);
}

// A bare number is a drive in counts of the file's "X max"; the file's scanner list turns the
// volts into nm through its X sensitivity and derating (S V + D V^2), in nm or um by size.
TEST(DataList, BareScanSizesConvertThroughTheFilesXDerate) {
    struct Case {
        float counts;
        float sensitivity;
        float derate;
        int units;
    };
    const Case cases[] = {
        {30000, 2, 0, 6},
        {30000, 2, 0.01f, 6},
        {30000, 4, 0.01f, 5},
        {-30000, 2, 0.01f, 6},
    };
    for (const Case& c : cases) {
        Header h("\\*Image list\r\n\\Scan size: " + std::to_string(c.counts) + "\r\n");
        auto* image = h.Last<old_image_plist>();
        ASSERT_NE(image, nullptr);
        controller_plist limits(&h.file);
        limits.InitParms();
        h.file.Place(&limits);
        scanner_plist scanner(&h.file);
        scanner.InitParms();
        scanner.x_sensitivity()->set_value(c.sensitivity, 1, 0);
        scanner.x_derate()->set_value(c.derate, 1, 0);
        h.file.Place(&scanner);
        auto* xmax = static_cast<parm_float*>(limits.search(0x1000, true));
        const double volts = std::fabs(c.counts) * xmax->get_value(39);
        const double nm = volts * (c.sensitivity + c.derate * volts);
        auto* size = static_cast<parm_float*>(image->scan_size());
        const double expected = c.units == 5 ? nm / 1000 : nm;
        EXPECT_NEAR(size->get_value(1), expected, expected * 1e-5) << c.counts << " " << c.derate;
        EXPECT_EQ(size->UnitsIndex(2), c.units) << c.counts << " " << c.derate;
        EXPECT_NEAR(size->get_value(6), nm, nm * 1e-5) << c.counts << " " << c.derate;
    }
}

TEST(DataList, OldKindsAreWrittenUnderTheirCurrentNames) {
    Header h("\\*AFM image list\r\n\\Note: a\r\n\\*Scope image STM list\r\n\\Note: b\r\n");
    ASSERT_EQ(h.lists.size(), 2u);
    EXPECT_EQ(Written(*h.lists[0]).rfind("\\*Image list\r\n", 0), 0u);
    EXPECT_EQ(Written(*h.lists[1]).rfind("\\*Scope image list\r\n", 0), 0u);
    EXPECT_TRUE(static_cast<data_plist*>(h.lists[0].get())->ValidDataFlag());
    EXPECT_FALSE(static_cast<data_plist*>(h.lists[1].get())->ValidDataFlag());
}

TEST(DataList, ASectionWithoutItsZScaleIsAFailedRead) {
    Header h("\\*Dadi image list\r\n\\Note: no Z scale here\r\n", true);
    EXPECT_TRUE(h.lists.empty());
    Header good("\\*Dadi image list\r\n\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n",
                true);
    ASSERT_EQ(good.lists.size(), 1u);
    EXPECT_NE(static_cast<data_plist*>(good.lists[0].get())->ZScaleOrNull(), nullptr);
}

TEST(DataList, CompletionWithoutTheScanListIsAFailedRead) {
    // The section sets no line direction: the completion needs the file's scan list.
    Header h("\\*Image list\r\n\\Image data: Height\r\n\\Z scale: 1 nm (100)\r\n", false, false);
    EXPECT_TRUE(h.lists.empty());
}

TEST(DataList, OldSectionsAreCompletedFromTheScanList) {
    // Nothing set: the scan list's data type and height range, its line direction, lines from
    // the samples per line.
    Header plain("\\*Image list\r\n\\Samps/line: 256\r\n");
    auto* image = plain.Last<old_image_plist>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image_data()->AsLong(), datatype::kHeight);
    EXPECT_FLOAT_EQ(static_cast<parm_float*>(image->z_scale_height())->get_value(4), 1000);
    EXPECT_EQ(image->line_direction()->AsLong(), 1);
    EXPECT_EQ(image->number_of_lines()->AsLong(), 256);
    EXPECT_EQ(image->highpass()->AsLong(), 0);
    // Tapping mode turns Deflection into Amplitude.
    Header tapping("");
    tapping.scan.mode->set_value(1);
    tapping.text = "\\*Image list\r\n\\Image data: Deflection\r\n";
    char* cursor = tapping.text.data();
    std::unique_ptr<parmlist> list(ReadListBlock(nullptr, cursor, tapping.text.data(),
                                                 tapping.text.data() + tapping.text.size(),
                                                 &tapping.file));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(static_cast<data_plist*>(list.get())->image_data()->AsLong(), datatype::kAmplitude);
    // "Off" ends the completion.
    Header off("\\*Image list\r\n\\Image data: ImageOff\r\n");
    ASSERT_NE(off.Last<old_image_plist>(), nullptr);
    EXPECT_FALSE(off.Last<old_image_plist>()->line_direction()->IsSet());
}

TEST(DataList, DynamicTags) {
    data_plist list;
    EXPECT_EQ(list.DynamicTag("Image Data"), 0x100010cd);
    EXPECT_EQ(list.DynamicTag("Z scale"), 0x10003000);
    EXPECT_EQ(list.DynamicTag("Volume offset"), 0x10003004);
    EXPECT_EQ(list.DynamicTag("z scale"), 0);
    EXPECT_EQ(list.DynamicTag("Something"), 0);
}

TEST(DataList, AccessorsFollowTheSnakeCaseRule) {
    struct Table {
        const char* list;
        std::span<const plrows::AccessorTag> accessors;
        std::vector<std::span<const plrows::Row>> rows;
    };
    const Table tables[] = {
        {"data",
         data_plist::Accessors(),
         {data_plist::BaseRows(), dadi_image_plist::ImageRows(), old_image_plist::OldRows()}},
        {"potentio",
         ec_potentio_plist::Accessors(),
         {ec_potentio_plist::BaseRows(), ec_potentio_plist::StmRows()}},
        {"program", ec_program_plist::Accessors(), {ec_program_plist::Rows()}},
        {"segment", ec_segment_plist::Accessors(), {ec_segment_plist::Rows()}},
    };
    for (const Table& t : tables) {
        int checked = 0;
        for (const auto& a : t.accessors) {
            for (const auto& rows : t.rows) {
                for (const plrows::Row& r : rows) {
                    if (r.tag != a.tag) continue;
                    ++checked;
                    // "Z scale" rows of the old lists name their accessor by the tag's meaning.
                    if (a.tag == 0x201c || a.tag == 0x100010cd || a.tag == 0x10003001 ||
                        a.tag == 0x200d)
                        continue;
                    EXPECT_EQ(plrows::AccessorName(r.key), a.name) << t.list << " " << r.key;
                }
            }
        }
        EXPECT_GT(checked, 0) << t.list;
    }
    EXPECT_EQ(plrows::AccessorName("Profile speed [um/s]"), "profile_speed_um_s");
}

TEST(DataList, GoldenSectionsRoundTrip) {
    // Each section is read under a file list, written back, compared with its golden byte for
    // byte, and the golden read again writes the same bytes.
    struct Case {
        const char* golden;
        std::string section;
        bool dynamic;
    };
    const Case cases[] = {
        {"old_image_section.txt",
         "\\*Image list\r\n\\Data offset: 40960\r\n\\Data length: 524288\r\n"
         "\\Bytes/pixel: 2\r\n\\Note: golden\r\n\\Plane fit: 0.5 -0.25 100 0\r\n"
         "\\Samps/line: 256\r\n\\Number of lines: 256\r\n\\Scan size: 2.5 2.5 ~m\r\n"
         "\\Line direction: Retrace\r\n\\Highpass: 3\r\n\\Image data: Height\r\n"
         "\\Z magnify image: 2\r\n\\Z scale: 250 nm (65535)\r\n\\Z scale height: 4000\r\n",
         false},
        // Data type, height range, line direction and lines come from the file's scan list.
        {"completed_old_section.txt",
         "\\*AFM image list\r\n\\Data offset: 8192\r\n\\Data length: 131072\r\n"
         "\\Samps/line: 256\r\n\\Scan size: 1500 1500 nm\r\n\\Note: completed\r\n",
         false},
        {"dadi_image_section.txt",
         "\\*Dadi image list\r\n\\Data offset: 40960\r\n\\Data length: 524288\r\n"
         "\\Bytes/pixel: 2\r\n\\Plane fit: 0 0 0 0\r\n\\Samps/line: 512\r\n"
         "\\Number of lines: 512\r\n\\Scan size: 10 10 ~m\r\n\\Line direction: Retrace\r\n"
         "\\Valid data len X: 512\r\n\\Valid data len Y: 512\r\n"
         "\\@2:Image Data: S [Height] \"Height\"\r\n"
         "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n"
         "\\@2:Z offset: V [Sens. Zscan] (0.006714 V/LSB) 0 V\r\n",
         true},
    };
    for (const Case& c : cases) {
        Header h(c.section, c.dynamic);
        ASSERT_EQ(h.lists.size(), 1u) << c.golden;
        const std::string written = Written(*h.lists[0]);
        std::ifstream in(std::string(PLISTS_GOLDEN_DIR) + c.golden, std::ios::binary);
        ASSERT_TRUE(in) << c.golden;
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(written, golden.str()) << c.golden;
        Header again(golden.str(), c.dynamic);
        ASSERT_EQ(again.lists.size(), 1u) << c.golden;
        EXPECT_EQ(Written(*again.lists[0]), golden.str()) << c.golden;
    }
}

TEST(DataList, TheEngagePositionEndsTheImageSummaryOnStageInstruments) {
    equip_plist equip;
    equip.InitParms();
    struct Restore {
        equip_plist* saved = Pequip;
        ~Restore() { Pequip = saved; }
    } restore;
    Pequip = &equip;
    const char* const dadi =
        "\\*Dadi image list\r\n\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n";
    const char* const old = "\\*Image list\r\n\\Samps/line: 256\r\n";
    struct Case {
        const char* what;
        const char* section;
        std::int32_t microscope;
        bool engageLines;
    };
    const Case cases[] = {
        {"signal-bound list, microscope 4", dadi, 4, false},
        {"signal-bound list, microscope 5", dadi, 5, true},
        {"signal-bound list, microscope 8", dadi, 8, true},
        {"old list, microscope 5", old, 5, false},
    };
    for (const Case& c : cases) {
        equip.microscope()->set_value(c.microscope);
        ASSERT_EQ(equip.microscope()->get_value(), c.microscope) << c.what;
        Header h(c.section, c.section == dadi);
        for (auto [tag, key, value] : {std::tuple{0x7007, "Engage X Pos", "12.5 mm"},
                                       std::tuple{0x7008, "Engage Y Pos", "-3 mm"}}) {
            auto* pos = new parm_string(&h.file, 1024);
            pos->SetTagText(key);
            pos->SetLabelText(key);
            pos->SetText(value);
            h.file.pi_insert(tag, pos, false);
        }
        auto* image = h.Last<dadi_image_plist>();
        ASSERT_NE(image, nullptr) << c.what;
        const std::string summary = image->Summary();
        std::vector<std::string> lines;
        std::istringstream in(summary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_GE(lines.size(), 3u) << c.what;
        if (!c.engageLines) {
            EXPECT_EQ(summary.find("Engage"), std::string::npos) << c.what << ": " << summary;
            continue;
        }
        // The two lines come last, X then Y, each with its value.
        const std::string& x = lines[lines.size() - 2];
        const std::string& y = lines.back();
        EXPECT_EQ(x.rfind("Engage X Pos", 0), 0u) << c.what << ": " << summary;
        EXPECT_NE(x.find("12.5 mm"), std::string::npos) << c.what << ": " << summary;
        EXPECT_EQ(y.rfind("Engage Y Pos", 0), 0u) << c.what << ": " << summary;
        EXPECT_NE(y.find("-3 mm"), std::string::npos) << c.what << ": " << summary;
        EXPECT_EQ(summary.find("Engage", summary.find("Engage") + 1), summary.rfind("Engage"))
            << c.what << ": one line each";
    }
}

// The summary's third line is the file's scan rate; a file without its scan list, or a scan list
// without "Scan rate", gives a summary without that line and a debug line saying why.
TEST(DataList, TheSummaryGoesOnWithoutTheFilesScanRate) {
    const std::string section =
        "\\*Dadi image list\r\n\\Scan size: 10 10 ~m\r\n"
        "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n";
    struct Case {
        const char* what;
        std::string text;
        bool withScan;
        const char* debug;  // null: the scan-rate line is there
    };
    const Case cases[] = {
        {"no scan list", section, false, "the file has no scan list"},
        {"scan list without a scan rate", section, true,
         "parmlist::search: Didn't find @0000200E, in Scan list"},
        {"scan list with its scan rate", "\\*Afm list\r\n\\Scan rate: 2\r\n" + section, false,
         nullptr},
    };
    SetDebugOutputHook(&CaptureDebug);
    for (const Case& c : cases) {
        Header h(c.text, true, c.withScan);
        auto* image = h.Last<dadi_image_plist>();
        ASSERT_NE(image, nullptr) << c.what;
        gDebug.clear();
        const std::vector<std::string> lines = Lines(image->Summary());
        ASSERT_GE(lines.size(), 3u) << c.what;
        EXPECT_EQ(lines[0], "Ostrand Corvane") << c.what;
        EXPECT_EQ(lines[1].rfind("Scan size", 0), 0u) << c.what << ": " << lines[1];
        // Then the scan rate, or straight on with the samples per line.
        const char* third = c.debug == nullptr ? "Scan rate" : "Number of samples";
        EXPECT_EQ(lines[2].rfind(third, 0), 0u) << c.what << ": " << lines[2];
        if (c.debug != nullptr) {
            EXPECT_NE(gDebug.find(c.debug), std::string::npos) << c.what << ": " << gDebug;
        }
    }
    SetDebugOutputHook(nullptr);
}
