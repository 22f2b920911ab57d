// The named-set list dialog driven headless: a provider over an in-memory settings file, the
// dialog run modally from a fiber, the operator's clicks injected as pointer events and the
// question boxes answered by a script. The file is checked byte for byte after each change.
// One offscreen screenshot of the dialog is kept for review (golden/namedset_dialog.png;
// regenerate with QUILL_UPDATE_GOLDEN=1).
#include "PC/params/controls/namedsetdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/params/instrfile.h"
#include "PC/params/instrhandle.h"
#include "PC/params/sectionserializer.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

namespace {

// ---- A provider over an in-memory settings file ------------------------------------------------

class ProfileSet : public NamedSet {
public:
    explicit ProfileSet(const char* name) {
        root.SetValue(name);
        root.Children()->Append(&lines);
    }
    SectionItem* Root() override { return &root; }
    SectionString root{"Profile", siSection | siUnique | siKeyed};
    SectionInt lines{"Lines", siUnique};
};

class ProfileProvider : public NamedSetProvider {
public:
    explicit ProfileProvider(const char* text, const char* current = "")
        : text_(text),
          handle_(InstrMemoryText{text_.c_str(), text_.size()}),
          serializer_(&handle_),
          current_(current) {
        handle_.SetHeader(nullptr);
        EXPECT_TRUE(handle_.Read());
    }

    const char* KindName() override { return "Profile"; }
    SectionSerializer* Serializer() override { return &serializer_; }
    const char* SectionName() override { return "Profile"; }
    NamedSet* MakeSet(const char* name) override {
        made.push_back(name);
        return new ProfileSet(name);
    }
    bool EditSet(NamedSet* set) override {
        auto* profile = static_cast<ProfileSet*>(set);
        edited.push_back(std::string(profile->root.Value()) + ":" + profile->lines.Value());
        return editor ? editor(profile) : false;
    }
    const char* CurrentName() override { return current_.c_str(); }
    void Select(const char* name) override { selected.push_back(name); }

    // The file as it would be written.
    std::string File() const {
        InstrTextBuffer out;
        handle_.Root()->Write(out, 0);
        out.Append("\r\n");
        return out.Text();
    }

    std::function<bool(ProfileSet*)> editor;
    std::vector<std::string> made;
    std::vector<std::string> edited;
    std::vector<std::string> selected;

private:
    std::string text_;
    InstrHandle handle_;
    SectionSerializer serializer_;
    std::string current_;
};

// beta, Alpha and alpha in file order, each with its line count.
constexpr char kThreeSets[] =
    "Profile = beta\r\n{\r\n\tLines = 2\r\n}\r\n"
    "Profile = Alpha\r\n{\r\n\tLines = 1\r\n}\r\n"
    "Profile = alpha\r\n{\r\n\tLines = 3\r\n}\r\n";
// The same as the provider writes it back.
constexpr char kThreeSetsWritten[] =
    "\r\nProfile = beta\r\n{\r\n\tLines = 2\r\n}"
    "\r\nProfile = Alpha\r\n{\r\n\tLines = 1\r\n}"
    "\r\nProfile = alpha\r\n{\r\n\tLines = 3\r\n}\r\n";

// ---- Scripted question boxes -------------------------------------------------------------------

struct Answer {
    MessageBoxKind kind;
    bool ok;
    std::string entry;  // StringEntry: what the operator leaves in the field
};

struct Asked {
    MessageBoxKind kind;
    std::string title;
    std::string text;
    std::string entryShown;  // StringEntry: the field's text when the box came up
};

class Script {
public:
    Script() {
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) { return Answer_(r); });
    }
    ~Script() { SetMessageBoxAnswerHook({}); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    void Expect(MessageBoxKind kind, bool ok, std::string entry = "") {
        answers.push_back({kind, ok, entry});
    }

    std::deque<Answer> answers;
    std::vector<Asked> asked;

private:
    bool Answer_(const MessageBoxRequest& r) {
        asked.push_back({r.kind, r.title, r.text, r.entry ? *r.entry : ""});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected box: " << r.title << " / " << r.text;
            return false;
        }
        const Answer a = answers.front();
        answers.pop_front();
        EXPECT_EQ(static_cast<int>(r.kind), static_cast<int>(a.kind)) << r.text;
        if (r.entry && a.ok) *r.entry = a.entry;
        return a.ok;
    }
};

// ---- The fixture -------------------------------------------------------------------------------

class NamedSetDialogTest : public tkt::DialogTest {
protected:
    // Runs the dialog over the provider in a fiber; the body drives it.
    void WithDialog(ProfileProvider& provider, const std::function<void(NamedSetDialog*)>& body) {
        Run([&] {
            BecomeGuiFiber();
            finished = false;
            result = false;
            tkt::Task task{[&] {
                result = EditNamedSets(&provider);
                finished = true;
            }};
            task.Start();
            ASSERT_TRUE(PumpUntil([&] { return Front() != nullptr; }));
            NamedSetDialog* d = Front();
            body(d);
            if (!finished) {
                // Leave no waiting fiber behind.
                Click(ButtonNamed(d, "&Cancel"));
                PumpUntil([&] { return finished; });
            }
            EXPECT_TRUE(finished);
        });
    }

    NamedSetDialog* Front() const { return dynamic_cast<NamedSetDialog*>(manager->Front()); }

    static PushButton* ButtonNamed(UI_WINDOW* window, const char* text) {
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (auto* b = dynamic_cast<PushButton*>(o);
                b && b->Text() && std::strcmp(b->Text(), text) == 0)
                return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }
    static std::vector<std::string> Names(NamedSetDialog* d) {
        std::vector<std::string> out;
        for (UI_OBJECT* o = d->List()->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            out.push_back(static_cast<const char*>(o->Information(I_GET_TEXT, nullptr, 0)));
        return out;
    }
    static UI_OBJECT* Item(NamedSetDialog* d, const char* name) {
        for (UI_OBJECT* o = d->List()->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (std::strcmp(static_cast<const char*>(o->Information(I_GET_TEXT, nullptr, 0)),
                            name) == 0)
                return o;
        ADD_FAILURE() << "no item " << name;
        return nullptr;
    }
    static std::string Selected(NamedSetDialog* d) {
        const char* name = d->SelectedName();
        return name ? name : "(none)";
    }

    // A press and a release in the middle of the object, dispatched.
    void Click(const UI_OBJECT* object) {
        if (!object) return;
        const Region& r = object->screenRegion;
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Post(tkt::Pointer(tkt::kPress, x, y));
        Post(tkt::Pointer(tkt::kRelease, x, y));
        Pump();
    }
    // Clicks the button and lets its handler's fiber run to its end.
    void Press(NamedSetDialog* d, const char* text, Script& script) {
        Click(ButtonNamed(d, text));
        PumpUntil([&] { return script.answers.empty(); });
        Pump(5);
    }

    bool finished = false;
    bool result = false;
};

// ---- Names -------------------------------------------------------------------------------------

TEST(NamedSetDialogNames, OnlyNamesTheFileCanHoldArePassed) {
    struct Case {
        const char* name;
        const char* problem;  // null: accepted
    };
    const Case cases[] = {
        {"Fast scan", nullptr},
        {"50% set", nullptr},
        {"tip #3", nullptr},
        {"5 \xB5m", nullptr},  // Latin-1 micro sign
        {"", "The name is empty."},
        {"a{b", "The name may not contain \"{\", \"}\" or \"=\"."},
        {"a}", "The name may not contain \"{\", \"}\" or \"=\"."},
        {"k=v", "The name may not contain \"{\", \"}\" or \"=\"."},
        {"#3", "The name may not begin with \"#\"."},
        {"two\nlines", "The name may hold printable characters only."},
        {"cr\r", "The name may hold printable characters only."},
        {"tab\there", "The name may hold printable characters only."},
        {"del\x7F", "The name may hold printable characters only."},
        {"c1\x85", "The name may hold printable characters only."},
        {" lead", "The name may not begin or end with a blank."},
        {"trail ", "The name may not begin or end with a blank."},
    };
    for (const Case& c : cases) {
        const char* problem = NamedSetNameProblem(c.name);
        if (c.problem) {
            EXPECT_STREQ(problem, c.problem) << c.name;
        } else {
            EXPECT_EQ(problem, nullptr) << c.name;
        }
    }
    EXPECT_EQ(NamedSetNameProblem(std::string(47, 'x').c_str()), nullptr);
    EXPECT_STREQ(NamedSetNameProblem(std::string(48, 'x').c_str()),
                 "The name is longer than 47 characters.");
    EXPECT_STREQ(NamedSetNameProblem(nullptr), "The name is empty.");
}

// ---- Listing, Cancel and OK --------------------------------------------------------------------

TEST_F(NamedSetDialogTest, ListsTheSetsInByteOrderWithTheOneInUseSelected) {
    ProfileProvider provider(kThreeSets, "alpha");
    WithDialog(provider, [&](NamedSetDialog* d) {
        EXPECT_STREQ(d->GetTitle(), "Profile");
        EXPECT_EQ(Names(d), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
        EXPECT_EQ(Selected(d), "alpha");
        // The buttons, top down, with their values and flags.
        std::vector<std::string> texts;
        PushButton* previous = nullptr;
        for (UI_OBJECT* o = d->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            auto* b = dynamic_cast<PushButton*>(o);
            if (!b) continue;
            texts.push_back(b->Text());
            if (previous) {
                EXPECT_GT(b->screenRegion.top, previous->screenRegion.top);
            }
            previous = b;
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"&Ok", "&Cancel", "&Edit...", "&New...",
                                                   "&Delete..."}));
        EXPECT_EQ(ButtonNamed(d, "&Ok")->userData, 1);
        EXPECT_EQ(ButtonNamed(d, "&Delete...")->userData, -1);
        EXPECT_NE(ButtonNamed(d, "&Cancel")->extendedFlags & uibClose, 0u);
        // The list stands beside the buttons.
        EXPECT_GT(d->List()->screenRegion.left, ButtonNamed(d, "&Ok")->screenRegion.right);

        Click(ButtonNamed(d, "&Cancel"));
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(provider.selected.empty());
    EXPECT_EQ(provider.File(), kThreeSetsWritten);
}

TEST_F(NamedSetDialogTest, OkSelectsTheClickedSetAndAnswersTrue) {
    ProfileProvider provider(kThreeSets, "alpha");
    WithDialog(provider, [&](NamedSetDialog* d) {
        Click(Item(d, "beta"));
        EXPECT_EQ(Selected(d), "beta");
        Click(ButtonNamed(d, "&Ok"));
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(provider.selected, (std::vector<std::string>{"beta"}));
}

TEST_F(NamedSetDialogTest, WithoutAnySetEditDeleteAndOkChangeNothing) {
    ProfileProvider provider("Other = 1\r\n", "gone");
    WithDialog(provider, [&](NamedSetDialog* d) {
        Script script;
        EXPECT_TRUE(Names(d).empty());
        EXPECT_EQ(Selected(d), "(none)");
        Press(d, "&Edit...", script);
        Press(d, "&Delete...", script);
        EXPECT_TRUE(script.asked.empty());
        EXPECT_TRUE(provider.made.empty());
        Click(ButtonNamed(d, "&Ok"));
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(provider.selected.empty());
    EXPECT_EQ(provider.File(), "\r\nOther = 1\r\n");
}

TEST_F(NamedSetDialogTest, ASetInUseThatIsNotInTheFileLeavesTheListOnItsFirstSet) {
    ProfileProvider provider(kThreeSets, "gone");
    WithDialog(provider, [&](NamedSetDialog* d) {
        EXPECT_EQ(Selected(d), "Alpha");
        Click(ButtonNamed(d, "&Ok"));
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(provider.selected, (std::vector<std::string>{"Alpha"}));
}

// ---- New ---------------------------------------------------------------------------------------

TEST_F(NamedSetDialogTest, NewWritesTheEditedSetAndCancelLeavesItInTheFileUnselected) {
    ProfileProvider provider(kThreeSets, "alpha");
    provider.editor = [](ProfileSet* set) {
        set->lines.SetValue(512);
        return true;
    };
    WithDialog(provider, [&](NamedSetDialog* d) {
        Script script;
        script.Expect(MessageBoxKind::StringEntry, true, "Fast 50%");
        Press(d, "&New...", script);
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].title, "New Profile");
        EXPECT_EQ(script.asked[0].text, "New Name:");
        EXPECT_EQ(script.asked[0].entryShown, "");
        EXPECT_EQ(provider.made, (std::vector<std::string>{"Fast 50%"}));
        EXPECT_EQ(provider.edited, (std::vector<std::string>{"Fast 50%:0"}));
        EXPECT_EQ(Names(d), (std::vector<std::string>{"Alpha", "Fast 50%", "alpha", "beta"}));
        EXPECT_EQ(Selected(d), "Fast 50%");
        Click(ButtonNamed(d, "&Cancel"));
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(provider.selected.empty());
    EXPECT_EQ(provider.File(), std::string(kThreeSetsWritten, sizeof kThreeSetsWritten - 3) +
                                   "\r\nProfile = Fast 50%\r\n{\r\n\tLines = 512\r\n}\r\n");
}

TEST_F(NamedSetDialogTest, NewThatIsCancelledEmptyOrNotSavedChangesNothing) {
    struct Case {
        const char* what;
        bool ok;
        const char* entry;
        bool save;
        std::vector<std::string> made;
    };
    const std::vector<Case> cases = {
        {"cancelled", false, "", true, {}},
        {"empty name", true, "", true, {}},
        {"editor said no", true, "gamma", false, {"gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileProvider provider(kThreeSets, "beta");
        provider.editor = [&](ProfileSet*) { return c.save; };
        WithDialog(provider, [&](NamedSetDialog* d) {
            Script script;
            script.Expect(MessageBoxKind::StringEntry, c.ok, c.entry);
            Press(d, "&New...", script);
            EXPECT_EQ(script.asked.size(), 1u);
            EXPECT_EQ(provider.made, c.made);
            EXPECT_EQ(Names(d), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
            EXPECT_EQ(Selected(d), "beta");
        });
        EXPECT_EQ(provider.File(), kThreeSetsWritten);
    }
}

TEST_F(NamedSetDialogTest, NewRefusesANameTheFileCannotHoldAndGivesTheEntryBack) {
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"a{b", "The name may not contain \"{\", \"}\" or \"=\"."},
        {"k = v", "The name may not contain \"{\", \"}\" or \"=\"."},
        {"#note", "The name may not begin with \"#\"."},
        {"two\r\nlines", "The name may hold printable characters only."},
        {" lead", "The name may not begin or end with a blank."},
        {"beta", "A set of that name exists already."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileProvider provider(kThreeSets, "beta");
        provider.editor = [](ProfileSet*) { return true; };
        WithDialog(provider, [&](NamedSetDialog* d) {
            Script script;
            script.Expect(MessageBoxKind::StringEntry, true, c.name);
            script.Expect(MessageBoxKind::Ok, true);
            script.Expect(MessageBoxKind::StringEntry, false);  // the operator gives up
            Press(d, "&New...", script);
            ASSERT_EQ(script.asked.size(), 3u);
            EXPECT_EQ(script.asked[1].title, "New Profile");
            EXPECT_EQ(script.asked[1].text, c.message);
            EXPECT_EQ(script.asked[2].entryShown, c.name);  // nothing typed is lost
            EXPECT_TRUE(provider.made.empty());
            EXPECT_EQ(Names(d), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
            EXPECT_TRUE(gui->IsShown(d));
        });
        EXPECT_EQ(provider.File(), kThreeSetsWritten);
    }
}

TEST_F(NamedSetDialogTest, ACorrectedNameIsTakenAfterARefusal) {
    ProfileProvider provider("", "");
    provider.editor = [](ProfileSet*) { return true; };
    WithDialog(provider, [&](NamedSetDialog* d) {
        Script script;
        script.Expect(MessageBoxKind::StringEntry, true, "x=1");
        script.Expect(MessageBoxKind::Ok, true);
        script.Expect(MessageBoxKind::StringEntry, true, "x1");
        Press(d, "&New...", script);
        EXPECT_EQ(Names(d), (std::vector<std::string>{"x1"}));
        EXPECT_EQ(Selected(d), "x1");
    });
    EXPECT_EQ(provider.File(), "\r\nProfile = x1\r\n{\r\n\tLines = 0\r\n}\r\n");
}

// ---- Edit --------------------------------------------------------------------------------------

TEST_F(NamedSetDialogTest, EditStartsFromTheStoredValuesAndWritesTheSetBack) {
    ProfileProvider provider(kThreeSets, "beta");
    provider.editor = [](ProfileSet* set) {
        set->lines.SetValue(set->lines.Get() * 10);
        return true;
    };
    WithDialog(provider, [&](NamedSetDialog* d) {
        Script script;
        Press(d, "&Edit...", script);
        EXPECT_EQ(provider.edited, (std::vector<std::string>{"beta:2"}));
        EXPECT_EQ(Selected(d), "beta");
    });
    EXPECT_EQ(provider.File(),
              "\r\nProfile = beta\r\n{\r\n\tLines = 20\r\n}"
              "\r\nProfile = Alpha\r\n{\r\n\tLines = 1\r\n}"
              "\r\nProfile = alpha\r\n{\r\n\tLines = 3\r\n}\r\n");
}

TEST_F(NamedSetDialogTest, EditThatRenamesToAnUnusableNameIsRefusedAndEditedAgain) {
    ProfileProvider provider(kThreeSets, "beta");
    int round = 0;
    provider.editor = [&](ProfileSet* set) {
        ++round;
        set->root.SetValue(round == 1 ? "be}ta" : "beta");
        set->lines.SetValue(7);
        return true;
    };
    WithDialog(provider, [&](NamedSetDialog* d) {
        Script script;
        script.Expect(MessageBoxKind::Ok, true);
        Press(d, "&Edit...", script);
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].title, "Edit Profile");
        EXPECT_EQ(script.asked[0].text, "The name may not contain \"{\", \"}\" or \"=\".");
        // The second round starts from the first round's edits.
        EXPECT_EQ(provider.edited, (std::vector<std::string>{"beta:2", "be}ta:7"}));
        EXPECT_EQ(Names(d), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
    });
    EXPECT_EQ(provider.File(),
              "\r\nProfile = beta\r\n{\r\n\tLines = 7\r\n}"
              "\r\nProfile = Alpha\r\n{\r\n\tLines = 1\r\n}"
              "\r\nProfile = alpha\r\n{\r\n\tLines = 3\r\n}\r\n");
}

// ---- Delete ------------------------------------------------------------------------------------

TEST_F(NamedSetDialogTest, DeleteAsksWithThePlainNameAndRemovesOnlyOnOk) {
    ProfileProvider provider("Profile = 100%d %s\r\n{\r\n}\r\nProfile = keep\r\n{\r\n}\r\n",
                             "100%d %s");
    WithDialog(provider, [&](NamedSetDialog* d) {
        Script script;
        script.Expect(MessageBoxKind::OkCancel, false);
        Press(d, "&Delete...", script);
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].title, "Delete Profile");
        EXPECT_EQ(script.asked[0].text, "Delete '100%d %s'?");
        EXPECT_EQ(provider.File(),
                  "\r\nProfile = 100%d %s\r\n{\r\n}\r\nProfile = keep\r\n{\r\n}\r\n");

        script.Expect(MessageBoxKind::OkCancel, true);
        Press(d, "&Delete...", script);
        EXPECT_EQ(script.asked.size(), 2u);
        EXPECT_EQ(Names(d), (std::vector<std::string>{"keep"}));
        // Nothing chosen: the list stands on its first set.
        EXPECT_EQ(Selected(d), "keep");
    });
    EXPECT_EQ(provider.File(), "\r\nProfile = keep\r\n{\r\n}\r\n");
}

}  // namespace

// ---- Screenshot --------------------------------------------------------------------------------

namespace {}  // namespace

TEST(NamedSetDialogScreenshot, MatchesTheGolden) {
    const std::string name = "namedset_dialog";
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    ProfileProvider provider(kThreeSets, "alpha");
    auto* d = new (ToolkitHeap()) NamedSetDialog(&provider);
    kit.gui->PutUp(d);
    kit.Redisplay();
    const QImage render = kit.Image();
    kit.gui->TakeDown(d);
    delete d;
    ASSERT_EQ(render.size(), QSize(640, 480));

    EXPECT_TRUE(tkt::MatchesScreenGolden(render, NAMEDSET_GOLDEN_DIR, NAMEDSET_OUTPUT_DIR, name));
}
