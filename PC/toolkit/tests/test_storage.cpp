#include "PC/toolkit/storage.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kT = 1600000000;
std::uint32_t FixedClock() { return kT; }

using Bytes = std::vector<std::uint8_t>;

Bytes Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spit(const fs::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::uint16_t U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) |
           (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

// Inode n of a saved file (chunks found through the superblock).
std::size_t InodeAt(const Bytes& b, std::uint32_t n) {
    return U16(b, 88 + 2 * (n / 16)) * 256u + (n % 16) * 64u;
}

Bytes Pattern(std::size_t n, int seed) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed)) & 0xFF);
    return out;
}

std::vector<std::string> DirEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quill-storage-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        SetStorageClock(&FixedClock);
    }
    void TearDown() override {
        SetStorageClock(nullptr);
        SetStorageSearchPath({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // A new storage saved at `name`.
    void MakeFile(const char* name) {
        UI_STORAGE s(Path(name).c_str(), UIS_READWRITE | UIS_CREATE);
        ASSERT_EQ(s.Error(), 0);
        ASSERT_EQ(s.Save(0), 0);
    }

    fs::path dir_;
};

TEST_F(StorageTest, ANewStorageSavedIsTheGoldenFile) {
    const Bytes golden = Slurp(fs::path(TOOLKIT_GOLDEN_DIR) / "new_storage.dat");
    ASSERT_EQ(golden.size(), 1536u);
    {
        UI_STORAGE s(Path("new.dat").c_str(), UIS_READWRITE | UIS_CREATE);
        ASSERT_EQ(s.Error(), 0);
        EXPECT_EQ(s.Version(), 301);
        EXPECT_FALSE(fs::exists(Path("new.dat")));  // only in the working copy until saved
        ASSERT_EQ(s.Save(0), 0);
    }
    const Bytes saved = Slurp(Path("new.dat"));
    ASSERT_EQ(saved.size(), 1536u);
    EXPECT_EQ(std::memcmp(saved.data(), "Quelt Data File Version 3.1\x1A", 28), 0);
    EXPECT_EQ(saved[64], 3);
    EXPECT_EQ(saved[65], 1);
    EXPECT_EQ(saved[66], 0xAF);
    EXPECT_EQ(saved[67], 0x05);
    EXPECT_EQ(U16(saved, 88), 1);                      // chunk 0 = blocks 1-4
    EXPECT_EQ(U16(saved, InodeAt(saved, 0) + 12), 5);  // the root's data block
    EXPECT_EQ(U16(saved, InodeAt(saved, 0) + 60), 0x8002);
    EXPECT_EQ(saved, golden);
    EXPECT_EQ(DirEntries(dir_), std::vector<std::string>{"new.dat"});  // working copy gone
}

TEST_F(StorageTest, TheWorkingCopyIsAPrivateFileBesideTheStorage) {
    MakeFile("w.dat");
    std::string working;
    {
        UI_STORAGE s(Path("w.dat").c_str(), UIS_READWRITE);
        ASSERT_EQ(s.Error(), 0);
        working = s.WorkingCopyName();
        ASSERT_FALSE(working.empty());
        EXPECT_EQ(fs::path(working).parent_path(), dir_);
        struct stat st {};
        ASSERT_EQ(::stat(working.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(Slurp(working), Slurp(Path("w.dat")));

        UI_STORAGE ro(Path("w.dat").c_str(), UIS_READ);
        EXPECT_EQ(ro.Error(), 0);
        EXPECT_TRUE(ro.WorkingCopyName().empty());
    }
    EXPECT_FALSE(fs::exists(working));  // closing without a save drops it
}

TEST_F(StorageTest, EntriesEncodeLargeInodesWithAnEscape) {
    const Bytes big = StorageEncodeEntry(StorageEntry{70000, 0x1234, 0, 0, "Name"});
    EXPECT_EQ(big, (Bytes{0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00, 0x34, 0x12, 0, 0, 0, 0, 4, 0, 'N',
                          'a', 'm', 'e'}));
    const Bytes small = StorageEncodeEntry(StorageEntry{65534, 7, 1, 2, "x"});
    EXPECT_EQ(small, (Bytes{0xFE, 0xFF, 7, 0, 1, 0, 2, 0, 1, 0, 'x'}));
    const Bytes edge = StorageEncodeEntry(StorageEntry{0xFFFF, 0, 0, 0, "e"});
    EXPECT_EQ(edge.size(), 15u);  // 0xFFFF itself is the escape

    for (const Bytes& b : {big, small, edge}) {
        std::size_t length = 0;
        auto e = StorageDecodeEntry(b.data(), b.size(), length);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(length, b.size());
        EXPECT_EQ(StorageEncodeEntry(*e), b);
    }
    std::size_t length = 0;
    EXPECT_FALSE(StorageDecodeEntry(big.data(), big.size() - 1, length));  // cut short
    Bytes tooLong = StorageEncodeEntry(StorageEntry{1, 0, 0, 0, std::string(33, 'n')});
    EXPECT_TRUE(StorageDecodeEntry(tooLong.data(), tooLong.size(), length));
    tooLong = StorageEncodeEntry(StorageEntry{1, 0, 0, 0, std::string(34, 'n')});
    EXPECT_FALSE(StorageDecodeEntry(tooLong.data(), tooLong.size(), length));
}

TEST_F(StorageTest, ObjectBlocksGoDirectThenSingleThenDoubleIndirect) {
    const Bytes small = Pattern(5400, 1);
    const Bytes large = Pattern(149 * 256 + 300, 2);  // into the double-indirect range
    {
        UI_STORAGE s(Path("o.dat").c_str(), UIS_READWRITE | UIS_CREATE);
        StorageObject a(&s, "a", 11, UIS_CREATE);
        ASSERT_EQ(a.Error(), 0);
        EXPECT_EQ(a.Write(small.data(), static_cast<int>(small.size())), 5400);
        StorageObject b(&s, "b", 12, UIS_CREATE);
        EXPECT_EQ(b.Write(large.data(), static_cast<int>(large.size())),
                  static_cast<int>(large.size()));
        a.Close();
        b.Close();
        ASSERT_EQ(s.Save(0), 0);
    }
    const Bytes file = Slurp(Path("o.dat"));
    const std::size_t a = InodeAt(file, 1);
    EXPECT_EQ(U32(file, a), 5400u);
    for (int i = 0; i < 21; ++i) EXPECT_NE(U16(file, a + 12 + 2 * i), 0) << i;
    const std::uint16_t single = U16(file, a + 54);
    ASSERT_NE(single, 0);
    EXPECT_NE(U16(file, single * 256u), 0);      // logical block 21
    EXPECT_EQ(U16(file, single * 256u + 2), 0);  // nothing beyond
    EXPECT_EQ(U16(file, a + 56), 0);             // no double-indirect block
    EXPECT_EQ(U16(file, a + 60), 1);             // one link

    const std::size_t b = InodeAt(file, 2);
    const std::uint16_t dbl = U16(file, b + 56);
    ASSERT_NE(dbl, 0);
    const std::uint16_t level2 = U16(file, dbl * 256u);
    ASSERT_NE(level2, 0);
    EXPECT_NE(U16(file, level2 * 256u), 0);  // logical block 149
    EXPECT_EQ(U16(file, dbl * 256u + 2), 0);

    UI_STORAGE ro(Path("o.dat").c_str(), UIS_READ);
    StorageObject ra(&ro, "~a", 0, UIS_READ);
    ASSERT_EQ(ra.Error(), 0);
    EXPECT_EQ(ra.ClassValue(), 11);
    Bytes back(6000);
    EXPECT_EQ(ra.Read(back.data(), 6000), 5400);  // clamped to the size
    back.resize(5400);
    EXPECT_EQ(back, small);
    EXPECT_EQ(ra.Read(back.data(), 10), 0);
    EXPECT_EQ(ra.Write(back.data(), 1), -1);  // read-only storage
    StorageObject rb(&ro, "b", 0, UIS_READWRITE);
    Bytes backLarge(large.size());
    EXPECT_EQ(rb.Read(backLarge.data(), static_cast<int>(backLarge.size())),
              static_cast<int>(large.size()));
    EXPECT_EQ(backLarge, large);
}

TEST_F(StorageTest, UnlinkFreesTheBlocksAndTheInodeForTheNextObject) {
    UI_STORAGE s(Path("u.dat").c_str(), UIS_READWRITE | UIS_CREATE);
    const Bytes data = Pattern(600, 3);
    {
        StorageObject a(&s, "a", 1, UIS_CREATE);
        ASSERT_EQ(a.Write(data.data(), 600), 600);
        EXPECT_EQ(a.Stats().inode, 1u);
        EXPECT_EQ(s.Unlink("a"), -1);  // open: nothing happens
        EXPECT_EQ(s.Error(), 0);
    }
    StorageStats before;
    s.Stats(before);
    EXPECT_EQ(s.Unlink("a"), 0);
    EXPECT_EQ(s.Unlink("a"), -1);  // gone
    StorageObject missing(&s, "a", 0, UIS_READ);
    EXPECT_EQ(missing.Error(), ENOENT);

    StorageObject b(&s, "b", 2, UIS_CREATE);
    EXPECT_EQ(b.Stats().inode, 1u);  // the freed inode heads the chain
    ASSERT_EQ(b.Write(data.data(), 600), 600);
    StorageStats after;
    s.Stats(after);
    EXPECT_EQ(after.length, before.length);  // the freed blocks came back
    StorageObject c(&s, "c", 2, UIS_CREATE);
    EXPECT_EQ(c.Stats().inode, 2u);
}

TEST_F(StorageTest, AVersionThreeZeroFileIsConvertedOnOpening) {
    MakeFile("old.dat");
    Bytes file = Slurp(Path("old.dat"));
    file[65] = 0;
    file[80] = 0x34;  // 3.0 had no high word here
    file[81] = 0x12;
    Spit(Path("old.dat"), file);
    {
        UI_STORAGE ro(Path("old.dat").c_str(), UIS_READ);
        EXPECT_EQ(ro.Error(), 0);
        EXPECT_EQ(ro.Version(), 301);
    }
    {
        UI_STORAGE s(Path("old.dat").c_str(), UIS_READWRITE);
        ASSERT_EQ(s.Error(), 0);
        StorageObject o(&s, "x", 0, UIS_CREATE);
        EXPECT_EQ(o.Stats().inode, 1u);
        o.Close();
        ASSERT_EQ(s.Save(0), 0);
    }
    const Bytes saved = Slurp(Path("old.dat"));
    EXPECT_EQ(saved[65], 1);
    EXPECT_EQ(U16(saved, 80), 0);
    EXPECT_EQ(U16(saved, 84), 2);
    EXPECT_EQ(U16(saved, 82), 2);  // every opening counts; the read-only one is never written
}

TEST_F(StorageTest, ABadSuperblockIsRefusedWithError22) {
    MakeFile("good.dat");
    const Bytes good = Slurp(Path("good.dat"));
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes magic = good;
    magic[66] = 0xAE;
    Bytes major = good;
    major[64] = 2;
    const Case cases[] = {
        {"magic", magic}, {"major", major}, {"short", Bytes(good.begin(), good.begin() + 100)}};
    for (const Case& c : cases) {
        Spit(Path("bad.dat"), c.bytes);
        for (int flags : {int{UIS_READ}, int{UIS_READWRITE}}) {
            UI_STORAGE s(Path("bad.dat").c_str(), flags);
            EXPECT_EQ(s.Error(), EINVAL) << c.what;
            EXPECT_FALSE(s.IsOpen()) << c.what;
            StorageObject o(&s, "x", 0, UIS_READ);
            EXPECT_NE(o.Error(), 0);
        }
        EXPECT_EQ(DirEntries(dir_), (std::vector<std::string>{"bad.dat", "good.dat"})) << c.what;
    }
    UI_STORAGE missing(Path("none.dat").c_str(), UIS_READ);
    EXPECT_EQ(missing.Error(), ENOENT);
}

TEST_F(StorageTest, BackupsRotateOnceAtTheFirstSaveOfAnOpening) {
    MakeFile("b.dat");
    const Bytes original = Slurp(Path("b.dat"));
    Spit(Path("b.BK1"), Bytes{'1'});
    Spit(Path("b.BK2"), Bytes{'2'});
    Spit(Path("b.BK3"), Bytes{'3'});
    UI_STORAGE s(Path("b.dat").c_str(), UIS_READWRITE);
    EXPECT_EQ(s.BackupName(3), Path("b.BK3"));
    StorageObject o(&s, "x", 0, UIS_CREATE);
    o.WriteString("first");
    ASSERT_EQ(s.Save(3), 0);
    EXPECT_EQ(Slurp(Path("b.BK3")), Bytes{'2'});
    EXPECT_EQ(Slurp(Path("b.BK2")), Bytes{'1'});
    EXPECT_EQ(Slurp(Path("b.BK1")), original);
    const Bytes first = Slurp(Path("b.dat"));
    EXPECT_NE(first, original);

    o.WriteString("second");
    ASSERT_EQ(s.Save(3), 0);
    EXPECT_EQ(Slurp(Path("b.BK1")), original);  // not rotated again
    EXPECT_EQ(Slurp(Path("b.BK3")), Bytes{'2'});
    EXPECT_NE(Slurp(Path("b.dat")), first);

    // SaveAs makes the backups of the new file at its first save.
    Spit(Path("c.dat"), Bytes{'c'});
    ASSERT_EQ(s.SaveAs(Path("c.dat").c_str(), 1), 0);
    EXPECT_EQ(Slurp(Path("c.BK1")), Bytes{'c'});
    EXPECT_EQ(Slurp(Path("c.dat")), Slurp(Path("b.dat")));
    EXPECT_EQ(s.BaseName(), "c.dat");

    UI_STORAGE ro(Path("b.dat").c_str(), UIS_READ);
    EXPECT_EQ(ro.Save(1), -1);
    EXPECT_EQ(ro.Error(), EACCES);
}

// A save that cannot write the new content leaves the storage file as it was, and can be
// repeated once the fault is gone.
TEST_F(StorageTest, AFailedSaveLeavesTheFileWhole) {
    MakeFile("f.dat");
    const Bytes original = Slurp(Path("f.dat"));
    UI_STORAGE s(Path("f.dat").c_str(), UIS_READWRITE);
    {
        StorageObject o(&s, "big", 0, UIS_CREATE);
        const Bytes data = Pattern(8000, 4);
        ASSERT_EQ(o.Write(data.data(), 8000), 8000);
    }
    s.Flush();
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 2048;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = s.Save(2);
    const int error = s.Error();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Slurp(Path("f.dat")), original);
    EXPECT_FALSE(fs::exists(Path("f.BK1")));
    EXPECT_EQ(DirEntries(dir_).size(), 2u);  // the file and the working copy, no half-written one

    s.ClearError();
    ASSERT_EQ(s.Save(2), 0);
    EXPECT_EQ(Slurp(Path("f.BK1")), original);
    UI_STORAGE ro(Path("f.dat").c_str(), UIS_READ);
    StorageObject o(&ro, "big", 0, UIS_READ);
    EXPECT_EQ(o.Size(), 8000u);
}

TEST_F(StorageTest, DirectoriesPathsLinksAndRenames) {
    UI_STORAGE s(Path("d.dat").c_str(), UIS_READWRITE | UIS_CREATE);
    EXPECT_EQ(s.MkDir("~A"), 0);
    EXPECT_EQ(s.MkDir("~A"), -1);  // exists
    EXPECT_EQ(s.MkDir("~A~B"), 0);
    EXPECT_EQ(s.MkDir("~Z~B"), -1);  // no such parent
    EXPECT_EQ(s.Error(), 0);
    EXPECT_EQ(s.ChDir("~A~B"), 0);
    {
        StorageObject x(&s, "x", 5, UIS_CREATE);  // relative to the current directory
        x.WriteString("in B");
    }
    StorageObject viaRoot(&s, "~A~B~x", 0, UIS_READ);
    ASSERT_EQ(viaRoot.Error(), 0);
    char text[16];
    ASSERT_TRUE(viaRoot.ReadString(text, sizeof text));
    EXPECT_STREQ(text, "in B");
    viaRoot.Close();
    EXPECT_EQ(s.ChDir("~A~B~x"), -1);  // not a directory

    EXPECT_EQ(s.Link("~A~B~x", "~y"), 0);
    StorageObject y(&s, "~y", 0, UIS_READ);
    EXPECT_EQ(y.Stats().linkWord, 2);
    EXPECT_EQ(y.ClassValue(), 5);
    y.Close();
    EXPECT_EQ(s.Link("~A~B~x", "~y"), -1);
    EXPECT_EQ(s.Error(), EACCES);
    s.ClearError();
    EXPECT_EQ(s.Link("~A", "~A2"), -1);  // a directory
    s.ClearError();
    EXPECT_EQ(s.Unlink("~y"), 1);  // the object keeps its other name

    EXPECT_EQ(s.Rename("x", "renamed"), 0);
    EXPECT_EQ(s.Rename("x", "again"), -1);
    EXPECT_EQ(s.Error(), ENOENT);
    s.ClearError();
    EXPECT_EQ(s.ChDir("~"), 0);
    StorageObject moved(&s, "~A~B~renamed", 0, UIS_READ);
    EXPECT_EQ(moved.Error(), 0);
    EXPECT_EQ(moved.Stats().linkWord, 1);

    // The root: ".", "..", "A"; A holds ".", "..", "B" and counts B as a link.
    StorageObject a(&s, "A", 0, UIS_READ);
    EXPECT_EQ(a.Error(), EACCES);  // a directory is no object
    EXPECT_EQ(s.ChDir("A"), 0);
    std::vector<std::string> names;
    for (const char* n = s.FindFirstName("*"); n != nullptr; n = s.FindNextName())
        names.emplace_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "B"}));
}

TEST_F(StorageTest, NameAndClassSearches) {
    UI_STORAGE s(Path("n.dat").c_str(), UIS_READWRITE | UIS_CREATE);
    for (const char* name : {"one.bmp", "two.bmp", "three.ico", "tw"}) {
        StorageObject o(&s, name, name[1] == 'w' ? 7 : 8, UIS_CREATE);
    }
    auto all = [&](const char* first) {
        std::vector<std::string> out;
        for (const char* n = first; n != nullptr; n = s.FindNextName()) out.emplace_back(n);
        return out;
    };
    EXPECT_EQ(all(s.FindFirstName("*.bmp")), (std::vector<std::string>{"one.bmp", "two.bmp"}));
    EXPECT_EQ(all(s.FindFirstName("t??")), (std::vector<std::string>{}));
    EXPECT_EQ(all(s.FindFirstName("tw*")), (std::vector<std::string>{"two.bmp", "tw"}));
    EXPECT_EQ(all(s.FindFirstName("?w?.*")), (std::vector<std::string>{"two.bmp"}));
    EXPECT_EQ(all(s.FindFirstName("TW")), (std::vector<std::string>{}));  // case counts
    std::vector<std::string> seven;
    for (const char* n = s.FindFirstClass(7); n != nullptr; n = s.FindNextClass())
        seven.emplace_back(n);
    EXPECT_EQ(seven, (std::vector<std::string>{"two.bmp", "tw"}));
}

TEST_F(StorageTest, RemovingADirectoryThatStillListsEntriesIsRefused) {
    UI_STORAGE s(Path("r.dat").c_str(), UIS_READWRITE | UIS_CREATE);
    ASSERT_EQ(s.MkDir("~D"), 0);
    { StorageObject o(&s, "~D~obj", 0, UIS_CREATE); }
    EXPECT_EQ(s.RmDir("~D"), -1);
    EXPECT_EQ(s.Error(), EACCES);
    s.ClearError();
    StorageObject kept(&s, "~D~obj", 0, UIS_READ);
    EXPECT_EQ(kept.Error(), 0);
    kept.Close();

    ASSERT_EQ(s.MkDir("~D~Sub"), 0);
    EXPECT_EQ(s.Unlink("~D~obj"), 0);
    EXPECT_EQ(s.RmDir("~D"), -1);  // a sub-directory
    s.ClearError();
    ASSERT_EQ(s.ChDir("~D~Sub"), 0);
    EXPECT_EQ(s.RmDir("~D~Sub"), -1);  // the current directory
    s.ClearError();
    ASSERT_EQ(s.ChDir("~"), 0);
    EXPECT_EQ(s.RmDir("~D~Sub"), 0);
    EXPECT_EQ(s.RmDir("~D"), 0);
    EXPECT_EQ(s.ChDir("~D"), -1);
    EXPECT_EQ(s.Error(), 0);
    ASSERT_EQ(s.Save(0), 0);
    const Bytes file = Slurp(Path("r.dat"));
    EXPECT_EQ(U16(file, InodeAt(file, 0) + 60), 0x8002);  // the root counts no sub-directory again
    EXPECT_EQ(U32(file, InodeAt(file, 0)), 23u);          // and lists only "." and ".."
}

TEST_F(StorageTest, NamesAreBoundedAndADamagedEntryStopsTheDirectory) {
    const std::string ok(33, 'n');
    const std::string tooLong(34, 'n');
    {
        UI_STORAGE s(Path("l.dat").c_str(), UIS_READWRITE | UIS_CREATE);
        StorageObject a(&s, ok.c_str(), 0, UIS_CREATE);
        EXPECT_EQ(a.Error(), 0);
        EXPECT_STREQ(a.Name(), ok.c_str());
        StorageObject b(&s, tooLong.c_str(), 0, UIS_CREATE);
        EXPECT_EQ(b.Error(), EINVAL);
        EXPECT_EQ(s.MkDir(("~" + tooLong).c_str()), -1);
        StorageObject c(&s, nullptr, 0, UIS_CREATE);
        EXPECT_EQ(c.Error(), EINVAL);
        a.Close();
        ASSERT_EQ(s.Save(0), 0);
    }
    // The root lists ".", "..", then the 33-character name; make ".." claim 200 characters.
    Bytes file = Slurp(Path("l.dat"));
    const std::size_t root = U16(file, InodeAt(file, 0) + 12) * 256u;
    ASSERT_EQ(U16(file, root + 11 + 8), 2);
    file[root + 11 + 8] = 200;
    Spit(Path("l.dat"), file);
    UI_STORAGE s(Path("l.dat").c_str(), UIS_READ);
    ASSERT_EQ(s.Error(), 0);
    std::vector<std::string> names;
    for (const char* n = s.FindFirstName("*"); n != nullptr; n = s.FindNextName())
        names.emplace_back(n);
    EXPECT_EQ(names, std::vector<std::string>{"."});
    StorageObject lost(&s, ok.c_str(), 0, UIS_READ);
    EXPECT_EQ(lost.Error(), ENOENT);
}

TEST_F(StorageTest, StoredSizesAndInodeNumbersTheFileCannotHoldAreRefused) {
    {
        UI_STORAGE s(Path("c.dat").c_str(), UIS_READWRITE | UIS_CREATE);
        ASSERT_EQ(s.MkDir("~D"), 0);
        StorageObject x(&s, "~D~x", 0, UIS_CREATE);
        ASSERT_TRUE(x.WriteString("in D"));
        x.Close();
        ASSERT_EQ(s.Save(0), 0);
    }
    const Bytes good = Slurp(Path("c.dat"));
    // The root (inode 0) lists ".", "..", then D, the first inode made after it.
    const std::size_t root = U16(good, InodeAt(good, 0) + 12) * 256u;
    ASSERT_EQ(good[root + 33], 'D');
    ASSERT_EQ(U16(good, root + 23), 1);
    ASSERT_NE(U16(good, InodeAt(good, 1) + 60) & 0x8000, 0);
    const auto pastTheFile = static_cast<std::uint32_t>(good.size() + 1);

    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool rootBroken;
        std::string log;
    };
    const Case cases[] = {
        {"root size of 2.7 GB", InodeAt(good, 0), 0xA0000000u, true,
         "inode 0 claims 2684354560 bytes"},
        {"root size past the file", InodeAt(good, 0), pastTheFile, true,
         "inode 0 claims " + std::to_string(pastTheFile) + " bytes"},
        {"directory size of 2.7 GB", InodeAt(good, 1), 0xA0000000u, false,
         "inode 1 claims 2684354560 bytes"},
        {"directory size past the file", InodeAt(good, 1), pastTheFile, false,
         "inode 1 claims " + std::to_string(pastTheFile) + " bytes"},
        {"entry naming an inode never made", root + 23, 1000, false, "no inode 1000"},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        if (c.value > 0xFFFF) {
            bad[c.at] = static_cast<std::uint8_t>(c.value);
            bad[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
            bad[c.at + 2] = static_cast<std::uint8_t>(c.value >> 16);
            bad[c.at + 3] = static_cast<std::uint8_t>(c.value >> 24);
        } else {
            bad[c.at] = static_cast<std::uint8_t>(c.value);
            bad[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
        }
        Spit(Path("bad.dat"), bad);
        for (int flags : {int{UIS_READ}, int{UIS_READWRITE}}) {
            DebugCapture capture;
            UI_STORAGE s(Path("bad.dat").c_str(), flags);
            if (c.rootBroken) {
                EXPECT_EQ(s.Error(), EINVAL) << c.what;
                EXPECT_NE(capture.Text().find(c.log), std::string::npos)
                    << c.what << ": " << capture.Text();
                continue;
            }
            ASSERT_EQ(s.Error(), 0) << c.what;
            StorageObject x(&s, "~D~x", 0, UIS_READ);
            EXPECT_EQ(x.Error(), ENOENT) << c.what;
            EXPECT_NE(capture.Text().find(c.log), std::string::npos)
                << c.what << ": " << capture.Text();
            EXPECT_EQ(s.ChDir("~D"), -1) << c.what;
            // The storage itself stays usable, and nothing was made for the damaged entry.
            EXPECT_EQ(s.Error(), 0) << c.what;
            StorageStats stats;
            s.Stats(stats);
            EXPECT_EQ(stats.length, bad.size()) << c.what;
        }
        EXPECT_EQ(Slurp(Path("bad.dat")), bad) << c.what;
    }
}

TEST_F(StorageTest, ValuesAndCountedTexts) {
    UI_STORAGE s(Path("v.dat").c_str(), UIS_READWRITE | UIS_CREATE);
    StorageObject o(&s, "v", 0, UIS_CREATE);
    EXPECT_TRUE(o.Write(std::int16_t{-2}));
    EXPECT_TRUE(o.Write(std::uint32_t{0xDEADBEEF}));
    EXPECT_TRUE(o.WriteString("hello"));
    EXPECT_TRUE(o.WriteString(""));
    EXPECT_EQ(o.Size(), 2u + 4u + 7u + 2u);
    o.Seek(0);
    Bytes raw(8);
    EXPECT_EQ(o.Read(raw.data(), 8), 8);
    EXPECT_EQ(raw, (Bytes{0xFE, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE, 5, 0}));
    o.Seek(0);
    std::int16_t a = 0;
    std::uint32_t b = 0;
    EXPECT_TRUE(o.Read(a));
    EXPECT_TRUE(o.Read(b));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0xDEADBEEFu);
    char small[5];
    EXPECT_FALSE(o.ReadString(small, sizeof small));  // 5 + 1 does not fit
    EXPECT_EQ(o.Position(), 6u);                      // back over the length
    auto text = o.ReadStringAlloc();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "hello");
    EXPECT_EQ(o.ReadStringAlloc(), nullptr);  // the empty text
    EXPECT_EQ(o.Read(raw.data(), 0), 0);

    o.Touch();
    StorageObjectStats stats;
    o.Stats(stats);
    EXPECT_EQ(stats.modified, kT);
    EXPECT_EQ(stats.created, kT);
    EXPECT_EQ(stats.linkWord, 1);
    StorageStats ss;
    s.Stats(ss);
    EXPECT_EQ(ss.modified, kT);
    EXPECT_EQ(ss.openCount, 1);
}

TEST_F(StorageTest, AnErrorStaysUntilCleared) {
    UI_STORAGE s(Path("e.dat").c_str(), UIS_READWRITE | UIS_CREATE);
    EXPECT_EQ(s.Link("~missing", "~other"), -1);
    EXPECT_EQ(s.Error(), ENOENT);
    EXPECT_EQ(s.MkDir("~D"), -1);  // refused while the error stands
    StorageObject o(&s, "o", 0, UIS_CREATE);
    EXPECT_EQ(o.Error(), ENOENT);
    s.ClearError();
    EXPECT_EQ(s.MkDir("~D"), 0);
}

TEST_F(StorageTest, NamesKeepTheirCaseAndStoredPathsGoThroughTheDriveTable) {
    {
        UI_STORAGE s((Path("MiXed.Dat") + "~UI_BITMAP").c_str(), UIS_OPENCREATE);
        ASSERT_EQ(s.Error(), 0);
        EXPECT_EQ(s.BaseName(), "MiXed.Dat");
        EXPECT_EQ(s.Save(0), 0);
    }
    EXPECT_TRUE(fs::exists(Path("MiXed.Dat")));
    UI_STORAGE again(Path("MiXed.Dat").c_str(), UIS_OPENCREATE);
    StorageStats stats;
    again.Stats(stats);
    EXPECT_EQ(stats.openCount, 2);  // found, not created anew

    {
        const ScopedInstrumentRoot instrument("quill_storage_root");
        fs::create_directories(instrument / "Res");
        fs::copy_file(Path("MiXed.Dat"), instrument / "Res" / "Icons.DAT");
        UI_STORAGE stored("c:\\res\\icons.dat", UIS_READ);
        EXPECT_EQ(stored.Error(), 0);
        EXPECT_EQ(stored.BaseName(), "Icons.DAT");
        EXPECT_EQ(fs::path(stored.DirectoryName()), instrument / "Res");
    }
    fs::create_directories(dir_ / "Res");
    fs::copy_file(Path("MiXed.Dat"), dir_ / "Res" / "Icons.DAT");

    SetStorageSearchPath({(dir_ / "Res").string()});
    UI_STORAGE searched(Path("Icons.DAT").c_str(), UIS_READ);
    EXPECT_EQ(searched.Error(), 0);
    EXPECT_EQ(fs::path(searched.DirectoryName()), dir_ / "Res");

    EXPECT_TRUE(UI_STORAGE::ValidName(Path("fresh.dat").c_str(), true));
    EXPECT_FALSE(fs::exists(Path("fresh.dat")));
    EXPECT_TRUE(UI_STORAGE::ValidName(Path("MiXed.Dat").c_str(), true));
    EXPECT_FALSE(UI_STORAGE::ValidName((dir_ / "no" / "such.dat").string().c_str(), false));
}

}  // namespace
