#include "PC/params/sectionserializer.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PC/params/instrhandle.h"
#include "PC/params/parm.h"
#include "System/debug.h"

namespace {

// The tree under a section as "key=value" items, sections as "key=value{...}".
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

// A handle on a parsed text.
struct Doc {
    explicit Doc(const char* text) : h(InstrMemoryText{text, std::strlen(text)}) {
        h.SetHeader(nullptr);
        EXPECT_TRUE(h.Read());
    }
    std::string Tree() const { return Dump(h.Root()); }
    InstrHandle h;
};

// Captures the debug log while alive.
std::string* g_log = nullptr;
int CaptureLog(DebugType, const char* format, va_list args) {
    char b[1024];
    const int n = std::vsnprintf(b, sizeof b, format, args);
    if (g_log) *g_log += b;
    return n;
}
class LogCapture {
public:
    LogCapture() {
        g_log = &text;
        SetDebugOutputHook(&CaptureLog);
    }
    ~LogCapture() {
        SetDebugOutputHook(nullptr);
        g_log = nullptr;
    }
    std::string text;
};

const char* const kModes[] = {"Contact", "Tapping", "Lift", nullptr};

}  // namespace

// ---- Item texts ----------------------------------------------------------------------------------

TEST(SectionSerializerItems, ValueTextsAndParsing) {
    SectionFloat f("f", 0);
    EXPECT_STREQ(f.Value(), "0");
    f.SetValue(2.5f);
    EXPECT_STREQ(f.Value(), "2.5");
    f.SetValue("1234567.9");
    EXPECT_STREQ(f.Value(), "1.23457e+06");
    f.SetValue("abc");
    EXPECT_EQ(f.Get(), 0.0f);

    SectionDouble d("d", 0);
    d.SetValue("0.000125");
    EXPECT_STREQ(d.Value(), "0.000125");
    EXPECT_DOUBLE_EQ(d.Get(), 0.000125);

    SectionInt i("i", 0);
    EXPECT_STREQ(i.Value(), "0");
    i.SetValue("-42xyz");
    EXPECT_EQ(i.Get(), -42);
    EXPECT_STREQ(i.Value(), "-42");

    SectionString s("s", 0);
    EXPECT_STREQ(s.Value(), "");
    EXPECT_EQ(s.Text(), nullptr);
    s.SetValue("hello");
    EXPECT_STREQ(s.Text(), "hello");

    SectionFileName n("n", 0);
    n.SetValue("probe.tip");
    EXPECT_STREQ(n.Value(), "probe.tip");
    EXPECT_STREQ(n.File().Ext(), "tip");
}

TEST(SectionSerializerItems, BoolTakesOnlyLowerCaseT) {
    SectionBool b("b", 0);
    EXPECT_STREQ(b.Value(), "false");
    const std::pair<const char*, bool> table[] = {
        {"t", true},      {"true", true}, {"True", false}, {"TRUE", false},
        {"false", false}, {"", false},    {"1", false}};
    for (auto [text, want] : table) {
        b.SetValue(text);
        EXPECT_EQ(b.Get(), want) << text;
    }
    b.SetValue(true);
    EXPECT_STREQ(b.Value(), "true");
}

TEST(SectionSerializerItems, ChoiceMatchesIgnoringCaseElseZero) {
    SectionChoice c("mode", kModes, 0);
    EXPECT_STREQ(c.Value(), "Contact");
    c.SetValue("lift");
    EXPECT_EQ(c.Index(), 2);
    EXPECT_STREQ(c.Value(), "Lift");
    c.SetValue("Tapping mode");
    EXPECT_EQ(c.Index(), 0);
}

TEST(SectionSerializerItems, ParmMovesItsValueThroughTheBuffer) {
    parm_long p(nullptr);
    p.SetTagText("Gain:fast");
    p.SetValueRaw(17);
    SectionParm item(&p, nullptr, siUnique);
    EXPECT_STREQ(item.Name(), "Gain");
    EXPECT_EQ(item.Children(), nullptr);
    item.StoreToParm();  // empty buffer: the parameter keeps its value
    EXPECT_EQ(p.StoredValue(), 17);
    item.LoadFromParm();
    EXPECT_STREQ(item.Value(), "17");
    item.SetValue("250");
    item.StoreToParm();
    EXPECT_EQ(p.StoredValue(), 250);
    // Over-long texts are cut to the buffer.
    item.SetValue(std::string(1000, '7').c_str());
    EXPECT_EQ(std::strlen(item.Value()), SectionParm::kBufferSize - 1);
}

// ---- Writing -------------------------------------------------------------------------------------

TEST(SectionSerializerWrite, TreeWithRecordsAndLog) {
    Doc doc("");
    SectionString profile("Profile", siSection | siUnique | siKeyed);
    profile.SetValue("Fast");
    SectionInt lines("Lines", siUnique);
    lines.SetValue(512);
    SectionBool on("Enabled", siUnique);
    on.SetValue(true);
    profile.Children()->Append(&lines);
    profile.Children()->Append(&on);
    LogCapture log;
    SectionSerializer ser(&doc.h);
    ser.Write(&profile);
    EXPECT_EQ(doc.Tree(), "Profile=Fast{Lines=512,Enabled=true}");
    EXPECT_EQ(log.text, "write section Profile = Fast\nwrite Lines = 512\nwrite Enabled = true\n");
}

TEST(SectionSerializerWrite, KeyedSectionChangesItemsOrAddsAnother) {
    Doc doc("Profile = Fast\n{\nLines = 256\n}\nProfile = Slow\n{\nLines = 64\n}\n");
    SectionString profile("Profile", siSection | siUnique | siKeyed);
    SectionInt lines("Lines", siUnique);
    profile.Children()->Append(&lines);
    SectionSerializer ser(&doc.h);
    profile.SetValue("Slow");
    lines.SetValue(128);
    ser.Write(&profile);
    EXPECT_EQ(doc.Tree(), "Profile=Fast{Lines=256},Profile=Slow{Lines=128}");
    profile.SetValue("Medium");
    ser.Rewind();
    ser.Write(&profile);
    EXPECT_EQ(doc.Tree(),
              "Profile=Fast{Lines=256},Profile=Slow{Lines=128},Profile=Medium{Lines=128}");
}

TEST(SectionSerializerWrite, UniqueSectionTakesNewValueAndPlainOneAlwaysAdds) {
    Doc doc("Zoom = 1\n{\nOffset = 3\n}\n");
    SectionDouble zoom("Zoom", siSection | siUnique);
    zoom.SetValue(2.5);
    SectionSerializer ser(&doc.h);
    ser.Write(&zoom);
    EXPECT_EQ(doc.Tree(), "Zoom=2.5{Offset=3}");
    SectionString note("Note", siSection);
    note.SetValue("a");
    SectionString text("Text", 0);
    text.SetValue("x");
    note.Children()->Append(&text);
    ser.Write(&note);
    ser.Write(&note);
    EXPECT_EQ(doc.Tree(), "Zoom=2.5{Offset=3},Note=a{Text=x},Note=a{Text=x}");
}

TEST(SectionSerializerWrite, ClearFlagDropsUnknownRecords) {
    const char* text = "Set = A\n{\nOld = 1\nKeep = 2\n}\n";
    SectionInt keep("Keep", siUnique);
    keep.SetValue(5);
    {
        Doc doc(text);
        SectionString set("Set", siSection | siUnique | siKeyed);
        set.SetValue("A");
        set.Children()->Append(&keep);
        SectionSerializer(&doc.h).Write(&set);
        EXPECT_EQ(doc.Tree(), "Set=A{Old=1,Keep=5}");
    }
    {
        Doc doc(text);
        SectionString set("Set", siSection | siUnique | siKeyed | siClear);
        set.SetValue("A");
        set.Children()->Append(&keep);
        SectionSerializer(&doc.h).Write(&set);
        EXPECT_EQ(doc.Tree(), "Set=A{Keep=5}");
    }
}

// ---- Reading, finding, removing --------------------------------------------------------------------

TEST(SectionSerializerRead, KeyedSectionWithChildren) {
    Doc doc(
        "Profile = Fast\n{\nLines = 256\nMode = tapping\nRate = 1.5\n}\n"
        "Profile = Slow\n{\nLines = 64\nRate = 0.25\n}\n");
    SectionString profile("Profile", siSection | siUnique | siKeyed);
    SectionInt lines("Lines", siUnique);
    SectionChoice mode("Mode", kModes, siUnique);
    SectionFloat rate("Rate", siUnique);
    profile.Children()->Append(&lines);
    profile.Children()->Append(&mode);
    profile.Children()->Append(&rate);
    mode.SetIndex(2);
    SectionSerializer ser(&doc.h);
    LogCapture log;
    profile.SetValue("Slow");
    ASSERT_TRUE(ser.Read(&profile));
    EXPECT_EQ(lines.Get(), 64);
    EXPECT_EQ(mode.Index(), 2);  // not in that section: kept
    EXPECT_FLOAT_EQ(rate.Get(), 0.25f);
    EXPECT_EQ(
        log.text,
        "read section Profile = Slow\nsection Profile found\nread Lines = 64\nread Mode failed\n"
        "read Rate = 0.25\n");
    log.text.clear();
    profile.SetValue("Fast");
    ASSERT_TRUE(ser.Read(&profile));
    EXPECT_EQ(mode.Index(), 1);
    EXPECT_EQ(lines.Get(), 256);
    profile.SetValue("None");
    EXPECT_FALSE(ser.Read(&profile));
    EXPECT_EQ(log.text.substr(log.text.size() - 18), "section not found\n");
    EXPECT_EQ(lines.Get(), 256);
}

TEST(SectionSerializerRead, PlainSectionWalksAllOfItsNameThenFails) {
    Doc doc(
        "Profile = A\n{\n}\nOther = x\nProfile = B\n{\nNote = one\nNote = two\n}\nProfile = C\n{\n}\n");
    SectionString profile("Profile", siSection);
    SectionString note("Note", 0);
    profile.Children()->Append(&note);
    SectionSerializer ser(&doc.h);
    std::vector<std::string> names;
    ser.Rewind();
    while (ser.Read(&profile)) names.push_back(profile.Value());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_STREQ(note.Value(), "one");  // the first of B; C has none
    ser.Rewind();
    names.clear();
    while (ser.Read(&profile)) names.push_back(profile.Value());
    EXPECT_EQ(names.size(), 3u);
}

TEST(SectionSerializerRead, UniqueSectionAndPlainRecords) {
    Doc doc("Zoom = 4\n{\nOffset = 1\nOffset = 2\n}\n");
    SectionDouble zoom("Zoom", siSection | siUnique);
    SectionInt off("Offset", 0);
    zoom.Children()->Append(&off);
    SectionSerializer ser(&doc.h);
    LogCapture log;
    ASSERT_TRUE(ser.Read(&zoom));
    EXPECT_DOUBLE_EQ(zoom.Get(), 4.0);
    EXPECT_EQ(off.Get(), 1);
    EXPECT_EQ(log.text, "section Zoom found\n");  // plain records read without log lines
    // Inside the section, successive plain reads walk the records and then fail quietly.
    ASSERT_TRUE(ser.Find(&zoom));
    doc.h.Seek(InstrDown);
    EXPECT_TRUE(ser.Read(&off));
    EXPECT_TRUE(ser.Read(&off));
    EXPECT_EQ(off.Get(), 2);
    EXPECT_FALSE(ser.Read(&off));
    EXPECT_EQ(off.Get(), 2);
}

TEST(SectionSerializerFind, FindAndRemoveKeyedSection) {
    Doc doc("Set = A\n{\nX = 1\n}\nSet = B\n{\nX = 2\n}\nTail = 0\n");
    SectionString set("Set", siSection | siUnique | siKeyed);
    SectionSerializer ser(&doc.h);
    set.SetValue("B");
    ASSERT_TRUE(ser.Find(&set));
    const char* key;
    const char* value;
    EXPECT_EQ(doc.h.Item(key, value), InstrItemSection);
    EXPECT_STREQ(value, "B");
    ser.Remove(&set);
    EXPECT_EQ(doc.Tree(), "Set=A{X=1},Tail=0");
    EXPECT_FALSE(ser.Find(&set));
    ser.Remove(&set);  // not there: nothing happens
    EXPECT_EQ(doc.Tree(), "Set=A{X=1},Tail=0");
    SectionString any("Set", siSection);
    ser.Remove(&any);
    EXPECT_EQ(doc.Tree(), "Tail=0");
}

TEST(SectionSerializerRead, WrittenTreeReadsBack) {
    Doc doc("");
    SectionString profile("Profile", siSection | siUnique | siKeyed);
    SectionFloat gain("Gain", siUnique);
    SectionBool lift("Lift", siUnique);
    SectionFileName file("File", siUnique);
    profile.Children()->Append(&gain);
    profile.Children()->Append(&lift);
    profile.Children()->Append(&file);
    profile.SetValue("P1");
    gain.SetValue(0.75f);
    lift.SetValue(true);
    file.SetValue("scan.001");
    SectionSerializer ser(&doc.h);
    ser.Write(&profile);
    gain.SetValue(0.0f);
    lift.SetValue(false);
    file.SetValue("");
    ser.Rewind();
    ASSERT_TRUE(ser.Read(&profile));
    EXPECT_FLOAT_EQ(gain.Get(), 0.75f);
    EXPECT_TRUE(lift.Get());
    EXPECT_STREQ(file.Value(), "scan.001");
}
