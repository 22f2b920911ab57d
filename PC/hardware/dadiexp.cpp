#include "PC/hardware/dadiexp.h"

#include <cctype>
#include <utility>

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadilang.h"
#include "System/fatal.h"

namespace {

// The reader of one expression text. Peeking reads a copy of the cursor, so a token that ends
// an expression stays in the text for the caller (and for the error message).
class ExpReader {
public:
    explicit ExpReader(const char* text) : cursor_(text) {}

    const char* Cursor() const { return cursor_; }

    int Peek() const {
        const char* pos = cursor_;
        return Token(pos, nullptr);
    }
    int Read(DadiElt** elt = nullptr) { return Token(cursor_, elt); }

    // expression: operand { ("||" | "&&") operand }
    std::unique_ptr<DadiExp> Expression() {
        std::unique_ptr<DadiExp> tree = Operand();
        if (!tree) return nullptr;
        for (;;) {
            const int op = Peek();
            if (op != dtOr && op != dtAnd) return tree;
            Read();
            std::unique_ptr<DadiExp> right = Operand();
            if (!right) return nullptr;
            tree = std::make_unique<DadiExp>(op, std::move(tree), std::move(right), nullptr);
        }
    }

    // operand: name | "(" expression ")" | "!" operand
    std::unique_ptr<DadiExp> Operand() {
        DadiElt* elt = nullptr;
        switch (Read(&elt)) {
        case dtElt: return std::make_unique<DadiExp>(dtElt, nullptr, nullptr, elt);
        case dtOpen: {
            std::unique_ptr<DadiExp> inner = Expression();
            if (!inner || Read() != dtClose) return nullptr;
            return inner;
        }
        case dtNot: {
            std::unique_ptr<DadiExp> child = Operand();
            if (!child) return nullptr;
            return std::make_unique<DadiExp>(dtNot, std::move(child), nullptr, nullptr);
        }
        default: return nullptr;
        }
    }

private:
    // One token at pos (moved past it). A name is looked up only when the caller wants the
    // element, so peeking never reports a missing description.
    static int Token(const char*& pos, DadiElt** elt) {
        while (*pos == ' ' || *pos == '\t') ++pos;
        if (*pos == '\0') return dtEol;
        if (*pos == '(') {
            ++pos;
            return dtOpen;
        }
        if (*pos == ')') {
            ++pos;
            return dtClose;
        }
        if (*pos == '!') {
            ++pos;
            return dtNot;
        }
        if (pos[0] == '|' && pos[1] == '|') {
            pos += 2;
            return dtOr;
        }
        if (pos[0] == '&' && pos[1] == '&') {
            pos += 2;
            return dtAnd;
        }
        if (std::isalpha(static_cast<unsigned char>(*pos))) {
            char name[40];
            DadiReadName(name, pos);
            if (elt) *elt = DadiFindDescription(name);
            return dtElt;
        }
        return dtNop;
    }

    const char* cursor_;
};

std::unique_ptr<DadiExp> CopyOf(const DadiExp* e) { return e ? e->Copy() : nullptr; }

}  // namespace

DadiExp::DadiExp(int type, std::unique_ptr<DadiExp> left, std::unique_ptr<DadiExp> right,
                 DadiElt* elt)
    : type_(type), left_(std::move(left)), right_(std::move(right)), elt_(elt) {}

DadiExp::~DadiExp() = default;

std::unique_ptr<DadiExp> DadiExp::Parse(const char* text) {
    if (!text) text = "";
    ExpReader reader(text);
    std::unique_ptr<DadiExp> tree = reader.Expression();
    if (!tree || reader.Peek() != dtEol) DadiError("Invalid expression: %s", reader.Cursor());
    return tree;
}

std::unique_ptr<DadiExp> DadiExp::MakeBinary(int type, const DadiExp* a, const DadiExp* b) {
    return std::make_unique<DadiExp>(type, CopyOf(a), CopyOf(b), nullptr);
}

std::unique_ptr<DadiExp> DadiExp::Copy() const {
    return std::make_unique<DadiExp>(type_, CopyOf(left_.get()), CopyOf(right_.get()), elt_);
}

bool DadiExp::Evaluate(bool (DadiElt::*test)()) const {
    return Evaluate([test](DadiElt* e) { return (e->*test)(); });
}

bool DadiExp::Evaluate(const std::function<bool(DadiElt*)>& test) const {
    switch (type_) {
    case dtElt:
        if (elt_) return test(elt_);
        break;
    case dtNot:
        if (left_) return !left_->Evaluate(test);
        break;
    case dtOr:
        if (left_ && right_) return left_->Evaluate(test) || right_->Evaluate(test);
        break;
    case dtAnd:
        if (left_ && right_) return left_->Evaluate(test) && right_->Evaluate(test);
        break;
    default: break;
    }
    sys_abort("DadiExp::Evaluate: default case hit.");
}

void DadiExp::ForEachElement(const std::function<void(DadiElt*)>& f) const {
    if (elt_) f(elt_);
    if (left_) left_->ForEachElement(f);
    if (right_) right_->ForEachElement(f);
}

bool DadiExp::Mentions(const DadiElt* e) const {
    if (type_ == dtElt && elt_ == e) return true;
    return (left_ && left_->Mentions(e)) || (right_ && right_->Mentions(e));
}

void DadiExp::Rebind(DadiGroup* scope) {
    if (elt_ && scope) {
        // An element with no copy in the scope keeps the one it names, so the tree never holds
        // a null element.
        if (DadiElt* copy = scope->FindCopy(elt_)) elt_ = copy;
    }
    if (left_) left_->Rebind(scope);
    if (right_) right_->Rebind(scope);
}

void DadiExp::Print(std::string& text) const {
    switch (type_) {
    case dtElt:
        if (elt_) elt_->ShortForm(text);
        break;
    case dtNot:
        text += '!';
        if (left_) left_->Print(text);
        break;
    case dtOr:
    case dtAnd:
        text += '(';
        if (left_) left_->Print(text);
        text += type_ == dtOr ? " || " : " && ";
        if (right_) right_->Print(text);
        text += ')';
        break;
    default: break;
    }
}
