// Mode expressions: the parsed form of the Mode, UngrayedMode and UpdateParmsMode items. A
// tree of nodes; "||" and "&&" have one precedence and group from the left. A tree refers to
// elements and owns none.
#pragma once
#include <functional>
#include <memory>
#include <string>

class DadiElt;
class DadiGroup;

enum DadiToken : int {
    dtNop = 0,    // "<Nop>"
    dtEol = 1,    // "<Eol>"
    dtElt = 2,    // "<DadiElt>"
    dtOpen = 3,   // "("
    dtClose = 4,  // ")"
    dtNot = 5,    // "!"
    dtOr = 6,     // "||"
    dtAnd = 7,    // "&&"
};

class DadiExp {
public:
    DadiExp(int type, std::unique_ptr<DadiExp> left, std::unique_ptr<DadiExp> right, DadiElt* elt);
    ~DadiExp();
    DadiExp(const DadiExp&) = delete;
    DadiExp& operator=(const DadiExp&) = delete;

    // The tree of an expression; "Invalid expression: %s" (through DadiError) when the text is
    // not one, with the rest of the text from where reading stopped.
    static std::unique_ptr<DadiExp> Parse(const char* text);
    // A node of type over copies of a and b.
    static std::unique_ptr<DadiExp> MakeBinary(int type, const DadiExp* a, const DadiExp* b);
    std::unique_ptr<DadiExp> Copy() const;

    // The value, with test applied to every element node (IsSelected for the items).
    bool Evaluate(bool (DadiElt::*test)()) const;
    bool Evaluate(const std::function<bool(DadiElt*)>& test) const;
    // Calls f on every element of the tree, left before right.
    void ForEachElement(const std::function<void(DadiElt*)>& f) const;
    bool Mentions(const DadiElt* e) const;
    // Replaces every element by its copy in scope (DadiGroup::FindCopy).
    void Rebind(DadiGroup* scope);
    // Appends the expression's text.
    void Print(std::string& text) const;

    int Type() const { return type_; }
    const DadiExp* Left() const { return left_.get(); }
    const DadiExp* Right() const { return right_.get(); }
    DadiElt* Elt() const { return elt_; }

private:
    int type_;
    std::unique_ptr<DadiExp> left_;
    std::unique_ptr<DadiExp> right_;
    DadiElt* elt_;
};
