// Mode expressions: parsing, grouping, errors with the rest of the text, evaluation, printing,
// copies and rebinding.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PC/hardware/dadiexp.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "System/fatal.h"

namespace {

// Hand-made elements on a load list, so that names in expressions resolve as during a load.
class DadiExpTest : public ::testing::Test {
protected:
    void SetUp() override {
        dadi_mgr.Reset();
        dadi_mgr.loadList = std::make_unique<std::vector<DadiElt*>>();
        for (const char* name : {"a", "b", "c", "HasOptoXYFeedback", "modeSweep"}) {
            DadiElt* e = dadi_mgr.Adopt(std::make_unique<DadiElt>());
            e->SetName(name);
            e->SetKind(kindMode);
            dadi_mgr.loadList->push_back(e);
            elt[name] = e;
        }
    }
    void TearDown() override { dadi_mgr.Reset(); }

    // The error text of a failing parse ("" when it parses).
    static std::string ParseError(const char* text) {
        try {
            DadiExp::Parse(text);
        } catch (const GrokError&) {
            return dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "(no text)";
        }
        return "";
    }
    // The value with exactly the named elements true.
    bool Eval(const DadiExp& e, std::set<std::string> on) {
        return e.Evaluate([&](DadiElt* x) { return on.count(x->Name()) > 0; });
    }
    std::string Short(const char* name) {
        std::string s;
        elt[name]->ShortForm(s);
        return s;
    }
    std::string Text(const DadiExp& e) {
        std::string s;
        e.Print(s);
        return s;
    }

    std::map<std::string, DadiElt*> elt;
};

TEST_F(DadiExpTest, OperatorsShareOnePrecedenceAndGroupFromTheLeft) {
    auto e = DadiExp::Parse("a || b && c");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Type(), dtAnd);
    ASSERT_NE(e->Left(), nullptr);
    EXPECT_EQ(e->Left()->Type(), dtOr);
    EXPECT_EQ(Text(*e), "((" + Short("a") + " || " + Short("b") + ") && " + Short("c") + ")");
    // True exactly when c and one of a, b hold.
    EXPECT_TRUE(Eval(*e, {"a", "c"}));
    EXPECT_TRUE(Eval(*e, {"b", "c"}));
    EXPECT_FALSE(Eval(*e, {"a", "b"}));
    EXPECT_FALSE(Eval(*e, {"c"}));

    auto n = DadiExp::Parse("!a && b");
    EXPECT_EQ(Text(*n), "(!" + Short("a") + " && " + Short("b") + ")");
    EXPECT_TRUE(Eval(*n, {"b"}));
    EXPECT_FALSE(Eval(*n, {"a", "b"}));
    EXPECT_FALSE(Eval(*n, {}));

    auto p = DadiExp::Parse(" a || (b && c)");
    EXPECT_EQ(Text(*p), "(" + Short("a") + " || (" + Short("b") + " && " + Short("c") + "))");
    EXPECT_TRUE(Eval(*p, {"a"}));
    EXPECT_FALSE(Eval(*p, {"b"}));
    EXPECT_TRUE(Eval(*DadiExp::Parse("!!a"), {"a"}));
}

TEST_F(DadiExpTest, OperatorsNeedNoBlanks) {
    auto e = DadiExp::Parse("!a && !HasOptoXYFeedback&& !(b || modeSweep) && c");
    ASSERT_NE(e, nullptr);
    std::vector<std::string> names;
    e->ForEachElement([&](DadiElt* x) { names.push_back(x->Name()); });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "HasOptoXYFeedback", "b", "modeSweep", "c"}));
    EXPECT_TRUE(Eval(*e, {"c"}));
    EXPECT_FALSE(Eval(*e, {"c", "HasOptoXYFeedback"}));
    EXPECT_TRUE(Eval(*DadiExp::Parse("a&&b||c"), {"c"}));
}

TEST_F(DadiExpTest, InvalidTextsShowTheRestFromWhereReadingStopped) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"a b", "Invalid expression:  b"},
        {"(a", "Invalid expression: "},
        {"a &&", "Invalid expression: "},
        {"", "Invalid expression: "},
        {"a)", "Invalid expression: )"},
        {"a && $b", "Invalid expression: $b"},
        {"a | b", "Invalid expression:  | b"},
        {"a && ) b", "Invalid expression:  b"},
        {"!", "Invalid expression: "},
        {"_a", "Invalid expression: _a"},
        {"a && zz", "Missing description: zz"},
        {"a && abcdefghijklmnopqrstuvwxyz0123456789", "Name too long"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
    EXPECT_EQ(ParseError("(a || b) && !c"), "");
}

TEST_F(DadiExpTest, CopiesAreDeepAndBinaryNodesCopyTheirOperands) {
    auto e = DadiExp::Parse("a && !b");
    auto copy = e->Copy();
    EXPECT_EQ(Text(*copy), Text(*e));
    EXPECT_NE(copy->Left(), e->Left());
    auto both = DadiExp::MakeBinary(dtOr, e.get(), copy.get());
    e.reset();
    ASSERT_NE(both->Left(), nullptr);
    EXPECT_NE(both->Left(), copy.get());
    EXPECT_EQ(Text(*both), "(" + Text(*copy) + " || " + Text(*copy) + ")");
    EXPECT_TRUE(both->Mentions(elt["b"]));
    EXPECT_FALSE(both->Mentions(elt["c"]));
}

TEST_F(DadiExpTest, EvaluatingABadNodeIsABrokenInvariant) {
    DadiExp bad(dtOpen, nullptr, nullptr, nullptr);
    try {
        bad.Evaluate([](DadiElt*) { return true; });
        ADD_FAILURE() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "DadiExp::Evaluate: default case hit.");
    }
}

TEST_F(DadiExpTest, ElementsCountAsSelectedThroughTheirCount) {
    auto e = DadiExp::Parse("a || b");
    EXPECT_FALSE(e->Evaluate(&DadiElt::IsSelected));
    elt["b"]->Select(true);
    EXPECT_TRUE(e->Evaluate(&DadiElt::IsSelected));
}

TEST_F(DadiExpTest, RebindNamesTheCopiesInTheScope) {
    // A default group holding a and b, and a sub-group holding a copy of a.
    auto* root = dadi_mgr.Adopt(std::make_unique<DadiGroup>());
    auto* sub = dadi_mgr.Adopt(std::make_unique<DadiGroup>());
    dadi_mgr.defaultGroup = root;
    root->SetOwner(root);
    root->AppendMember(root);
    sub->SetOwner(root);
    root->AppendMember(sub);
    root->AppendMember(elt["a"]);
    root->AppendMember(elt["b"]);
    sub->AddMember(elt["a"]);
    DadiElt* copyOfA = sub->FindCopy(elt["a"]);
    ASSERT_NE(copyOfA, nullptr);
    ASSERT_NE(copyOfA, elt["a"]);

    auto e = DadiExp::Parse("a && !(b || c)");
    auto inSub = e->Copy();
    inSub->Rebind(sub);
    std::vector<DadiElt*> names;
    inSub->ForEachElement([&](DadiElt* x) { names.push_back(x); });
    // a becomes the copy, b is found in the default group, c (in no group) stays.
    EXPECT_EQ(names, (std::vector<DadiElt*>{copyOfA, elt["b"], elt["c"]}));
    EXPECT_TRUE(e->Mentions(elt["a"]));
    EXPECT_FALSE(e->Mentions(copyOfA));
    // Back in the default group's scope the copy is the original again.
    inSub->Rebind(root);
    EXPECT_TRUE(inSub->Mentions(elt["a"]));
}

}  // namespace
