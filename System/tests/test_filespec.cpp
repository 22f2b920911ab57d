#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "System/filespec.h"
#include "System/tests/instrumentroot.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const FileNameList& list) {
    std::vector<std::string> out;
    for (DLlistElt* e = list.Head(); e; e = e->Next())
        out.push_back(static_cast<FileNameElt*>(e)->File().Name());
    return out;
}

TEST(FileNameListTest, AddFindRemoveAndCopy) {
    FileNameList list;
    list.Add(FileBase("a.txt"));
    list.Add(FileBase("B.TXT"));
    list.Add(FileBase("a.txt"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.txt", "b.txt", "a.txt"}));
    EXPECT_STREQ(list.At(1).Name(), "b.txt");
    EXPECT_FALSE(list.At(3).IsValid());
    EXPECT_FALSE(list.At(-1).IsValid());
    EXPECT_EQ(list.IndexOf(FileBase("b.txt")), 1);
    EXPECT_EQ(list.IndexOf(FileBase("c.txt")), -1);
    EXPECT_EQ(list.Find(FileBase("a.txt")), list.Head());
    EXPECT_EQ(list.Find(FileBase("c.txt")), nullptr);

    FileNameList copy(list);
    list.Remove(FileBase("a.txt"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b.txt", "a.txt"}));
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"a.txt", "b.txt", "a.txt"}));
    copy = list;
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"b.txt", "a.txt"}));
    EXPECT_NE(copy.Head(), list.Head());
}

TEST(FileSpecTest, ConstructionAndNames) {
    const FileSpec fromName(FileName("c:\\data\\*.par"));
    EXPECT_STREQ(fromName.Dir().Str(), "c:\\data");
    EXPECT_EQ(fromName.Count(), 1);
    EXPECT_STREQ(fromName.Name().FullPath(), "c:\\data\\*.par");
    EXPECT_TRUE(fromName.HasWildcards());
    EXPECT_TRUE(fromName.HasNames());
    EXPECT_FALSE(fromName.IsDirOnly());

    const FileSpec fromText("C:\\Data\\Foo.Par");
    EXPECT_STREQ(fromText.NameAt(0).FullPath(), "c:\\data\\foo.par");
    EXPECT_FALSE(fromText.HasWildcards());

    // A root keeps its empty file part as the only name.
    const FileSpec root("c:\\");
    EXPECT_EQ(root.Count(), 1);
    EXPECT_FALSE(root.NameAt(0).IsValid());

    FileSpec dirOnly{DirName("c:\\data")};
    EXPECT_TRUE(dirOnly.IsDirOnly());
    EXPECT_FALSE(dirOnly.HasNames());
    EXPECT_FALSE(dirOnly.HasWildcards());
    EXPECT_STREQ(dirOnly.Name().FullPath(), "c:\\data");

    FileSpec spec(DirName("c:\\data"), FileBase("a.txt"));
    spec.AddName(FileBase("b.txt"));
    EXPECT_STREQ(spec.Name().FullPath(), "c:\\data\\b.txt");
    EXPECT_TRUE(spec.HasWildcards());  // two plain names
    EXPECT_EQ(spec.IndexOf(FileBase("b.txt")), 1);
    EXPECT_EQ(spec.IndexOf(FileName("c:\\data\\b.txt")), 1);
    EXPECT_EQ(spec.IndexOf(FileName("c:\\other\\b.txt")), -1);
    EXPECT_STREQ(spec.Find(FileBase("A.TXT")).FullPath(), "c:\\data\\a.txt");
    EXPECT_FALSE(spec.Find(FileName("c:\\other\\a.txt")).IsValid());
    EXPECT_FALSE(spec.Find(FileBase("z.txt")).IsValid());
    EXPECT_FALSE(spec.NameAt(2).IsValid());

    FileSpec copy(spec);
    spec.RemoveName(FileBase("a.txt"));
    EXPECT_EQ(spec.Count(), 1);
    EXPECT_STREQ(spec.Name().FullPath(), "c:\\data\\b.txt");
    spec.RemoveName(FileBase("b.txt"));
    EXPECT_STREQ(spec.Name().FullPath(), "c:\\data");
    EXPECT_EQ(copy.Count(), 2);
    copy.SetDir(DirName("d:\\x"));
    EXPECT_STREQ(copy.NameAt(0).FullPath(), "d:\\x\\a.txt");
    copy.ClearNames();
    EXPECT_TRUE(copy.IsDirOnly());
    EXPECT_STREQ(copy.Name().FullPath(), "d:\\x");
}

TEST(FileSpecTest, MatchesOnlyInItsOwnDirectory) {
    FileSpec spec("c:\\data\\*.par");
    spec.AddName(FileBase("image.0??"));
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"c:\\data\\system.par", true}, {"c:\\data\\image.001", true},
        {"c:\\data\\image.txt", false}, {"c:\\data\\sub\\x.par", false},
        {"c:\\other\\x.par", false},    {"c:\\con", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spec.Matches(FileName(c.name)), c.matches);
    }
}

TEST(FileSpecTest, IteratorWalksNamesOrTheDirectoryOnce) {
    FileSpec spec(DirName("c:\\data"), FileBase("a"));
    spec.AddName(FileBase("b"));
    FileSpecIter it(&spec);
    EXPECT_EQ(it.Index(), -1);
    EXPECT_STREQ(it.Next().FullPath(), "c:\\data\\a");
    EXPECT_STREQ(it.Next().FullPath(), "c:\\data\\b");
    EXPECT_EQ(it.Index(), 1);
    EXPECT_FALSE(it.Next().IsValid());
    it.ResetBackward();
    EXPECT_STREQ(it.Prev().FullPath(), "c:\\data\\b");
    EXPECT_STREQ(it.Find(FileName("c:\\data\\a")).FullPath(), "c:\\data\\a");
    EXPECT_FALSE(it.Find(FileName("c:\\x\\a")).IsValid());

    FileSpec dirOnly{DirName("c:\\data")};
    FileSpecIter dirIt(&dirOnly);
    EXPECT_STREQ(dirIt.Next().FullPath(), "c:\\data");
    EXPECT_FALSE(dirIt.Next().IsValid());
    EXPECT_STREQ(dirIt.Find(FileBase()).FullPath(), "c:\\data");
    dirIt.Reset();
    EXPECT_STREQ(dirIt.Next().FullPath(), "c:\\data");
}

TEST(FileSpecTest, HostSearchNames) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "Alpha.PAR", true},
        {"*.*", "gamma", true},
        {"*", "a.b", true},
        {"*.par", "Alpha.PAR", true},
        {"*.par", "alpha.parx", false},
        {"a*.*", "abc", true},
        {"????????.???", "abc", true},
        {"????????.???", "abcdefghi", false},
        {"alpha.par", "ALPHA.par", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"", "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(HostNameMatches(c.pattern, c.name), c.matches);
    }
}

// A tree on a temporary instrument root:
//   tree/Alpha.PAR, tree/beta.txt, tree/gamma, tree/.hidden, tree/has space.txt,
//   tree/<70 characters>.txt, tree/Sub/, tree/Sub/inner.par, capture/Image.001, capture/Keep/
class FileIterTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("filespec_test");
        root_ = instrument_->String();
        fs::create_directories(root_ + "/tree/Sub");
        fs::create_directories(root_ + "/capture/Keep");
        for (const char* f : {"tree/Alpha.PAR", "tree/beta.txt", "tree/gamma", "tree/.hidden",
                              "tree/has space.txt", "tree/Sub/inner.par", "capture/Image.001"}) {
            Touch(f);
        }
        Touch("tree/" + std::string(70, 'l') + ".txt");
    }
    void TearDown() override { instrument_.reset(); }
    void Touch(const std::string& rel) { std::ofstream(root_ + "/" + rel) << "x"; }

    static std::vector<std::string> Walk(file_iter& it) {
        std::vector<std::string> out;
        for (it.Next(); it.Valid(); it.Next())
            out.push_back(std::string(it.Current().FullPath()) + (it.IsDirectory() ? "/" : ""));
        return out;
    }

    std::optional<ScopedInstrumentRoot> instrument_;
    std::string root_;
};

using List = std::vector<std::string>;

TEST_F(FileIterTest, DirectoryAloneListsFilesAndDirectoriesOnlyWhenAsked) {
    const FileSpec dir{DirName("c:\\tree")};
    file_iter plain(dir);
    EXPECT_EQ(Walk(plain), (List{"c:\\tree\\alpha.par", "c:\\tree\\beta.txt", "c:\\tree\\gamma",
                                 "c:\\tree\\hasspa~1.txt", "c:\\tree\\llllll~1.txt"}));
    file_iter withDirs(dir, FileAttrDirectory);
    EXPECT_EQ(Walk(withDirs),
              (List{"c:\\tree\\alpha.par", "c:\\tree\\beta.txt", "c:\\tree\\gamma",
                    "c:\\tree\\hasspa~1.txt", "c:\\tree\\llllll~1.txt", "c:\\tree\\sub/"}));
    // Once ended, the walk stays ended.
    EXPECT_FALSE(withDirs.Next().IsValid());
    withDirs.Start(FileSpec("c:\\tree\\*.txt"), 0);
    EXPECT_EQ(Walk(withDirs),
              (List{"c:\\tree\\beta.txt", "c:\\tree\\hasspa~1.txt", "c:\\tree\\llllll~1.txt"}));
}

TEST_F(FileIterTest, PatternsInOrderAndCaseInsensitiveLookup) {
    FileSpec spec("c:\\tree\\*.par");
    spec.AddName(FileBase("*.*"));
    file_iter it(spec);
    EXPECT_EQ(Walk(it),
              (List{"c:\\tree\\alpha.par", "c:\\tree\\alpha.par", "c:\\tree\\beta.txt",
                    "c:\\tree\\gamma", "c:\\tree\\hasspa~1.txt", "c:\\tree\\llllll~1.txt"}));

    file_iter exact(FileSpec("C:\\TREE\\ALPHA.par"));
    EXPECT_STREQ(exact.Next().FullPath(), "c:\\tree\\alpha.par");
    EXPECT_EQ(exact.Current().HostPath(), root_ + "/tree/Alpha.PAR");
    EXPECT_FALSE(exact.Next().IsValid());

    file_iter missing(FileSpec("c:\\nothere\\*.*"));
    EXPECT_FALSE(missing.Next().IsValid());
    file_iter sub(FileSpec("c:\\tree\\sub\\*.par"));
    EXPECT_EQ(Walk(sub), (List{"c:\\tree\\sub\\inner.par"}));
}

TEST_F(FileIterTest, LongNamesAreReportedUnderShortForms) {
    // The short form finds the host file again, and a search may name it.
    file_iter it(FileSpec("c:\\tree\\HASSPA~1.TXT"));
    EXPECT_STREQ(it.Next().FullPath(), "c:\\tree\\hasspa~1.txt");
    EXPECT_EQ(it.Current().HostPath(), root_ + "/tree/has space.txt");
    EXPECT_FALSE(it.Next().IsValid());
    // A short form never takes the name of an existing file.
    Touch("tree/hasspa~1.txt");
    file_iter again(FileSpec("c:\\tree\\has*.*"));
    EXPECT_EQ(Walk(again), (List{"c:\\tree\\hasspa~2.txt", "c:\\tree\\hasspa~1.txt"}));
    EXPECT_EQ(FileName("c:\\tree\\hasspa~2.txt").HostPath(), root_ + "/tree/has space.txt");
    EXPECT_EQ(FileName("c:\\tree\\hasspa~1.txt").HostPath(), root_ + "/tree/hasspa~1.txt");
    const auto shortNames = HostShortNames(root_ + "/tree");
    EXPECT_EQ(shortNames.size(), 2u);
}

TEST_F(FileIterTest, WriteTimeIsPackedLocalTime) {
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 5;
    tm.tm_mday = 17;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 31;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    const utimbuf times{t, t};
    ASSERT_EQ(utime((root_ + "/tree/gamma").c_str(), &times), 0);
    file_iter it(FileSpec("c:\\tree\\gamma"));
    ASSERT_TRUE(it.Next().IsValid());
    const std::uint32_t date = ((2024 - 1980) << 9) | (6 << 5) | 17;
    const std::uint32_t time = (13 << 11) | (45 << 5) | 15;
    EXPECT_EQ(std::uint32_t{it.WriteTime()}, (date << 16) | time);
    EXPECT_FALSE(it.IsHidden());
    EXPECT_FALSE(it.IsDirectory());
}

TEST_F(FileIterTest, CaptureDirectoryAndNoDrive) {
    SetCaptureDir(DirName("c:\\capture"));
    ASSERT_TRUE(driveTable.CaptureDir().IsValid());
    // "!" lists the capture directory, never its sub-directories.
    file_iter noDrive(FileSpec("!:\\*.*"), FileAttrDirectory);
    EXPECT_EQ(Walk(noDrive), (List{"c:\\capture\\image.001"}));
    EXPECT_EQ(noDrive.Mask() & FileAttrDirectory, 0u);
    // Listing the capture directory itself also admits hidden entries.
    file_iter capture(FileSpec{DirName("c:\\capture")}, FileAttrDirectory);
    EXPECT_EQ(capture.Mask() & FileAttrHidden, std::uint32_t{FileAttrHidden});
    EXPECT_EQ(Walk(capture), (List{"c:\\capture\\image.001", "c:\\capture\\keep/"}));

    dir_iter dirs("c:\\tree\\*.*", 0);
    EXPECT_EQ(Walk(dirs), (List{"c:\\tree\\sub/"}));
    dir_iter none("!:\\*.*", 0);
    EXPECT_EQ(Walk(none), List{});

    FileSpec spec("!:\\image.001");
    ResolveCaptureDir(spec);
    EXPECT_STREQ(spec.Name().FullPath(), "c:\\capture\\image.001");
}

TEST_F(FileIterTest, SkipAndSkipTo) {
    file_iter it(FileSpec{DirName("c:\\tree")});
    it.Skip(1);
    EXPECT_STREQ(it.Current().FullPath(), "c:\\tree\\beta.txt");
    it.Start(FileSpec{DirName("c:\\tree")}, 0);
    it.SkipTo(FileName("c:\\tree\\gamma"));
    EXPECT_STREQ(it.Current().FullPath(), "c:\\tree\\gamma");
    it.SkipTo(FileName("c:\\tree\\nothere"));
    EXPECT_FALSE(it.Valid());
}

}  // namespace
