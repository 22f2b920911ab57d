// Intrusive doubly linked lists. Elements carry their own links, a list is itself an element
// (so lists nest into trees), and cursors register with the list they walk so that removing an
// element never leaves a cursor dangling: a cursor on a removed element moves to the element
// that followed it.
//
// Ownership: a list made with owns = true deletes its elements (`delete`, which frees them in
// their own heap) when they are removed without keep, when it is cleared and when it is
// destroyed; otherwise it only unlinks them.
//
// A class that overrides DeleteElt must Clear() in its own destructor: by the time ~DLlist runs
// the override is gone.
#pragma once
#include <cstdint>

#include "heap.h"

class DLlist;
class DLlistIter;

class DLlistElt : public HeapAllocated {
public:
    DLlistElt() = default;
    // A copy is a new, unlinked element; links are never copied.
    DLlistElt(const DLlistElt&) {}
    DLlistElt& operator=(const DLlistElt&) { return *this; }
    // Unlinks the element (keeping it) from the list that holds it.
    virtual ~DLlistElt();

    virtual bool IsList() const { return false; }
    // Insert a new element next to this one in this one's list; nothing when this is unlinked.
    virtual void InsertBefore(DLlistElt* element);
    virtual void InsertAfter(DLlistElt* element);
    // Unlink from the list; without keep the list's DeleteElt runs on it. Nothing when unlinked.
    virtual void Remove(bool keep);
    // A new unlinked copy in heap h (the default heap when null). Every element class that is
    // copied overrides it; the base is fatal.
    virtual DLlistElt* DupElt(heap* h) const;

    DLlistElt* Next() const { return next_; }
    DLlistElt* Prev() const { return prev_; }
    DLlist* Owner() const { return owner_; }

    // DupElt, and for a list the deep copies of its elements appended in order.
    DLlistElt* DeepCopy(heap* h) const;
    // The outermost list above this element (the element itself counts when it is a list);
    // null for an unlinked element that is not a list.
    DLlist* RootList() const;

private:
    friend class DLlist;
    friend class DLlistIter;
    DLlistElt* prev_ = nullptr;
    DLlistElt* next_ = nullptr;
    DLlist* owner_ = nullptr;
};

class DLlist : public DLlistElt {
public:
    explicit DLlist(bool owns);
    // An empty list holding deep copies of other's elements.
    DLlist(const DLlist& other, bool owns);
    DLlist(const DLlist&) = delete;
    // Clear, then deep copies of other's elements.
    DLlist& operator=(const DLlist& other);
    ~DLlist() override;

    bool IsList() const override { return true; }
    using DLlistElt::InsertAfter;
    using DLlistElt::InsertBefore;
    // Moves this list's cursors up to the parent list, then unlinks the list from it.
    void Remove(bool keep) override;
    // A new empty list that owns its elements.
    DLlistElt* DupElt(heap* h) const override;
    // Deletes the element when the list owns its elements.
    virtual void DeleteElt(DLlistElt* element);

    DLlistElt* Head() const { return head_; }
    DLlistElt* Tail() const { return tail_; }
    bool OwnsElements() const { return owns_; }
    void SetOwnsElements(bool owns) { owns_ = owns; }
    bool IsEmpty() const { return head_ == nullptr; }

    // In front of position; a null position appends.
    void InsertBefore(DLlistElt* position, DLlistElt* element);
    // Behind position; a null position makes the element the head.
    void InsertAfter(DLlistElt* position, DLlistElt* element);
    void Append(DLlistElt* element) { InsertBefore(nullptr, element); }
    // Links the element between two neighbours of this list (null: head or tail).
    void InsertBetween(DLlistElt* previous, DLlistElt* next, DLlistElt* element);
    // Nothing unless the element is in this list.
    void Unlink(DLlistElt* element, bool keep);

    void Clear();
    // Appends deep copies of other's elements, made in the heap that holds this list.
    void AppendCopies(const DLlist& other);

    int Count() const;
    int IndexOf(const DLlistElt* element) const;
    DLlistElt* At(int index) const;

protected:
    // Empties the list and hands every element to DeleteElt; cursors are left alone.
    void DetachAll();

private:
    friend class DLlistIter;
    void Register(DLlistIter* it);
    void Unregister(DLlistIter* it);
    // True when the list is element or lies inside it (linking it would make a cycle).
    bool IsWithin(const DLlistElt* element) const;

    DLlistElt* head_ = nullptr;
    DLlistElt* tail_ = nullptr;
    DLlistIter* iters_ = nullptr;
    bool owns_ = false;
};

// A cursor over a list. Its two null positions are before the head and past the tail, so a
// cursor that walks off one end and turns back starts again at that end.
class DLlistIter {
public:
    DLlistIter() = default;
    explicit DLlistIter(DLlist* list);
    DLlistIter(const DLlistIter& other);
    DLlistIter& operator=(const DLlistIter& other);
    virtual ~DLlistIter();
    bool operator==(const DLlistIter& other) const;

    // Registers with the list (unregistering from another) and resets to before the head.
    // A null list detaches.
    void Attach(DLlist* list);
    void Detach();
    // Attaches to the element's list and stands on it.
    void SetTo(DLlistElt* element);

    void Reset();          // before the head
    void ResetBackward();  // past the tail
    bool AtStartForward() const { return !current_ && dir_ == 0; }
    bool AtStartBackward() const { return !current_ && dir_ == 1; }
    DLlistElt* Current() const { return current_; }
    bool Valid() const { return current_ != nullptr; }
    DLlist* List() const { return list_; }

    DLlistElt* First();
    DLlistElt* Last();
    DLlistElt* Next();
    DLlistElt* Prev();
    // Next/Prev, stepping over elements that are lists.
    DLlistElt* NextLeaf();
    DLlistElt* PrevLeaf();

    // Insert in front of / behind the cursor; the inserted element becomes current.
    void InsertBefore(DLlistElt* element);
    void Insert(DLlistElt* element);
    // Unlinks the current element; the cursor moves on to the one that followed it.
    void Remove(bool keep);
    void Unlink();
    int Index() const;

    // Up: the list becomes current in its parent. Down: into the current element when it is a
    // list, before its head. Top: up to the outermost list.
    void Up();
    void Down();
    void Top();

protected:
    // Up when the list has a parent, else detach (the list is going away).
    void DetachUp();

private:
    friend class DLlist;
    DLlistElt* current_ = nullptr;
    int dir_ = 0;  // 0 before the head, 1 past the tail (while there is no current element)
    DLlist* list_ = nullptr;
    DLlistIter* nextIter_ = nullptr;  // next cursor registered with list_
};
