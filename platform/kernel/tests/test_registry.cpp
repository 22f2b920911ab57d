#include "platform/kernel/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using platform::Registry;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/regtestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string dir_;
};

TEST_F(RegistryTest, KeysAndValuesIgnoreCaseAndParentsExist) {
    Registry reg(dir_ + "/r");
    reg.SetValue("HKEY_CLASSES_ROOT\\AppID\\Quill.EXE", "AppID", "{X}");
    EXPECT_TRUE(reg.KeyExists("hkey_classes_root\\appid"));
    EXPECT_TRUE(reg.KeyExists("HKEY_CLASSES_ROOT"));
    EXPECT_TRUE(reg.KeyExists("\\HKEY_CLASSES_ROOT\\\\AppID\\QUILL.exe\\"));
    EXPECT_EQ(reg.GetValue("HKEY_CLASSES_ROOT\\APPID\\quill.exe", "appid"), "{X}");
    EXPECT_FALSE(reg.GetValue("HKEY_CLASSES_ROOT\\AppID\\Quill.EXE", "").has_value());
    reg.SetValue("HKEY_CLASSES_ROOT\\AppID\\Quill.EXE", "APPID", "{Y}");
    EXPECT_EQ(reg.ValueNames("HKEY_CLASSES_ROOT\\AppID\\Quill.EXE"),
              std::vector<std::string>{"AppID"});
    EXPECT_EQ(reg.GetValue("HKEY_CLASSES_ROOT\\AppID\\Quill.EXE", "AppID"), "{Y}");
    EXPECT_TRUE(reg.DeleteValue("HKEY_CLASSES_ROOT\\AppID\\Quill.EXE", "appid"));
    EXPECT_FALSE(reg.DeleteValue("HKEY_CLASSES_ROOT\\AppID\\Quill.EXE", "appid"));
    EXPECT_TRUE(reg.KeyExists("HKEY_CLASSES_ROOT\\AppID\\Quill.EXE"));
}

TEST_F(RegistryTest, DeleteKeyTakesSubtreeOnlyNotSiblingsWithSamePrefix) {
    Registry reg(dir_ + "/r");
    reg.SetValue("A\\B\\C", "", "1");
    reg.SetValue("A\\B\\C\\D", "x", "2");
    reg.SetValue("A\\BC", "", "3");
    EXPECT_EQ(reg.SubKeys("a"), (std::vector<std::string>{"B", "BC"}));
    EXPECT_TRUE(reg.DeleteKey("a\\b"));
    EXPECT_FALSE(reg.KeyExists("A\\B\\C\\D"));
    EXPECT_FALSE(reg.KeyExists("A\\B"));
    EXPECT_EQ(reg.GetValue("A\\BC", ""), "3");
    EXPECT_FALSE(reg.DeleteKey("A\\B"));
}

TEST_F(RegistryTest, SaveAndLoadRoundTripAwkwardTexts) {
    const std::string path = dir_ + "/sub/dir/quill.reg";
    {
        Registry reg(path);
        reg.SetValue("K\\Sub", "", "default");
        reg.SetValue("K\\Sub", "@", "named at");
        reg.SetValue("K\\Sub", "a=b", "x=y\\z");
        reg.SetValue("K\\Sub", "[odd", "line1\r\nline2");
        reg.SetValue("K\\Sub", "e", "");
        reg.CreateKey("K\\Empty");
        ASSERT_TRUE(reg.Save());
    }
    Registry back(path);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetValue("k\\sub", ""), "default");
    EXPECT_EQ(back.GetValue("k\\sub", "@"), "named at");
    EXPECT_EQ(back.GetValue("k\\sub", "a=b"), "x=y\\z");
    EXPECT_EQ(back.GetValue("k\\sub", "[odd"), "line1\r\nline2");
    EXPECT_EQ(back.GetValue("k\\sub", "e"), "");
    EXPECT_TRUE(back.KeyExists("K\\Empty"));
    EXPECT_TRUE(back.KeyExists("K"));
    // Nothing but the file itself is left in its directory.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ + "/sub/dir")) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(RegistryTest, FileFormIsPlainLines) {
    const std::string path = dir_ + "/quill.reg";
    Registry reg(path);
    reg.SetValue("Root\\Key", "", "v");
    reg.SetValue("Root\\Key", "Name", "w");
    ASSERT_TRUE(reg.Save());
    EXPECT_EQ(ReadFile(path), "[Root]\n[Root\\\\Key]\n@=v\nName=w\n");
}

TEST_F(RegistryTest, MissingFileIsEmptyAndBadFileIsRefused) {
    Registry missing(dir_ + "/none.reg");
    EXPECT_TRUE(missing.Load());
    EXPECT_TRUE(missing.SubKeys("").empty());

    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"[A]\r\nx=1\r\n", true},          // CR LF read as well
        {"[A]\rx=1\r", true},              // and CR alone
        {"\xEF\xBB\xBF[A]\nx=1\n", true},  // after an editor's byte-order mark
        {"x=1\n", false},                  // value before any key
        {"[A]\nnoequals\n", false},
        {"[A]\nx=bad\\q\n", false},
        {"[A\nx=1\n", false},
        {"[]\n", false},
    };
    for (const auto& c : cases) {
        WriteFile(dir_ + "/bad.reg", c.text);
        Registry reg(dir_ + "/bad.reg");
        EXPECT_EQ(reg.Load(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(reg.GetValue("a", "X"), "1");
        }
    }
}

TEST_F(RegistryTest, AFileFarLargerThanAnyRealOneIsRefused) {
    std::string text = "[A]\n";
    while (text.size() <= 4 * 1024 * 1024) text += "x=0123456789012345678901234567890123456789\n";
    WriteFile(dir_ + "/big.reg", text);
    Registry reg(dir_ + "/big.reg");
    EXPECT_FALSE(reg.Load());
}

TEST_F(RegistryTest, FailedSaveKeepsOldFile) {
    const std::string path = dir_ + "/quill.reg";
    Registry reg(path);
    reg.SetValue("A", "x", "1");
    ASSERT_TRUE(reg.Save());
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    chmod(dir_.c_str(), 0500);
    reg.SetValue("A", "x", "2");
    EXPECT_FALSE(reg.Save());
    chmod(dir_.c_str(), 0700);
    Registry back(path);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetValue("A", "x"), "1");
}

TEST_F(RegistryTest, UnwritablePlacesFailWithoutLeftovers) {
    // The directory is a file.
    WriteFile(dir_ + "/plain", "x");
    Registry underFile(dir_ + "/plain/quill.reg");
    underFile.SetValue("A", "x", "1");
    EXPECT_FALSE(underFile.Save());
    // The file's place is taken by a directory: the rename fails and the temporary file goes.
    fs::create_directories(dir_ + "/taken/inner");
    Registry taken(dir_ + "/taken");
    taken.SetValue("A", "x", "1");
    EXPECT_FALSE(taken.Save());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 2);
}

TEST(RegistryPath, SitsInTheInstrumentDirectory) {
    EXPECT_EQ(platform::RegistryFilePath("/x/y"), "/x/y/quill.reg");
    EXPECT_EQ(platform::RegistryFilePath("/x/y/"), "/x/y/quill.reg");
}

}  // namespace
