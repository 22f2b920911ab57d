#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "System/filename.h"
#include "System/panelstate.h"
#include "System/tests/instrumentroot.h"

namespace fs = std::filesystem;

namespace {

// An instrument root in a fresh temporary directory; the drive table starts over around it.
class FileNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("filename_test");
        root_ = instrument_->String();
    }
    void TearDown() override { instrument_.reset(); }
    void MakeDir(const std::string& rel) { fs::create_directories(root_ + "/" + rel); }
    void Touch(const std::string& rel) { std::ofstream(root_ + "/" + rel) << "x"; }

    std::optional<ScopedInstrumentRoot> instrument_;
    std::string root_;
};

struct BaseCase {
    const char* text;
    const char* name;  // "" for an invalid file part
    const char* stem;
    const char* ext;
    bool explicitDot;
};

TEST_F(FileNameTest, FileBaseParsing) {
    const std::string longStem(70, 'a');
    const std::string stem64(64, 'a');
    const std::string longExtText = "x." + std::string(40, 'e');
    const std::string ext32(32, 'e');
    const std::string fullStemTwoDots = longStem + ".b.c";
    const std::string longStemExt = longStem + ".Ext";
    const std::string stem64Ext = stem64 + ".ext";
    const std::string x32 = "x." + ext32;
    const BaseCase cases[] = {
        {"  Foo.PAR  ", "foo.par", "foo", "par", true},
        {"ABC", "abc", "abc", "", false},
        {"a.b.c", "a.b.c", "a.b", "c", true},
        {"name.", "name.", "name", "", true},
        {longStemExt.c_str(), stem64Ext.c_str(), stem64.c_str(), "ext", true},
        {longExtText.c_str(), x32.c_str(), "x", ext32.c_str(), true},
        {fullStemTwoDots.c_str(), "", "", "", false},
        {"a b", "", "", "", false},
        {"a .b", "", "", "", false},
        {".hidden", "", "", "", false},
        {"", "", "", "", false},
        {"   ", "", "", "", false},
        {"a/b", "", "", "", false},
        {"a:b", "", "", "", false},
        {"a\"b", "", "", "", false},
        {"a.b.", "a.b.", "a.b", "", true},
        {"*.*", "*.*", "*", "*", true},
        {"Data?.00*", "data?.00*", "data?", "00*", true},
        {"_^$~!#%&-{}()@'`+,;=[]", "_^$~!#%&-{}()@'`+,;=[]", "_^$~!#%&-{}()@'`+,;=[]", "", false},
        {"\xC9t\xC9.TXT", "\xC9t\xC9.txt", "\xC9t\xC9", "txt", true},
        // Reserved device stems in any case and with any extension.
        {"CON", "", "", "", false},
        {"con.txt", "", "", "", false},
        {"Lpt1.DAT", "", "", "", false},
        {"clock$", "", "", "", false},
        {"NuL.x", "", "", "", false},
        {"prn", "", "", "", false},
        {"aux.par", "", "", "", false},
        {"com4", "", "", "", false},
        {"com5", "com5", "com5", "", false},
        {"console", "console", "console", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FileBase f(c.text);
        EXPECT_EQ(f.IsValid(), c.name[0] != 0);
        EXPECT_STREQ(f.Name(), c.name);
        EXPECT_STREQ(f.Stem(), c.stem);
        EXPECT_STREQ(f.Ext(), c.ext);
        EXPECT_EQ(f.ExplicitDot(), c.explicitDot);
    }
    FileBase null;
    null.Set(nullptr);
    EXPECT_FALSE(null.IsValid());
    EXPECT_TRUE(null.IsEmpty());
}

TEST_F(FileNameTest, FileBaseEditing) {
    FileBase f("name.");
    f.SetExt("");
    EXPECT_STREQ(f.Name(), "name");
    f.SetExt("Dat");
    EXPECT_STREQ(f.Name(), "name.Dat");  // unchecked, as given
    f.SetStem("");
    EXPECT_FALSE(f.IsValid());
    f.SetStem(std::string(80, 's').c_str());
    EXPECT_EQ(std::string(f.Stem()).size(), 64u);

    EXPECT_TRUE(FileBase("a.b") == FileBase("A.B"));
    EXPECT_FALSE(FileBase("a.b") == FileBase("a.c"));
    EXPECT_TRUE(FileBase("con") == FileBase(""));  // both invalid
    EXPECT_FALSE(FileBase("a") == FileBase(""));
    EXPECT_TRUE(FileBase("a?.x").HasWildcards());
    EXPECT_TRUE(FileBase("*").HasWildcards());
    EXPECT_FALSE(FileBase("a.x").HasWildcards());
}

TEST_F(FileNameTest, IncrementExt) {
    const struct {
        const char* name;
        const char* result;  // "" for an emptied record
    } cases[] = {
        {"log.000", "log.001"},
        {"log.00", "log.001"},
        {"log.0", "log.001"},
        {"log.5", "log.006"},
        {"log.041", "log.042"},
        {"log.998", "log.999"},
        {"log.999", ""},
        {"log.1000", ""},
        {"log.abc", ""},
        {"log.1a", ""},
        {"log", ""},
        {"log.", ""},
        {"con", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileBase f(c.name);
        f.IncrementExt();
        EXPECT_STREQ(f.Name(), c.result);
        EXPECT_EQ(f.IsValid(), c.result[0] != 0);
    }
    // The numbered series ends at .999.
    FileName n("c:\\logs\\run.997");
    n.IncrementExt();
    EXPECT_STREQ(n.FullPath(), "c:\\logs\\run.998");
    n.IncrementExt();
    EXPECT_STREQ(n.FullPath(), "c:\\logs\\run.999");
    n.IncrementExt();
    EXPECT_FALSE(n.File().IsValid());
    EXPECT_STREQ(n.FullPath(), "c:\\logs");
}

std::uint32_t Dos(int year, int month, int day, int hour, int minute, int second) {
    const std::uint32_t date =
        static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    const std::uint32_t time =
        static_cast<std::uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    return date << 16 | time;
}

TEST_F(FileNameTest, SetFromDate) {
    FileBase f;
    f.SetFromDate(Dos(2026, 3, 7, 9, 5, 0));
    EXPECT_STREQ(f.Name(), "03070905.001");
    f.SetFromDate(Dos(2026, 3, 7, 9, 5, 58));
    EXPECT_STREQ(f.Name(), "03070905.002");
    f.SetFromDate(Dos(2026, 3, 7, 9, 5, 30));
    EXPECT_STREQ(f.Name(), "03070905.003");
    f.SetFromDate(Dos(2026, 12, 31, 23, 59, 0));
    EXPECT_STREQ(f.Name(), "12312359.001");
}

TEST_F(FileNameTest, WildcardMatching) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"a*", "abc", true},
        {"a*", "abc.txt", false},
        {"*", "abc", true},
        {"*", "abc.txt", false},
        {"*.*", "abc.txt", true},
        {"*.*", "abc", true},
        {"*.*", "a.b.c", true},
        {"????????.???", "readme.txt", true},
        {"????????.???", "abcdefgh.abc", true},
        {"????????.???", "abc", true},
        {"????????.???", "toolongname.txt", false},
        {"????????.???", "abcdefgh.abcd", false},
        {"*.par", "system.par", true},
        {"*.par", "system.pa", false},
        {"data.0?1", "data.011", true},
        {"data.0?1", "data.012", false},
        {"ab?", "ab", true},
        {"a?c", "ac", false},
        {"s*.p*", "system.par", true},
        {"x*.p*", "system.par", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(FileBase(c.pattern).Matches(FileBase(c.name)), c.matches);
        // Either side may hold the wildcards.
        EXPECT_EQ(FileBase(c.name).Matches(FileBase(c.pattern)), c.matches);
    }
}

TEST_F(FileNameTest, Substitute) {
    const struct {
        const char* pattern;
        const char* source;
        const char* result;
    } cases[] = {
        {"*.bak", "data.001", "data.bak"}, {"new.*", "old.txt", "new.txt"},
        {"x?.*", "ab.cd", "xb.cd"},        {"*.*", "same.name", "same.name"},
        {"a???", "wxyz", "axyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        FileBase f(c.pattern);
        f.Substitute(FileBase(c.source));
        EXPECT_STREQ(f.Name(), c.result);
        EXPECT_TRUE(f.IsValid());
    }
    FileName n("c:\\save\\*.bak");
    n.Substitute(FileName("c:\\data\\image.001"));
    EXPECT_STREQ(n.FullPath(), "c:\\save\\image.bak");
}

// A directory text of exactly `length` characters below "c:\".
std::string PathOfLength(std::size_t length) {
    std::string path = "c:";
    while (path.size() + 1 < length) {
        const std::size_t left = length - path.size() - 1;
        const std::size_t n = left > 40 ? 30 : left;
        path += "\\" + std::string(n, 'd');
    }
    return path;
}

TEST_F(FileNameTest, DirNameParsing) {
    MakeDir("work");
    SetDriveCurrentDir(DirName("d:\\work"));
    const std::string p128 = PathOfLength(128);
    const std::string p129 = PathOfLength(129);
    ASSERT_EQ(p128.size(), 128u);
    ASSERT_EQ(p129.size(), 129u);
    const struct {
        std::string text;
        const char* result;  // "" for invalid
    } cases[] = {
        {"C:\\Data\\Sub", "c:\\data\\sub"},
        {"  c:\\data  ", "c:\\data"},
        {"c:\\data\\..\\x", "c:\\x"},
        {"c:\\.\\a\\.\\b", "c:\\a\\b"},
        {"c:\\a\\..\\..", ""},
        {"c:\\..", ""},
        {"c:\\a\\\\b\\", "c:\\a\\b"},
        {"D:\\", "d:\\"},
        {"d:", "d:\\work"},
        {"d:sub\\..\\x", "d:\\work\\x"},
        {"\\x", "c:\\x"},
        {"sub", "c:\\sub"},
        {".", "c:\\"},
        {"c:\\con", ""},
        {"c:\\CON.txt\\x", ""},
        {"c:\\a b", ""},
        {"c:\\ a \\b", "c:\\a\\b"},
        {"c:/x", ""},
        {"!:\\", "!:\\"},
        {"!:\\cap", "!:\\cap"},
        {"&:\\dadi.iao", "&:\\dadi.iao"},
        {"?:\\x", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DirName d(c.text.c_str());
        EXPECT_EQ(d.IsValid(), c.result[0] != 0);
        EXPECT_STREQ(d.Str(), c.result);
    }
    const DirName d128(p128.c_str());
    EXPECT_TRUE(d128.IsValid());
    EXPECT_EQ(std::string(d128.Str()), p128);
    // Too long: refused, never cut to some other directory.
    EXPECT_FALSE(DirName(p129.c_str()).IsValid());
    // A relative step that would pass 128 characters.
    DirName at128(p128.c_str());
    at128.Set("x");
    EXPECT_FALSE(at128.IsValid());
    DirName null("c:\\a");
    null.Set(nullptr);
    EXPECT_FALSE(null.IsValid());
}

TEST_F(FileNameTest, DirNameRelativeToItself) {
    DirName d("c:\\a");
    d.Set("b");
    EXPECT_STREQ(d.Str(), "c:\\a\\b");
    d.Set("..\\c");
    EXPECT_STREQ(d.Str(), "c:\\a\\c");
    d.Set("\\z");
    EXPECT_STREQ(d.Str(), "c:\\z");
    DirName e("e:\\q");
    e.Set("\\r");
    EXPECT_STREQ(e.Str(), "e:\\r");
    // A relative text on an empty record takes the program's current directory.
    driveTable.SetCurrent(DirName("f:\\base"));
    EXPECT_STREQ(DirName("x").Str(), "f:\\base\\x");
    EXPECT_STREQ(DirName("\\y").Str(), "f:\\y");
}

TEST_F(FileNameTest, IsInsideAndEquality) {
    const struct {
        const char* dir;
        const char* other;
        bool inside;
    } cases[] = {
        {"c:\\data\\sub", "c:\\data", true}, {"c:\\data", "c:\\data", true},
        {"c:\\database", "c:\\data", false}, {"c:\\data", "c:\\data\\sub", false},
        {"c:\\data", "c:\\", true},          {"d:\\data", "c:\\", false},
        {"c:\\data", "c:\\con", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " in " + c.other);
        EXPECT_EQ(DirName(c.dir).IsInside(DirName(c.other)), c.inside);
    }
    EXPECT_TRUE(DirName("C:\\X") == DirName("c:\\x"));
    EXPECT_TRUE(DirName("c:\\con") == DirName(""));
    EXPECT_EQ(DirName("Q:\\x").Drive(), 'q');
}

struct PathCase {
    const char* text;
    const char* dir;
    const char* file;
    const char* full;  // "" for invalid
};

TEST_F(FileNameTest, FileNameParsing) {
    const std::string d120 = PathOfLength(120);
    const std::string full128 = d120 + "\\abc.txt";   // 128 characters
    const std::string full129 = d120 + "\\abcd.txt";  // 129
    ASSERT_EQ(full128.size(), 128u);
    const PathCase cases[] = {
        {"C:\\Data\\Foo.PAR", "c:\\data", "foo.par", "c:\\data\\foo.par"},
        {"c:\\", "c:\\", "", "c:\\"},
        {"c:\\dir\\", "c:\\", "dir", "c:\\dir"},
        {"c:\\a\\b\\", "c:\\a", "b", "c:\\a\\b"},
        {"foo.par", "c:\\", "foo.par", "c:\\foo.par"},
        {"c:\\a\\..\\b.txt", "c:\\", "b.txt", "c:\\b.txt"},
        {"!:\\image.001", "!:\\", "image.001", "!:\\image.001"},
        {"c:\\data\\*.par", "c:\\data", "*.par", "c:\\data\\*.par"},
        {full128.c_str(), d120.c_str(), "abc.txt", full128.c_str()},
        {full129.c_str(), "", "", ""},
        {"c:\\con.par", "", "", ""},
        {"c:\\a b\\x", "", "", ""},
        {"   ", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FileName n(c.text);
        EXPECT_EQ(n.IsValid(), c.full[0] != 0);
        EXPECT_STREQ(n.Dir().Str(), c.dir);
        EXPECT_STREQ(n.File().Name(), c.file);
        EXPECT_STREQ(n.FullPath(), c.full);
    }
    // A relative name whose joined path passes 128 characters.
    driveTable.SetCurrent(DirName(d120.c_str()));
    EXPECT_FALSE(FileName("abcdefgh.txt").IsValid());
    EXPECT_TRUE(FileName("abc.txt").IsValid());
}

TEST_F(FileNameTest, FileNameRelativeToItselfAndParts) {
    FileName n("c:\\data\\x.par");
    n.Set("..\\y.par");
    EXPECT_STREQ(n.FullPath(), "c:\\data\\y.par");
    n.Set("d:\\other\\z.txt");
    EXPECT_STREQ(n.FullPath(), "d:\\other\\z.txt");

    n.SetExt("bak");
    EXPECT_STREQ(n.FullPath(), "d:\\other\\z.bak");
    n.SetStem("w");
    EXPECT_STREQ(n.FullPath(), "d:\\other\\w.bak");
    n.SetDir(DirName("e:\\"));
    EXPECT_STREQ(n.FullPath(), "e:\\w.bak");
    n.SetFile(FileBase());
    EXPECT_STREQ(n.FullPath(), "e:\\");
    EXPECT_TRUE(n.IsDirOnly());

    const FileName fromDir(DirName("c:\\x"));
    EXPECT_STREQ(fromDir.FullPath(), "c:\\x");
    EXPECT_TRUE(fromDir.IsDirOnly());
    const FileName both(DirName("c:\\x"), FileBase("y.z"));
    EXPECT_STREQ(both.FullPath(), "c:\\x\\y.z");
    EXPECT_FALSE(both.IsDirOnly());
    EXPECT_EQ(both.Drive(), 'c');
    EXPECT_TRUE(both.HasDrive());
    EXPECT_FALSE(FileName("!:\\a").HasDrive());
    EXPECT_FALSE(FileName(DirName("c:\\con"), FileBase("a")).IsValid());

    EXPECT_TRUE(FileName("C:\\X\\Y.Z") == both);
    EXPECT_TRUE(FileName("c:\\x\\y.w") != both);
    EXPECT_TRUE(FileName("c:\\con") == FileName(""));

    EXPECT_TRUE(FileName("c:\\x\\*.z").Matches(both));
    EXPECT_FALSE(FileName("c:\\x\\*.z").Matches(FileName("c:\\x\\sub\\y.z")));
    EXPECT_FALSE(FileName("c:\\*.z").Matches(both));
    EXPECT_FALSE(FileName("c:\\con").Matches(FileName("c:\\con")));
}

TEST_F(FileNameTest, HostPathsFindNamesInAnyCase) {
    MakeDir("Data/SubDir");
    Touch("Data/Foo.PAR");
    Touch("Data/SubDir/Image.001");
    const struct {
        const char* text;
        std::string host;
    } cases[] = {
        {"c:\\data\\foo.par", root_ + "/Data/Foo.PAR"},
        {"C:\\DATA\\FOO.PAR", root_ + "/Data/Foo.PAR"},
        {"c:\\data\\subdir\\image.001", root_ + "/Data/SubDir/Image.001"},
        {"c:\\data\\new.par", root_ + "/Data/new.par"},
        {"c:\\missing\\x.par", root_ + "/missing/x.par"},
        {"q:\\data", root_ + "/Data"},
        {"c:\\", root_},
        {"&:\\dadi.iao", root_ + "/dadi.iao"},
        {"c:\\con", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileName(c.text).HostPath(), c.host);
        EXPECT_EQ(HostPathOf(c.text), c.host);
    }
    EXPECT_EQ(DirName("c:\\DATA\\subdir").HostPath(), root_ + "/Data/SubDir");
    EXPECT_TRUE(DirName("c:\\data\\subdir").Exists());
    EXPECT_FALSE(DirName("c:\\data\\foo.par").Exists());  // a file, not a directory
    EXPECT_FALSE(DirName("c:\\nothere").Exists());
    EXPECT_TRUE(DirName("!:\\").Exists());
    EXPECT_FALSE(DirName("!:\\sub").Exists());

    // A letter of its own, and one removed.
    const std::string other = root_ + "/Data/SubDir";
    SetDriveRoot('e', other);
    EXPECT_EQ(FileName("e:\\IMAGE.001").HostPath(), other + "/Image.001");
    EXPECT_EQ(DriveRoot('e'), other);
    SetDriveRoot('f', "");
    EXPECT_EQ(FileName("f:\\x").HostPath(), "");
    EXPECT_FALSE(DriveExists('f'));

    // "!" follows the capture directory.
    EXPECT_EQ(FileName("!:\\image.001").HostPath(), "");
    SetCaptureDir(DirName("c:\\data\\subdir"));
    EXPECT_EQ(FileName("!:\\image.001").HostPath(), root_ + "/Data/SubDir/Image.001");
    EXPECT_EQ(DriveRoot('!'), root_ + "/Data/SubDir");

    const DirName back = DirNameFromHost(root_ + "/Data/SubDir/");
    EXPECT_STREQ(back.Str(), "c:\\data\\subdir");
    EXPECT_STREQ(DirNameFromHost(root_).Str(), "c:\\");
    EXPECT_FALSE(DirNameFromHost("/nowhere/else").IsValid());
}

TEST_F(FileNameTest, DrivesAndCurrentDirectories) {
    MakeDir("work/deeper");
    const struct {
        char letter;
        bool exists;
    } drives[] = {{'!', true},  {'&', true},  {'c', true}, {'Z', true},
                  {'1', false}, {'?', false}, {0, false}};
    for (const auto& d : drives) {
        SCOPED_TRACE(d.letter);
        EXPECT_EQ(DriveExists(d.letter), d.exists);
    }
    bool removable = true, remote = true;
    EXPECT_TRUE(DriveInfo('!', removable, remote));
    EXPECT_FALSE(removable || remote);
    EXPECT_TRUE(DriveInfo('c', removable, remote));
    EXPECT_FALSE(DriveInfo('1', removable, remote));

    EXPECT_EQ(CurrentDrive(), 'c');
    EXPECT_STREQ(OsDriveDir('d').Str(), "d:\\");
    EXPECT_STREQ(OsDriveDir('!').Str(), "!:\\");
    EXPECT_TRUE(ChangeDir("D:\\Work\\Deeper"));
    EXPECT_EQ(CurrentDrive(), 'd');
    EXPECT_STREQ(OsDriveDir('d').Str(), "d:\\work\\deeper");
    EXPECT_FALSE(ChangeDir("d:\\nothere"));
    EXPECT_STREQ(OsDriveDir('d').Str(), "d:\\work\\deeper");
    ChangeDrive('e');
    EXPECT_EQ(CurrentDrive(), 'e');
    ChangeDrive('!');
    EXPECT_EQ(CurrentDrive(), 'e');

    // The slots: made on first use from the operating system, refreshed when stale.
    EXPECT_STREQ(DriveCurrentDir('d').Str(), "d:\\work\\deeper");
    SetDriveCurrentDir(DirName("d:\\work"));
    EXPECT_STREQ(DriveCurrentDir('D').Str(), "d:\\work");
    SetDriveCurrentDir(DirName("d:\\gone"));
    EXPECT_STREQ(DriveCurrentDir('d').Str(), "d:\\work\\deeper");
    EXPECT_STREQ(DirName("d:").Str(), "d:\\work\\deeper");

    // Letter 0 and "&" serve the current drive letter.
    SetCurrentDrive('g');
    EXPECT_EQ(driveTable.CurrentLetter(), 'g');
    SetDriveCurrentDir(DirName("g:\\work"));
    EXPECT_STREQ(DriveCurrentDir(0).Str(), "g:\\work");
    EXPECT_STREQ(DriveCurrentDir('&').Str(), "g:\\work");
    SetCurrentDrive('1');
    EXPECT_EQ(driveTable.CurrentLetter(), 'g');
}

TEST_F(FileNameTest, CaptureDirectory) {
    MakeDir("Capture");
    SetCaptureDir(DirName("c:\\nothere"));
    EXPECT_FALSE(driveTable.CaptureDir().IsValid());
    FileName n("!:\\image.001");
    ResolveCaptureDir(n);
    EXPECT_STREQ(n.FullPath(), "!:\\image.001");

    SetCaptureDir(DirName("c:\\capture"));
    EXPECT_STREQ(driveTable.CaptureDir().Str(), "c:\\capture");
    ResolveCaptureDir(n);
    EXPECT_STREQ(n.FullPath(), "c:\\capture\\image.001");
    DirName d("!:\\");
    ResolveCaptureDir(d);
    EXPECT_STREQ(d.Str(), "c:\\capture");
    DirName other("c:\\x");
    ResolveCaptureDir(other);
    EXPECT_STREQ(other.Str(), "c:\\x");
    SetCaptureDir(DirName("!:\\"));
    EXPECT_FALSE(driveTable.CaptureDir().IsValid());
}

std::string PanelEntry(const char* key) {
    panelState.Lock();
    panelState.SelectSection("Current directories:");
    const char* text = nullptr;
    std::string value = panelState.ReadString(key, text) && text ? text : "<none>";
    panelState.SelectSection(nullptr);
    panelState.Unlock();
    return value;
}

void WritePanelEntry(const char* key, const char* value) {
    panelState.Lock();
    panelState.SelectSection("Current directories:");
    panelState.WriteString(key, value);
    panelState.SelectSection(nullptr);
    panelState.Unlock();
}

TEST_F(FileNameTest, SaveAndLoadCurrentDirectories) {
    MakeDir("work");
    MakeDir("data");
    SetCurrentDrive('d');
    SetDriveCurrentDir(DirName("d:\\work"));
    SetDriveCurrentDir(DirName("c:\\data"));
    SetDriveCurrentDir(DirName("!:\\"));
    SaveCurrentDirs();
    EXPECT_EQ(PanelEntry("Drive"), "d");
    EXPECT_EQ(PanelEntry("d"), "d:\\work");
    EXPECT_EQ(PanelEntry("c"), "c:\\data");
    EXPECT_EQ(PanelEntry("!"), "!:\\");
    EXPECT_EQ(PanelEntry("e"), "<none>");
    EXPECT_EQ(PanelEntry("&"), "<none>");

    ResetDriveTableForTest();
    EXPECT_EQ(driveTable.CurrentLetter(), 'c');
    LoadCurrentDirs();
    EXPECT_EQ(driveTable.CurrentLetter(), 'd');
    EXPECT_STREQ(DriveCurrentDir('d').Str(), "d:\\work");
    EXPECT_STREQ(DriveCurrentDir('c').Str(), "c:\\data");

    // A drive that no longer exists falls back to the drive of the current directory.
    SetDriveRoot('q', "");
    WritePanelEntry("Drive", "q");
    ResetDriveTableForTest();
    LoadCurrentDirs();
    EXPECT_EQ(driveTable.CurrentLetter(), 'c');

    // An emptied slot removes its entry again.
    ResetDriveTableForTest();
    SaveCurrentDirs();
    EXPECT_EQ(PanelEntry("d"), "<none>");
    EXPECT_EQ(PanelEntry("Drive"), "c");
}

TEST_F(FileNameTest, ProgramDirectory) {
    EXPECT_FALSE(HostProgramDir().empty());
    EXPECT_TRUE(driveTable.ProgramDir().IsValid());
    EXPECT_TRUE(fs::is_directory(HostProgramDir()));
}

}  // namespace

namespace {

// A mountinfo excerpt: root on a disk, a network share, a stick, and a name with a blank.
constexpr const char* kMountinfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "40 22 0:45 / /mnt/share rw,relatime shared:5 - nfs4 srv:/export rw,vers=4.2\n"
    "41 22 8:17 / /media/stick rw,nosuid - vfat /dev/sdb1 rw\n"
    "42 22 0:50 / /mnt/my\\040files rw - cifs //host/files rw\n"
    "garbage line\n";

}  // namespace

TEST(DriveKinds, TheLongestMountPointHoldingThePathGivesTheKind) {
    struct Case {
        const char* path;
        const char* fsType;
        unsigned major, minor;
        bool remote;
    };
    const Case cases[] = {
        {"/home/op/quill", "ext4", 8, 2, false}, {"/mnt/share/data", "nfs4", 0, 45, true},
        {"/mnt/shared", "ext4", 8, 2, false},  // a prefix that is not a parent
        {"/media/stick", "vfat", 8, 17, false},  {"/mnt/my files/x", "cifs", 0, 50, true},
    };
    for (const Case& c : cases) {
        const HostMount m = MountOf(kMountinfo, c.path);
        EXPECT_EQ(m.fsType, c.fsType) << c.path;
        EXPECT_EQ(m.major, c.major) << c.path;
        EXPECT_EQ(m.minor, c.minor) << c.path;
        EXPECT_EQ(IsRemoteFsType(m.fsType), c.remote) << c.path;
    }
    EXPECT_EQ(MountOf("", "/x").fsType, "");
}

TEST(DriveKinds, TheCaptureAliasHasNoKindAndAMissingDriveIsNone) {
    bool removable = true, remote = true;
    EXPECT_TRUE(DriveKind('!', removable, remote));
    EXPECT_FALSE(removable);
    EXPECT_FALSE(remote);
    SetDriveRoot('q', "");
    EXPECT_FALSE(DriveKind('q', removable, remote));
}
