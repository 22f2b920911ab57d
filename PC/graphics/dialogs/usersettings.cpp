#include "PC/graphics/dialogs/usersettings.h"

#include <algorithm>

#include "PC/offline/textprint.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/menus/customize.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/window/layout.h"
#include "System/debug.h"

namespace {

constexpr int kSwatchesPerRow = 8;
constexpr int kComponentMax = 63;
constexpr int kPercentMax = 100;

// One of the dialog's own percentages.
std::unique_ptr<parm_long> Percentage(const char* label) {
    auto p = std::make_unique<parm_long>(nullptr);
    p->SetLabelText(label);
    p->SetLimits(0, kPercentMax);
    p->SetSteps(0, 1, 1);
    return p;
}

// Calls a member of the dialog: at once (mode 0) or in a fiber of its own (mode 1).
Action* Member(ColorSettingsDialog* dialog, int (ColorSettingsDialog::*member)(), int mode) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), mode, ActionArgs::List(acInt));
}

// A swatch's press: its value goes to the dialog.
class SwatchAction : public Action {
public:
    SwatchAction(ColorSettingsDialog* dialog, int colour) : dialog_(dialog), colour_(colour) {}
    void Do(const std::byte* /*args*/, ActionValue& result) override {
        dialog_->ChooseSwatch(colour_);
        result.SetType(acInt);
        result.SetInt(1);
    }

private:
    ColorSettingsDialog* dialog_;
    int colour_;
};

}  // namespace

int ColourPercent(int component) {
    const int c = std::clamp(component, 0, kComponentMax);
    return (2 * kPercentMax * c + kComponentMax) / (2 * kComponentMax);
}

int ColourComponent(int percent) {
    const int p = std::clamp(percent, 0, kPercentMax);
    return (2 * kComponentMax * p + kPercentMax) / (2 * kPercentMax);
}

// ---- The swatch -------------------------------------------------------------------------------------

namespace {

// A swatch's place in its row: four cells by two thirds of a cell.
LayoutItem* SwatchItem(bool rowStart) {
    const int cellWidth = guiObject ? guiObject->CellWidth() : 8;
    const int cellHeight = guiObject ? guiObject->CellHeight() : 16;
    if (rowStart)
        return new (ToolkitHeap()) PlainLayout(0, LP_BELOW, 4 * cellWidth, 2 * cellHeight / 3);
    return new (ToolkitHeap()) RowLayout(4 * cellWidth, 2 * cellHeight / 3);
}

}  // namespace

ColorSwatch::ColorSwatch(Action* action, int colour, bool rowStart)
    : Button(SwatchItem(rowStart), action, colour, uibNone, 0) {
    SetColour(colour);
}

void ColorSwatch::SetColour(int colour) {
    colour_ = colour >= 0 && colour < sys_palette_parm::kEntries ? colour : 0;
    value = colour_;
    if (screenID != 0) Event(UI_EVENT(S_REDISPLAY, 0));
}

int ColorSwatch::Event(const UI_EVENT& event) {
    const int code = Button::Event(event);
    if (event.type == S_INITIALIZE && displayObject) {
        relative.right = relative.left + 4 * displayObject->cellWidth - 1;
        relative.bottom = relative.top + 2 * displayObject->cellHeight / 3 - 1;
    }
    return code;
}

int ColorSwatch::DrawItem(const UI_EVENT& event, int code) {
    Button::DrawItem(event, code);
    if (!displayObject || screenID == 0) return code;
    Region inside = screenRegion;
    inside.Shrink(3);
    if (inside.right < inside.left || inside.bottom < inside.top) return code;
    UI_PALETTE fill{};
    fill.values[3] = 1;  // solid
    fill.values[4] = colour_;
    fill.values[5] = colour_;
    displayObject->Rectangle(screenID, inside, &fill, 0, true, false, &clip);
    return code;
}

// ---- "Colors" ---------------------------------------------------------------------------------------

ColorSettingsDialog::ColorSettingsDialog() : Dialog("Colors", DF_MODELESS) {
    components_[0] = Percentage("&Red");
    components_[1] = Percentage("&Green");
    components_[2] = Percentage("&Blue");

    auto* top = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
    top->Add(new (ToolkitHeap()) PushButton("&Quit", 0, uibClose));
    top->Add(new (ToolkitHeap())
                 PushButton("&Default", Member(this, &ColorSettingsDialog::OnDefault, 0), 0));
    sample_ = new (ToolkitHeap()) ColorSwatch(nullptr, 0);
    top->Add(sample_);
    Add(top);
    for (int i = 0; i < 3; ++i) {
        sliders_[i] = new (ToolkitHeap())
            ParmControl(components_[i].get(), Member(this, &ColorSettingsDialog::OnComponent, 0));
        Add(sliders_[i]);
    }
    group_ = new (ToolkitHeap()) GroupBox("Colors");
    for (int colour = 0; colour < kSwatches; ++colour) {
        // Eight to a row.
        const bool rowStart = colour > 0 && colour % kSwatchesPerRow == 0;
        swatches_[colour] = new (ToolkitHeap())
            ColorSwatch(new (ToolkitHeap()) SwatchAction(this, colour), colour, rowStart);
        group_->Add(swatches_[colour]);
    }
    Add(group_);
    Add(new (ToolkitHeap()) Label("Screen Element:", 0));
    elements_ = new (ToolkitHeap())
        UI_LIST_BOX(-22, 8, 1, Member(this, &ColorSettingsDialog::OnListChoice, 1), 0,
                    WOPT_SELECT_CURRENT | LOPT_VSCROLL);
    for (int e = 0; e < kElements; ++e)
        elements_->AddObject(new (ToolkitHeap())
                                 UiTextItem(Gui::GuiColourLabel(e), e, OPT_NO_LAYOUT));
    Add(elements_);
    ChooseElement(0);
}

ColorSettingsDialog::~ColorSettingsDialog() {
    // The controls still point at the percentages: they go first.
    for (ParmControl* slider : sliders_) {
        if (!slider) continue;
        Subtract(slider);
        delete slider;
    }
}

static_assert(ColorSettingsDialog::kElements == Gui::kColourSlots);

const char* ColorSettingsDialog::ElementName(int element) {
    return element >= 0 && element < kElements ? Gui::GuiColourLabel(element) : "";
}

ColorSwatch* ColorSettingsDialog::Swatch(int colour) const {
    return colour >= 0 && colour < kSwatches ? swatches_[colour] : nullptr;
}

ParmControl* ColorSettingsDialog::Slider(int component) const {
    return component >= 0 && component < 3 ? sliders_[component] : nullptr;
}

void ColorSettingsDialog::ChooseElement(int element) {
    if (element < 0 || element >= kElements) return;
    element_ = element;
    for (UI_OBJECT* item = elements_->First(); item; item = static_cast<UI_OBJECT*>(item->Next())) {
        if (item->userData != element) continue;
        if (elements_->Current() != item) elements_->MarkCurrent(item);
        item->SetSelected(true);
        elements_->ClearOtherSelections();
    }
    ShowColour(Psystem ? Psystem->gui_colors()->entry(element) : 0);
}

void ColorSettingsDialog::ShowColour(int colour) {
    if (colour < 0 || colour >= kSwatches) colour = 0;
    swatch_ = colour;
    group_->MarkCurrent(swatches_[colour]);
    sys_palette_parm::Entry entry{};
    if (Psystem) entry = Psystem->vga_palette()->entry(colour).value_or(entry);
    components_[0]->SetValueRaw(ColourPercent(entry.red));
    components_[1]->SetValueRaw(ColourPercent(entry.green));
    components_[2]->SetValueRaw(ColourPercent(entry.blue));
    for (ParmControl* slider : sliders_)
        if (slider->screenID != 0) slider->Event(UI_EVENT(msgUpdate, 0));
    sample_->SetColour(colour);
}

void ColorSettingsDialog::ChooseSwatch(int colour) {
    if (colour < 0 || colour >= kSwatches) return;
    if (guiObject)
        guiObject->SetGuiColour(element_, colour);
    else if (Psystem)
        Psystem->gui_colors()->set_entry(element_, static_cast<std::uint8_t>(colour));
    ShowColour(colour);
    Redisplay();
}

void ColorSettingsDialog::ComponentsChanged() {
    if (!Psystem) return;
    const sys_palette_parm::Entry entry{
        static_cast<std::uint8_t>(ColourComponent(components_[0]->StoredValue())),
        static_cast<std::uint8_t>(ColourComponent(components_[1]->StoredValue())),
        static_cast<std::uint8_t>(ColourComponent(components_[2]->StoredValue()))};
    Psystem->vga_palette()->set_entry(swatch_, entry);
    if (guiObject) guiObject->ApplyVgaPalette();
}

void ColorSettingsDialog::RestoreDefaults() {
    if (guiObject) {
        guiObject->ResetVgaPalette();
        guiObject->ResetGuiColours();
        guiObject->RequestUpdate();
    } else if (Psystem) {
        Psystem->vga_palette()->reset();
        Psystem->gui_colors()->reset();
    }
    ChooseElement(element_);
    Redisplay();
}

int ColorSettingsDialog::OnListChoice() {
    const UI_OBJECT* item = elements_->Current();
    const auto* text = dynamic_cast<const UiTextItem*>(item);
    if (!text) return 0;
    ChooseElement(text->userData);
    return 1;
}

int ColorSettingsDialog::OnComponent() {
    ComponentsChanged();
    return 1;
}

int ColorSettingsDialog::OnDefault() {
    RestoreDefaults();
    return 1;
}

void ColorSettingsDialog::Redisplay() {
    if (guiObject) guiObject->RedisplayAll();
}

ColorSettingsDialog* PutUpColorSettings() {
    auto* dialog = new (ToolkitHeap()) ColorSettingsDialog;
    if (guiObject) guiObject->PutUp(dialog);
    return dialog;
}

// ---- "Auto Program Delay" and "Customize..." ------------------------------------------------------

Dialog* PutUpAutoProgramDelay() {
    auto* dialog = new (ToolkitHeap()) Dialog(static_cast<const char*>(nullptr), DF_MODELESS);
    auto* row = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
    if (Psystem) row->Add(new (ToolkitHeap()) ParmControl(Psystem->autoprogram_delay()));
    dialog->Add(row);
    dialog->Add(new (ToolkitHeap()) PushButton("Ok", 1, uibDefault | uibClose));
    if (guiObject) guiObject->PutUp(dialog);
    return dialog;
}

int ShowColorSettings() {
    PutUpColorSettings();
    return 1;
}

int ShowAutoProgramDelay() {
    PutUpAutoProgramDelay();
    return 1;
}

int ShowCustomizeMenus() { return CustomizeMenusCommand(); }

int FontSizeChanged() {
    AskOk("System Font Size Changed",
          "You must restart Corvane for the new font size selection to take effect");
    return 1;
}

Dialog* MakeCustomizeDialog() {
    auto* dialog = new (ToolkitHeap()) Dialog("Customize...", DF_KEEP);
    auto* row = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
    if (Psystem) row->Add(new (ToolkitHeap()) ParmControl(Psystem->font_size(), &FontSizeChanged));
    dialog->Add(row);
    dialog->Add(new (ToolkitHeap()) PushButton("Customize Menus", &ShowCustomizeMenus));
    dialog->Add(new (ToolkitHeap()) PushButton("Auto Program Delay", &ShowAutoProgramDelay));
    dialog->Add(new (ToolkitHeap()) PushButton("Color Settings", &ShowColorSettings));
    auto* quit = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
    quit->Add(new (ToolkitHeap()) PushButton("&Quit", 0, uibClose));
    dialog->Add(quit);
    return dialog;
}

int ShowCustomizeDialog() {
    Dialog* dialog = MakeCustomizeDialog();
    dialog->Show();
    if (guiObject && guiObject->IsShown(dialog)) {
        // Shown from the gui's own fiber, which cannot wait: the window manager deletes it.
        dialog->SetStatusFlags(DF_DELETE, 0);
    } else {
        delete dialog;
    }
    PrintTextStop();
    return 1;
}
