// Rows are data: every entry of a generated parameter list is one row record (tag, key, label,
// value type, units, limits, default, knob settings, items), and one builder turns a table of
// rows into entries in table order. An entry with behaviour of its own names its class in the
// row (`make`); the builder still applies the row's settings to it, so the class holds only the
// behaviour. The same tables give the key-order goldens and the accessor-name check.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"

class parmlist;

class heap;

namespace plrows {

enum class Type : std::uint8_t { Integer, Real, Choice, Text };

// Knob settings: absolute step, relative step and minimum step per count, the counts per step
// (0: the value type's own) and the rounding quantum of a limited set (step or resolution).
struct Knob {
    float incr = 0;
    float rate = 0;
    float minStep = 0;
    std::int16_t divider = 0;
    float quantum = 0;
};

// A row's texts (key, label, items) outlive the entries made from it (literals, static tables):
// the entries keep them without copies.
struct Row {
    std::int32_t tag;
    Type type;
    const char* key;
    const char* label;  // null: the key
    int units = 1;      // units kinds 2 and 3
    double min = 0;
    double max = 0;
    double value = 0;  // the default (a choice: its index)
    Knob knob{};
    const char* const* items = nullptr;  // choices, ended by a null entry; static tables
    std::int32_t length = 80;            // texts
    const char* text = "";               // a text's default
    // The class of an entry with behaviour; null: the plain value type.
    parm* (*make)(pi_list* list) = nullptr;
    // Digits of a real (0: the value type's default 3).
    std::int32_t digits = 0;
};

// The entry of a row, made near the list and set up from the row.
parm* MakeEntry(pi_list* list, const Row& row);
// Applies the row's settings to an entry made elsewhere (a shared class made by another list).
void Apply(parm& p, const Row& row);
// Inserts the entries of the rows in table order, owned by the list.
void BuildRows(parmlist& list, std::span<const Row> rows);

// The accessor name of a key: lower case, each run of other characters than letters and digits
// one underscore, none at either end ("Profile speed [um/s]" -> "profile_speed_um_s").
std::string AccessorName(const char* key);

// `new (Near(list)) T(list)`, for a row's `make`.
template <class T>
parm* Make(pi_list* list) {
    return new (Near(list)) T(list);
}

// A list of the factory's makers: in the heap, or with the default new without one.
template <class L, class... Args>
L* NewList(heap* h, Args&&... args) {
    return h != nullptr ? new (h) L(std::forward<Args>(args)...)
                        : new L(std::forward<Args>(args)...);
}

// An accessor's entry: the list's entry of the tag as class T; a missing entry or one of
// another class ends the program with a message naming the list.
[[noreturn]] void WrongEntryClass(const char* listName, std::int32_t tag);
template <class T>
T* EntryAs(parmlist& list, std::int32_t tag, const char* listName) {
    auto* p = dynamic_cast<T*>(list.search(tag, true));
    if (p == nullptr) WrongEntryClass(listName, tag);
    return p;
}

// An accessor as a name beside its tag, for the name check.
struct AccessorTag {
    const char* name;
    std::int32_t tag;
};

}  // namespace plrows
