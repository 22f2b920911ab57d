#include "PC/toolkit/core/uilist.h"

void* UI_NODE::Information(int, void*, std::int16_t) { return nullptr; }

int UI_NODE::ListIndex() const {
    int index = 0;
    for (const UI_NODE* n = previous; n; n = n->previous) ++index;
    return index;
}

UI_NODELIST::~UI_NODELIST() { UI_NODELIST::Destroy(); }

void UI_NODELIST::Destroy() {
    UI_NODE* node = first;
    // Unhook first, so that a node's destructor that looks at the list sees it empty.
    first = last = current = nullptr;
    while (node) {
        UI_NODE* following = node->next;
        node->previous = node->next = nullptr;
        delete node;
        node = following;
    }
}

UI_NODE* UI_NODELIST::Add(UI_NODE* node) {
    if (!first || !compare) return Insert(nullptr, node);
    if (compare(last, node) <= 0) return Insert(nullptr, node);
    if (compare(first, node) >= 0) return Insert(first, node);

    // first sorts before the node and last after it: bisect between them.
    UI_NODE* lo = first;
    UI_NODE* hi = last;
    while (lo != hi) {
        UI_NODE* m = lo;
        UI_NODE* t = hi;
        while (m != t) {
            if (m->next != t) m = m->next;
            t = t->previous;
        }
        const int c = compare(m, node);
        if (c > 0 && m != hi)
            hi = m;
        else if (c < 0 && m != lo)
            lo = m;
        else
            lo = hi = m;
    }
    // Directly after hi.
    return Insert(hi->next, node);
}

UI_NODE* UI_NODELIST::Insert(UI_NODE* before, UI_NODE* node) {
    if (!first) {
        node->previous = node->next = nullptr;
        first = last = node;
        return node;
    }
    if (before) {
        node->previous = before->previous;
        node->next = before;
        if (before->previous)
            before->previous->next = node;
        else
            first = node;
        before->previous = node;
    } else {
        node->previous = last;
        node->next = nullptr;
        last->next = node;
        last = node;
    }
    return node;
}

bool UI_NODELIST::Holds(const UI_NODE* node) const {
    if (!node || !first) return false;
    const UI_NODE* start = node;
    while (start->previous) start = start->previous;
    return start == first;
}

UI_NODE* UI_NODELIST::Subtract(UI_NODE* node) {
    if (!node) return nullptr;
    if (!Holds(node)) return node;
    UI_NODE* following = node->next;
    if (node->previous)
        node->previous->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        last = node->previous;
    if (current == node) current = nullptr;
    node->previous = node->next = nullptr;
    return following;
}

int UI_NODELIST::Count() const {
    int count = 0;
    for (const UI_NODE* n = first; n; n = n->next) ++count;
    return count;
}

int UI_NODELIST::Index(const UI_NODE* node) const {
    if (!node) return -1;
    int index = 0;
    for (const UI_NODE* n = first; n; n = n->next, ++index)
        if (n == node) return index;
    return -1;
}

UI_NODE* UI_NODELIST::Get(int index) const {
    UI_NODE* n = first;
    for (int i = 0; n && i < index; ++i) n = n->next;
    return n;
}

UI_NODE* UI_NODELIST::Get(UI_FIND_FUNCTION findFunction, void* data) const {
    if (current && findFunction(current, data) == 0) return current;
    for (UI_NODE* n = first; n; n = n->next)
        if (findFunction(n, data) == 0) return n;
    return nullptr;
}

void UI_NODELIST::Sort() {
    if (!first || !compare) return;
    UI_NODE* node = first;
    first = last = nullptr;
    while (node) {
        UI_NODE* following = node->next;
        node->previous = node->next = nullptr;
        Add(node);
        node = following;
    }
}
