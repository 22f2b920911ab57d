// Instruction-file handles: reading files into the section tree, the cursor, search and edits,
// writing back, and trees shared between handles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "PC/params/instrhandle.h"
#include "System/binfile.h"
#include "System/filename.h"
#include "System/tests/coretest.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Golden(const char* name) { return ReadAll(std::string(PARAMS_GOLDEN_DIR) + name); }

// Drive letters map to a fresh temporary directory.
class InstrHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("instrhandle");
        root_ = instrument_->String();
    }
    void TearDown() override { instrument_.reset(); }
    void Put(const char* name, const std::string& text) {
        std::ofstream(root_ + "/" + name, std::ios::binary) << text;
    }
    std::string Get(const char* name) { return ReadAll(root_ + "/" + name); }

    std::optional<ScopedInstrumentRoot> instrument_;
    std::string root_;
};

InstrHandle FromText(const char* text) {
    return InstrHandle(InstrMemoryText{text, std::strlen(text)});
}

// The tree under a section as "key=value" items, sections as "name=value{...}".
std::string Dump(const InstrSection* section) {
    std::string s;
    for (DLlistElt* e = section->Head(); e != nullptr; e = e->Next()) {
        const InstrRecord* r = InstrRecord::FromElt(e);
        if (!s.empty()) s += ",";
        s += std::string(r->Key()) + "=" + r->Value();
        if (r->IsSection())
            s += "{" + Dump(static_cast<const InstrSection*>(static_cast<const DLlist*>(e))) + "}";
    }
    return s;
}

TEST_F(InstrHandleTest, ExampleFileReadsAndWritesBackByteForByte) {
    const std::string golden = Golden("instr_example.txt");
    Put("example.txt", golden);
    InstrHandle h("c:\\example.txt");
    ASSERT_FALSE(h.Error());
    ASSERT_TRUE(h.Read());
    EXPECT_EQ(Dump(h.Root()), "scan size=10,Site=1{x=5.5,y=-2}");

    const char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(h.NextItem(key, value), InstrItemRecord);
    EXPECT_EQ(h.LineNumber(), 3);
    EXPECT_EQ(h.NextItem(key, value), InstrItemSection);
    EXPECT_STREQ(key, "Site");
    EXPECT_EQ(h.LineNumber(), 4);

    fs::remove(root_ + "/example.txt");
    ASSERT_TRUE(h.Write());
    EXPECT_EQ(Get("example.txt"), golden);
    // The tree and the cursor are as they were.
    EXPECT_EQ(h.Item(key, value), InstrItemSection);
}

TEST_F(InstrHandleTest, WriterOutputReadsBackToTheSameText) {
    InstrHandle h("c:\\out.txt");
    h.AddRecord("top", "1");
    h.AddSection("Outer", "v");
    ASSERT_TRUE(h.Seek(InstrDown));
    h.AddRecord("", "keyless");
    h.AddSection("Inner");
    ASSERT_TRUE(h.Seek(InstrDown));
    h.AddRecord("deep", "");
    ASSERT_TRUE(h.Write());
    const std::string text = Get("out.txt");
    EXPECT_EQ(
        text,
        "Corvane Data File\r\n\r\ntop = 1\r\nOuter = v\r\n{\r\n\tkeyless\r\n\tInner\r\n\t{\r\n\t\tdeep = \r\n\t}\r\n}\r\n");

    InstrHandle again("c:\\out.txt");
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(Dump(again.Root()), "top=1,Outer=v{=keyless,Inner={deep=}}");
    ASSERT_TRUE(again.Write());
    EXPECT_EQ(Get("out.txt"), text);

    // Without a header the text begins with the empty line.
    again.SetHeader(nullptr);
    EXPECT_EQ(again.Header(), nullptr);
    ASSERT_TRUE(again.Write());
    EXPECT_EQ(Get("out.txt"), text.substr(std::strlen("Corvane Data File\r\n")));
}

TEST_F(InstrHandleTest, MissingFileIsEmptyUnlessItMustExist) {
    InstrHandle h("c:\\missing.txt");
    h.AddRecord("stale", "1");
    EXPECT_TRUE(h.Read());
    EXPECT_TRUE(h.Root()->IsEmpty());
    EXPECT_EQ(h.ErrorText(), nullptr);

    EXPECT_FALSE(h.Read(IHReadMustExist));
    EXPECT_TRUE(h.Error());
    EXPECT_STREQ(h.ErrorText(), "Bad file");
}

TEST_F(InstrHandleTest, BuiltInFilesAreServedByName) {
    static const char text[] = "Panel state\r\n\r\nDebug\r\n{\r\n\tFilter flags = Always\r\n}\r\n";
    RegisterBuiltinFile("instrtest.txt", text, sizeof text - 1);
    InstrHandle h("&:\\instrtest.txt");
    h.SetHeader(kInstrPanelStateHeader);
    EXPECT_TRUE(h.Read(IHReadMustExist));
    EXPECT_EQ(Dump(h.Root()), "Debug={Filter flags=Always}");
    UnregisterBuiltinFile("instrtest.txt");

    EXPECT_STREQ(kInstrDataFileHeader, "Corvane Data File");
    EXPECT_STREQ(kInstrHelpHeader, "Corvane Help");
    EXPECT_STREQ(kInstrPanelStateHeader, "Panel state");
    EXPECT_STREQ(InstrHandle().Header(), "Corvane Data File");
}

TEST_F(InstrHandleTest, FailedReadKeepsWhatWasParsedAndTheLine) {
    Put("broken.txt", "Corvane Data File\n\na = 1\nS\n{\nb = 2\n} junk\nc = 3\n");
    InstrHandle h("c:\\broken.txt");
    EXPECT_FALSE(h.Read());
    EXPECT_TRUE(h.Error());
    EXPECT_STREQ(h.ErrorText(), "Syntax error");
    EXPECT_EQ(h.LineNumber(), 7);
    EXPECT_EQ(Dump(h.Root()), "a=1,S={b=2}");
    // The cursor is back at the root's start.
    const char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(h.Item(key, value), InstrStartOfFile);

    InstrHandle header(FromText("Other\n"));
    EXPECT_FALSE(header.Read());
    EXPECT_STREQ(header.ErrorText(), "Bad header");
    EXPECT_EQ(header.LineNumber(), 1);
}

// Fibers have 256 KiB of stack: neither reading, writing nor freeing may take stack per level.
TEST_F(InstrHandleTest, DeepNestingStaysWithinAFibersStack) {
    std::string deep = "Corvane Data File\n";
    for (int i = 0; i < 4000; ++i) deep += "S\n{\n";
    for (int i = 0; i < 4000; ++i) deep += "}\n";
    Put("deep.txt", deep);
    coretest::RunOnCore([] {
        InstrHandle h("c:\\deep.txt");
        EXPECT_FALSE(h.Read());
        EXPECT_STREQ(h.ErrorText(), "Sections nested too deep");
        EXPECT_EQ(h.LineNumber(), 2 * kInstrDepthMax + 2);
    });

    // A tree the program builds has no cap: it is written and freed all the same.
    constexpr int kLevels = 5000;
    coretest::RunOnCore([&] {
        InstrHandle h;
        for (int i = 0; i < kLevels; ++i) {
            h.AddSection("S");
            ASSERT_TRUE(h.Seek(InstrDown));
        }
        h.AddRecord("k", "v");
        InstrTextBuffer out;
        h.Root()->Write(out, 0);
        const std::string& text = out.Text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '{'), kLevels);
        EXPECT_EQ(std::count(text.begin(), text.end(), '}'), kLevels);
        const std::string innermost = "\r\n" + std::string(kLevels, '\t') + "k = v\r\n" +
                                      std::string(kLevels - 1, '\t') + "}";
        EXPECT_NE(text.find(innermost), std::string::npos);
        ASSERT_TRUE(h.Seek(InstrStartOfFile));
        const char* key = nullptr;
        const char* value = nullptr;
        ASSERT_EQ(h.NextItem(key, value), InstrItemSection);
        EXPECT_TRUE(h.DeleteItem());
        EXPECT_EQ(Dump(h.Root()), "");
    });
}

TEST_F(InstrHandleTest, InvalidNameFailsWithoutAnErrorWord) {
    InstrHandle h("c:\\bad|name*.txt");
    EXPECT_TRUE(h.Error());
    EXPECT_FALSE(h.Read(IHReadMustExist));
    EXPECT_EQ(h.ErrorText(), nullptr);
    EXPECT_FALSE(h.Write());
}

TEST_F(InstrHandleTest, MemoryTextIsParsedOnceAndOnlyThenWritable) {
    InstrHandle h = FromText("Corvane Data File\r\nk = v\r\n");
    EXPECT_TRUE(h.HoldsText());
    EXPECT_FALSE(h.Write());
    EXPECT_TRUE(h.Error());
    ASSERT_TRUE(h.Read());
    EXPECT_FALSE(h.HoldsText());
    EXPECT_EQ(Dump(h.Root()), "k=v");
    h.Rename(FileName("c:\\mem.txt"));
    ASSERT_TRUE(h.Write());
    EXPECT_EQ(Get("mem.txt"), "Corvane Data File\r\n\r\nk = v\r\n");

    InstrHandle none(InstrMemoryText{nullptr, 0});
    EXPECT_TRUE(none.Error());
}

TEST_F(InstrHandleTest, CursorStatesAndItems) {
    InstrHandle h = FromText("Corvane Data File\na = 1\nS = sv\n{\nb = 2\n}\n");
    ASSERT_TRUE(h.Read());
    const char* key = "x";
    const char* value = "x";
    EXPECT_EQ(h.Item(key, value), InstrStartOfFile);
    EXPECT_STREQ(key, "");
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(h.LineNumber(), 0);
    EXPECT_EQ(h.PrevItem(key, value), InstrStartOfFile);
    EXPECT_EQ(h.NextItem(key, value), InstrItemRecord);
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(h.NextItem(key, value), InstrItemSection);
    EXPECT_STREQ(value, "sv");
    EXPECT_EQ(h.NextItem(key, value), InstrEndOfFile);
    EXPECT_EQ(h.LineNumber(), 6);
    EXPECT_EQ(h.NextItem(key, value), InstrEndOfFile);
    EXPECT_EQ(h.PrevItem(key, value), InstrItemSection);

    ASSERT_TRUE(h.Seek(InstrDown));
    EXPECT_EQ(h.Item(key, value), InstrStartOfSection);
    EXPECT_STREQ(key, "S");
    EXPECT_EQ(h.LineNumber(), 3);
    EXPECT_EQ(h.NextItem(key, value), InstrItemRecord);
    EXPECT_EQ(h.NextItem(key, value), InstrEndOfSection);
    EXPECT_EQ(h.NextItem(key, value), InstrEndOfSection);
    EXPECT_FALSE(h.Seek(InstrDown));  // no item

    ASSERT_TRUE(h.Seek(InstrUp));
    EXPECT_EQ(h.Item(key, value), InstrItemSection);
    EXPECT_FALSE(h.Seek(InstrUp));
    ASSERT_TRUE(h.Seek(InstrDown));
    ASSERT_TRUE(h.Seek(InstrUpToStart));
    EXPECT_EQ(h.Item(key, value), InstrStartOfFile);
    EXPECT_FALSE(h.Seek(InstrUpToStart));

    ASSERT_TRUE(h.Seek(InstrItemRecord));
    EXPECT_STREQ(h.CurrentRecord()->Key(), "a");
    EXPECT_FALSE(h.Seek(InstrItemRecord));  // only a section follows
    EXPECT_FALSE(h.Seek(InstrItemSection));
    EXPECT_FALSE(h.Seek(static_cast<InstrType>(42)));

    ASSERT_TRUE(h.Seek(InstrStartOfSection));
    ASSERT_TRUE(h.FirstSection("S"));
    ASSERT_TRUE(h.Seek(InstrDown));
    ASSERT_TRUE(h.Seek(InstrEndOfFile));
    EXPECT_EQ(h.Item(key, value), InstrEndOfFile);
    ASSERT_TRUE(h.Seek(InstrStartOfFile));
    EXPECT_EQ(h.Item(key, value), InstrStartOfFile);
}

TEST_F(InstrHandleTest, SearchFindsOnlyTheKindAskedForAndTheFirstMatch) {
    InstrHandle h = FromText("Corvane Data File\nk = rec1\nk\n{\n}\nk = rec2\nother = 0\n");
    ASSERT_TRUE(h.Read());
    ASSERT_TRUE(h.FindFirst("k", false));
    EXPECT_STREQ(h.CurrentRecord()->Value(), "rec1");
    ASSERT_TRUE(h.FindNext("k", false));
    EXPECT_STREQ(h.CurrentRecord()->Value(), "rec2");
    EXPECT_FALSE(h.FindNext("k", false));
    EXPECT_FALSE(h.FindNext("k", false));  // at the end at once
    ASSERT_TRUE(h.FindPrev("k", true));
    EXPECT_TRUE(h.CurrentRecord()->IsSection());
    ASSERT_TRUE(h.FindPrev("k", false));
    EXPECT_STREQ(h.CurrentRecord()->Value(), "rec1");
    EXPECT_FALSE(h.FindPrev("k", false));
    EXPECT_FALSE(h.FindPrev("k", false));  // at the start at once

    ASSERT_TRUE(h.FirstSection("k"));
    EXPECT_EQ(h.CurrentRecord()->Line(), 3);
    EXPECT_FALSE(h.FirstSection("K"));  // case counts
    ASSERT_TRUE(h.Seek(InstrStartOfSection));
    ASSERT_TRUE(h.FindNext("nothing", false, "other"));
    EXPECT_STREQ(h.CurrentRecord()->Key(), "other");
    EXPECT_TRUE(h.PrevRecord("k"));
    EXPECT_TRUE(h.NextRecord("other"));
}

TEST_F(InstrHandleTest, EditsGoBehindTheCursor) {
    InstrHandle h;
    h.AddRecord("a", "1");
    h.AddRecord("b", "2");
    EXPECT_EQ(Dump(h.Root()), "a=1,b=2");
    h.Seek(InstrStartOfSection);
    h.AddRecord("first", "0");
    h.Seek(InstrEndOfSection);
    h.AddRecord("last", "9");
    EXPECT_EQ(Dump(h.Root()), "first=0,a=1,b=2,last=9");
    EXPECT_EQ(h.CurrentRecord()->Line(), -1);

    // Deleting moves the cursor on; deleting the last item leaves it at the end.
    ASSERT_TRUE(h.FirstRecord("a"));
    EXPECT_TRUE(h.DeleteItem());
    EXPECT_STREQ(h.CurrentRecord()->Key(), "b");
    ASSERT_TRUE(h.FirstRecord("last"));
    h.DeleteItem();
    const char* key = nullptr;
    const char* value = nullptr;
    EXPECT_EQ(h.Item(key, value), InstrEndOfFile);
    EXPECT_TRUE(h.DeleteItem());  // nothing under the cursor
    EXPECT_EQ(Dump(h.Root()), "first=0,b=2");
    EXPECT_FALSE(h.ChangeStr("x"));

    // Sections: set finds or adds, change renames the one being walked, delete and clear.
    EXPECT_TRUE(h.SetSection("S", "v1"));
    EXPECT_TRUE(h.SetSection("S", "v2"));
    EXPECT_EQ(Dump(h.Root()), "first=0,b=2,S=v2{}");
    h.Seek(InstrDown);
    h.AddRecord("in", "1");
    EXPECT_TRUE(h.ChangeSection("T", "w"));
    EXPECT_TRUE(h.ClearSection());
    EXPECT_TRUE(h.Root()->Tail() != nullptr);
    EXPECT_EQ(Dump(h.Root()), "first=0,b=2,T=w{}");
    EXPECT_TRUE(h.DeleteSection());
    EXPECT_EQ(Dump(h.Root()), "first=0,b=2");
    EXPECT_FALSE(h.DeleteSection());
    EXPECT_FALSE(h.ChangeSection("root"));
    EXPECT_TRUE(h.ClearSection());
    EXPECT_TRUE(h.Root()->IsEmpty());
}

TEST(InstrRecordText, ShortTextsStayInsideLongOnesGetAnExactBlock) {
    const std::string k32(32, 'k');
    const std::string k33(33, 'k');
    InstrRecordElt r(k32.c_str(), "v");
    EXPECT_TRUE(r.KeyIsInline());
    r.SetKey(k33.c_str());
    EXPECT_FALSE(r.KeyIsInline());
    EXPECT_EQ(r.Key(), k33);
    EXPECT_EQ(HeapBlockSize(r.Key()), 34u);
    // A shorter long text reuses the block; a longer one gets a new block of its size.
    const char* block = r.Key();
    r.SetKey(std::string(33, 'j').c_str());
    EXPECT_EQ(r.Key(), block);
    r.SetKey(std::string(40, 'x').c_str());
    EXPECT_EQ(HeapBlockSize(r.Key()), 41u);
    r.SetKey("short");
    EXPECT_TRUE(r.KeyIsInline());
    r.SetValue(nullptr);
    EXPECT_STREQ(r.Value(), "");
    // A deep copy of a section copies its items.
    InstrSection s("S", "v", 4);
    s.Append(new InstrRecordElt("a", std::string(50, 'a').c_str()));
    DLlistElt* copy = s.DeepCopy(nullptr);
    auto* cs = static_cast<InstrSection*>(static_cast<DLlist*>(copy));
    EXPECT_STREQ(cs->Key(), "S");
    EXPECT_EQ(cs->Line(), 4);
    EXPECT_EQ(std::string(InstrRecord::FromElt(cs->Head())->Value()), std::string(50, 'a'));
    delete copy;
}

TEST_F(InstrHandleTest, SharedTreeOutlivesTheFirstHandle) {
    Put("shared.txt", "Corvane Data File\r\n\r\na = 1\r\n");
    auto* first = new InstrHandle("c:\\shared.txt");
    ASSERT_TRUE(first->Read());
    InstrHandle second("c:\\SHARED.TXT");
    ASSERT_TRUE(second.Read(IHReadShare));
    EXPECT_EQ(second.Root(), first->Root());
    EXPECT_EQ(second.TreeUseCount(), 2);

    // An edit through one is seen through the other.
    first->Seek(InstrEndOfSection);
    first->AddRecord("b", "2");
    EXPECT_EQ(Dump(second.Root()), "a=1,b=2");

    delete first;
    EXPECT_EQ(second.TreeUseCount(), 1);
    EXPECT_EQ(Dump(second.Root()), "a=1,b=2");
    // A new read lets the shared tree go.
    fs::remove(root_ + "/shared.txt");
    ASSERT_TRUE(second.Read(IHReadShare));  // no other handle: reads the (missing) file
    EXPECT_TRUE(second.Root()->IsEmpty());

    // A copy shares the tree and the cursor position.
    second.AddRecord("c", "3");
    InstrHandle copy(second);
    EXPECT_EQ(copy.Root(), second.Root());
    EXPECT_STREQ(copy.CurrentRecord()->Key(), "c");
}

TEST_F(InstrHandleTest, HandleListRegistersEveryHandleAndGuardsItsInvariants) {
    const int before = handleList.Count();
    {
        InstrHandle a;
        InstrHandle b("c:\\x.txt");
        EXPECT_EQ(handleList.Count(), before + 2);
        EXPECT_TRUE(handleList.Contains(&a));
        EXPECT_EQ(SysAbortText([&] { handleList.AddHandle(&a); }),
                  "Instrfil.cxx HandleList::AddHandle() handle already in list!");
    }
    EXPECT_EQ(handleList.Count(), before);
    EXPECT_EQ(SysAbortText([] { handleList.AddHandle(nullptr); }),
              "Instrfil.cxx HandleList::AddHandle(): NULL handle insert!");
    InstrHandle* stranger = reinterpret_cast<InstrHandle*>(&handleList);
    EXPECT_EQ(SysAbortText([&] { handleList.RemoveHandle(stranger); }),
              "instrfil.cxx HandleList::RemoveHandle() handle to remove not found!");
}

TEST_F(InstrHandleTest, FailedWriteLeavesTheOldFile) {
    InstrHandle h("c:\\nodir\\file.txt");
    h.AddRecord("a", "1");
    EXPECT_FALSE(h.Write());
    EXPECT_TRUE(h.Error());

    fs::create_directory(root_ + "/ro");
    Put("ro/keep.txt", "old");
    chmod((root_ + "/ro").c_str(), 0500);
    InstrHandle ro("c:\\ro\\keep.txt");
    ro.AddRecord("a", "1");
    if (geteuid() != 0) {
        EXPECT_FALSE(ro.Write());
        EXPECT_EQ(Get("ro/keep.txt"), "old");
    }
    chmod((root_ + "/ro").c_str(), 0700);
    ASSERT_TRUE(ro.Write());
    EXPECT_FALSE(ro.Error());
}

TEST_F(InstrHandleTest, ValuesThatCannotReadBackAreReportedAtWrite) {
    DebugCapture debug;
    InstrHandle h("c:\\eq.txt");
    h.AddRecord("formula", "a = b");
    h.AddRecord("fine", "1");
    EXPECT_FALSE(h.Write());
    EXPECT_TRUE(h.Error());
    EXPECT_STREQ(h.ErrorText(), "Unreadable value");
    EXPECT_NE(debug.Text().find("will not read back"), std::string::npos);
    EXPECT_NE(debug.Text().find("\"formula\""), std::string::npos);
    // The format is kept: the file holds the text as it is.
    EXPECT_EQ(Get("eq.txt"), "Corvane Data File\r\n\r\nformula = a = b\r\nfine = 1\r\n");

    h.Seek(InstrStartOfSection);
    h.FirstRecord("formula");
    h.ChangeStr("a plus b");
    EXPECT_TRUE(h.Write());
    EXPECT_FALSE(h.Error());
}

}  // namespace
