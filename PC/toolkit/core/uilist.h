// The toolkit's intrusive doubly linked list: window objects, devices, queued events, bindings,
// region elements and layout items are nodes of it. A node carries its own links, so it is in
// at most one list at a time; a list owns its nodes and deletes them when it is destroyed.
// Nodes live in the named heaps (`new (h) Node`, or `new Node` for "default"): a node that a
// list will delete must have been allocated so, never on the stack.
#pragma once
#include <cstdint>

#include "System/heap.h"

class UI_NODE : public HeapAllocated {
public:
    UI_NODE() = default;
    // Does not unlink: a node still in a list is subtracted before it is deleted on its own.
    virtual ~UI_NODE() = default;
    UI_NODE(const UI_NODE&) = delete;
    UI_NODE& operator=(const UI_NODE&) = delete;

    // Window objects and devices answer requests here; a plain node answers null.
    virtual void* Information(int request, void* data, std::int16_t objectID = 0);

    UI_NODE* Next() const { return next; }
    UI_NODE* Previous() const { return previous; }
    // The number of nodes before this one (0 for the first node and for a node in no list).
    int ListIndex() const;

protected:
    friend class UI_NODELIST;
    UI_NODE* previous = nullptr;
    UI_NODE* next = nullptr;
};

// Compare (element of the list, new node): negative when the element sorts before the node.
using UI_COMPARE_FUNCTION = int (*)(void* element, void* node);
// Find (node, data): 0 for a match.
using UI_FIND_FUNCTION = int (*)(void* node, void* data);

class UI_NODELIST {
public:
    explicit UI_NODELIST(UI_COMPARE_FUNCTION compareFunction = nullptr)
        : compare(compareFunction) {}
    virtual ~UI_NODELIST();
    UI_NODELIST(const UI_NODELIST&) = delete;
    UI_NODELIST& operator=(const UI_NODELIST&) = delete;

    // Deletes every node, first to last, and empties the list.
    virtual void Destroy();

    UI_NODE* First() const { return first; }
    UI_NODE* Last() const { return last; }
    UI_NODE* Current() const { return current; }
    void SetCurrent(UI_NODE* node) { current = node; }
    UI_COMPARE_FUNCTION CompareFunction() const { return compare; }

    // In sorted position (with a compare function), else at the end. Returns the node.
    UI_NODE* Add(UI_NODE* node);
    // Directly in front of before (at the end for null), never consulting the compare function.
    UI_NODE* Insert(UI_NODE* before, UI_NODE* node);
    // Unlinks the node and returns the node that followed it; a node of no list or of another
    // list is returned unchanged and nothing changes.
    UI_NODE* Subtract(UI_NODE* node);
    int Count() const;
    // Position from 0; -1 for null or a node not in the list.
    int Index(const UI_NODE* node) const;
    // Position from 0 (0 or less: the first node); null past the end.
    UI_NODE* Get(int index) const;
    // The current node when it matches, else the first match from the start; null when none.
    UI_NODE* Get(UI_FIND_FUNCTION findFunction, void* data) const;
    // Re-adds every node in its old order through Add (only with a compare function).
    void Sort();

    // True when the node is linked into this list.
    bool Holds(const UI_NODE* node) const;

protected:
    UI_COMPARE_FUNCTION compare = nullptr;
    UI_NODE* first = nullptr;
    UI_NODE* last = nullptr;
    UI_NODE* current = nullptr;
};

// A list that always keeps its nodes in order of insertion (the binding lists derive from it).
class OwnedNodeList : public UI_NODELIST {
public:
    OwnedNodeList() : UI_NODELIST(nullptr) {}
};
