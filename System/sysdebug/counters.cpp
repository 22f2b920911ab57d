#include "System/sysdebug/counters.h"

#include <array>

#include "PC/params/controls/parmcontrol.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "System/perfprofile.h"
#include "System/processman.h"
#include "System/sysdebug/sysdebug.h"
#include "System/timer.h"

namespace {

constexpr int kColumns = 3;
constexpr int kPerColumn = 16;

}  // namespace

void RedisplayUnprofiled(UI_OBJECT* window) {
    PerfProfile::SetEnabled(false);
    RedisplayValueFields(window);
    PerfProfile::SetEnabled(true);
}

CountersDialog::CountersDialog() : Dialog("Counters", DF_MODELESS, 0) {
    const std::vector<GroupBox*> columns = AddColumns(this, kColumns);
    for (int i = 0; i < PerfProfile::kPhaseCount; ++i) {
        shares_.push_back(std::make_unique<parm_float>(nullptr));
        shares_.back()->SetLabelText(PerfProfile::PhaseName(i));
        columns[static_cast<std::size_t>(i / kPerColumn)]->Add(
            new (ToolkitHeap()) ParmControl(shares_.back().get()));
    }
    auto* group = new (ToolkitHeap()) GroupBox(0u);
    Add(group);
    refresh_ = new (ToolkitHeap())
        CheckBox("Re&fresh", MemberAction(this, &CountersDialog::OnRefreshToggled, 1), 0, uibNone,
                 0x80000000u);
    group->Add(refresh_);
    group->Add(new (ToolkitHeap())
                   PushButton("&Reset", MemberAction(this, &CountersDialog::Reset, 1)));
    PerfProfile::Enable(true);
    Reset();
    loop_.Start(this, &CountersDialog::StartRefresh);
}

CountersDialog::~CountersDialog() {
    PerfProfile::Enable(false);
    loop_.Close();
}

int CountersDialog::Reset() {
    PerfProfile::Reset();
    ShowShares();
    return 0;
}

void CountersDialog::ShowShares() {
    double sum = 0;
    for (int i = 0; i < PerfProfile::kPhaseCount; ++i) sum += PerfProfile::PhaseTime(i);
    const double k = sum > 1 ? 1 / sum : 0;
    for (int i = 0; i < PerfProfile::kPhaseCount; ++i)
        shares_[static_cast<std::size_t>(i)]->SetFloat(
            static_cast<float>(PerfProfile::PhaseTime(i) * k));
    RedisplayUnprofiled(this);
}

int CountersDialog::StartRefresh() {
    loop_.Paid();
    return OnRefreshToggled();
}

int CountersDialog::OnRefreshToggled() {
    if (refresh_ && refresh_->IsSelected())
        RefreshLoop();
    else
        loop_.Stop();
    return 0;
}

int CountersDialog::RefreshLoop() {
    loop_.Run(kRefreshSeconds, [this] { ShowShares(); });
    return 0;
}

void ShowCounters() {
    if (guiObject) guiObject->PutUp(new (guiObject->GuiHeap()) CountersDialog);
}
