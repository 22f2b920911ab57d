// The item chain of parameter lists: blocks of ten (tag, parameter) items, insertion with
// automatic tags and duplicate checks, removal, replacement, searches and reference counts.
#include "PC/params/pilist.h"

#include <cstdio>
#include <cstdlib>

#include "PC/params/parm.h"
#include "System/fatal.h"
#include "System/perfprofile.h"

namespace {
constexpr int kPhasePIInsert = 22;
}

// ---- iterator -----------------------------------------------------------------------------

pi_list::Iter::Iter(pi_list& list) : list_(&list), place_(&list.first_), pos_(0) {}

void pi_list::Iter::Start() {
    place_ = &list_->first_;
    pos_ = 0;
}

pi_list::Item* pi_list::Iter::Slot() const {
    Block* block = *place_;
    if (block == nullptr || pos_ < 0 || pos_ >= kBlockItems) return nullptr;
    return &block->items[pos_];
}

parm* pi_list::Iter::Parm() const {
    const Item* slot = Slot();
    return slot != nullptr ? slot->p : nullptr;
}

std::int32_t pi_list::Iter::Tag() const {
    const Item* slot = Slot();
    return slot != nullptr ? slot->tag : 0;
}

pi_list::Iter pi_list::Iter::Next() {
    const Iter before = *this;
    Block* block = *place_;
    if (block == nullptr) {
        *place_ = list_->NewBlock();
        pos_ = 0;
        return before;
    }
    if (++pos_ >= kBlockItems) {
        place_ = &block->next;
        pos_ = 0;
    }
    if (*place_ == nullptr) {
        *place_ = list_->NewBlock();
        pos_ = 0;
    }
    return before;
}

void pi_list::Iter::ToEnd() {
    Start();
    if (list_->first_ == nullptr) {
        list_->first_ = list_->NewBlock();
        return;
    }
    for (const Item* slot = Slot(); slot != nullptr && slot->tag != 0 && slot->p != nullptr;
         slot = Slot())
        Next();
}

void pi_list::Iter::SetParm(parm* p) {
    Item* slot = Slot();
    if (slot == nullptr) sys_abort("pi_list::operator=");
    slot->p = p;
    list_->Edited();
}

pi_list::Iter& pi_list::Iter::operator=(std::int32_t tag) {
    Item* slot = Slot();
    if (slot == nullptr) sys_abort("pi_list::operator=");
    slot->tag = tag;
    list_->Edited();
    return *this;
}

void pi_list::Iter::RemoveParm() {
    Block* block = *place_;
    int pos = pos_;
    if (block == nullptr || pos < 0 || pos >= kBlockItems) return;
    list_->Edited();
    // Each slot takes its successor's item, up to and including the first free slot.
    for (;;) {
        Block* nextBlock = block;
        int nextPos = pos + 1;
        if (nextPos >= kBlockItems) {
            nextBlock = block->next;
            nextPos = 0;
        }
        if (nextBlock == nullptr) return;  // the chain's last slot keeps its (free) content
        const Item moved = nextBlock->items[nextPos];
        block->items[pos] = moved;
        if (moved.tag == 0 || moved.p == nullptr) return;
        block = nextBlock;
        pos = nextPos;
    }
}

void pi_list::Iter::RemoveParm(parm* p) {
    *this = (*list_)[p];
    RemoveParm();
}

void pi_list::Iter::RemoveParm(std::int32_t tag) {
    *this = (*list_)[tag];
    RemoveParm();
}

// ---- list ---------------------------------------------------------------------------------

pi_list::~pi_list() { ResetChain(); }

const char* pi_list::KindName() const { return ""; }

pi_list::Block* pi_list::NewBlock() {
    Edited();
    return new (Near(this)) Block();
}

void pi_list::Unref(parm* p) {
    if (p != nullptr && p->Release() <= 0) delete p;
}

pi_list::Iter pi_list::operator[](parm* p) {
    Iter it(*this);
    for (parm* q = it.Parm(); q != nullptr; q = it.Parm()) {
        if (q == p && it.Tag() != 0) return it;
        it.Next();
    }
    sys_abort("pi_list::operator[]");
}

pi_list::Iter pi_list::operator[](std::int32_t tag) {
    Iter it(*this);
    for (parm* q = it.Parm(); q != nullptr; q = it.Parm()) {
        if (it.Tag() == tag) return it;
        it.Next();
    }
    sys_abort("pi_list::operator[]");
}

void pi_list::pi_insert(std::int32_t tag, parm* p, bool alias) {
    PerfProfile::Scope phase(kPhasePIInsert);
    if (p == nullptr) sys_abort("parmlist::pi_insert: null parm");
    if (tag == 0) {
        pi_insert_auto(p);
        return;
    }
    // One walk of the chain gives both checks and the free slot at its end (building a list
    // inserts every entry, so three walks per insertion made a build quadratic three times over).
    const Walk walk = WalkFor(tag, p);
    CheckInsert(tag, p, alias, walk.heldTag, walk.sameTag);
    p->AddRef();
    Item& slot = walk.endBlock->items[walk.endPos];
    slot.tag = tag;
    slot.p = p;
    Edited();
    // A full block is followed by an empty one: the chain always ends with a free slot.
    if (walk.endPos + 1 >= kBlockItems && walk.endBlock->next == nullptr)
        walk.endBlock->next = NewBlock();
}

void pi_list::CheckInsert(std::int32_t tag, parm* p, bool alias, std::int32_t heldTag,
                          parm* sameTag) {
    if (!alias && heldTag != 0) {
        const char* ptag = p->Tag();
        sys_abortf("parmlist::pi_insert: %d:%s already in plist %s", p->Handle(),
                   ptag != nullptr ? ptag : "", KindName());
    }
    if (tag != -1 && tag != -2 && sameTag != nullptr) {
        parm* stand = sameTag->Resolve(tag, -1);
        const parm* held = stand != nullptr ? stand : sameTag;
        if (held->Handle() == p->Handle())
            sys_abortf("parmlist::pi_insert: handle %d:@%d already in plist %s", p->Handle(), tag,
                       KindName());
    }
}

// ---- appender -----------------------------------------------------------------------------

void pi_list::Appender::Insert(std::int32_t tag, parm* p, bool alias) {
    // An automatic tag is never an alias (pi_insert_auto's rule).
    if (tag == 0) alias = false;
    // A parameter held somewhere may be held here: that check needs pi_insert's walk.
    if (p == nullptr || (!alias && p->RefCount() != 0)) {
        list_.pi_insert(tag, p, alias);
        return;
    }
    if (!walked_ || list_.edits_ != edits_) usable_ = Walk();
    if (!usable_) {
        list_.pi_insert(tag, p, alias);
        return;
    }
    PerfProfile::Scope phase(kPhasePIInsert);
    if (tag == 0) tag = list_.autoTag_--;
    const bool checked = tag != -1 && tag != -2;
    list_.CheckInsert(tag, p, alias, 0, checked ? SlotOf(tag).first : nullptr);
    p->AddRef();
    Item& slot = endBlock_->items[endPos_];
    slot.tag = tag;
    slot.p = p;
    list_.Edited();
    if (checked) Remember(tag, p);
    if (++endPos_ >= kBlockItems) {
        if (endBlock_->next == nullptr) endBlock_->next = list_.NewBlock();
        endBlock_ = endBlock_->next;
        endPos_ = 0;
    }
    edits_ = list_.edits_;
}

bool pi_list::Appender::Walk() {
    walked_ = true;
    tags_.assign(tags_.empty() ? 64 : tags_.size(), TagSlot{});
    tagCount_ = 0;
    endBlock_ = nullptr;
    endPos_ = 0;
    if (list_.first_ == nullptr) {
        list_.first_ = list_.NewBlock();
        endBlock_ = list_.first_;
        edits_ = list_.edits_;
        return true;
    }
    // Usable when the items run without a gap up to the first slot without a parameter and
    // nothing follows it: then each insertion's free slot is the one after the last.
    bool usable = true;
    Block* last = list_.first_;
    for (Block* block = list_.first_; block != nullptr; block = block->next) {
        last = block;
        for (const Item& item : block->items) {
            if (endBlock_ != nullptr) {
                if (item.p != nullptr) usable = false;
            } else if (item.p == nullptr) {
                endBlock_ = block;
                endPos_ = static_cast<int>(&item - block->items);
            } else if (item.tag == 0) {
                usable = false;
            } else if (item.tag != -1 && item.tag != -2) {
                Remember(item.tag, item.p);
            }
        }
    }
    if (usable && endBlock_ == nullptr) {
        last->next = list_.NewBlock();
        endBlock_ = last->next;
    }
    edits_ = list_.edits_;
    return usable;
}

pi_list::Appender::TagSlot& pi_list::Appender::SlotOf(std::int32_t tag) {
    const std::size_t mask = tags_.size() - 1;
    const std::size_t start = (static_cast<std::uint32_t>(tag) * 2654435761u) & mask;
    for (std::size_t i = start;; i = (i + 1) & mask) {
        TagSlot& slot = tags_[i];
        if (slot.first == nullptr || slot.tag == tag) return slot;
    }
}

void pi_list::Appender::Remember(std::int32_t tag, parm* p) {
    // The table stays at most half full.
    if ((tagCount_ + 1) * 2 > tags_.size()) {
        std::vector<TagSlot> old(tags_.size() * 2);
        old.swap(tags_);
        tagCount_ = 0;
        for (const TagSlot& slot : old)
            if (slot.first != nullptr) Remember(slot.tag, slot.first);
    }
    TagSlot& slot = SlotOf(tag);
    if (slot.first != nullptr) return;  // the first item under the tag stays
    slot = TagSlot{tag, p};
    ++tagCount_;
}

pi_list::Walk pi_list::WalkFor(std::int32_t tag, const parm* p) {
    Walk walk;
    if (first_ == nullptr) {
        first_ = NewBlock();
        walk.endBlock = first_;
        return walk;
    }
    // The searches run to the first slot without a parameter; the chain ends at the first slot
    // with tag 0 or without a parameter.
    Block* last = first_;
    for (Block* block = first_; block != nullptr; block = block->next) {
        last = block;
        for (int i = 0; i < kBlockItems; ++i) {
            const Item& item = block->items[i];
            if (walk.endBlock == nullptr && (item.tag == 0 || item.p == nullptr)) {
                walk.endBlock = block;
                walk.endPos = i;
            }
            if (item.p == nullptr) return walk;
            if (!walk.heldSeen && item.p == p) {
                walk.heldSeen = true;
                walk.heldTag = item.tag;
            }
            if (walk.sameTag == nullptr && item.tag == tag) walk.sameTag = item.p;
        }
    }
    // A chain without a free slot gets one, as a step past its end would add.
    last->next = NewBlock();
    if (walk.endBlock == nullptr) walk.endBlock = last->next;
    return walk;
}

void pi_list::pi_insert_auto(parm* p) {
    const std::int32_t tag = autoTag_--;
    pi_insert(tag, p, false);
}

void pi_list::pi_remove(std::int32_t tag) {
    Iter it = (*this)[tag];
    parm* p = it.Parm();
    it.RemoveParm();
    Unref(p);
}

void pi_list::pi_remove(parm* p) {
    Iter it = (*this)[p];
    it.RemoveParm();
    Unref(p);
}

void pi_list::pi_replace(std::int32_t tag, std::int32_t newTag, parm* newParm) {
    Iter it = (*this)[tag];
    parm* old = it.Parm();
    parm* kept = newParm != nullptr ? newParm : old;
    kept->AddRef();
    Unref(old);
    // Tag 0 would end the chain at this slot; take an automatic tag instead.
    if (newTag == 0) newTag = autoTag_--;
    it = newTag;
    it.SetParm(kept);
}

void pi_list::pi_replace(parm* oldParm, std::int32_t newTag, parm* newParm) {
    parm* kept = newParm != nullptr ? newParm : oldParm;
    Iter it = (*this)[oldParm];
    kept->AddRef();
    Unref(oldParm);
    if (newTag == 0) newTag = autoTag_--;
    it = newTag;
    it.SetParm(kept);
}

parm* pi_list::FindTag(std::int32_t tag) {
    Iter it(*this);
    for (parm* p = it.Parm(); p != nullptr; p = it.Parm()) {
        if (it.Tag() == tag) {
            parm* stand = p->Resolve(tag, -1);
            return stand != nullptr ? stand : p;
        }
        it.Next();
    }
    return nullptr;
}

std::int32_t pi_list::FindParm(const parm* p) {
    Iter it(*this);
    for (parm* q = it.Parm(); q != nullptr; q = it.Parm()) {
        if (q == p) return it.Tag();
        it.Next();
    }
    return 0;
}

int pi_list::ItemCount() {
    int n = 0;
    Iter it(*this);
    while (it.Parm() != nullptr && it.Tag() != 0) {
        ++n;
        it.Next();
    }
    return n;
}

void pi_list::ResetChain() {
    Edited();
    for (Block* block = first_; block != nullptr; block = block->next) {
        for (Item& item : block->items) {
            if (item.tag == 0 || item.p == nullptr) goto released;
            parm* p = item.p;
            item = Item{};
            Unref(p);
        }
    }
released:
    while (first_ != nullptr) {
        Block* next = first_->next;
        delete first_;
        first_ = next;
    }
}

void pi_list::DebugDump(pi_list* list) {
    static int dumpNumber = 0;
    if (list == nullptr) return;
    char name[32];
    std::snprintf(name, sizeof name, "plist%d.tab", dumpNumber++);
    std::FILE* file = std::fopen(name, "w");
    if (file == nullptr) sys_abort("parmlist_debug");
    std::fprintf(file, "\\*%s\n", list->KindName());
    std::fflush(file);
    short blockNumber = 0;
    for (const Block* block = list->first_; block != nullptr; block = block->next, ++blockNumber) {
        for (short i = 0; i < kBlockItems; ++i) {
            const parm* p = block->items[i].p;
            const char* text = "@NULL";
            if (p != nullptr) {
                text = p->StoredTagText();
                if (text == nullptr) text = "";
            }
            std::fprintf(file, "b: %-4hd i: %-4hd p: %s\n", blockNumber, i, text);
            std::fflush(file);
        }
    }
    std::fclose(file);
}
