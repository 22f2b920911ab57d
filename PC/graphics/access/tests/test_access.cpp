// Operator access driven headless: the checks and questions run in a fiber of the core, the
// operator's typing and clicks are injected as key and pointer events into the real dialogs, and
// the message boxes are answered by a script. The three exports are called from a plug-in
// loaded into this program, and the "Access Control" window is compared with a golden picture
// (golden/access_control.png; regenerate with QUILL_UPDATE_GOLDEN=1).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/automation/accessexports.h"
#include "PC/graphics/access/access.h"
#include "PC/graphics/access/accesscontrol.h"
#include "PC/graphics/access/passworddialogs.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "System/servicetrace.h"

using namespace opaccess;

namespace {

constexpr char kEngineerPassword[] = "Granite1";
constexpr char kTechnicianPassword[] = "tulip";
constexpr char kServicePassword[] = "svc42";

// ---- Scripted message boxes --------------------------------------------------------------------

struct Asked {
    MessageBoxKind kind;
    std::string title;
    std::string text;
};

// Records every box; questions take their answers in order (a button index for the button
// boxes, else true or false).
class Script {
public:
    Script() {
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) { return Answer(r); });
    }
    ~Script() { SetMessageBoxAnswerHook({}); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    void Then(int answer) { answers.push_back(answer); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const Asked& a : asked) out.push_back(a.title + ": " + a.text);
        return out;
    }

    std::deque<int> answers;
    std::vector<Asked> asked;

private:
    bool Answer(const MessageBoxRequest& r) {
        asked.push_back({r.kind, r.title, r.text});
        if (r.kind == MessageBoxKind::Say || r.kind == MessageBoxKind::Message) return true;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected box: " << r.title << " / " << r.text;
            return false;
        }
        const int answer = answers.front();
        answers.pop_front();
        if (r.kind == MessageBoxKind::Buttons && r.button) *r.button = answer;
        return answer != 0;
    }
};

// ---- The fixture -------------------------------------------------------------------------------

class AccessTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        system_plist::SetPasswordHashRounds(50);
        list_ = std::make_unique<system_plist>();
        list_->InitParms();
        Psystem = list_.get();
        list_->SetPassword(list_->administrator_password(), kEngineerPassword);
        list_->SetPassword(list_->technician_password(), kTechnicianPassword);
        list_->SetPassword(list_->service_password(), kServicePassword);
        SetServiceAccess(false);
    }
    void TearDown() override {
        SetServiceAccess(false);
        Psystem = nullptr;
        list_.reset();
    }

    void Access(bool passwordsOn, int level) {
        list_->administrator_password_on()->SetLong(passwordsOn ? 1 : 0);
        list_->password_level()->SetLong(level);
    }
    int StoredLevel() { return list_->password_level()->AsLong(); }
    bool StoredPasswordsOn() { return list_->administrator_password_on()->AsLong() != 0; }

    // Runs the call in a fiber of the core; the body plays the operator while it waits.
    void WithCall(const std::function<bool()>& call, const std::function<void()>& body) {
        Run([&] {
            BecomeGuiFiber();
            finished = false;
            tkt::Task task{[&] {
                answer = call();
                finished = true;
            }};
            task.Start();
            Pump();
            body();
            EXPECT_TRUE(PumpUntil([&] { return finished; })) << "the call did not return";
        });
    }

    template <class D>
    D* Await() {
        PumpUntil([&] { return Front<D>() != nullptr || finished; });
        D* d = Front<D>();
        EXPECT_NE(d, nullptr) << "no dialog came up";
        return d;
    }

    static PushButton* Button(UI_WINDOW* window, const char* text) {
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            if (auto* b = dynamic_cast<PushButton*>(o);
                b && b->Text() && std::strcmp(b->Text(), text) == 0)
                return b;
            if (auto* w = dynamic_cast<UI_WINDOW*>(o))
                if (PushButton* inner = Button(w, text)) return inner;
        }
        return nullptr;
    }
    void Press(UI_WINDOW* window, const char* text) {
        PushButton* b = Button(window, text);
        ASSERT_NE(b, nullptr) << "no button " << text;
        Click(b);
        Pump();
    }
    void ClickAndPump(UI_OBJECT* object) {
        Click(object);
        Pump();
    }
    void Type(EditField* field, const char* text) {
        ClickAndPump(field);
        for (const char* p = text; *p; ++p) Post(tkt::Char(*p));
        Pump();
    }
    // Types into the prompt in front and presses the button.
    void Answer(const char* typed, const char* button = "&Ok") {
        PasswordPrompt* prompt = Await<PasswordPrompt>();
        if (!prompt) return;
        if (typed) Type(prompt->Field(), typed);
        Press(prompt, button);
        PumpUntil([&] { return Front<PasswordPrompt>() != prompt; });
    }
    // Pumps until the call returns, counting the password prompts that came up meanwhile.
    int PromptsUntilFinished() {
        int prompts = 0;
        PumpUntil([&] {
            if (Front<PasswordPrompt>()) {
                ++prompts;
                Press(Front<PasswordPrompt>(), "&Cancel");
            }
            return finished;
        });
        return prompts;
    }

    std::unique_ptr<system_plist> list_;
    bool finished = false;
    bool answer = false;
};

// ---- Comparing passwords -----------------------------------------------------------------------

TEST_F(AccessTest, PasswordsCompareWithoutLetterCaseAndAnEmptyOneMatchesOnlyEmpty) {
    struct Case {
        const char* stored;
        const char* typed;
        bool match;
    };
    const Case cases[] = {
        {"Granite1", "Granite1", true},
        {"Granite1", "GRANITE1", true},
        {"Granite1", "granite1", true},
        {"Granite1", "Granite", false},
        {"Granite1", "", false},
        {"", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        list_->SetPassword(list_->technician_password(), c.stored);
        EXPECT_EQ(PasswordMatches(c.typed, list_->technician_password()), c.match)
            << c.stored << " / " << c.typed;
    }
    Psystem = nullptr;
    EXPECT_FALSE(PasswordMatches("", list_->technician_password()));
}

// ---- CheckAdminPassword ------------------------------------------------------------------------

TEST_F(AccessTest, CheckAdminPasswordAsksOnlyBelowEngineerWithPasswordsOn) {
    struct Case {
        bool passwordsOn;
        int level;
        int prompts;  // each prompt is cancelled
        bool result;
    };
    const Case cases[] = {
        {false, kOperator, 0, true},   {false, kTechnician, 0, true}, {true, kEngineer, 0, true},
        {true, kTechnician, 1, false}, {true, kOperator, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.passwordsOn) + " level " + std::to_string(c.level));
        Access(c.passwordsOn, c.level);
        Script script;
        int prompts = -1;
        WithCall([] { return CheckAdminPassword(); }, [&] { prompts = PromptsUntilFinished(); });
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(answer, c.result);
        EXPECT_TRUE(script.asked.empty());
    }
}

TEST_F(AccessTest, AWrongPasswordAsksAgainAfterSayingSoAndTheEngineerPasswordPasses) {
    Access(true, kTechnician);
    Script script;
    std::string title;
    WithCall([] { return CheckAdminPassword(); },
             [&] {
                 PasswordPrompt* prompt = Await<PasswordPrompt>();
                 ASSERT_NE(prompt, nullptr);
                 title = prompt->GetTitle();
                 EXPECT_TRUE(Drew("Enter Engineer password:"));
                 Answer("granite");
                 EXPECT_EQ(script.Texts(),
                           (std::vector<std::string>{"Error: Password does not match"}));
                 // Typed in another letter case, and the field takes no more than 8 characters.
                 Answer("GRANITE1xyz");
             });
    EXPECT_EQ(title, "Engineer Password");
    EXPECT_TRUE(answer);
    EXPECT_EQ(script.asked.size(), 1u);
}

TEST_F(AccessTest, OnlyTheEitherQuestionTakesTheTechnicianPassword) {
    Access(true, kOperator);
    Script script;
    std::string title;
    WithCall([] { return opaccess::AdminPasswordQuery(1); },
             [&] {
                 title = Await<PasswordPrompt>()->GetTitle();
                 Answer(kTechnicianPassword);
             });
    EXPECT_EQ(title, "Engineer or Technician Password");
    EXPECT_TRUE(answer);

    WithCall([] { return opaccess::AdminPasswordQuery(0); },
             [&] {
                 Answer(kTechnicianPassword);
                 Answer(nullptr, "&Cancel");
             });
    EXPECT_FALSE(answer);
    EXPECT_EQ(script.Texts(), (std::vector<std::string>{"Error: Password does not match"}));
}

// ---- Service access ----------------------------------------------------------------------------

TEST_F(AccessTest, ServiceAccessIsOpenWithoutAServicePasswordAndOtherwiseNeedsIt) {
    EXPECT_FALSE(ServiceAccessOn());
    list_->SetPassword(list_->service_password(), "");
    EXPECT_TRUE(ServiceAccessOn());
    EXPECT_FALSE(GetServiceAccess());
    list_->SetPassword(list_->service_password(), kServicePassword);

    tkt::DebugLog log;
    Script script;
    WithCall([] { return opaccess::ServicePasswordQuery(); },
             [&] {
                 auto* d = Await<PasswordDialog>();
                 ASSERT_NE(d, nullptr);
                 EXPECT_STREQ(d->GetTitle(), "Service Access");
                 Type(d->Field(), "svc4");
                 Press(d, "&Ok");
                 PumpUntil([&] { return !script.asked.empty(); });
                 EXPECT_EQ(script.Texts(),
                           (std::vector<std::string>{"Error: Password is incorrect"}));
                 EXPECT_STREQ(d->Field()->Text(), "");  // emptied for the next try
                 Type(d->Field(), "SVC42");
                 Press(d, "&Ok");
             });
    EXPECT_TRUE(answer);
    EXPECT_FALSE(GetServiceAccess());  // the question alone turns nothing on

    // The toggle: on with the password, off after the question.
    WithCall(
        [] {
            ToggleServiceAccess();
            return GetServiceAccess();
        },
        [&] {
            auto* d = Await<PasswordDialog>();
            ASSERT_NE(d, nullptr);
            Type(d->Field(), kServicePassword);
            Press(d, "&Ok");
        });
    EXPECT_TRUE(answer);
    EXPECT_TRUE(ServiceAccessOn());
    script.Then(0);
    WithCall(
        [] {
            ToggleServiceAccess();
            return GetServiceAccess();
        },
        [] {});
    EXPECT_TRUE(answer);
    script.Then(1);
    WithCall(
        [] {
            ToggleServiceAccess();
            return GetServiceAccess();
        },
        [] {});
    EXPECT_FALSE(answer);
    EXPECT_EQ(script.asked.back().text, "Turn off service access?");
    EXPECT_EQ(script.asked.back().title, "Service Access");

    // The changes are logged; what was typed is not.
    EXPECT_NE(log.Text().find("service access turned on"), std::string::npos);
    EXPECT_NE(log.Text().find("service access turned off"), std::string::npos);
    for (const char* secret : {"svc4", "SVC42", kServicePassword})
        EXPECT_EQ(log.Text().find(secret), std::string::npos);
}

TEST_F(AccessTest, TheShellSeesTheStateAndAVerifierButNoPasswordText) {
    Access(true, kTechnician);
    const AccessState state = CurrentAccess();
    EXPECT_TRUE(state.passwordsOn);
    EXPECT_EQ(state.level, kTechnician);
    EXPECT_FALSE(state.serviceAccess);
    EXPECT_TRUE(VerifyAccessPassword(AccessPassword::Engineer, "granite1"));
    EXPECT_FALSE(VerifyAccessPassword(AccessPassword::Engineer, kTechnicianPassword));
    EXPECT_TRUE(VerifyAccessPassword(AccessPassword::Technician, kTechnicianPassword));
    EXPECT_FALSE(VerifyAccessPassword(AccessPassword::Service, "nope"));
    EXPECT_FALSE(GetServiceAccess());
    EXPECT_TRUE(VerifyAccessPassword(AccessPassword::Service, kServicePassword));
    EXPECT_TRUE(GetServiceAccess());
    EXPECT_FALSE(SetPasswordLevel(3));
    EXPECT_FALSE(SetPasswordLevel(-1));
    EXPECT_EQ(StoredLevel(), kTechnician);
    EXPECT_TRUE(SetPasswordLevel(kOperator));
    EXPECT_EQ(StoredLevel(), kOperator);
}

// ---- The "Access Control" window ---------------------------------------------------------------

class AccessControlTest : public AccessTest {
protected:
    // Opens the window from a fiber; the body plays the operator; Cancel when it is still up.
    void WithWindow(const std::function<void(AccessControlDialog*)>& body) {
        WithCall([] { return opaccess::AdminPasswordControl(); },
                 [&] {
                     AccessControlDialog* d = Await<AccessControlDialog>();
                     ASSERT_NE(d, nullptr);
                     body(d);
                     if (Front<AccessControlDialog>() == d) Press(d, "&Cancel");
                 });
        EXPECT_TRUE(answer);
    }
    static std::vector<bool> Marks(AccessControlDialog* d) {
        return {d->LevelButton(0)->IsSelected(), d->LevelButton(1)->IsSelected(),
                d->LevelButton(2)->IsSelected()};
    }
};

TEST_F(AccessControlTest, RaisingTheLevelAsksAndLoweringFromEngineerDoesNot) {
    struct Case {
        int from;
        int to;
        const char* typed;  // null: no question expected; "" cancels
        int chosen;
        int stored;  // after Ok
    };
    const Case cases[] = {
        {kOperator, kTechnician, kTechnicianPassword, kTechnician, kTechnician},
        {kOperator, kTechnician, "", kOperator, kOperator},
        {kEngineer, kTechnician, nullptr, kTechnician, kTechnician},
        {kEngineer, kOperator, nullptr, kOperator, kOperator},
        {kTechnician, kOperator, nullptr, kOperator, kOperator},
        {kTechnician, kEngineer, kEngineerPassword, kEngineer, kEngineer},
        {kOperator, kEngineer, "", kOperator, kOperator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Access(true, c.from);
        Script script;
        int prompts = 0;
        WithWindow([&](AccessControlDialog* d) {
            EXPECT_EQ(Marks(d)[static_cast<std::size_t>(c.from)], true);
            ClickAndPump(d->LevelButton(c.to));
            if (c.typed) {
                PasswordPrompt* prompt = Await<PasswordPrompt>();
                prompts += prompt != nullptr;
                if (*c.typed)
                    Answer(c.typed);
                else
                    Answer(nullptr, "&Cancel");
            }
            PumpUntil([&] { return Front<AccessControlDialog>() == d; });
            Pump();
            EXPECT_EQ(Front<PasswordPrompt>(), nullptr);
            EXPECT_EQ(d->ChosenLevel(), c.chosen);
            std::vector<bool> marks(3, false);
            marks[static_cast<std::size_t>(c.chosen)] = true;
            EXPECT_EQ(Marks(d), marks);
            Press(d, "&Ok");
        });
        EXPECT_EQ(prompts, c.typed ? 1 : 0);
        EXPECT_EQ(StoredLevel(), c.stored);
        EXPECT_TRUE(script.asked.empty());
    }
}

TEST_F(AccessControlTest, CancelKeepsTheTogglesButNotTheLevel) {
    Access(true, kEngineer);
    tkt::DebugLog log;
    Script script;
    script.Then(1);  // "Passwords are turned OFF."
    WithWindow([&](AccessControlDialog* d) {
        ClickAndPump(d->LevelButton(kOperator));
        EXPECT_EQ(d->ChosenLevel(), kOperator);
        Press(d, "Turn off &Passwords");
        Answer(kEngineerPassword);
        PumpUntil([&] { return script.answers.empty(); });
        Pump();
        EXPECT_EQ(script.Texts(),
                  (std::vector<std::string>{"Access Control: Passwords are turned OFF."}));
        EXPECT_FALSE(StoredPasswordsOn());
        EXPECT_STREQ(d->PasswordsButton()->Text(), "Turn on &Passwords");
        EXPECT_EQ(Marks(d), (std::vector<bool>{false, false, false}));
        Press(d, "&Cancel");
    });
    EXPECT_FALSE(StoredPasswordsOn());
    EXPECT_EQ(StoredLevel(), kEngineer);
    EXPECT_NE(log.Text().find("passwords turned off"), std::string::npos);
    EXPECT_EQ(log.Text().find(kEngineerPassword), std::string::npos);
}

TEST_F(AccessControlTest, ARefusedPasswordLeavesThePasswordsSwitchAlone) {
    Access(false, kEngineer);
    Script script;
    WithWindow([&](AccessControlDialog* d) {
        Press(d, "Turn on &Passwords");
        Answer(nullptr, "&Cancel");
        Pump();
        EXPECT_STREQ(d->PasswordsButton()->Text(), "Turn on &Passwords");
    });
    EXPECT_FALSE(StoredPasswordsOn());
    EXPECT_TRUE(script.asked.empty());
}

TEST_F(AccessControlTest, ServiceAccessButtonTogglesWithThePasswordAndSaysSo) {
    Access(false, kEngineer);
    Script script;
    script.Then(1);  // "Service Access is turned ON."
    WithWindow([&](AccessControlDialog* d) {
        EXPECT_STREQ(d->ServiceButton()->Text(), "Turn on &Service Access");
        Press(d, "Turn on &Service Access");
        auto* p = Await<PasswordDialog>();
        ASSERT_NE(p, nullptr);
        Type(p->Field(), kServicePassword);
        Press(p, "&Ok");
        PumpUntil([&] { return script.answers.empty(); });
        Pump();
        EXPECT_STREQ(d->ServiceButton()->Text(), "Turn off &Service Access");
    });
    EXPECT_TRUE(GetServiceAccess());
    EXPECT_EQ(script.Texts(),
              (std::vector<std::string>{"Service Access: Service Access is turned ON."}));
}

TEST_F(AccessControlTest, ChangePasswordsRefusesAWrongOldOneAndStoresTheNewOneHashed) {
    Access(true, kEngineer);
    Script script;
    script.Then(1);  // "Change Technician Password"
    script.Then(1);  // "The Technician password has been changed."
    script.Then(2);  // "Done"
    WithWindow([&](AccessControlDialog* d) {
        Press(d, "&Change Passwords");
        Answer(kEngineerPassword);
        auto* c = Await<ChangePasswordDialog>();
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->GetTitle(), "Change Technician Password");
        Type(c->OldField(), "rose");
        Type(c->NewField(), "Orchid");
        Type(c->ConfirmField(), "ORCHID");
        Press(c, "&Ok");
        PumpUntil([&] { return script.asked.size() >= 2; });
        // The dialog stays with what was typed; the old password is typed again.
        EXPECT_STREQ(c->OldField()->Text(), "rose");
        WipeField(c->OldField());
        Type(c->OldField(), kTechnicianPassword);
        Type(c->ConfirmField(), "x");  // "ORCHIDx" no longer matches "Orchid"
        Press(c, "&Ok");
        PumpUntil([&] { return script.asked.size() >= 3; });
        WipeField(c->ConfirmField());
        Type(c->ConfirmField(), "orchid");
        Press(c, "&Ok");
        PumpUntil([&] { return script.answers.empty(); });
        Pump();
    });
    EXPECT_EQ(script.Texts(), (std::vector<std::string>{
                                  "Change Passwords: ",
                                  "Error: The old password you entered is incorrect",
                                  "Error: The new passwords do not match",
                                  "Change Password: The Technician password has been changed.",
                                  "Change Passwords: ",
                              }));
    EXPECT_TRUE(PasswordMatches("orchid", list_->technician_password()));
    EXPECT_FALSE(PasswordMatches(kTechnicianPassword, list_->technician_password()));
    EXPECT_EQ(std::string(list_->technician_password()->GetText()).rfind("$q6$", 0), 0u);
    EXPECT_TRUE(PasswordMatches(kEngineerPassword, list_->administrator_password()));
}

// ---- The exports seen from a plug-in -----------------------------------------------------------

class Plugin {
public:
    static Plugin& Get() {
        static Plugin plugin;
        return plugin;
    }
    void* handle = nullptr;
    int (*query)(int) = nullptr;
    int (*control)() = nullptr;
    int (*service)() = nullptr;
    void* (*lookup)(const char*) = nullptr;

private:
    Plugin() {
        handle = ::dlopen(ACCESSPLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        query = reinterpret_cast<int (*)(int)>(::dlsym(handle, "AccessPluginQuery"));
        control = reinterpret_cast<int (*)()>(::dlsym(handle, "AccessPluginControl"));
        service = reinterpret_cast<int (*)()>(::dlsym(handle, "AccessPluginService"));
        lookup = reinterpret_cast<void* (*)(const char*)>(::dlsym(handle, "AccessPluginLookup"));
    }
};

TEST_F(AccessTest, APlugInReachesTheThreeExportsAndCannotSetServiceAccess) {
    Plugin& p = Plugin::Get();
    ASSERT_NE(p.handle, nullptr) << ::dlerror();
    ASSERT_TRUE(p.query && p.control && p.service && p.lookup);
    EXPECT_EQ(p.lookup("AdminPasswordQuery"), reinterpret_cast<void*>(&::AdminPasswordQuery));
    EXPECT_EQ(p.lookup("_ZN8opaccess16SetServiceAccessEb"), nullptr);
    EXPECT_EQ(p.lookup("SetServiceAccess"), nullptr);

    Access(true, kOperator);
    ClearServiceTrace();
    WithCall([&] { return p.query(1) == 1; }, [&] { Answer(kTechnicianPassword); });
    EXPECT_TRUE(answer);
    WithCall([&] { return p.query(0) == 1; }, [&] { Answer(nullptr, "&Cancel"); });
    EXPECT_FALSE(answer);
    WithCall([&] { return p.control() == 1; },
             [&] {
                 auto* d = Await<AccessControlDialog>();
                 ASSERT_NE(d, nullptr);
                 Press(d, "&Cancel");
             });
    EXPECT_TRUE(answer);
    WithCall([&] { return p.service() == 1; },
             [&] {
                 auto* d = Await<PasswordDialog>();
                 ASSERT_NE(d, nullptr);
                 Type(d->Field(), kServicePassword);
                 Press(d, "&Ok");
             });
    EXPECT_TRUE(answer);
    EXPECT_FALSE(GetServiceAccess());
    const std::vector<std::string> trace = ServiceTrace();
    const std::vector<std::string> expected = {"AdminPasswordQuery", "AdminPasswordQuery",
                                               "AdminPasswordControl", "ServicePasswordQuery"};
    std::vector<std::string> exports;
    for (const std::string& name : trace)
        if (name.find("Password") != std::string::npos) exports.push_back(name);
    EXPECT_EQ(exports, expected);
    // The cancelled question put the mode's menu bar back.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "NormalMenuBar"), trace.end());
}

// ---- Screenshot --------------------------------------------------------------------------------

TEST(AccessControlScreenshot, MatchesTheGolden) {
    const std::string name = "access_control";
    system_plist::SetPasswordHashRounds(50);
    auto list = std::make_unique<system_plist>();
    list->InitParms();
    Psystem = list.get();
    list->administrator_password_on()->SetLong(1);
    list->password_level()->SetLong(kTechnician);
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    auto* d = new (ToolkitHeap()) AccessControlDialog();
    d->FocusFirst();
    kit.gui->PutUp(d);
    kit.Redisplay();
    const QImage render = kit.Image();
    kit.gui->TakeDown(d);
    delete d;
    Psystem = nullptr;
    ASSERT_EQ(render.size(), QSize(640, 480));

    EXPECT_TRUE(tkt::MatchesScreenGolden(render, ACCESS_GOLDEN_DIR, ACCESS_OUTPUT_DIR, name));
}

}  // namespace
