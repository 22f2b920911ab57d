// "Profile Select" driven headless: the three passes over the profile files, the buttons of the
// two modes, "&Load", "Load &Master", "&Describe", "S&ave as Master", "Delete Master" and the
// name question.
#include "PC/params/dialogs/profileselect.h"

#include "PC/params/dialogs/tests/equipdialogtest.h"

namespace {

using namespace equipdlgtest;

// A panel-state file with a "Profiles:" section.
std::string PanFile(const std::string& name, const std::string& attributes,
                    const std::string& restriction = "") {
    std::string text = "Panel state\r\n\r\nProfiles:\r\n{\r\n\tName = " + name;
    if (!attributes.empty()) text += "\r\n\tAttributes = " + attributes;
    if (!restriction.empty()) text += "\r\n\tRestriction\r\n\t{\r\n\t\t" + restriction + "\r\n\t}";
    return text + "\r\n}\r\n";
}

std::vector<std::string>& Switched() {
    static std::vector<std::string> calls;
    return calls;
}

class ProfileSelectTest : public EquipDialogTest {
protected:
    void SetUp() override {
        EquipDialogTest::SetUp();
        Pequip->controller()->set_value(controllerVARE);
        Pequip->microscope()->set_value(microscopeAFM);
        Pequip->profile_name()->SetText("default");
        WriteBytes(Equip("factory.pan"), PanFile("Factory", "ReadOnly"));
        WriteBytes(Equip("secret.pan"), PanFile("Secret", "Hidden"));
        WriteBytes(Equip("default.pan"), PanFile("Default master", ""));
        WriteBytes(Equip("default.bag"), "\\*Equipment list\r\n");
        WriteBytes(Equip("other.pan"), PanFile("Other", "", "Controller = G4"));
        WriteBytes(Equip("shared.pan"), PanFile("Shared master", ""));
        WriteBytes(Par("shared.pan"), PanFile("Shared mine", ""));
        WriteBytes(Par("mine.pan"), PanFile("Mine", ""));
        Switched().clear();
        ProfileServiceHooks hooks;
        hooks.closeScreens = [] { Switched().push_back("close screens"); };
        hooks.storeScreens = [] { Switched().push_back("store screens"); };
        hooks.profileLists = [](std::vector<parmlist*>& lists) { lists.push_back(Pequip); };
        SetProfileServiceHooks(hooks);
    }

    void WithDialog(const std::function<bool()>& command,
                    const std::function<void(ProfileSelectDialog*)>& body,
                    std::optional<bool>* result = nullptr) {
        Drive<bool>(
            command,
            [&] {
                auto* d = AwaitFront<ProfileSelectDialog>();
                ASSERT_NE(d, nullptr);
                body(d);
                PumpUntil([&] { return !Front<ProfileSelectDialog>(); }, 20);
                // A switch the dialog started runs in a fiber of its own.
                Pump(6);
            },
            result);
    }
    void WithFullDialog(const std::function<void(ProfileSelectDialog*)>& body) {
        WithDialog([] { return ProfileSelectCommand(); }, body);
    }
    // The index of the item of that name.
    static int IndexOf(ProfileSelectDialog* d, const char* name) {
        for (std::size_t i = 0; i < d->Items().size(); ++i)
            if (d->Items()[i].name == name) return static_cast<int>(i);
        return -1;
    }
    std::string ProfileName() { return Pequip->profile_name()->GetText(); }
};

}  // namespace

TEST_F(ProfileSelectTest, ThreePassesReadOnlyFirstHiddenNeverMismatchesMarked) {
    WithFullDialog([&](ProfileSelectDialog* d) {
        EXPECT_STREQ(d->GetTitle(), "Profile Select");
        EXPECT_EQ(
            ListTexts(d->List()),
            (std::vector<std::string>{"!Factory\bfactory", "Mine\bmine", "Shared mine\bshared",
                                      "Default master\bdefault", "Other\bother"}));
        std::vector<bool> usable;
        for (UI_OBJECT* o = d->List()->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            usable.push_back(o->IsEnabled());
        EXPECT_EQ(usable, (std::vector<bool>{true, true, true, true, false}));
        EXPECT_EQ(SelectedIndex(d->List()), IndexOf(d, "default"));
        EXPECT_EQ(AllButtonTexts(d),
                  (std::vector<std::string>{"&Load", "&Describe", "Load &Master", "S&ave as Master",
                                            "Delete Master", "&Cancel"}));
    });
}

TEST_F(ProfileSelectTest, LoadSwitchesOnceTheDialogIsDownAndWithoutSelectionOnlyCloses) {
    WithFullDialog([&](ProfileSelectDialog* d) {
        SelectItem(d->List(), IndexOf(d, "mine"));
        ClickButton(d, "&Load");
    });
    EXPECT_EQ(ProfileName(), "mine");
    EXPECT_EQ(Switched(), std::vector<std::string>{"close screens"});

    // Every item but the mismatching one removed: nothing can be selected.
    for (const char* f : {"factory.pan", "default.pan", "shared.pan"}) fs::remove(Equip(f));
    for (const char* f : {"mine.pan", "shared.pan"}) fs::remove(Par(f));
    Switched().clear();
    WithFullDialog([&](ProfileSelectDialog* d) {
        EXPECT_EQ(d->Selected(), nullptr);
        ClickButton(d, "&Load");
    });
    EXPECT_EQ(ProfileName(), "mine");
    EXPECT_TRUE(Switched().empty());
}

TEST_F(ProfileSelectTest, LoadMasterDiscardsTheUserCopies) {
    answers = {true};
    WithFullDialog([&](ProfileSelectDialog* d) {
        SelectItem(d->List(), IndexOf(d, "shared"));
        ClickButton(d, "Load &Master");
    });
    EXPECT_TRUE(Said("Delete Confirm", "Your changes to profile shared will be deleted"));
    EXPECT_EQ(ProfileName(), "shared");
    EXPECT_EQ(ReadBytes(Par("shared.pan")), ReadBytes(Equip("shared.pan")));
}

TEST_F(ProfileSelectTest, LoadMasterWithoutAMasterIsRefused) {
    WithFullDialog([&](ProfileSelectDialog* d) {
        SelectItem(d->List(), IndexOf(d, "mine"));
        ClickButton(d, "Load &Master");
        Pump();
    });
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"Can't load master profile: Master profile doesn't exist"});
    EXPECT_TRUE(fs::exists(Par("mine.pan")));
    EXPECT_EQ(ProfileName(), "default");
}

TEST_F(ProfileSelectTest, DescribeWritesTheUserCopysName) {
    entries = {"Written anew"};
    WithFullDialog([&](ProfileSelectDialog* d) {
        SelectItem(d->List(), IndexOf(d, "mine"));
        ClickButton(d, "&Describe");
        ASSERT_TRUE(PumpUntil(
            [&] { return ListTexts(d->List())[IndexOf(d, "mine")] == "Written anew\bmine"; }));
    });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Edit");
    EXPECT_EQ(boxes.back().text, "Description:");
    EXPECT_EQ(boxes.back().maxLength, kProfileDescriptionMax);
    PanelState mine(std::string("c:\\par\\mine.pan"));
    EXPECT_EQ(mine.ReadProfileName(), std::optional<std::string>("Written anew"));
}

TEST_F(ProfileSelectTest, SaveAsMasterNeedsServiceAccessAndWritesAWritableMaster) {
    Psystem->SetPassword(Psystem->service_password(), "svc");
    ActivateProfile();
    entries = {"bad*nam", "default", "newmast"};
    WithFullDialog([&](ProfileSelectDialog* d) {
        PushButton* save = FindButton(d, "S&ave as Master");
        ASSERT_NE(save, nullptr);
        Pump();
        EXPECT_FALSE(save->IsEnabled());
        opaccess::SetServiceAccess(true);
        Post(UI_EVENT(msgUpdate, 0));
        Pump();
        EXPECT_TRUE(save->IsEnabled());
        // The first save refuses the wild card, then the active profile's name.
        ClickButton(d, "S&ave as Master");
        Pump(4);
        ClickButton(d, "S&ave as Master");
        ASSERT_TRUE(PumpUntil([&] { return IndexOf(d, "newmast") >= 0; }));
        EXPECT_EQ(d->CurrentName(), "newmast");
    });
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"bad*nam is an invalid name",
                                        "Please select a different name to save as a Master"}));
    for (const Box& b : boxes)
        if (b.kind == MessageBoxKind::StringEntry) {
            EXPECT_EQ(b.title, "Save Master Profile");
            EXPECT_EQ(b.text, "Name:");
            EXPECT_EQ(b.maxLength, 8);
        }
    ASSERT_TRUE(fs::exists(Equip("newmast.pan")));
    PanelState master(std::string("c:\\equip\\newmast.pan"));
    NamedFlags attributes;
    master.ReadAttributes(attributes);
    EXPECT_FALSE(attributes.Test(pafReadOnly));
    EXPECT_EQ(master.ReadProfileName(), std::optional<std::string>("Default master"));
    EXPECT_EQ(ReadBytes(Equip("newmast.bag")).rfind("\\*Equipment list\r\n", 0), 0u);
    EXPECT_EQ(std::count(Switched().begin(), Switched().end(), "store screens"), 2);
}

TEST_F(ProfileSelectTest, SaveAsMasterOverAReadOnlyMasterIsRefused) {
    ActivateProfile();
    entries = {"factory"};
    const std::string before = ReadBytes(Equip("factory.pan"));
    WithFullDialog([&](ProfileSelectDialog* d) {
        ClickButton(d, "S&ave as Master");
        Pump(4);
    });
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"Can't save master: the selected master is 'read-only'"});
    EXPECT_EQ(ReadBytes(Equip("factory.pan")), before);
}

TEST_F(ProfileSelectTest, DeleteMasterAsksAgainUntilANameCanGo) {
    answers = {true};
    entries = {"factory", "nothere", "../x", "shared"};
    WithFullDialog([&](ProfileSelectDialog* d) {
        ClickButton(d, "Delete Master");
        ASSERT_TRUE(PumpUntil([&] { return IndexOf(d, "shared") < 0; }));
    });
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Can't Delete master: the selected master is 'read-only'",
                            "Can not find Profile with that name.", "../x is an invalid name"}));
    EXPECT_FALSE(fs::exists(Equip("shared.pan")));
    EXPECT_FALSE(fs::exists(Par("shared.pan")));
    EXPECT_TRUE(fs::exists(Equip("factory.pan")));
}

TEST_F(ProfileSelectTest, TheActiveProfileCannotBeDeleted) {
    answers = {true};
    entries = {"default"};
    WithFullDialog([&](ProfileSelectDialog* d) {
        ClickButton(d, "Delete Master");
        Pump(4);
    });
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"Cannot delete current profile. Change profiles first"});
    EXPECT_TRUE(fs::exists(Equip("default.pan")));
}

TEST_F(ProfileSelectTest, PickModeHandsTheChoiceBackWithoutSwitching) {
    std::string name = "MINE", description;
    std::optional<bool> result;
    WithDialog([&] { return PickProfile(name, description); },
               [&](ProfileSelectDialog* d) {
                   EXPECT_EQ(AllButtonTexts(d), (std::vector<std::string>{"&Ok", "&Cancel"}));
                   EXPECT_EQ(SelectedIndex(d->List()), IndexOf(d, "mine"));
                   SelectItem(d->List(), IndexOf(d, "factory"));
                   ClickButton(d, "&Ok");
               },
               &result);
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_EQ(name, "factory");
    EXPECT_EQ(description, "!Factory");
    EXPECT_EQ(ProfileName(), "default");
    EXPECT_TRUE(Switched().empty());
}

TEST(ProfileNames, WhatANameQuestionAccepts) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {{"newmast", true},    {"a", true},    {"ABC", true},    {"", false},
                          {"ninechars", false}, {"a*", false},  {"a.pan", false}, {"..", false},
                          {"a\\b", false},      {"c:x", false}, {"a b", false}};
    for (const Case& c : cases) EXPECT_EQ(IsValidProfileName(c.name), c.valid) << c.name;
}
