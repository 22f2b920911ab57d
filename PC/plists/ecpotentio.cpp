#include "PC/plists/ecpotentio.h"

#include <cstdio>
#include <cstring>

#include "PC/accessories/ecscale.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/plists/ecparms.h"
#include "System/debug.h"
#include "System/heap.h"

using plrows::Knob;
using plrows::Row;
using plrows::Type;
using namespace ecparm;

namespace {

ec_potentio_plist* currentPotentio = nullptr;

const char* const kChannelNames[] = {"EC Current Input", "EC Pot Input", "EC Pot Output",
                                     "EC Galv Output",   "EC Bias",      "EC Tip",
                                     "SECPM Tip"};

const plrows::AccessorTag kAccessors[] = {
#define QUILL_EC_ACCESSOR(name, tag) {#name, tag},
    QUILL_EC_POTENTIO_ACCESSORS(QUILL_EC_ACCESSOR)
#undef QUILL_EC_ACCESSOR
        {"voltam_function", 0x4006},
    {"temporal_function", 0x400c},
};

constexpr Knob kChoiceKnob{.divider = 100};
constexpr Knob kDisplayKnob{.divider = 200};

// The potentiostat's rows; shared with the plot lists, whose file build makes the same classes.
const Row kBaseRows[] = {
    kVoltamFunction,
    kTemporalFunction,
    {0x4000, Type::Choice, "Image displayed", "Image", 1, 0, 0, 1, kDisplayKnob, kHideDisplay},
    {0x4001, Type::Choice, "Voltam displayed", "Voltammogram", 1, 0, 0, 1, kDisplayKnob,
     kHideDisplay},
    {0x4002, Type::Choice, "Temporal displayed", "Temporal graph", 1, 0, 0, 1, kDisplayKnob,
     kHideDisplay},
    kVoltamCurrentRange,
    kVoltamVoltMax,
    kVoltamVoltMin,
    kTemporalTimeRange,
    kTemporalVoltRange,
    kTemporalCurrentRange,
    kTemporalTimeStart,
    kTemporalTimeEnd,
    {0x4012, Type::Real, "Sample rate", nullptr, 42, 0.1, 100, 15, {0, 0.1f, 0, 20}},
    {0x4013, Type::Choice, "Ramping", nullptr, 1, 0, 0, 0, kChoiceKnob, kRampingItems, 80, "",
     &MakeRamping},
    {0x4014, Type::Choice, "C Voltam", "CV", 1, 0, 0, 0, kChoiceKnob, kCVoltamItems, 80, "",
     &MakeCVoltam},
    {0x4015, Type::Choice, "Feedback", "Mode [Pot/Gal]", 1, 0, 0, 0, kChoiceKnob, kFeedbackItems},
    {0x4016, Type::Choice, "Cell mode", "Cell [On/Off]", 1, 0, 0, 0, kChoiceKnob, kOffOnItems},
    {0x4017, Type::Real, "Cell current", "I Cell", 15, -32767, 32767, 0, {0, 0.1f, 0.1f, 10}},
    kRampRate,
    {0x4019, Type::Real, "Ramp max", nullptr, 22, -16383.5, 16383.5, 327.68, {0, 0.1f, 0.1f, 10}},
    {0x401a, Type::Real, "Ramp min", nullptr, 22, -16383, 16383, -327.68, {0, 0.1f, 0.1f, 10}},
    {0x401c,
     Type::Real,
     "Potentiostat Electrode Area",
     "Elec Area",
     44,
     0.00001,
     4,
     0.5,
     {0, 0.01f, 0.01f, 100}},
    {0x4022, Type::Text, "Program file", nullptr, 1, 0, 0, 0, kChoiceKnob, nullptr, 80,
     "prog1.prg"},
};

const char* const kVoltFunctions[] = {"E", "Etip", "Ptip", nullptr};
const char* const kWorkRef[] = {"Work", "Ref", nullptr};
const char* const kWorkTip[] = {"Work", "Tip", nullptr};

const Row kWorkPotential = {0x400e, Type::Real, "Work potential",    "E", 22, -32767,
                            32767,  0,          {0, 0.1f, 0.11f, 10}};
const Row kCellPotential = {0x401d, Type::Real, "Cell potential",  "E", 23, -32767,
                            32767,  0,          {0, 0.1f, 0.1f, 0}};
const Row kCellIInput = {0x4020, Type::Real, "Cell I input",      "I", 15, -32767,
                         32767,  0,          {0, 0.01f, 0.01f, 0}};

const Row kStmRows[] = {
    kWorkPotential,
    {0x400f, Type::Real, "Tip potential", "Etip", 22, -32767, 32767, 327.68, {0, 0.1f, 0.1f, 10}},
    {0x4011, Type::Real, "Bias potential", "Ebias", 22, -32767, 32767, 327.68, {0, 0.1f, 0.1f, 10}},
    {0x400d, Type::Choice, "Temporal volt function", "Volt function", 1, 0, 0, 0, kChoiceKnob,
     kVoltFunctions},
    {0x4010, Type::Choice, "Tip reference", nullptr, 1, 0, 0, 0, kChoiceKnob, kWorkRef},
    {0x401b, Type::Choice, "Ramp electrode", nullptr, 1, 0, 0, 0, kChoiceKnob, kWorkTip},
    kCellPotential,
    {0x401e, Type::Real, "Tip pot input", "Etip", 23, -32767, 32767, 327.68, {0, 0.1f, 0.1f, 0}},
    {0x401f, Type::Real, "Bias pot input", "Ebias", 23, -32767, 32767, 327.68, {0, 0.1f, 0.1f, 0}},
    kCellIInput,
    {0x4021, Type::Real, "Tip current", "Itip", 14, -32767, 32767, 0, {0, 0.01f, 0.01f, 0}},
};

const Row kAfmRows[] = {kWorkPotential, kCellPotential, kCellIInput};

// One value line of the readout, padded to the readout's width.
std::string Line(parmlist& list, std::int32_t tag) {
    char value[kParmTextSize] = "";
    char units[kParmTextSize] = "";
    char label[kParmTextSize] = "";
    if (parm* p = list.search(tag, false)) p->Format(value, 3, units, label);
    char line[kParmTextSize];
    std::snprintf(line, sizeof line, "%-12s%12s %-18s\n", label, value, units);
    return line;
}

const std::string kBlankLine = std::string(43, ' ') + "\n";

}  // namespace

ec_potentio_plist* CurrentPotentioList() { return currentPotentio; }
void SetCurrentPotentioList(ec_potentio_plist* list) { currentPotentio = list; }

ec_potentio_plist::ec_potentio_plist(parmlist* parent, std::int32_t kind) : parmlist(parent) {
    SetKind(kind);
}

ec_potentio_plist::~ec_potentio_plist() {
    if (currentPotentio == this) {
        // The global must not outlive the list it points to.
        currentPotentio = nullptr;
        return;
    }
    if (currentPotentio == nullptr) return;
    auto* start = dynamic_cast<parm_float*>(currentPotentio->search(0x400a, false));
    auto* end = dynamic_cast<parm_float*>(currentPotentio->search(0x400b, false));
    auto* range = dynamic_cast<parm_float*>(currentPotentio->search(0x4007, false));
    if (start != nullptr) start->set_value(0, 32, 1);
    if (end != nullptr && range != nullptr) end->set_value(range->get_value(32), 32, 1);
}

std::span<const Row> ec_potentio_plist::BaseRows() { return kBaseRows; }
std::span<const Row> ec_potentio_plist::StmRows() { return kStmRows; }
std::span<const Row> ec_potentio_plist::AfmRows() { return kAfmRows; }
std::span<const plrows::AccessorTag> ec_potentio_plist::Accessors() { return kAccessors; }

parm* ec_potentio_plist::find(const char* tag, std::int32_t index) {
    if (parm* p = parmlist::find(tag, index)) return p;
    auto* file = dynamic_cast<ListSet*>(Parent());
    if (file == nullptr) return nullptr;
    for (std::int32_t category : {6, 5}) {
        if (parmlist* other = file->ListOfCategory(category))
            if (parm* p = other->find(tag, index)) return p;
    }
    return nullptr;
}

std::int32_t ec_potentio_plist::DynamicTag(const char* tag) {
    if (tag == nullptr) return 0;
    if (const int soft = DadiSoftId(tag); soft != 0) return 0x10001000 + soft;
    for (int i = 0; i < 7; ++i)
        if (strcasecmp(tag, kChannelNames[i]) == 0) return kChannelTagBase + i;
    return 0;
}

void ec_potentio_plist::InitParms() {
    parmlist::InitParms();
    BuildParms();
    SetNextDynamicTag(kChannelTagBase + 7);
}

void ec_potentio_plist::InitParmsRealtime() {
    parmlist::InitParms();
    BuildParms();
    BuildChannelParms();
}

void ec_potentio_plist::BuildParms() { plrows::BuildRows(*this, kBaseRows); }

bool ec_potentio_plist::BuildChannel(int keyword, std::int32_t tag, const char* key) {
    auto* io = dynamic_cast<DadiIO*>(DadiGetElt(keyword));
    if (io == nullptr) {
        Debug("%s: the signal configuration has no \"%s\"; its channel parameter is left out\n",
              KindName(), key);
        return false;
    }
    parm* bound = io->Owner() != nullptr ? io->Owner()->Parm() : nullptr;
    auto* p = new (Near(this)) DadiParmValue(io, bound != nullptr ? bound : io->Parm());
    p->SetTagText(key);
    try {
        pi_insert(tag, p, false);
    } catch (...) {
        delete p;
        throw;
    }
    return true;
}

void ec_potentio_plist::BuildChannelParms() {
    BuildChannel(softCellCurrent, kChannelTagBase + 0, kChannelNames[0]);
    BuildChannel(softCellPotential, kChannelTagBase + 1, kChannelNames[1]);
    BuildChannel(softIcell, kChannelTagBase + 3, kChannelNames[3]);
    BuildChannel(softE, kChannelTagBase + 2, kChannelNames[2]);
}

std::string ec_potentio_plist::ReadoutText() { return std::string(); }

#define QUILL_EC_ACCESSOR(name, tag) \
    parm* ec_potentio_plist::name() { return search(tag, true); }
QUILL_EC_POTENTIO_ACCESSORS(QUILL_EC_ACCESSOR)
#undef QUILL_EC_ACCESSOR

// ---- variants --------------------------------------------------------------------------------

ec_potentio_stm_plist::ec_potentio_stm_plist(parmlist* parent) : ec_potentio_plist(parent, kKind) {}
ec_potentio_stm_plist::~ec_potentio_stm_plist() = default;

void ec_potentio_stm_plist::BuildParms() {
    ec_potentio_plist::BuildParms();
    plrows::BuildRows(*this, kStmRows);
}

void ec_potentio_stm_plist::BuildChannelParms() {
    ec_potentio_plist::BuildChannelParms();
    BuildChannel(softEbias, kChannelTagBase + 4, kChannelNames[4]);
    if (DadiDefined(softCurrent)) BuildChannel(softCurrent, kChannelTagBase + 5, kChannelNames[5]);
    if (DadiDefined(softSECPMPotential))
        BuildChannel(softSECPMPotential, kChannelTagBase + 6, kChannelNames[6]);
}

std::string ec_potentio_stm_plist::ReadoutText() {
    std::string text = Line(*this, 0x4020) + Line(*this, 0x401d) + Line(*this, 0x4021);
    // In potential microscopy the tip reads a potential and there is no bias to show.
    if (IsSECPMMode()) return text + kBlankLine + kBlankLine;
    return text + Line(*this, 0x401e) + Line(*this, 0x401f);
}

ec_potentio_afm_plist::ec_potentio_afm_plist(parmlist* parent) : ec_potentio_plist(parent, kKind) {}
ec_potentio_afm_plist::~ec_potentio_afm_plist() = default;

void ec_potentio_afm_plist::BuildParms() {
    ec_potentio_plist::BuildParms();
    plrows::BuildRows(*this, kAfmRows);
}

std::string ec_potentio_afm_plist::ReadoutText() {
    return Line(*this, 0x4020) + Line(*this, 0x401d) + kBlankLine + kBlankLine + kBlankLine;
}
