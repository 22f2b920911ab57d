// The item chain of a parameter list: (tag, parameter) items in insertion order, in blocks of
// ten allocated in the heap that holds the list. parmlist derives publicly from pi_list, so
// parmlist::pi_insert, pi_remove, pi_replace and DebugDump are these; parmlist::search (with
// its abort texts) is built on FindTag / FindParm.
//
// Items fill the chain from the first slot without gaps; the first slot with tag 0 or no
// parameter ends it, and a non-empty chain always ends with a free slot. Every item counts once
// in its parameter's reference count; the parameter is deleted when the last item lets it go.
#pragma once
#include <cstdint>
#include <vector>

#include "System/heap.h"

class parm;

class pi_list : public HeapAllocated {
public:
    static constexpr int kBlockItems = 10;
    static constexpr std::int32_t kFirstAutoTag = 0x0FFFFFFF;

    struct Item {
        std::int32_t tag = 0;
        parm* p = nullptr;
    };
    struct Block : public HeapAllocated {
        Item items[kBlockItems];
        Block* next = nullptr;
    };

    class Iter {
    public:
        // Stands on the first slot of the first block.
        explicit Iter(pi_list& list);
        explicit Iter(pi_list* list) : Iter(*list) {}
        // The parameter at the position, or null (no block, or an empty slot).
        parm* Parm() const;
        // The tag at the position, 0 without a block.
        std::int32_t Tag() const;
        // Steps to the next slot, adding an empty block where none follows; answers the
        // iterator as it was before the step.
        Iter Next();
        // Moves to the first free slot (allocating the first block when there is none).
        void ToEnd();
        // Write the current slot; a position outside 0..9 is fatal ("pi_list::operator=").
        void SetParm(parm* p);
        Iter& operator=(std::int32_t tag);
        void SetTag(std::int32_t tag) { *this = tag; }
        // Remove an item and close the gap (blocks are kept). These do not touch reference
        // counts; pi_remove does.
        void RemoveParm();                  // the item at the position
        void RemoveParm(parm* p);           // fatal "pi_list::operator[]" when absent
        void RemoveParm(std::int32_t tag);  // likewise
        Block* CurrentBlock() const { return *place_; }
        std::int16_t Position() const { return pos_; }
        void SetPosition(std::int16_t pos) { pos_ = pos; }

        Iter(const Iter&) = default;
        Iter& operator=(const Iter&) = default;

    private:
        friend class pi_list;
        void Start();
        Item* Slot() const;
        pi_list* list_;
        Block** place_;  // the list's first-block pointer or a block's next pointer
        std::int16_t pos_ = 0;
    };

    // Inserts as pi_insert does, for a list being built entry after entry: one walk finds the
    // free slot and the tags held, then each insertion checks and appends without walking the
    // chain again. Any other change of the chain between two insertions makes the next one walk
    // again, so it never works from an old picture of the chain.
    class Appender {
    public:
        explicit Appender(pi_list& list) : list_(list) {}
        void Insert(std::int32_t tag, parm* p, bool alias);

    private:
        struct TagSlot {
            std::int32_t tag = 0;
            parm* first = nullptr;  // the first item's parameter under the tag
        };
        // False when the chain does not end the usual way (items after its first free slot):
        // then every insertion is pi_insert's own.
        bool Walk();
        TagSlot& SlotOf(std::int32_t tag);
        void Remember(std::int32_t tag, parm* p);

        pi_list& list_;
        bool walked_ = false;
        bool usable_ = false;
        std::uint32_t edits_ = 0;  // the list's count when this one last looked
        Block* endBlock_ = nullptr;
        int endPos_ = 0;
        std::vector<TagSlot> tags_;  // open addressing; tag 0 is never held
        std::size_t tagCount_ = 0;
    };

    explicit pi_list(pi_list* parent = nullptr) : parent_(parent) {}
    // Releases every item's parameter (deleting those that reach 0) and frees the blocks.
    virtual ~pi_list();
    pi_list(const pi_list&) = delete;
    pi_list& operator=(const pi_list&) = delete;

    // The text that names the list in messages and dumps; parmlist answers its kind name.
    virtual const char* KindName() const;

    // An iterator on the item that holds the parameter / the tag; fatal "pi_list::operator[]"
    // when there is none.
    Iter operator[](parm* p);
    Iter operator[](std::int32_t tag);

    // Inserts an item. Tag 0 asks for an automatic tag. Fatal when alias is false and the list
    // already holds the parameter, and when the tag (other than -1 and -2) is held by a
    // parameter with the same handle.
    void pi_insert(std::int32_t tag, parm* p, bool alias);
    void pi_insert_auto(parm* p);
    // Remove the item (fatal when absent) and release its parameter.
    void pi_remove(std::int32_t tag);
    void pi_remove(parm* p);
    // Change an item in place (fatal when absent). A null new parameter keeps the item's own.
    void pi_replace(std::int32_t tag, std::int32_t newTag, parm* newParm);
    void pi_replace(parm* oldParm, std::int32_t newTag, parm* newParm);

    // The chain searches, without abort: the parameter under the tag (or what its Resolve(tag,
    // -1) puts in its place), or null; the tag under which the list holds the parameter, or 0.
    parm* FindTag(std::int32_t tag);
    std::int32_t FindParm(const parm* p);

    // Writes the chain to "plist%d.tab" in the current directory (numbered from 0 per run);
    // nothing for a null list; fatal "parmlist_debug" when the file cannot be opened.
    static void DebugDump(pi_list* list);

    // Releases every item and frees the blocks, leaving an empty chain.
    void ResetChain();

    int ItemCount();
    Block* FirstBlock() const { return first_; }
    std::int32_t AutoTagCounter() const { return autoTag_; }
    void SetAutoTagCounter(std::int32_t value) { autoTag_ = value; }
    pi_list* ParentList() const { return parent_; }
    void SetParentList(pi_list* parent) { parent_ = parent; }

private:
    // What an insertion needs to know of the chain, found in one walk: the tag of the first item
    // that holds the parameter (0 for none), the first parameter under the tag, and the first
    // free slot.
    struct Walk {
        bool heldSeen = false;
        std::int32_t heldTag = 0;
        parm* sameTag = nullptr;
        Block* endBlock = nullptr;
        int endPos = 0;
    };
    Walk WalkFor(std::int32_t tag, const parm* p);
    // pi_insert's checks of an insertion, given what a walk found.
    void CheckInsert(std::int32_t tag, parm* p, bool alias, std::int32_t heldTag, parm* sameTag);
    static void Unref(parm* p);
    Block* NewBlock();
    // Every change of the chain counts, so that an Appender knows when to look again.
    void Edited() { ++edits_; }

    pi_list* parent_ = nullptr;
    std::uint32_t edits_ = 0;
    std::int32_t autoTag_ = kFirstAutoTag;
    Block* first_ = nullptr;
};
