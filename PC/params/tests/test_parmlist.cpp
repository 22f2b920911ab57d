// Parameter lists: text and binary forms, dynamic parameters, files and snapshots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <optional>
#include <unistd.h>

#include "PC/params/dynparm.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace {

const char* const modeItems[] = {"Height", "Amplitude", "Phase", nullptr};

std::string ReadGolden(const char* name) {
    std::ifstream in(std::string(PARAMS_GOLDEN_DIR) + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scan list of the examples: an integer, a real and a selection, plus a hex and a text
// parameter that tests add when they need them.
class ScanList : public parmlist {
public:
    explicit ScanList(parmlist* parent = nullptr) : parmlist(parent) {
        SetKind(5);
        InitParms();
    }
    void InitParms() override {
        parmlist::InitParms();
        SetNextDynamicTag(kFirstDynamicTag);
        lines = new parm_long(this);
        lines->SetTagText("Lines");
        lines->SetLimits(0, 1024);
        gain = new parm_float(this);
        gain->SetTagText("Gain");
        mode = new parm_select(this);
        mode->SetTagText("Mode");
        mode->SetItems(modeItems);
        pi_insert(0x2000, lines, false);
        pi_insert(0x2001, gain, false);
        pi_insert(0x2002, mode, false);
    }
    // The values of the "Scan list" example.
    void SetExample() {
        lines->SetValueRaw(5);
        lines->MarkSet(true);
        gain->SetValueRaw(2.5f);
        gain->SetLinked(true);
        gain->MarkSet(true);
        mode->SetIndexRaw(1);
        mode->MarkSet(true);
    }
    parm_long* lines = nullptr;
    parm_float* gain = nullptr;
    parm_select* mode = nullptr;
};

// A parent whose child lists take dynamic parameters.
class ParentList : public parmlist {
public:
    ParentList() { SetDynamicChildren(true); }
};

std::string Text(parmlist& list) { return list.TextForm(); }

int Read(parmlist& list, const std::string& text, const char** stop = nullptr) {
    const char* cursor = text.c_str();
    const int result = list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1);
    if (stop != nullptr) *stop = cursor;
    return result;
}

// ---- text form ----

TEST(ParmlistText, ScanListExampleMatchesGolden) {
    ScanList list;
    list.SetExample();
    list.lines->MarkChanged();
    std::vector<char> buffer(4096, 'x');
    char* cursor = buffer.data();
    EXPECT_EQ(list.WriteText(cursor, buffer.data(), buffer.data() + buffer.size()), 0);
    const std::string golden = ReadGolden("scanlist.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(std::string(buffer.data(), cursor), golden);
    EXPECT_EQ(*cursor, '\0');  // terminated, the cursor on the terminator
    EXPECT_FALSE(list.IsModified());
}

TEST(ParmlistText, LinePrefixesAndSkippedParameters) {
    ScanList list;
    list.SetExample();
    auto* code = new parm_hex(&list);
    code->SetTagText("Code");
    code->SetValueRaw(0x1F);
    code->MarkSet(true);
    code->SetHandle(199);  // dynamic index 2
    list.pi_insert(0x2003, code, false);
    auto* value = new ParmValue("Zsens", nullptr, &list);
    value->SetNumber(3, "nm");
    value->MarkSet(true);
    list.pi_insert(0x10000000, value, false);
    auto* hidden = new parm_long(&list);
    hidden->SetTagText("Hidden");
    hidden->MarkSet(true);
    hidden->SetHidden(true);
    list.pi_insert(0x2004, hidden, false);
    auto* unset = new parm_long(&list);
    unset->SetTagText("Unset");
    unset->MarkChanged();
    unset->MarkSet(false);
    list.pi_insert(0x2005, unset, false);
    auto* minusOne = new parm_long(&list);
    minusOne->SetTagText("Minus");
    minusOne->MarkSet(true);
    list.pi_insert(-1, minusOne, false);
    auto* minusTwo = new parm_long(&list);
    minusTwo->SetTagText("Never");
    minusTwo->MarkSet(true);
    list.pi_insert(-2, minusTwo, false);

    const std::string text = Text(list);
    EXPECT_NE(text.find("\r\n\\2:Code: 0x1f\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n\\@Zsens: V       3 nm\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Hidden"), std::string::npos);
    EXPECT_EQ(text.find("Unset"), std::string::npos);
    EXPECT_FALSE(unset->IsChanged());  // not written, but its change is taken as saved
    EXPECT_EQ(text.find("Minus"), std::string::npos);  // tag -1: not in a standalone list
    EXPECT_EQ(text.find("Never"), std::string::npos);

    // A child of a list whose children take dynamic parameters writes tag -1, never -2.
    ParentList parent;
    ScanList child(&parent);
    auto* alias = new parm_long(&child);
    alias->SetTagText("Minus");
    alias->MarkSet(true);
    child.pi_insert(-1, alias, false);
    auto* never = new parm_long(&child);
    never->SetTagText("Never");
    never->MarkSet(true);
    child.pi_insert(-2, never, false);
    const std::string childText = Text(child);
    EXPECT_NE(childText.find("\\Minus: 0\r\n"), std::string::npos) << childText;
    EXPECT_EQ(childText.find("Never"), std::string::npos);
}

// A parameter that another one stands in for under one tag.
class Forwarding : public parm_long {
public:
    Forwarding(pi_list* list, parm* standIn) : parm_long(list), standIn_(standIn) {}
    parm* Resolve(std::int32_t tag, int) override { return tag == 0x2100 ? standIn_ : nullptr; }

private:
    parm* standIn_;
};

TEST(ParmlistText, StandInsAreWrittenOnlyByChildLists) {
    ParentList parent;
    for (parmlist* owner : {static_cast<parmlist*>(nullptr), static_cast<parmlist*>(&parent)}) {
        ScanList list(owner);
        auto* standIn = new parm_long(&list);
        standIn->SetTagText("Real");
        standIn->SetValueRaw(8);
        standIn->MarkSet(true);
        list.pi_insert(-2, standIn, false);  // held, never written under its own item
        auto* forwarding = new Forwarding(&list, standIn);
        forwarding->SetTagText("Alias");
        forwarding->MarkSet(true);
        list.pi_insert(0x2100, forwarding, false);
        const std::string text = Text(list);
        EXPECT_EQ(text.find("Alias"), std::string::npos);
        EXPECT_EQ(text.find("\\Real: 8\r\n") != std::string::npos, owner != nullptr) << text;
    }
}

TEST(ParmlistText, ReadsExampleBack) {
    ScanList list;
    const std::string golden = ReadGolden("scanlist.txt");
    EXPECT_EQ(Read(list, golden), 0);
    EXPECT_EQ(list.lines->StoredValue(), 5);
    EXPECT_FLOAT_EQ(list.gain->StoredValue(), 2.5f);
    EXPECT_TRUE(list.gain->IsLinked());
    EXPECT_EQ(list.mode->StoredIndex(), 1);
    EXPECT_TRUE(list.lines->IsSet());
    EXPECT_EQ(list.lines->Handle(), 0);  // a read line sets handle 0
    EXPECT_FALSE(list.HasTagHash());
    EXPECT_EQ(Text(list), golden);
}

TEST(ParmlistText, LinesTable) {
    const struct {
        const char* lines;      // after the header
        std::int32_t expected;  // Lines afterwards (starts at 7)
    } rows[] = {
        {"\\LINES: 12\r\n", 12},  // tags match without regard to case
        {"\\lines:12\r\n", 12},   // no blank after the colon
        {"\\Lines: \r\n", 7},     // empty value: unchanged
        {"\\Lines:\r\n", 7},
        {"\\Unknown: 3\r\n\\Lines: 9\r\n", 9},  // a tag the list lacks is passed over
        {"\\Lines 3\r\n\\Lines: 4\r\n", 4},     // a line without a colon is passed over
        {"\\Lines: abc\r\n", 7},                // no number: unchanged
        {"\\Lines: 5000\r\n", 5000},            // no limits while reading
        {"\\Lines: 3\r\n\\Lines: 4\r\n", 4},
    };
    for (const auto& r : rows) {
        ScanList list;
        list.lines->SetValueRaw(7);
        DebugCapture log;
        EXPECT_EQ(Read(list, std::string("\\*Scan list\r\n") + r.lines), 0) << r.lines;
        EXPECT_EQ(list.lines->StoredValue(), r.expected) << r.lines;
        EXPECT_EQ(log.Text(), "") << r.lines;
    }
}

TEST(ParmlistText, HeaderSearchAndFaults) {
    {
        ScanList list;
        DebugCapture log;
        EXPECT_EQ(Read(list, "\\Lines: 4\r\n\\Gain: 1\r\n"), 1);
        EXPECT_EQ(log.Text(), "couldn't find tag mark\n");
        EXPECT_EQ(list.lines->StoredValue(), 0);
    }
    {
        // Text before the first header is skipped; ReadText does not test the header's kind.
        ScanList list;
        EXPECT_EQ(Read(list, "junk\r\n\\Lines: 4\r\n\\*Other list\r\n\\Lines: 6\r\n"), 0);
        EXPECT_EQ(list.lines->StoredValue(), 6);
    }
    {
        const std::string tag80(80, 'a');
        const std::string tag81(81, 'a');
        ScanList list;
        DebugCapture log;
        EXPECT_EQ(Read(list, "\\*Scan list\r\n\\Lines: 3\r\n\\" + tag80 + ": 1\r\n"), 0);
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(Read(list, "\\*Scan list\r\n\\Lines: 4\r\n\\" + tag81 + ": 1\r\n\\Gain: 2\r\n"),
                  1);
        EXPECT_EQ(log.Text(), "tag too long\n");
        EXPECT_EQ(list.lines->StoredValue(), 4);  // read before the fault
        EXPECT_FLOAT_EQ(list.gain->StoredValue(), 0.0f);
        EXPECT_FALSE(list.HasTagHash());
    }
    {
        ScanList list;
        DebugCapture log;
        EXPECT_EQ(Read(list, "\\*Scan list\r\n\\@2 Zsens V 1\r\n\\Lines: 4\r\n"), 1);
        EXPECT_EQ(log.Text(), "couldn't find colon after dynamic indicator\n");
        EXPECT_FALSE(list.HasTagHash());
    }
}

TEST(ParmlistText, StopsAtNextHeaderSoTheNextListReadsOn) {
    const std::string text =
        "\\*Scan list\r\n\\Lines: 4\r\n\\*Scan list\r\n\\Lines: 8\r\n\\Mode: Phase\r\n";
    ScanList first;
    ScanList second;
    const char* cursor = text.c_str();
    const char* end = text.c_str() + text.size() + 1;
    EXPECT_EQ(first.ReadText(cursor, text.c_str(), end), 0);
    EXPECT_EQ(cursor, text.c_str() + text.find("\\*Scan list", 1));
    EXPECT_EQ(ListKindOfHeader(cursor), 5);
    EXPECT_EQ(second.ReadText(cursor, text.c_str(), end), 0);
    EXPECT_EQ(first.lines->StoredValue(), 4);
    EXPECT_EQ(first.mode->StoredIndex(), 0);
    EXPECT_EQ(second.lines->StoredValue(), 8);
    EXPECT_EQ(second.mode->StoredIndex(), 2);
    EXPECT_EQ(*cursor, '\0');
}

TEST(ParmlistText, MultiLineTextComesBackWhole) {
    ScanList list;
    list.SetExample();
    auto* note = new parm_text(&list, 64);
    note->SetTagText("Note");
    note->SetText("first line\nsecond line\n\nfourth");
    list.pi_insert(0x2010, note, false);
    auto* last = new parm_long(&list);
    last->SetTagText("Last");
    last->SetValueRaw(42);
    last->MarkSet(true);
    list.pi_insert(0x2011, last, false);
    const std::string text = Text(list);
    EXPECT_NE(text.find("\\Note: first line\r\nsecond line\r\n\r\nfourth\r\n\\Last: 42\r\n"),
              std::string::npos);

    ScanList copy;
    auto* noteCopy = new parm_text(&copy, 64);
    noteCopy->SetTagText("Note");
    copy.pi_insert(0x2010, noteCopy, false);
    auto* lastCopy = new parm_long(&copy);
    lastCopy->SetTagText("Last");
    copy.pi_insert(0x2011, lastCopy, false);
    EXPECT_EQ(Read(copy, text), 0);
    EXPECT_STREQ(noteCopy->GetText(), "first line\nsecond line\n\nfourth");
    EXPECT_EQ(lastCopy->StoredValue(), 42);

    // A text at the very end of the list text.
    ScanList tail;
    auto* noteTail = new parm_string(&tail, 64);
    noteTail->SetTagText("Note");
    tail.pi_insert(0x2010, noteTail, false);
    EXPECT_EQ(Read(tail, "\\*Scan list\r\n\\Note: a\r\nb\r\n"), 0);
    EXPECT_STREQ(noteTail->GetText(), "a\nb");
}

TEST(ParmlistText, DuplicateTagsAreFatalExceptLinkedSelections) {
    ScanList list;
    auto* other = new parm_long(&list);
    other->SetTagText("gain");
    list.pi_insert(0x2003, other, false);
    EXPECT_EQ(SysAbortText([&] { Read(list, "\\*Scan list\r\n\\Lines: 1\r\n"); }),
              "Parm tag 197:gain in plist Scan list multiple times\n");
    EXPECT_FALSE(list.HasTagHash());

    ScanList selections;
    auto* a = new ParmSelect("Chan", nullptr, &selections);
    auto* b = new ParmSelect("chan", nullptr, &selections);
    selections.pi_insert(0x10000000, a, false);
    selections.pi_insert(0x10000001, b, false);
    EXPECT_EQ(Read(selections, "\\*Scan list\r\n\\Lines: 1\r\n"), 0);
    EXPECT_EQ(selections.lines->StoredValue(), 1);
    // Equal tags with another dynamic index are distinct keys.
    ScanList indexes;
    auto* two = new parm_long(&indexes);
    two->SetTagText("Lines");
    two->SetHandle(199);
    indexes.pi_insert(0x2003, two, false);
    EXPECT_EQ(Read(indexes, "\\*Scan list\r\n\\Lines: 3\r\n"), 0);
    EXPECT_EQ(indexes.lines->StoredValue(), 3);
    EXPECT_EQ(two->StoredValue(), 0);
}

// ---- dynamic parameters ----

TEST(ParmlistDynamic, LinesCreateParametersOfTheirLetter) {
    ParentList parent;
    ScanList list(&parent);
    const std::string text =
        "\\*Scan list\r\n"
        "\\@Sens. Zsens: V [Gain] 0.5 nm/V\r\n"
        "\\@2:Coef: C 1.5\r\n"
        "\\@Chan: S [Height] \"Z\"\r\n"
        "\\@Odd: X 1\r\n"
        "\\@Late: V 2 V\r\n";
    EXPECT_EQ(Read(list, text), 0);
    EXPECT_TRUE(list.IsDynamic());
    auto* sens = dynamic_cast<ParmValue*>(list.search(0x10000000, false));
    ASSERT_NE(sens, nullptr);
    EXPECT_STREQ(sens->Tag(), "Sens. Zscan");
    EXPECT_EQ(sens->Type(), 6);
    EXPECT_DOUBLE_EQ(sens->Number(), 0.5);
    EXPECT_EQ(sens->UnitsText(), "nm/V");
    EXPECT_EQ(sens->Link().tag, "Gain");
    EXPECT_TRUE(sens->IsSet());
    auto* coef = dynamic_cast<ParmValueC*>(list.search(0x10000001, false));
    ASSERT_NE(coef, nullptr);
    EXPECT_EQ(coef->Handle(), 2);
    EXPECT_EQ(coef->DynamicIndex(), 2);
    auto* chan = dynamic_cast<ParmSelect*>(list.search(0x10000002, false));
    ASSERT_NE(chan, nullptr);
    EXPECT_STREQ(chan->NameText(), "Height");
    EXPECT_STREQ(chan->DisplayText(), "Z");
    // "X" names no type: its tag number is used up all the same.
    EXPECT_EQ(list.search(0x10000003, false), nullptr);
    auto* late = dynamic_cast<ParmValue*>(list.search(0x10000004, false));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(list.NextDynamicTag(), 0x10000005);

    // Read again: the parameters are found, not created twice.
    EXPECT_EQ(Read(list, "\\*Scan list\r\n\\@2:Coef: C 4\r\n\\@Late: V 3 V\r\n"), 0);
    EXPECT_DOUBLE_EQ(coef->Number(), 4);
    EXPECT_DOUBLE_EQ(late->Number(), 3);
    EXPECT_EQ(list.NextDynamicTag(), 0x10000005);
    EXPECT_EQ(list.ItemCount(), 7);
}

TEST(ParmlistDynamic, WithoutDynamicFlagNothingIsCreated) {
    ScanList list;
    EXPECT_EQ(Read(list, "\\*Scan list\r\n\\@Zsens: V 1 nm\r\n\\Lines: 2\r\n"), 0);
    EXPECT_EQ(list.ItemCount(), 3);
    EXPECT_EQ(list.lines->StoredValue(), 2);
    EXPECT_FALSE(list.IsDynamic());
}

TEST(ParmlistDynamic, NoDynamicTagRangeIsFatal) {
    ParentList parent;
    ScanList list(&parent);
    list.SetNextDynamicTag(-1);
    EXPECT_EQ(SysAbortText([&] { Read(list, "\\*Scan list\r\n\\@Zsens: V 1 nm\r\n"); }),
              "parmlist::DynamicParmInit: Bad dynamic index in Scan list");
}

TEST(ParmlistDynamic, DynamicTagOfTheListClassIsUsed) {
    class Named : public ScanList {
    public:
        using ScanList::ScanList;
        std::int32_t DynamicTag(const char* tag) override {
            return std::strcmp(tag, "Fixed") == 0 ? 0x10005000 : 0;
        }
    };
    ParentList parent;
    Named list(&parent);
    EXPECT_EQ(Read(list, "\\*Scan list\r\n\\@Fixed: V 1 nm\r\n\\@Free: V 2 nm\r\n"), 0);
    EXPECT_NE(list.search(0x10005000, false), nullptr);
    EXPECT_NE(list.search(0x10000000, false), nullptr);
}

// ---- searches ----

TEST(ParmlistSearch, MessagesAndAnswers) {
    ScanList list;
    EXPECT_EQ(list.search(0x2001, true), list.gain);
    EXPECT_EQ(list.search(0x1234, false), nullptr);
    EXPECT_EQ(SysAbortText([&] { list.search(0x1234, true); }),
              "parmlist::search: Didn't find @00001234, in Scan list");
    EXPECT_EQ(list.search(list.mode, true), 0x2002);
    parm_long stray(nullptr);
    stray.SetTagText("Stray");
    EXPECT_EQ(list.search(&stray, false), 0);
    EXPECT_EQ(SysAbortText([&] { list.search(&stray, true); }),
              "parmlist::search: Didn't find Stray, in Scan list");
    EXPECT_EQ(list.find("Gain", 0), list.gain);
    EXPECT_EQ(list.find("gain", 0), nullptr);  // find is exact
    EXPECT_EQ(list.find(nullptr, 0), nullptr);
    EXPECT_STREQ(list.KindName(), "Scan list");
    EXPECT_EQ(list.KindCategory(), 6);
    parmlist plain;
    EXPECT_EQ(plain.Kind(), 1);
    EXPECT_STREQ(plain.KindName(), "Parmlist");
}

TEST(ParmlistSearch, FindLooksAtEveryBlockAndTheWholeTag) {
    ScanList list;
    // Past the first block, names sharing a first letter, a cut tag, handles as stored or
    // raised by 197.
    const struct {
        const char* tag;
        std::int32_t handle;
    } entries[] = {{"Gamma", 197},  {"Gain 2", 197}, {"G", 197}, {"Zoom", 3},  {"Zoom", 200},
                   {"Rate:x", 197}, {"", 197},       {"Ga", 5},  {"Last", 197}};
    std::vector<parm*> made;
    for (const auto& e : entries) {
        auto* p = new parm_long(&list);
        p->SetTagText(e.tag);
        p->SetHandle(e.handle);
        list.pi_insert(0, p, false);
        made.push_back(p);
    }
    const struct {
        const char* tag;
        std::int32_t index;
        parm* expected;
    } cases[] = {
        {"Gain", 0, list.gain}, {"Gain 2", 0, made[1]}, {"G", 0, made[2]},    {"Ga", 5, made[7]},
        {"Ga", 0, nullptr},     {"Zoom", 3, made[3]},   {"Zoom", 0, nullptr}, {"Rate", 0, made[5]},
        {"Rate:x", 0, nullptr}, {"", 0, made[6]},       {"Last", 0, made[8]}, {"Lastx", 0, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.find(c.tag, c.index), c.expected) << c.tag << " " << c.index;
    // Of two under one name, the first in the chain whose stored handle is the index or 197 above.
    made[3]->SetHandle(203);
    EXPECT_EQ(list.find("Zoom", 3), made[4]);
    EXPECT_EQ(list.find("Zoom", 6), made[3]);
}

// ---- binary form ----

class ParmlistBinary : public ::testing::Test {
protected:
    void SetUp() override { parmlist::SetTimeStampForTest(kStamp); }
    void TearDown() override {
        parmlist::UseProgramTimeStamp();
        parmlist::SetConversionOverride(false);
    }

    // The golden block's list: the example, a hex, a text and two dynamic parameters.
    static void Fill(ScanList& list) {
        list.SetExample();
        auto* code = new parm_hex(&list);
        code->SetTagText("Code");
        code->SetValueRaw(0x1F);
        code->MarkSet(true);
        list.pi_insert(0x2003, code, false);
        auto* note = new parm_string(&list, 16);
        note->SetTagText("Note");
        note->SetText("a\nb");
        list.pi_insert(0x2004, note, false);
        auto* skipped = new parm_long(&list);
        skipped->SetTagText("Skipped");
        list.pi_insert(-1, skipped, false);
        auto* sens = new ParmValue("Sens. Zscan", nullptr, &list);
        const std::string link = "V [2:Gain] 0.5 nm/V";
        const char* cursor = link.c_str();
        sens->ReadValue(cursor);
        sens->SetHandle(198);
        list.pi_insert(0x10000000, sens, false);
        auto* chan = new ParmSelect("Chan", nullptr, &list);
        const std::string s = "S [Height] \"Z\"";
        cursor = s.c_str();
        chan->ReadValue(cursor);
        list.pi_insert(0x10000001, chan, false);
    }
    static std::string Binary(parmlist& list) {
        std::vector<char> buffer(4096);
        char* cursor = buffer.data();
        EXPECT_EQ(list.WriteBinary(cursor, buffer.data(), buffer.data() + buffer.size()), 0);
        return std::string(buffer.data(), cursor);
    }
    static int ReadBinary(parmlist& list, const std::string& block) {
        const char* cursor = block.data();
        const int result = list.ReadBinary(cursor, block.data(), block.data() + block.size());
        return result;
    }
    static constexpr std::uint32_t kStamp = 0x5A2C6B40;
};

TEST_F(ParmlistBinary, BlockMatchesGolden) {
    ScanList list;
    Fill(list);
    list.lines->MarkChanged();
    const std::string golden = ReadGolden("scanlist.bin");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Binary(list), golden);
    EXPECT_FALSE(list.IsModified());
    EXPECT_EQ(ListKindOfHeader(golden.c_str()), 5);
}

TEST_F(ParmlistBinary, ReadsBackIntoAFreshList) {
    const std::string golden = ReadGolden("scanlist.bin");
    ScanList list;
    auto* code = new parm_hex(&list);
    code->SetTagText("Code");
    list.pi_insert(0x2003, code, false);
    auto* note = new parm_string(&list, 16);
    note->SetTagText("Note");
    list.pi_insert(0x2004, note, false);
    list.lines->MarkChanged();
    EXPECT_EQ(ReadBinary(list, golden), 0);
    EXPECT_EQ(list.lines->StoredValue(), 5);
    EXPECT_FALSE(list.lines->IsChanged());
    EXPECT_FLOAT_EQ(list.gain->StoredValue(), 2.5f);
    EXPECT_TRUE(list.gain->IsLinked());
    EXPECT_EQ(list.mode->StoredIndex(), 1);
    EXPECT_EQ(code->StoredValue(), 0x1F);
    EXPECT_STREQ(note->GetText(), "a\nb");
    auto* sens = dynamic_cast<ParmValue*>(list.search(0x10000000, false));
    ASSERT_NE(sens, nullptr);
    EXPECT_STREQ(sens->Tag(), "Sens. Zscan");
    EXPECT_EQ(sens->Link().tag, "Gain");
    EXPECT_EQ(sens->Link().index, 2);
    EXPECT_EQ(sens->Handle(), 198);
    auto* chan = dynamic_cast<ParmSelect*>(list.search(0x10000001, false));
    ASSERT_NE(chan, nullptr);
    EXPECT_STREQ(chan->DisplayText(), "Z");
    EXPECT_TRUE(chan->IsSet());
    // Written again, the list gives the same block.
    EXPECT_EQ(Binary(list), golden);

    // A list that already holds the dynamic parameters reads their records in place.
    EXPECT_EQ(ReadBinary(list, golden), 0);
    EXPECT_EQ(list.ItemCount(), 7);
}

TEST_F(ParmlistBinary, TimeStampMismatchUnlessOverridden) {
    const std::string golden = ReadGolden("scanlist.bin");
    parmlist::SetTimeStampForTest(kStamp + 1);
    ScanList list;
    DebugCapture log;
    EXPECT_EQ(ReadBinary(list, golden), 1);
    EXPECT_EQ(log.Text(), "mismatched timestamp!\n");
    EXPECT_EQ(list.lines->StoredValue(), 0);
    parmlist::SetConversionOverride(true);
    EXPECT_TRUE(parmlist::ConversionOverride());
    // This list lacks Code and Note: reading stops at the first record that is not "@".
    EXPECT_EQ(ReadBinary(list, golden), 0);
    EXPECT_EQ(list.lines->StoredValue(), 5);
    EXPECT_EQ(list.ItemCount(), 3);
}

TEST_F(ParmlistBinary, BadDynamicRecordAndCutBlock) {
    ScanList list;
    std::string block = Binary(list);
    block += std::string("@Odd\0", 5) + "X";
    ScanList reader;
    DebugCapture log;
    EXPECT_EQ(ReadBinary(reader, block), 1);
    EXPECT_EQ(log.Text(), "Bad dynamic parm 88\n");

    ScanList full;
    Fill(full);
    const std::string golden = Binary(full);
    ScanList cut;
    EXPECT_EQ(ReadBinary(cut, golden.substr(0, 20)), 1);
    EXPECT_EQ(ReadBinary(cut, golden.substr(0, 6)), 1);
}

TEST_F(ParmlistBinary, ProgramStampIsTheDefault) {
    parmlist::UseProgramTimeStamp();
    EXPECT_EQ(static_cast<std::uint32_t>(parmlist::TimeStamp()),
              static_cast<std::uint32_t>(ProgramFileStamp()));
}

// ---- files and snapshots ----

class ParmlistFiles : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("plist_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "par");
        parmlist::SetMainParameterPathSource([] { return "c:\\par"; });
    }
    void TearDown() override {
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    std::string FileText(const char* name) {
        std::ifstream in(root_ / "par" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteFile(const char* name, const std::string& text) {
        std::ofstream(root_ / "par" / name, std::ios::binary) << text;
    }
    std::filesystem::path root_;
    std::optional<ScopedInstrumentRoot> instrument_;
};

TEST_F(ParmlistFiles, SaveAndLoad) {
    ScanList list;
    list.SetExample();
    EXPECT_EQ(list.Save("scan.par"), 0);
    EXPECT_EQ(FileText("scan.par"), ReadGolden("scanlist.txt"));

    ScanList copy;
    copy.lines->SetLimits(0, 3);  // AfterRead clamps into the stored limits
    EXPECT_EQ(copy.Load("SCAN.PAR"), 0);
    EXPECT_EQ(copy.lines->StoredValue(), 3);
    EXPECT_TRUE(copy.lines->IsChanged());
    EXPECT_FLOAT_EQ(copy.gain->StoredValue(), 2.5f);
    EXPECT_EQ(copy.mode->StoredIndex(), 1);
}

TEST_F(ParmlistFiles, LoadFailures) {
    ScanList list;
    list.lines->SetValueRaw(7);
    EXPECT_EQ(list.Load("missing.par"), 1);
    WriteFile("empty.par", "");
    EXPECT_EQ(list.Load("empty.par"), 1);
    WriteFile("other.par", "\\*System list\r\n\\Lines: 3\r\n");
    EXPECT_EQ(list.Load("other.par"), 1);
    EXPECT_EQ(list.lines->StoredValue(), 7);
    // A read that stops part-way reports it; what came before the fault is kept.
    WriteFile("long.par",
              "\\*Scan list\r\n\\Lines: 3\r\n\\" + std::string(81, 't') + ": 1\r\n\\Gain: 4\r\n");
    DebugCapture log;
    EXPECT_EQ(list.Load("long.par"), 1);
    EXPECT_EQ(log.Text(), "tag too long\n");
    EXPECT_EQ(list.lines->StoredValue(), 3);
    // The content ends at its first Ctrl-Z.
    WriteFile("ctrlz.par", std::string("\\*Scan list\r\n\\Lines: 9\r\n\x1A\\Gain: 4\r\n"));
    EXPECT_EQ(list.Load("ctrlz.par"), 0);
    EXPECT_EQ(list.lines->StoredValue(), 9);
    EXPECT_FLOAT_EQ(list.gain->StoredValue(), 0.0f);
}

TEST_F(ParmlistFiles, SaveReportsAFailedWrite) {
    ScanList list;
    list.SetExample();
    EXPECT_EQ(list.Save("nodir\\scan.par"), 1);
    // A directory in the way: the file cannot be replaced, whoever runs the test.
    std::filesystem::create_directories(root_ / "par" / "busy.par" / "inside");
    EXPECT_EQ(list.Save("busy.par"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "par" / "busy.par" / "inside"));
    WriteFile("keep.par", "old");
    std::filesystem::permissions(
        root_ / "par", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(list.Save("keep.par"), 1);
        EXPECT_EQ(FileText("keep.par"), "old");
    }
    std::filesystem::permissions(root_ / "par", std::filesystem::perms::owner_all);
}

TEST_F(ParmlistFiles, ListsLargerThanTheBufferAreWrittenWhole) {
    ScanList list;
    std::vector<parm_string*> texts;
    for (int i = 0; i < 300; ++i) {
        auto* t = new parm_string(&list, 200);
        t->SetTagText(("Text" + std::to_string(i)).c_str());
        t->SetText(std::string(150, static_cast<char>('a' + i % 26)).c_str());
        list.pi_insert(0x3000 + i, t, false);
        texts.push_back(t);
    }
    const std::string text = Text(list);
    ASSERT_GT(text.size(), parmlist::kTextBufferSize);

    // WriteText into the fixed buffer reports that the list did not fit and stays inside it.
    std::vector<char> buffer(parmlist::kTextBufferSize + 16, 'x');
    char* cursor = buffer.data();
    char* end = buffer.data() + parmlist::kTextBufferSize;
    EXPECT_EQ(list.WriteText(cursor, buffer.data(), end), 1);
    EXPECT_LT(cursor, end);
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(buffer[parmlist::kTextBufferSize], 'x');

    EXPECT_EQ(list.Save("big.par"), 0);
    EXPECT_EQ(FileText("big.par"), text);
    for (auto* t : texts) t->SetText("");
    EXPECT_EQ(list.Load("big.par"), 0);
    EXPECT_EQ(std::string(texts[299]->GetText()),
              std::string(150, static_cast<char>('a' + 299 % 26)));

    list.Snapshot();
    texts[5]->SetText("changed");
    list.RestoreSnapshot();
    EXPECT_EQ(std::string(texts[5]->GetText()), std::string(150, 'f'));
}

TEST(ParmlistSnapshot, RestoresValues) {
    ScanList list;
    list.SetExample();
    list.Snapshot();
    EXPECT_TRUE(list.HasSnapshot());
    list.lines->SetValueRaw(99);
    list.mode->SetIndexRaw(2);
    list.RestoreSnapshot();
    EXPECT_FALSE(list.HasSnapshot());
    EXPECT_EQ(list.lines->StoredValue(), 5);
    EXPECT_EQ(list.mode->StoredIndex(), 1);
    list.lines->SetValueRaw(99);
    list.RestoreSnapshot();  // nothing kept: nothing happens
    EXPECT_EQ(list.lines->StoredValue(), 99);
}

TEST(ParmlistOperations, ListWide) {
    ScanList list;
    EXPECT_FALSE(list.IsModified());
    list.gain->MarkChanged();
    EXPECT_TRUE(list.IsModified());
    list.SetAllSet(false);
    EXPECT_FALSE(list.gain->IsSet());
    list.SetAllSet(true);
    EXPECT_TRUE(list.mode->IsSet());
    list.lines->SetValueRaw(5000);
    list.CheckAll();
    EXPECT_EQ(list.lines->StoredValue(), 1024);
    // ReadFile marks every parameter set, also those the text did not name.
    list.SetAllSet(false);
    const std::string text = "\\*Scan list\r\n\\Lines: 4\r\n";
    const char* cursor = text.c_str();
    EXPECT_EQ(list.ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    EXPECT_TRUE(list.gain->IsSet());
    // The base InitParms empties the chain.
    list.parmlist::InitParms();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.NextDynamicTag(), -1);
}

}  // namespace
