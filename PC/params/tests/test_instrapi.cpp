// The exported instruction-file functions: handle checks, typed values and their texts, file
// names, coordinates, and a plug-in's whole round trip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "PC/params/instrapi.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace fs = std::filesystem;

namespace {

// The functions take keys as char*, as plug-ins pass them.
char* K(const char* text) { return const_cast<char*>(text); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class InstrApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("instrapi");
        root_ = instrument_->String();
    }
    void TearDown() override {
        for (void* h : handles_) InstrDestroy(h);
        instrument_.reset();
        SetInstrPathSource(nullptr);
    }
    void Put(const char* name, const std::string& text) {
        std::ofstream(root_ + "/" + name, std::ios::binary) << text;
    }
    std::string Get(const char* name) { return ReadAll(root_ + "/" + name); }
    // A handle read from a text put into a file of that name.
    void* Open(const char* name, const std::string& text) {
        Put(name, text);
        FileName file((std::string("c:\\") + name).c_str());
        void* h = InstrCreate(file);
        handles_.push_back(h);
        EXPECT_TRUE(InstrRead(h, IHReadNone));
        return h;
    }
    // The value of the first record of key in the current section.
    static std::string Value(void* h, const char* key) {
        char* v = nullptr;
        return InstrFirstStr(h, K(key), v) ? std::string(v) : "<none>";
    }

    std::optional<ScopedInstrumentRoot> instrument_;
    std::string root_;
    std::vector<void*> handles_;
};

TEST_F(InstrApiTest, NullHandleIsLoggedAndRefused) {
    DebugCapture debug;
    int i = 5;
    char* s = nullptr;
    FileName name("c:\\a.txt");
    EXPECT_FALSE(InstrRead(nullptr, IHReadNone));
    EXPECT_FALSE(InstrFirstInt(nullptr, K("k"), i));
    EXPECT_FALSE(InstrSetStr(nullptr, "k", "v"));
    EXPECT_FALSE(InstrFirstStr(nullptr, K("k"), s));
    EXPECT_FALSE(InstrDeleteItem(nullptr));
    EXPECT_FALSE(InstrFirstFileName(nullptr, K("k"), name));
    std::string six;
    for (int n = 0; n < 6; ++n) six += "No instr handle\n";
    EXPECT_EQ(debug.Text(), six);
    EXPECT_EQ(i, 5);

    // These stay silent.
    const std::string before = debug.Text();
    EXPECT_FALSE(InstrRename(nullptr, name));
    EXPECT_FALSE(InstrFileName(nullptr, name));
    InstrDestroy(nullptr);
    EXPECT_EQ(debug.Text(), before);
}

TEST_F(InstrApiTest, SetChangesTheFirstRecordOrAppendsANewOne) {
    void* h = Open("set.txt", "Corvane Data File\r\n\r\na = 1\r\nb = 2\r\na = 3\r\n");
    EXPECT_FALSE(InstrSetInt(h, "a", 10));
    EXPECT_TRUE(InstrSetInt(h, "c", 4));
    InstrSeek(h, InstrStartOfSection);
    EXPECT_FALSE(InstrSetStr(h, "b", "bee"));
    ASSERT_TRUE(InstrWrite(h));
    EXPECT_EQ(Get("set.txt"), "Corvane Data File\r\n\r\na = 10\r\nb = bee\r\na = 3\r\nc = 4\r\n");

    // Values as "%d" and "%g".
    EXPECT_TRUE(InstrSetDouble(h, "d", 0.123456789));
    EXPECT_EQ(Value(h, "d"), "0.123457");
    EXPECT_TRUE(InstrSetFloat(h, "f", 1234567.0f));
    EXPECT_EQ(Value(h, "f"), "1.23457e+06");
    EXPECT_TRUE(InstrSetFloat(h, "g", -2.5f));
    EXPECT_EQ(Value(h, "g"), "-2.5");
    EXPECT_TRUE(InstrSetInt(h, "n", -42));
    EXPECT_EQ(Value(h, "n"), "-42");
}

TEST_F(InstrApiTest, NumberReadsConvertLikeTheStandardLibrary) {
    void* h = Open("num.txt",
                   "Corvane Data File\nb2 = 2\nb0 = 0\nword = yes\nmixed = 12abc\nreal = 2.5e3x\n");
    bool b = false;
    EXPECT_TRUE(InstrFirstBool(h, K("b2"), b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(InstrFirstBool(h, K("word"), b));
    EXPECT_FALSE(b);
    int i = -1;
    EXPECT_TRUE(InstrFirstInt(h, K("mixed"), i));
    EXPECT_EQ(i, 12);
    double d = 0;
    EXPECT_TRUE(InstrFirstDouble(h, K("real"), d));
    EXPECT_EQ(d, 2500.0);
    float f = 7;
    EXPECT_FALSE(InstrFirstFloat(h, K("missing"), f));
    EXPECT_EQ(f, 7.0f);
    i = 99;
    EXPECT_FALSE(InstrFirstInt(h, K("missing"), i));
    EXPECT_EQ(i, 99);
}

TEST_F(InstrApiTest, NextAndPreviousWalkRecordsOfOneKey) {
    void* h = Open("walk.txt", "Corvane Data File\nv = 1\nx = 0\nv = 2\nv = 3.5\n");
    int i = 0;
    ASSERT_TRUE(InstrFirstInt(h, K("v"), i));
    ASSERT_TRUE(InstrNextInt(h, K("v"), i));
    EXPECT_EQ(i, 2);
    double d = 0;
    ASSERT_TRUE(InstrNextDouble(h, K("v"), d));
    EXPECT_EQ(d, 3.5);
    EXPECT_FALSE(InstrNextDouble(h, K("v"), d));
    float f = 0;
    ASSERT_TRUE(InstrPrevFloat(h, K("v"), f));
    EXPECT_EQ(f, 3.5f);
    ASSERT_TRUE(InstrPrevInt(h, K("v"), i));
    EXPECT_EQ(i, 2);
    char* s = nullptr;
    ASSERT_TRUE(InstrPrevStr(h, K("v"), s));
    EXPECT_STREQ(s, "1");
    ASSERT_TRUE(InstrNextStr(h, K("x"), s));
    EXPECT_STREQ(s, "0");
    ASSERT_TRUE(InstrNextRecord(h, K("v")));
    ASSERT_TRUE(InstrPrevRecord(h, K("v")));
    ASSERT_TRUE(InstrFirstRecord(h, K("x")));
}

TEST_F(InstrApiTest, TextReadPointsIntoTheTree) {
    void* h = Open("str.txt", "Corvane Data File\nname = old\n");
    char* s = nullptr;
    ASSERT_TRUE(InstrFirstStr(h, K("name"), s));
    ASSERT_TRUE(InstrChangeStr(h, K("new")));
    EXPECT_STREQ(s, "new");
    ASSERT_TRUE(InstrChangeInt(h, 7));
    EXPECT_STREQ(s, "7");
    ASSERT_TRUE(InstrChangeDouble(h, 1e-7));
    EXPECT_STREQ(s, "1e-07");
    ASSERT_TRUE(InstrChangeFloat(h, 0.1f));
    EXPECT_STREQ(s, "0.1");
    InstrSeek(h, InstrEndOfSection);
    EXPECT_FALSE(InstrChangeStr(h, K("nowhere")));
}

TEST_F(InstrApiTest, FileNameValues) {
    void* h = Open("files.txt",
                   "Corvane Data File\nrecipe = ????????.???\nrecipe = c:\\recipes\\Wafer1.rcp\n");
    FileName name("c:\\untouched.txt");
    EXPECT_FALSE(InstrFirstFileName(h, K("recipe"), name));
    EXPECT_STREQ(name.FullPath(), "c:\\untouched.txt");
    ASSERT_TRUE(InstrFirstRecord(h, K("recipe")));
    InstrSeek(h, InstrStartOfSection);
    ASSERT_TRUE(InstrNextFileName(h, K("recipe"), name));
    EXPECT_STREQ(name.FullPath(), "????????.???");
    ASSERT_TRUE(InstrNextFileName(h, K("recipe"), name));
    EXPECT_STREQ(name.FullPath(), "c:\\recipes\\Wafer1.rcp");  // the value text as stored
    ASSERT_TRUE(InstrPrevFileName(h, K("recipe"), name));
    EXPECT_STREQ(name.FullPath(), "????????.???");

    // Writes store the record's path text.
    FileName data("c:\\data\\scan.001");
    EXPECT_TRUE(InstrSetFileName(h, "data", data));
    EXPECT_EQ(Value(h, "data"), "c:\\data\\scan.001");
    ASSERT_TRUE(InstrAddFileName(h, K("more"), data));
    ASSERT_TRUE(InstrChangeFileName(h, FileName("c:\\other.txt")));
    EXPECT_EQ(Value(h, "more"), "c:\\other.txt");
}

TEST_F(InstrApiTest, FileNameLongerThanTheRecordIsRefused) {
    const std::string fits = "c:\\" + std::string(125, 'a');
    const std::string tooLong = "c:\\" + std::string(126, 'a');
    void* h = Open("long.txt", "Corvane Data File\nfits = " + fits + "\nlong = " + tooLong + "\n");
    FileName name("c:\\untouched.txt");
    ASSERT_TRUE(InstrFirstFileName(h, K("fits"), name));
    EXPECT_EQ(std::string(name.FullPath()), fits);
    name = FileName("c:\\untouched.txt");
    EXPECT_FALSE(InstrFirstFileName(h, K("long"), name));
    EXPECT_STREQ(name.FullPath(), "c:\\untouched.txt");
    InstrSeek(h, InstrStartOfSection);
    EXPECT_FALSE(InstrNextFileName(h, K("long"), name));
    EXPECT_STREQ(name.FullPath(), "c:\\untouched.txt");
}

TEST_F(InstrApiTest, CoordinatesNeedAllThreeRecords) {
    void* h =
        Open("coord.txt", "Corvane Data File\nX = 1.5\nY = -2\nU = REFMICRONS\nV = userMicrons\n");
    char* keys[5] = {K("X"), K("Y"), K("Z"), K("U"), K("V")};
    Coord3D c(9, 9, 9, CoordRefCounts);
    EXPECT_FALSE(InstrFirstCoord3D(h, keys, c));
    EXPECT_TRUE(c == Coord3D(9, 9, 9, CoordRefCounts));

    InstrSeek(h, InstrEndOfSection);
    ASSERT_TRUE(InstrAddFloat(h, K("Z"), 0.25f));
    ASSERT_TRUE(InstrFirstCoord3D(h, keys, c));
    EXPECT_TRUE(c == Coord3D(1.5f, -2, 0.25f, CoordRefMicrons));
    EXPECT_EQ(c.unit2, CoordUserMicrons);

    // Without unit keys the codes start at 0; the fifth key counts only with the fourth.
    char* plain[5] = {K("X"), K("Y"), K("Z"), nullptr, K("V")};
    ASSERT_TRUE(InstrFirstCoord3D(h, plain, c));
    EXPECT_EQ(c.unit, 0);
    EXPECT_EQ(c.unit2, 0);
}

TEST_F(InstrApiTest, CoordinateAddSetAndWalk) {
    void* h = Open("coords.txt", "Corvane Data File\n");
    char* keys[5] = {K("x"), K("y"), K("z"), K("unit"), K("unit2")};
    Coord3D a(1, 2, 3, CoordRefMicrons);
    a.unit2 = CoordRefCounts;
    ASSERT_TRUE(InstrAddCoord3D(h, keys, a));
    ASSERT_TRUE(InstrAddCoord3D(h, keys, Coord3D(4, 5, 6, CoordUserMicrons)));
    ASSERT_TRUE(InstrWrite(h));
    EXPECT_EQ(
        Get("coords.txt"),
        "Corvane Data File\r\n\r\nx = 1\r\ny = 2\r\nz = 3\r\nunit = refMicrons\r\nunit2 = refCounts\r\n"
        "x = 4\r\ny = 5\r\nz = 6\r\nunit = userMicrons\r\nunit2 = default\r\n");

    Coord3D c;
    InstrSeek(h, InstrStartOfSection);
    ASSERT_TRUE(InstrNextCoord3D(h, keys, c));
    EXPECT_TRUE(c == a);
    ASSERT_TRUE(InstrNextCoord3D(h, keys, c));
    EXPECT_TRUE(c == Coord3D(4, 5, 6, CoordUserMicrons));
    EXPECT_FALSE(InstrNextCoord3D(h, keys, c));
    InstrSeek(h, InstrEndOfSection);
    // Backwards, x, y and z are still read in that order, each before the last: records
    // stored x, y, z are not found that way, and the output stays as it was.
    EXPECT_FALSE(InstrPrevCoord3D(h, keys, c));
    EXPECT_EQ(c.x, 4.0f);

    // Set: false when the x record existed.
    char* only[5] = {K("x"), K("y"), K("z"), nullptr, nullptr};
    EXPECT_FALSE(InstrSetCoord3D(h, only, Coord3D(7, 8, 9)));
    char* fresh[5] = {K("px"), K("py"), K("pz"), K("pu"), nullptr};
    EXPECT_TRUE(InstrSetCoord3D(h, fresh, Coord3D(0.5f, 0, 0, CoordInvalid)));
    EXPECT_EQ(Value(h, "x"), "7");
    EXPECT_EQ(Value(h, "pu"), "invalid");
}

TEST_F(InstrApiTest, PluginRoundTrip) {
    // A plug-in's usual calls on a settings file that does not exist yet.
    FileName file("c:\\settings.txt");
    void* h = InstrCreate(file);
    handles_.push_back(h);
    ASSERT_TRUE(InstrRead(h, IHReadNone));
    if (!InstrFirstSection(h, K("Run"))) {
        ASSERT_TRUE(InstrAddSection(h, "Run"));
    }
    ASSERT_TRUE(InstrEnterSection(h));
    EXPECT_TRUE(InstrSetInt(h, "count", 3));
    EXPECT_TRUE(InstrSetFloat(h, "speed", 2.5f));
    EXPECT_TRUE(InstrSetStr(h, "mode", "fast"));
    ASSERT_TRUE(InstrExitSection(h));
    EXPECT_FALSE(InstrExitSection(h));
    ASSERT_TRUE(InstrWrite(h));
    const std::string expected =
        "Corvane Data File\r\n\r\nRun\r\n{\r\n\tcount = 3\r\n\tspeed = 2.5\r\n\tmode = fast\r\n}\r\n";
    EXPECT_EQ(Get("settings.txt"), expected);

    void* again = InstrCreate(file);
    handles_.push_back(again);
    ASSERT_TRUE(InstrRead(again, IHReadMustExist));
    ASSERT_TRUE(InstrFirstSection(again, K("Run")));
    ASSERT_TRUE(InstrEnterSection(again));
    char* key = nullptr;
    char* value = nullptr;
    EXPECT_EQ(InstrCurrentItem(again, key, value), InstrStartOfSection);
    EXPECT_STREQ(key, "Run");
    EXPECT_EQ(InstrNextItem(again, key, value), InstrItemRecord);
    EXPECT_STREQ(key, "count");
    EXPECT_EQ(InstrPrevItem(again, key, value), InstrStartOfSection);
    float speed = 0;
    ASSERT_TRUE(InstrFirstFloat(again, K("speed"), speed));
    EXPECT_EQ(speed, 2.5f);
    EXPECT_TRUE(InstrDeleteItem(again));
    EXPECT_TRUE(InstrChangeSection(again, "Walk"));
    EXPECT_TRUE(InstrDeleteSection(again));
    EXPECT_FALSE(InstrDeleteSection(again));
    EXPECT_TRUE(InstrSetSection(again, "Empty"));
    EXPECT_TRUE(InstrEnterSection(again));
    EXPECT_TRUE(InstrAddStr(again, K("k"), "v"));
    EXPECT_TRUE(InstrClearSection(again));
    ASSERT_TRUE(InstrWrite(again));
    EXPECT_EQ(Get("settings.txt"), "Corvane Data File\r\n\r\nEmpty\r\n{\r\n}\r\n");
}

TEST_F(InstrApiTest, HandleFileNamesAndTheInstructionDirectory) {
    FileName file("c:\\first.txt");
    void* h = InstrCreate(file);
    handles_.push_back(h);
    FileName out;
    ASSERT_TRUE(InstrFileName(h, out));
    EXPECT_STREQ(out.FullPath(), "c:\\first.txt");
    FileName second("c:\\second.txt");
    ASSERT_TRUE(InstrRename(h, second));
    ASSERT_TRUE(InstrFileName(h, out));
    EXPECT_STREQ(out.FullPath(), "c:\\second.txt");
    ASSERT_TRUE(InstrSetInt(h, "k", 1));
    ASSERT_TRUE(InstrWrite(h));
    EXPECT_FALSE(fs::exists(root_ + "/first.txt"));
    EXPECT_TRUE(fs::exists(root_ + "/second.txt"));

    FileName bad("c:\\no|good.txt");
    void* invalid = InstrCreate(bad);
    handles_.push_back(invalid);
    EXPECT_FALSE(InstrRead(invalid, IHReadNone));

    const InstrDirRecord current = InstrDir();
    EXPECT_STREQ(current.path, FileName(driveTable.CurrentDir()).FullPath());
    SetInstrPathSource([] { return "c:\\instr"; });
    EXPECT_STREQ(InstrDir().path, "c:\\instr");
}

}  // namespace
