#include "System/bitset.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

const char* const placementFlagNames[] = {"Hide", "Min", "Max", nullptr};
const char* const itemAttributeNames[] = {"Hide", nullptr};
const char* const profileAttributeNames[] = {"ReadOnly", "Hidden", nullptr};

void BitSet::Init(const char* const* names, int first) {
    int count = 0;
    if (names != nullptr) {
        while (names[count] != nullptr) ++count;
    }
    // A fixed name list longer than the storage is a build mistake, not a run-time condition;
    // refuse it loudly rather than dropping flags.
    if (count > kMaxFlags) throw std::length_error("BitSet: name list too long");
    names_ = names;
    first_ = first;
    count_ = count;
    bits_ = {};
}

void BitSet::InitPlacementFlags() { Init(placementFlagNames, 100); }
void BitSet::InitItemAttributes() { Init(itemAttributeNames, 200); }
void BitSet::InitProfileAttributes() { Init(profileAttributeNames, 300); }

void BitSet::Set(int index, bool on) {
    if (!InRange(index)) return;
    const int i = index - first_;
    const auto mask = static_cast<std::uint8_t>(1u << (i % 8));
    if (on)
        bits_[i / 8] |= mask;
    else
        bits_[i / 8] &= static_cast<std::uint8_t>(~mask);
}

bool BitSet::Test(int index) const {
    if (!InRange(index)) return false;
    const int i = index - first_;
    return (bits_[i / 8] >> (i % 8)) & 1u;
}

const char* BitSet::Name(int index) const {
    return InRange(index) ? names_[index - first_] : nullptr;
}

int BitSet::IndexOf(std::string_view name) const {
    for (int i = 0; i < count_; ++i) {
        if (name == names_[i]) return first_ + i;
    }
    return -1;
}

int BitSet::SetCount() const {
    int n = 0;
    for (int i = 0; i < count_; ++i) n += Test(first_ + i) ? 1 : 0;
    return n;
}

void BitSet::Parse(const char* text) {
    if (text == nullptr) return;
    const char* p = text;
    for (;;) {
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '\0') break;
        const char* start = p;
        while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        const int index = IndexOf(std::string_view(start, static_cast<std::size_t>(p - start)));
        if (index >= 0) Set(index, true);
    }
}

std::string BitSet::Format() const {
    std::string text;
    for (int i = 0; i < count_; ++i) {
        if (!Test(first_ + i)) continue;
        if (!text.empty()) text += ' ';
        text += names_[i];
    }
    return text;
}

int BitSet::TextSize() const {
    int size = 0;
    for (int i = 0; i < count_; ++i) size += static_cast<int>(std::strlen(names_[i])) + 1;
    return size;
}
