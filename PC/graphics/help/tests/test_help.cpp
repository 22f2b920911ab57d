// Help: topic names, wrapping, picture paths kept inside the picture directory, the search over
// the help files (aliases, last file first, unreadable files skipped), the built-in help file and
// an offscreen screenshot of a help window (golden/help_window.png; regenerate with
// QUILL_UPDATE_GOLDEN=1).
#include "PC/graphics/help/helpsystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PC/params/systemplist.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "System/tests/instrumentroot.h"

namespace fs = std::filesystem;

namespace {

TEST(HelpTopicName, DropsAmpersandsAndEndsAtTheFirstTab) {
    const struct {
        const char* topic;
        const char* name;
    } cases[] = {
        {"&Print\tCtrl+P", "Print"},
        {"&Open\tF3", "Open"},
        {"Help", "Help"},
        {"&About...", "About..."},
        {"Ga&ussian\tx\ty", "Gaussian"},
        {"\tTab", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HelpTopicName(c.topic), c.name) << c.topic;
}

TEST(WrapHelpText, BreaksAtTheFirstBlankWhereTheLineReachesTheWidth) {
    // 8 pixels a character, a 40-pixel width: a line breaks at the first blank after 5 characters.
    const auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 8; };
    const struct {
        const char* text;
        const char* wrapped;
    } cases[] = {
        {"aaa bbb ccc", "aaa bbb\nccc"},
        {"aaaaa b", "aaaaa\nb"},
        {"aaaa b", "aaaa b"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz"},
        {"a b c d e f g h i j", "a b c\nd e f\ng h i\nj"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapHelpText(c.text, 40, width), c.wrapped) << c.text;
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.emplace("help_test");
        fs::create_directories(root_->Path() / "help");
    }
    void TearDown() override {
        helpSystem.Disable();
        root_.reset();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_->Path() / "help" / name, std::ios::binary) << text;
    }
    bool Enable() { return helpSystem.Enable(DirName("c:\\help"), DirName("c:\\help")); }
    static std::string Title() { return helpSystem.Page().title; }

    std::optional<ScopedInstrumentRoot> root_;
};

TEST_F(HelpTest, PicturesStayInsideThePictureDirectory) {
    const DirName pictures("c:\\help");
    FileName file;
    ASSERT_TRUE(HelpPicturePath(pictures, "pic\\a.bmp", file));
    EXPECT_TRUE(file.Dir().IsInside(pictures));
    EXPECT_STRCASEEQ(file.File().Name(), "a.bmp");
    for (const char* refused : {"..\\x.bmp", "pic\\..\\..\\x.bmp", "c:\\x.bmp", "\\x.bmp", "/x.bmp",
                                "d:x.bmp", "pic\\\\a.bmp", ".\\a.bmp", ""})
        EXPECT_FALSE(HelpPicturePath(pictures, refused, file)) << refused;
}

TEST_F(HelpTest, AliasesSectionsAndPages) {
    Write("a.hlp",
          "Corvane Help\r\nSave = File\r\nLoop = Save\r\nFile\r\n{\r\n\tTitle = Files\r\n"
          "\tText = one\r\n\tBmp = ..\\escape.bmp\r\n\tInner\r\n\t{\r\n\t\tText = hidden\r\n\t}\r\n"
          "\tBmp = pic\\a.bmp\r\n\tText = two\r\n}\r\nBare\r\n{\r\n\tText = x\r\n}\r\n");
    ASSERT_TRUE(Enable());
    EXPECT_EQ(activeHelp, &helpSystem);

    ASSERT_TRUE(helpSystem.ShowHelp("&Save\tCtrl+S"));
    EXPECT_EQ(Title(), "Files");
    const HelpPage& page = helpSystem.Page();
    ASSERT_EQ(page.items.size(), 3u);
    EXPECT_EQ(page.items[0].value, "one");
    EXPECT_TRUE(page.items[1].picture);
    EXPECT_FALSE(page.items[2].picture);
    EXPECT_EQ(page.items[2].value, "two");
    EXPECT_EQ(page.refusedPictures, 1);
    ASSERT_NE(helpSystem.Window(), nullptr);

    ASSERT_TRUE(helpSystem.ShowHelp("Bare"));
    EXPECT_EQ(Title(), "");

    // An alias is followed once; a topic nobody holds closes the window.
    EXPECT_FALSE(helpSystem.ShowHelp("Loop"));
    EXPECT_EQ(helpSystem.Window(), nullptr);
    EXPECT_FALSE(helpSystem.ShowHelp("Missing"));
    EXPECT_FALSE(helpSystem.ShowHelp(nullptr));
}

TEST_F(HelpTest, TheLastFileIsSearchedFirstAndUnreadableFilesAreSkipped) {
    for (const char* name : {"a.hlp", "b.hlp", "c.hlp", "d.hlp"})
        Write(name, std::string("Corvane Help\r\nOther\r\n{\r\n\tText = ") + name + "\r\n}\r\n");
    Write("e.hlp", "Corvane Help\r\nPrint\r\n{\r\n\tTitle = Printing\r\n}\r\n");
    Write("bad.hlp", "Not a help file\r\nPrint\r\n{\r\n\tTitle = Wrong\r\n}\r\n");
    Write("braces.hlp", "Corvane Help\r\nPrint\r\n{\r\n\tTitle = Broken\r\n");
    Write("big.hlp",
          "Corvane Help\r\nPrint\r\n{\r\n\tTitle = Big\r\n}\r\n" + std::string(kHelpFileMax, '#'));
    Write("print.txt", "Corvane Help\r\nPrint\r\n{\r\n\tTitle = Not help\r\n}\r\n");
    ASSERT_TRUE(Enable());

    ASSERT_TRUE(helpSystem.ShowHelp("&Print\tCtrl+P"));
    EXPECT_EQ(Title(), "Printing");
    EXPECT_EQ(helpSystem.LastFile(), "e.hlp");
    EXPECT_GT(helpSystem.FilesSearched(), 1);

    ASSERT_TRUE(helpSystem.ShowHelp("Print"));
    EXPECT_EQ(helpSystem.FilesSearched(), 1);

    // Not in the last file: every other file is searched once.
    EXPECT_FALSE(helpSystem.ShowHelp("Nowhere"));
    EXPECT_EQ(helpSystem.FilesSearched(), 8);
}

TEST_F(HelpTest, NoHelpDirectoryMeansNoHelp) {
    EXPECT_FALSE(helpSystem.Enable(DirName("c:\\nohelp"), DirName("c:\\nohelp")));
    EXPECT_EQ(activeHelp, nullptr);
    EXPECT_EQ(AddHelpButton(nullptr), nullptr);
    EXPECT_EQ(HelpButtonLayout(), nullptr);
    EXPECT_FALSE(helpSystem.OnHelpRequest(10, 10));
}

TEST_F(HelpTest, TheSystemParametersNameTheDirectoriesAndAHelpRequestShowsTheTopicThere) {
    Write("a.hlp", "Corvane Help\r\nOpen\r\n{\r\n\tTitle = Opening\r\n}\r\n");
    system_plist list;
    list.InitParms();
    Psystem = &list;
    driveTable.SetCurrent(DirName("c:\\"));
    const char* path = GetHelpPath();
    EXPECT_STRCASEEQ(path, "c:\\help");
    ASSERT_TRUE(helpSystem.Enable());
    std::vector<std::pair<int, int>> asked;
    helpSystem.SetTopicQuery([&asked](int x, int y) {
        asked.emplace_back(x, y);
        return "&Open\tF3";
    });
    EXPECT_TRUE(helpSystem.OnHelpRequest(12, 34));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{12, 34}}));
    EXPECT_EQ(Title(), "Opening");

    // The same buffer for every call, holding the parameter as it is now; a help path that names
    // no directory leaves help unavailable.
    list.help_path()->SetText("other");
    EXPECT_EQ(GetHelpPath(), path);
    EXPECT_STRCASEEQ(path, "c:\\other");
    EXPECT_FALSE(helpSystem.Enable());
    EXPECT_FALSE(helpSystem.OnHelpRequest(12, 34));
    EXPECT_EQ(asked.size(), 1u);
    helpSystem.SetTopicQuery([](int, int) { return nullptr; });
    Psystem = nullptr;
}

TEST_F(HelpTest, TheBuiltInFileHasAPageForEveryEntryAndButton) {
    ASSERT_TRUE(InstallBuiltinHelp(DirName("c:\\fresh\\help")));
    ASSERT_TRUE(helpSystem.Enable(DirName("c:\\fresh\\help"), DirName("c:\\fresh\\help")));
    const struct {
        const char* topic;
        const char* title;
    } cases[] = {
        {"Help", "Help"},
        {"&About...", "About"},
        {"&Real-time", "Real-time"},
        {"Realtime", "Real-time"},
        {"&Off-line", "Off-line"},
        {"Offline", "Off-line"},
        {"&Microscope Select", "Microscope Select"},
        {"&Runeline", "Runeline"},
        {"Access &Control", "Access Control"},
        {"&Customize...", "Customize"},
        {"E&xit", "Exit"},
        {"&Browse", "Browse"},
        {"&Top View", "Top View"},
        {"&Surface Plot", "Surface Plot"},
        {"&Section", "Section"},
        {"&Bearing", "Bearing"},
        {"&Roughness", "Roughness"},
        {"&Flatten", "Flatten"},
        {"&Plane Fit Auto", "Plane Fit Auto"},
        {"&Auto Program File", "Auto Program File"},
        {"&Print", "Print"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(helpSystem.ShowHelp(c.topic)) << c.topic;
        EXPECT_EQ(Title(), c.title) << c.topic;
        EXPECT_FALSE(helpSystem.Page().items.empty()) << c.topic;
    }
    EXPECT_TRUE(helpSystem.StartHelpMode());
    EXPECT_EQ(Title(), "Help");
}

TEST_F(HelpTest, WindowScreenshot) {
    Write(
        "a.hlp",
        "Corvane Help\r\nPrint\r\n{\r\n\tTitle = Print\r\n\tText = Prints the current view. "
        "The page is laid out as the screen shows it, with the colour table and the scale bar "
        "beside the image, and the file name and date below it.\r\n\tText = Short line.\r\n}\r\n");
    ASSERT_TRUE(Enable());
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    ASSERT_TRUE(helpSystem.ShowHelp("&Print\tCtrl+P"));
    Dialog* d = helpSystem.Window();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetTitle(), "Print");
    kit.Redisplay();
    const QImage render = kit.Image();
    helpSystem.CloseWindow();
    ASSERT_EQ(render.size(), QSize(640, 480));
    EXPECT_TRUE(tkt::MatchesScreenGolden(render, HELP_GOLDEN_DIR, HELP_OUTPUT_DIR, "help_window"));
}

}  // namespace
