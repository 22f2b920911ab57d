#include "PC/plists/ecprogram.h"

#include <cmath>
#include <string>

#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/ecparms.h"
#include "PC/plists/ecpotentio.h"
#include "System/debug.h"

using plrows::Knob;
using plrows::Row;
using plrows::Type;

namespace {

// A program time whose limit is the other time of the same list, in seconds.
class ProgramTimeParm : public parm_float {
public:
    ProgramTimeParm(pi_list* list, bool isStart) : parm_float(list), start_(isStart) {}
    float Max() override { return start_ ? Other() : parm_float::Max(); }
    float Min() override { return start_ ? parm_float::Min() : Other(); }

private:
    float Other() {
        auto* list = dynamic_cast<parmlist*>(OwningList());
        auto* other = dynamic_cast<parm_float*>(
            list != nullptr ? list->search(start_ ? 0x4027 : 0x4026, false) : nullptr);
        return other != nullptr ? other->get_value(1) : (start_ ? max_ : min_);
    }
    bool start_;
};

parm* MakeTimeStart(pi_list* l) { return new (Near(l)) ProgramTimeParm(l, true); }
parm* MakeTimeEnd(pi_list* l) { return new (Near(l)) ProgramTimeParm(l, false); }

constexpr Knob kCountKnob{.incr = 1, .minStep = 1, .divider = 100, .quantum = 1};
constexpr Knob kTimeKnob{.incr = 1, .rate = 0.1f, .minStep = 1, .divider = 100, .quantum = 0.1f};

const Row kProgramRows[] = {
    {0x4023, Type::Integer, "Segment number", nullptr, 1, 1, 20, 1, kCountKnob},
    {0x4024, Type::Integer, "Total segments", nullptr, 1, 1, 20, 1, kCountKnob},
    {0x4025, Type::Real, "Volt range", nullptr, 22, 0.01, 20, 0, {0, 0, 0.01f, 10}},
    {0x4026,
     Type::Real,
     "Time start",
     nullptr,
     32,
     0,
     10000,
     0,
     {.incr = 1, .rate = 0.1f, .minStep = 1, .divider = 100, .quantum = 10},
     nullptr,
     80,
     "",
     &MakeTimeStart},
    {0x4027,
     Type::Real,
     "Time end",
     nullptr,
     32,
     0,
     10000,
     0,
     {.incr = 1, .rate = 0.1f, .minStep = 1, .divider = 100, .quantum = 10},
     nullptr,
     80,
     "",
     &MakeTimeEnd},
};

const char* const kSegmentTypes[] = {"Ramp", "Hold", "Step", "Go to", "End", nullptr};
const char* const kCaptureItems[] = {"Off", "On", "Same", nullptr};

const Row kSegmentRows[] = {
    {0x4028, Type::Real, "E start", nullptr, 22, -16383.5, 16383.5, 0, {0, 0.1f, 0.1f, 10}},
    {0x4029, Type::Real, "E end", nullptr, 22, -16383, 16383, 0, {0, 0.1f, 0.1f, 10}},
    {0x402a, Type::Real, "Ramp rate", nullptr, 29, 0.1, 1000, 10, {0, 0.1f, 0.1f, 20}},
    {0x402b, Type::Real, "Time 1", nullptr, 32, 0, 10000, 0, kTimeKnob},
    {0x402c, Type::Real, "Time 2", nullptr, 32, 0, 10000, 0, kTimeKnob},
    {0x402d, Type::Real, "Segment time", nullptr, 32, 0, 2000, 0, kTimeKnob},
    {0x402e,
     Type::Real,
     "Number frames",
     nullptr,
     1,
     0,
     100,
     0,
     {.incr = 1, .minStep = 1, .divider = 100, .quantum = 0.1f}},
    {0x402f, Type::Integer, "Segment number", nullptr, 1, 1, 20, 1, kCountKnob},
    {0x4030, Type::Choice, "Segment type", nullptr, 1, 0, 0, 1, {.divider = 100}, kSegmentTypes},
    {0x4031, Type::Choice, "Capture", nullptr, 1, 0, 0, 0, {.divider = 100}, kCaptureItems},
    {0x4032, Type::Integer, "Back to", nullptr, 1, 1, 20, 1, kCountKnob},
    {0x4033, Type::Integer, "Repeat count", "Loop count", 1, 0, 1000, 0, kCountKnob},
};

const plrows::AccessorTag kProgramAccessors[] = {
    {"segment_number", 0x4023}, {"total_segments", 0x4024}, {"volt_range", 0x4025},
    {"time_start", 0x4026},     {"time_end", 0x4027},
};

const plrows::AccessorTag kSegmentAccessors[] = {
    {"e_start", 0x4028},       {"e_end", 0x4029},          {"ramp_rate", 0x402a},
    {"time_1", 0x402b},        {"time_2", 0x402c},         {"segment_time", 0x402d},
    {"number_frames", 0x402e}, {"segment_number", 0x402f}, {"segment_type", 0x4030},
    {"capture", 0x4031},       {"back_to", 0x4032},        {"repeat_count", 0x4033},
};

RampProgramLists currentProgram;

// ---- plot lists ----

const char* const kGraphFunctions[] = {"none", nullptr};
const char* const kCouplings[] = {"DC", "AC", nullptr};

parm* MakeZMagnify(pi_list* l) { return new (Near(l)) ZMagnifyParm(l, false); }

Row Retag(Row row, std::int32_t tag) {
    row.tag = tag;
    return row;
}

// The rows of the 17 entries; the data-list rows by tag from the base and image tables.
const Row& BaseRow(std::int32_t tag) {
    for (const Row& r : data_plist::BaseRows())
        if (r.tag == tag) return r;
    return data_plist::BaseRows()[0];
}

const Row kSampsRow = {0x200e,
                       Type::Integer,
                       "Samps/line",
                       "Number of samples",
                       1,
                       0,
                       2147483647.0,
                       0,
                       {},
                       nullptr,
                       80,
                       "",
                       &plrows::Make<SampsLineTwoParm>};
const Row kMagnifyRow = {data_plist::kTagZMagnify,
                         Type::Real,
                         "Z magnify image",
                         "Data scale",
                         1,
                         0.0000152587890625,
                         65536,
                         1,
                         {.rate = 0.01f, .divider = 16},
                         nullptr,
                         80,
                         "",
                         &MakeZMagnify};
const Row kSmoothingRow = {0x202f, Type::Integer, "Smoothing filter", nullptr, 1, 0, 3,
                           0,      {.quantum = 1}};
const Row kCouplingRow = {0x2030, Type::Choice, "Scope coupling", nullptr, 1, 0, 0,
                          0,      {},           kCouplings};

std::array<Row, 17> PlotRows(bool temporal) {
    using namespace ecparm;
    return {
        BaseRow(0x2000),
        BaseRow(0x2001),
        BaseRow(0x2003),
        BaseRow(0x2004),
        BaseRow(0x2002),
        kSampsRow,
        Retag(temporal ? kTemporalCurrentRange : kVoltamCurrentRange, data_plist::kTagZScale),
        kMagnifyRow,
        Retag(temporal ? kTemporalTimeRange : kTemporalVoltRange, 0x2011),
        Retag(temporal ? kTemporalTimeStart : kVoltamVoltMin, 0x202c),
        Retag(temporal ? kTemporalTimeEnd : kVoltamVoltMax, 0x202d),
        BaseRow(0x2006),
        kSmoothingRow,
        kCouplingRow,
        BaseRow(0x2007),
        BaseRow(0x2008),
        Retag(temporal ? kTemporalFunction : kVoltamFunction, 0x202e),
    };
}

const std::array<Row, 17> kTemporalRows = PlotRows(true);
const std::array<Row, 17> kVoltammetryRows = PlotRows(false);

}  // namespace

// ---- the program -----------------------------------------------------------------------------

void RampProgramLists::ClearFrom(int i) {
    for (; i <= kMaxSegments; ++i) lists_.at(static_cast<std::size_t>(i)).reset();
}

RampProgramLists& CurrentRampProgram() { return currentProgram; }

ec_program_plist::ec_program_plist(parmlist* parent) : parmlist(parent) { SetKind(kKind); }

ec_program_plist::~ec_program_plist() = default;

std::span<const Row> ec_program_plist::Rows() { return kProgramRows; }
std::span<const plrows::AccessorTag> ec_program_plist::Accessors() { return kProgramAccessors; }

void ec_program_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, kProgramRows);
}

int ec_program_plist::WriteFile(char*& cursor, const char* start, const char* end) {
    RampProgramLists& program = CurrentRampProgram();
    parmlist* head = program.At(0) != nullptr ? program.At(0) : this;
    if (head->WriteText(cursor, start, end) != 0) return 1;
    for (int i = 1; i <= RampProgramLists::kMaxSegments; ++i) {
        auto* segment = dynamic_cast<ec_segment_plist*>(program.At(i));
        if (segment == nullptr) break;
        if (segment->WriteText(cursor, start, end) != 0) return 1;
        if (segment->IsEnd()) break;
    }
    return 0;
}

int ec_program_plist::ReadFile(const char*& cursor, const char*, const char* end) {
    // The blocks are read from a copy: the block reader ends a text at its Ctrl-Z in place.
    std::string text(cursor, static_cast<std::size_t>(end - cursor));
    text.resize(std::strlen(text.c_str()));
    char* c = text.data();
    char* const textEnd = text.data() + text.size();
    RampProgramLists& program = CurrentRampProgram();
    // The previous segments go with the previous program.
    program.ClearFrom(1);
    std::unique_ptr<parmlist> head(ReadListBlock(nullptr, c, text.data(), textEnd, Parent()));
    if (head == nullptr) {
        Debug("ec_program_plist: the program text holds no list block\n");
        return 1;
    }
    int count = 0;
    for (int i = 0; i < RampProgramLists::kMaxSegments && c < textEnd && *c != '\0'; ++i) {
        std::unique_ptr<parmlist> list(ReadListBlock(nullptr, c, text.data(), textEnd, Parent()));
        auto* segment = dynamic_cast<ec_segment_plist*>(list.get());
        if (segment == nullptr) break;
        const bool last = segment->IsEnd();
        if (!last) segment->AfterRead();
        program.Put(++count, std::move(list));
        if (last) break;
    }
    if (auto* total = dynamic_cast<parm_long*>(head->search(0x4024, false)))
        total->set_value(count, 1, 1);
    if (program.At(0) != this) program.Put(0, std::move(head));
    cursor += c - text.data();
    return 0;
}

ec_segment_plist::ec_segment_plist(parmlist* parent) : parmlist(parent) { SetKind(kKind); }
ec_segment_plist::~ec_segment_plist() = default;

std::span<const Row> ec_segment_plist::Rows() { return kSegmentRows; }
std::span<const plrows::AccessorTag> ec_segment_plist::Accessors() { return kSegmentAccessors; }

void ec_segment_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, kSegmentRows);
}

bool ec_segment_plist::IsEnd() {
    parm* type = search(0x4030, false);
    return type != nullptr && type->AsLong() == 4;
}

// ---- plot lists --------------------------------------------------------------------------------

ec_plot_plist::ec_plot_plist(parmlist* parent, std::int32_t kind) : line_plist(parent, kind) {}
ec_plot_plist::~ec_plot_plist() = default;

bool ec_plot_plist::IsTemporal() const { return Kind() == 43 || Kind() == 45 || Kind() == 46; }

std::span<const Row> ec_plot_plist::TemporalRows() { return kTemporalRows; }
std::span<const Row> ec_plot_plist::VoltammetryRows() { return kVoltammetryRows; }

void ec_plot_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, IsTemporal() ? std::span<const Row>(kTemporalRows)
                                          : std::span<const Row>(kVoltammetryRows));
}

void ec_plot_plist::InitParmsRealtime() {
    parmlist::InitParms();
    ec_potentio_plist* live = CurrentPotentioList();
    const auto& rows = IsTemporal() ? kTemporalRows : kVoltammetryRows;
    for (const Row& row : rows) {
        // The potentiostat entries are the live list's own objects, under the plot's tags.
        std::int32_t shared = 0;
        switch (row.tag) {
        case data_plist::kTagZScale: shared = IsTemporal() ? 0x4009 : 0x4003; break;
        case 0x2011: shared = IsTemporal() ? 0x4007 : 0x4008; break;
        case 0x202c: shared = IsTemporal() ? 0x400a : 0x4005; break;
        case 0x202d: shared = IsTemporal() ? 0x400b : 0x4004; break;
        case 0x202e: shared = IsTemporal() ? 0x400c : 0x4006; break;
        default: break;
        }
        parm* p = shared != 0 && live != nullptr ? live->search(shared, true) : nullptr;
        if (p != nullptr) {
            pi_insert(row.tag, p, true);
            continue;
        }
        parm* made = plrows::MakeEntry(this, row);
        try {
            pi_insert(row.tag, made, false);
        } catch (...) {
            delete made;
            throw;
        }
    }
}

std::string ec_plot_plist::Banner() {
    ec_potentio_plist* live = CurrentPotentioList();
    if (live == nullptr) return std::string();
    parm* p = live->search(IsTemporal() ? 0x400c : 0x400d, false);
    if (p == nullptr) return std::string();
    char value[kParmTextSize] = "";
    char units[kParmTextSize] = "";
    char label[kParmTextSize] = "";
    p->Format(value, 3, units, label);
    return std::string(value) + (units[0] != '\0' ? std::string(" ") + units : std::string());
}
