// The feedback element: a mode that also names the signals of one feedback loop and, when
// applied, points the controller's feedback at its input and lookup table.
#include <array>
#include <memory>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiovar.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspregs.h"
#include "System/debug.h"

namespace {

constexpr int kRegFeedbackInput = 1026;
constexpr int kRegFeedbackLut = 1028;
constexpr int kRegFeedbackOutputLSB = 1032;

const char* Text(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

// The seven signal items with their fields, in the order they are resolved, selected and dumped.
#define DADI_FB_SIGNALS(X)     \
    X(itemInput, input_)       \
    X(itemOutput, output_)     \
    X(itemSetpoint, setpoint_) \
    X(itemAccum, accum_)       \
    X(itemIgain, igain_)       \
    X(itemPgain, pgain_)       \
    X(itemSgain, sgain_)

DadiSPMFeedback::DadiSPMFeedback() { SetSoft(softSPMFb); }

DadiSPMFeedback::~DadiSPMFeedback() = default;

DadiElt* DadiSPMFeedback::Clone() {
    return dadi_mgr.Adopt(std::make_unique<DadiSPMFeedback>(*this));
}

bool DadiSPMFeedback::ParseItem(int item, const char* value) {
    if (DadiMode::ParseItem(item, value)) return true;
    switch (item) {
#define X(id, field) \
    case id: field = DadiFindDescription(value); return true;
        DADI_FB_SIGNALS(X)
#undef X
    case itemFBLut: lut_ = DspLutIndex(value); return true;
    default: return false;
    }
}

void DadiSPMFeedback::Resolve() {
    DadiMode::Resolve();
    for (DadiElt* e : {input_, output_, setpoint_, accum_, igain_, pgain_, sgain_})
        if (e != nullptr) e->ResolveOnce();
    auto* target = dynamic_cast<DadiSPMFeedback*>(Connection());
    if (target == nullptr) return;
    auto takeOver = [&](int item) {
        if (!target->HasParm(item)) return false;
        if (HasParm(item))
            DadiError("Repeated item %s in description for %s", DadiKeywordName(item),
                      Text(DisplayName()));
        SetParm(item);
        return true;
    };
#define X(id, field) \
    if (takeOver(id)) field = target->field;
    DADI_FB_SIGNALS(X)
#undef X
    if (takeOver(itemFBLut)) lut_ = target->lut_;
}

void DadiSPMFeedback::Bind() {
    DadiMode::Bind();
    DadiGroup* group = OwnerGroup();
    if (group == nullptr) return;
#define X(id, field) field = group->FindCopy(field);
    DADI_FB_SIGNALS(X)
#undef X
}

void DadiSPMFeedback::Select(bool on) {
    const std::array<DadiElt*, 7> signals{input_, output_, setpoint_, accum_,
                                          igain_, pgain_,  sgain_};
    if (on) {
        DadiMode::Select(true);
        if (SelectCount() != 1) return;
        for (DadiElt* e : signals)
            if (e != nullptr) e->Select(true);
        // The gains scale with the loop's input and output.
        for (DadiElt* gain : {igain_, pgain_})
            if (auto* g = dynamic_cast<DadiIoFbGain*>(gain))
                g->SetLinks(dynamic_cast<DadiIO*>(input_), dynamic_cast<DadiIO*>(output_));
        return;
    }
    if (SelectCount() == 1)
        for (DadiElt* e : signals)
            if (e != nullptr) e->Select(false);
    DadiMode::Select(false);
}

void DadiSPMFeedback::ApplyNow() {
    if (!IsSelected()) return;
    auto* input = dynamic_cast<DadiIO*>(input_);
    if (input == nullptr) {
        Debug("DadiSPMFeedback::ApplyNow: %s has no input signal; feedback left as it is\n",
              Text(Name()));
        return;
    }
    DadiGroup* group = OwnerGroup();
    if (group != nullptr && group->ActiveSequence() != 0) {
        DspSeqAddOp(group->ActiveSequence(), kRegFeedbackInput, input->Register());
        DspSeqAddOp(group->ActiveSequence(), kRegFeedbackLut, lut_);
    } else if (NotShadowed() && dadi_mgr.forced) {
        DspWriteRegisterSeq(kRegFeedbackInput, input->Register());
        DspWriteRegisterSeq(kRegFeedbackLut, lut_);
    }
}

void DadiSPMFeedback::Apply() {
    if (!IsSelected()) return;
    ApplyNow();
    for (DadiElt* e : {setpoint_, igain_, pgain_, sgain_})
        if (e != nullptr) e->ApplyNow();
}

void DadiSPMFeedback::Dump(std::string& text) {
    DadiMode::Dump(text);
#define X(id, field)                                  \
    if (HasParm(id)) {                                \
        DadiDumpLabel(text, DadiKeywordName(id));     \
        if (field != nullptr) field->ShortForm(text); \
        text += '\n';                                 \
    }
    DADI_FB_SIGNALS(X)
#undef X
    if (HasParm(itemFBLut)) {
        DadiDumpLabel(text, DadiKeywordName(itemFBLut));
        text += Text(DspLutName(lut_));
        text += '\n';
    }
}

void DadiSPMFeedback::SetOutputLSBint(std::int32_t n) {
    auto* out = dynamic_cast<DadiIO*>(output_);
    if (out != nullptr) DspWriteRegisterSeq(kRegFeedbackOutputLSB, n * out->LSBFactor());
}

void DadiSPMFeedback::SetOutputLSB(double x) {
    auto* out = dynamic_cast<DadiIO*>(output_);
    if (out != nullptr) DspWriteRegisterWide(kRegFeedbackOutputLSB, x * out->LSBFactor());
}

DadiElt* DadiNewSPMFeedback(const char* /*name*/, int /*kind*/, int /*soft*/, int modifier) {
    if (modifier != 0) DadiError("unknown modifier");
    return dadi_mgr.Adopt(std::make_unique<DadiSPMFeedback>());
}
