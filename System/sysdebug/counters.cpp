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

template <class D>
Action* Member(D* dialog, int (D::*routine)(), int mode) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(routine), mode, ActionArgs::List(acInt));
}

}  // namespace

void RedisplayUnprofiled(UI_OBJECT* window) {
    PerfProfile::SetEnabled(false);
    RedisplayValueFields(window);
    PerfProfile::SetEnabled(true);
}

CountersDialog::CountersDialog() : Dialog("Counters", DF_MODELESS, 0) {
    std::array<GroupBox*, kColumns> columns{};
    for (int c = 0; c < kColumns; ++c) {
        LayoutItem* layout = c == 0 ? static_cast<LayoutItem*>(
                                          new (ToolkitHeap()) LeftTopStackLayout(LS_FIT, LS_FIT, 0))
                                    : new (ToolkitHeap()) LeftStackLayout(LS_FIT, LS_FIT, 0);
        columns[static_cast<std::size_t>(c)] = new (ToolkitHeap()) GroupBox(layout, 0u);
        Add(columns[static_cast<std::size_t>(c)]);
    }
    for (int i = 0; i < PerfProfile::kPhaseCount; ++i) {
        shares_.push_back(std::make_unique<parm_float>(nullptr));
        shares_.back()->SetLabelText(PerfProfile::PhaseName(i));
        columns[static_cast<std::size_t>(i / kPerColumn)]->Add(
            new (ToolkitHeap()) ParmControl(shares_.back().get()));
    }
    auto* group = new (ToolkitHeap()) GroupBox(0u);
    Add(group);
    refresh_ = new (ToolkitHeap()) CheckBox(
        "Re&fresh", Member(this, &CountersDialog::OnRefreshToggled, 1), 0, uibNone, 0x80000000u);
    group->Add(refresh_);
    group->Add(new (ToolkitHeap()) PushButton("&Reset", Member(this, &CountersDialog::Reset, 1)));
    PerfProfile::Enable(true);
    Reset();
    // The loop is a fiber of the core thread's ring; elsewhere the first shares only.
    if (!ProcessManager::IsCoreThread()) return;
    FnAction start(static_cast<void*>(this), FnRef(&CountersDialog::StartRefresh), 1,
                   ActionArgs::List(acInt));
    loop_.Owe();
    ActionCall(&start);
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
