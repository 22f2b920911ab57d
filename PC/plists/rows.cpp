#include "PC/plists/rows.h"

#include "System/fatal.h"

#include <cctype>

#include "PC/params/parmlist.h"
#include "System/heap.h"

namespace plrows {

namespace {

// Row texts are literals: the entry keeps them without copies.
void Texts(parm& p, const Row& row) {
    p.SetStaticLabelText(row.label != nullptr ? row.label : row.key);
    p.SetStaticTagText(row.key);
    p.SetUnitsIndex(row.units, 2);
    p.SetUnitsIndex(row.units, 3);
    if (row.knob.divider != 0) p.SetStepDivisor(row.knob.divider);
}

parm* Plain(pi_list* list, const Row& row) {
    const Near here(list);
    switch (row.type) {
    case Type::Integer: return new (here) parm_long(list);
    case Type::Real: return new (here) parm_float(list);
    case Type::Choice: return new (here) parm_select(list);
    case Type::Text: return new (here) parm_text(list, row.length);
    }
    return nullptr;
}

}  // namespace

void Apply(parm& p, const Row& row) {
    Texts(p, row);
    if (auto* f = dynamic_cast<parm_float*>(&p)) {
        f->SetLimits(static_cast<float>(row.min), static_cast<float>(row.max));
        f->SetValueRaw(static_cast<float>(row.value));
        f->SetSteps(row.knob.rate, row.knob.incr, row.knob.minStep);
        f->SetQuantum(row.knob.quantum);
        if (row.digits != 0) f->SetDigits(row.digits);
    } else if (auto* l = dynamic_cast<parm_long*>(&p)) {
        l->SetLimits(static_cast<std::int32_t>(row.min), static_cast<std::int32_t>(row.max));
        l->SetValueRaw(static_cast<std::int32_t>(row.value));
        l->SetSteps(row.knob.rate, static_cast<std::int32_t>(row.knob.incr),
                    static_cast<std::int32_t>(row.knob.minStep));
        l->SetQuantum(static_cast<std::int32_t>(row.knob.quantum));
    } else if (auto* s = dynamic_cast<parm_select*>(&p)) {
        if (row.items != nullptr) s->SetItems(row.items);
        s->SetIndexRaw(static_cast<std::int32_t>(row.value));
    } else if (auto* t = dynamic_cast<parm_string*>(&p)) {
        if (row.text != nullptr && *row.text != '\0') {
            t->SetText(row.text);
            // A default is not a value read or set: it is written only once set.
            t->MarkSet(false);
            t->ClearChanged();
        }
    }
}

parm* MakeEntry(pi_list* list, const Row& row) {
    parm* p = row.make != nullptr ? row.make(list) : Plain(list, row);
    try {
        Apply(*p, row);
    } catch (...) {
        delete p;
        throw;
    }
    return p;
}

void BuildRows(parmlist& list, std::span<const Row> rows) {
    pi_list::Appender appender(list);
    for (const Row& row : rows) {
        parm* p = MakeEntry(&list, row);
        try {
            appender.Insert(row.tag, p, false);
        } catch (...) {
            delete p;
            throw;
        }
    }
}

std::string AccessorName(const char* key) {
    std::string out;
    bool gap = false;
    for (const char* c = key; c != nullptr && *c != '\0'; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (std::isalnum(u) != 0 && u < 0x80) {
            if (gap && !out.empty()) out += '_';
            gap = false;
            out += static_cast<char>(std::tolower(u));
        } else {
            gap = true;
        }
    }
    return out;
}

void WrongEntryClass(const char* listName, std::int32_t tag) {
    sys_abortf("%s: @%08X is not of its entry class", listName, static_cast<unsigned>(tag));
}

}  // namespace plrows
