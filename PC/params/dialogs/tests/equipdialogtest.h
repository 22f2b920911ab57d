// The fixture of the equipment, scanner and profile dialog tests: a scratch instrument directory
// (c:\equip the equipment directory and the masters, c:\par the user profiles and rs232.par),
// the system and equipment lists, the services the dialogs call recorded, every box recorded
// and answered from a script, and the dialogs driven by toolkit events on a headless gui.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PC/params/controls/parmcontrol.h"
#include "PC/params/controls/parmfields.h"
#include "PC/params/dialogs/equipservices.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scanner.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/panelstate.h"
#include "System/tests/instrumentroot.h"

namespace opaccess {
void SetServiceAccess(bool on);
}

namespace equipdlgtest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Box {
    MessageBoxKind kind;
    std::string title;
    std::string text;
    int maxLength = 0;
};

// The services the dialogs called, in order.
inline std::vector<std::string>& ServiceCalls() {
    static std::vector<std::string> calls;
    return calls;
}

class EquipDialogTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        instrument_.emplace("equipdlg_test");
        root_ = instrument_->Path();
        fs::create_directories(root_ / "par");
        fs::create_directories(root_ / "equip");
        parmlist::SetMainParameterPathSource([] { return "c:\\par"; });
        system_plist::SetPasswordHashRounds(50);
        system_ = std::make_unique<system_plist>();
        system_->Init();
        Psystem = system_.get();
        Psystem->main_parameter_path()->SetText("c:\\par");
        Psystem->equipment_parameter_path()->SetText("c:\\equip");
        Psystem->equipment_file()->SetText("");
        opaccess::SetServiceAccess(false);
        Pequip = new equip_plist();
        Pequip->Init();
        previousStorage_ = SetPanelStateStorage(nullptr);
        InstallPanelStateFiles();
        ServiceCalls().clear();
        EquipDialogHooks hooks;
        hooks.goRealTime = [] { ServiceCalls().push_back("GoRealTime"); };
        hooks.markDeviceRebuild = [] { ServiceCalls().push_back("MarkRebuild"); };
        hooks.saveSystemPar = [] { ServiceCalls().push_back("SaveSystemPar"); };
        hooks.operatorPresent = [] { return true; };
        SetEquipDialogHooks(hooks);
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) { return Answer(r); });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        SetEquipDialogHooks(EquipDialogHooks{});
        SetProfileServiceHooks(ProfileServiceHooks{});
        ReleaseProfile();
        delete GetDataContext();
        SetPanelStateStorage(std::move(previousStorage_));
        delete Pequip;
        Pequip = nullptr;
        opaccess::SetServiceAccess(false);
        Psystem = nullptr;
        system_.reset();
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }

    // ---- Boxes ----
    // Questions take the next scripted answer (their default when none is left); a text entry
    // takes the next scripted text and is confirmed.
    bool Answer(const MessageBoxRequest& r) {
        boxes.push_back({r.kind, r.title, r.text, r.maxLength});
        if (r.kind == MessageBoxKind::StringEntry && r.entry) {
            if (entries.empty()) return false;
            *r.entry = entries.front();
            entries.pop_front();
            return true;
        }
        if (answers.empty()) return r.defaultAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool Said(const std::string& title, const std::string& text) const {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const Box& b) { return b.title == title && b.text == text; });
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const Box& b : boxes)
            if (b.title == "Error") out.push_back(b.text);
        return out;
    }

    // ---- Files ----
    fs::path Equip(const std::string& file) const { return root_ / "equip" / file; }
    fs::path Par(const std::string& file) const { return root_ / "par" / file; }
    // An equipment file with this description and configuration.
    void PutEquip(const std::string& name, const char* description, int microscope,
                  int controller = controllerVARE, const char* scanner = "") {
        equip_plist list;
        list.Init();
        list.microscope()->set_value(microscope);
        list.controller()->set_value(controller);
        list.description()->SetText(description);
        list.scanner_file()->SetText(scanner);
        ASSERT_EQ(list.Save(name.c_str()), 0) << name;
    }
    void PutScanner(const std::string& name, int type, const char* serial = "") {
        scanner_plist list;
        list.Init();
        list.scanner_type()->SetLong(type);
        list.serial_number()->SetText(serial);
        ASSERT_EQ(list.Save(name.c_str()), 0) << name;
    }
    std::vector<std::string> EquipFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root_ / "equip"))
            if (e.path().extension() == ".eqp") out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // ---- Driving ----
    // Runs `command` in a fiber of its own (as a menu entry or button does) while `body` drives
    // the dialogs; afterwards every dialog still up is cancelled and the command awaited.
    template <class R>
    void Drive(const std::function<R()>& command, const std::function<void()>& body,
               std::optional<R>* result = nullptr) {
        Run([&] {
            BecomeGuiFiber();
            bool finished = false;
            tkt::Task task{[&] {
                R r = command();
                if (result) *result = r;
                finished = true;
            }};
            task.Start();
            body();
            for (int i = 0; i < 10 && !finished; ++i) {
                if (auto* d = Front<Dialog>()) {
                    if (PushButton* cancel = FindButton(d, "&Cancel")) {
                        Click(cancel);
                    } else {
                        gui->TakeDownLater(d);
                    }
                }
                PumpUntil([&] { return finished; }, 50);
            }
            EXPECT_TRUE(finished);
        });
    }

    static PushButton* FindButton(UI_WINDOW* window, const char* text) {
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            if (auto* b = dynamic_cast<PushButton*>(o);
                b && b->Text() && !std::strcmp(b->Text(), text))
                return b;
            if (auto* w = dynamic_cast<UI_WINDOW*>(o))
                if (PushButton* b = FindButton(w, text)) return b;
        }
        return nullptr;
    }
    static std::vector<std::string> AllButtonTexts(UI_WINDOW* window) {
        std::vector<std::string> out;
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            if (auto* b = dynamic_cast<PushButton*>(o)) out.push_back(b->Text() ? b->Text() : "");
            if (auto* w = dynamic_cast<UI_WINDOW*>(o)) {
                const auto inner = AllButtonTexts(w);
                out.insert(out.end(), inner.begin(), inner.end());
            }
        }
        return out;
    }
    void ClickButton(UI_WINDOW* window, const char* text) {
        PushButton* b = FindButton(window, text);
        ASSERT_NE(b, nullptr) << text;
        Click(b);
        Pump();
    }
    static std::vector<std::string> ListTexts(UI_LIST_BOX* list) {
        std::vector<std::string> out;
        for (UI_OBJECT* o = list->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            out.push_back(static_cast<const char*>(o->Information(I_GET_TEXT, nullptr, 0)));
        return out;
    }
    // The user data of the list's selected item (-1 with none).
    static int SelectedIndex(UI_LIST_BOX* list) {
        UI_OBJECT* item = GroupBox::SelectedChild(list);
        return item ? item->UserData() : -1;
    }
    // Moves the selection with the arrow keys to the item of that user data.
    void SelectItem(UI_LIST_BOX* list, int index) {
        for (int i = 0; i < 200 && SelectedIndex(list) != index; ++i) {
            const int at = SelectedIndex(list);
            list->Event(tkt::Key(at < index ? tkt::kDown : tkt::kUp));
            Pump(1);
        }
        ASSERT_EQ(SelectedIndex(list), index);
    }
    // Chooses an item of a parameter control's selector, as the operator does.
    void Choose(UI_WINDOW* window, const char* label, const char* item) {
        ParmControl* control = ControlOf(window, label);
        ASSERT_NE(control, nullptr) << label;
        auto* selector = dynamic_cast<ParmSelector*>(control->ValueField());
        ASSERT_NE(selector, nullptr) << label;
        selector->Event(tkt::Key(tkt::kSpace));
        Pump();
        ASSERT_NE(selector->Menu(), nullptr) << label;
        UI_OBJECT* entry = selector->FindItemText(item);
        ASSERT_NE(entry, nullptr) << label << ": " << item;
        entry->UserFunction(UI_EVENT(L_SELECT, 0), L_SELECT);
        Pump(6);
    }
    static ParmControl* ControlOf(UI_WINDOW* window, const char* label) {
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            if (auto* c = dynamic_cast<ParmControl*>(o)) {
                if (c->Parameter() && !std::strcmp(c->Parameter()->Label(), label)) return c;
            } else if (auto* w = dynamic_cast<UI_WINDOW*>(o)) {
                if (ParmControl* c = ControlOf(w, label)) return c;
            }
        }
        return nullptr;
    }

    std::vector<Box> boxes;
    std::deque<bool> answers;
    std::deque<std::string> entries;
    std::optional<ScopedInstrumentRoot> instrument_;
    fs::path root_;
    std::unique_ptr<system_plist> system_;
    std::unique_ptr<PanelStateStorage> previousStorage_;
};

}  // namespace equipdlgtest
