#include "dllist.h"

#include "fatal.h"

// ---------------------------------------------------------------------------------------------
// DLlistElt

DLlistElt::~DLlistElt() { Remove(true); }

void DLlistElt::InsertBefore(DLlistElt* element) {
    if (owner_) owner_->InsertBefore(this, element);
}

void DLlistElt::InsertAfter(DLlistElt* element) {
    if (owner_) owner_->InsertAfter(this, element);
}

void DLlistElt::Remove(bool keep) {
    if (owner_) owner_->Unlink(this, keep);
}

DLlistElt* DLlistElt::DupElt(heap*) const {
    sys_abort("DLlistElt::DupElt() this must be overwritten");
}

DLlistElt* DLlistElt::DeepCopy(heap* h) const {
    DLlistElt* copy = DupElt(h);
    if (IsList() && copy->IsList()) {
        auto* target = static_cast<DLlist*>(copy);
        for (DLlistElt* e = static_cast<const DLlist*>(this)->Head(); e; e = e->next_)
            target->Append(e->DeepCopy(h));
    }
    return copy;
}

DLlist* DLlistElt::RootList() const {
    const DLlistElt* at = IsList() ? this : owner_;
    if (!at) return nullptr;
    while (at->owner_) at = at->owner_;
    return static_cast<DLlist*>(const_cast<DLlistElt*>(at));
}

// ---------------------------------------------------------------------------------------------
// DLlist

DLlist::DLlist(bool owns) : owns_(owns) {}

DLlist::DLlist(const DLlist& other, bool owns) : owns_(owns) { AppendCopies(other); }

DLlist& DLlist::operator=(const DLlist& other) {
    if (&other != this) {
        Clear();
        AppendCopies(other);
    }
    return *this;
}

DLlist::~DLlist() {
    // Cursors climb to the parent first so that none is ever left on a dying element; the
    // unlink below then moves them on to the element that followed this list.
    while (iters_) iters_->DetachUp();
    DetachAll();
    DLlistElt::Remove(true);
}

void DLlist::Remove(bool keep) {
    if (!Owner()) return;
    while (iters_) iters_->DetachUp();
    DLlistElt::Remove(keep);
}

DLlistElt* DLlist::DupElt(heap* h) const { return h ? new (h) DLlist(true) : new DLlist(true); }

void DLlist::DeleteElt(DLlistElt* element) {
    if (owns_) delete element;
}

bool DLlist::IsWithin(const DLlistElt* element) const {
    if (element == this) return true;
    // Only a list that holds elements can hold this one: a new element or an empty list is
    // taken without climbing the whole depth of the tree, which makes building a deep tree
    // quadratic.
    if (!element->IsList() || static_cast<const DLlist*>(element)->head_ == nullptr) return false;
    for (const DLlistElt* at = owner_; at; at = at->owner_)
        if (at == element) return true;
    return false;
}

void DLlist::InsertBefore(DLlistElt* position, DLlistElt* element) {
    if (!element || element == position || IsWithin(element)) return;
    if (position && position->owner_ != this) return;
    if (element->owner_) element->owner_->Unlink(element, true);
    InsertBetween(position ? position->prev_ : tail_, position, element);
}

void DLlist::InsertAfter(DLlistElt* position, DLlistElt* element) {
    if (!element || element == position || IsWithin(element)) return;
    if (position && position->owner_ != this) return;
    if (element->owner_) element->owner_->Unlink(element, true);
    InsertBetween(position, position ? position->next_ : head_, element);
}

void DLlist::InsertBetween(DLlistElt* previous, DLlistElt* next, DLlistElt* element) {
    element->prev_ = previous;
    element->next_ = next;
    element->owner_ = this;
    if (previous)
        previous->next_ = element;
    else
        head_ = element;
    if (next)
        next->prev_ = element;
    else
        tail_ = element;
}

void DLlist::Unlink(DLlistElt* element, bool keep) {
    if (!element || element->owner_ != this) return;
    DLlistElt* prev = element->prev_;
    DLlistElt* next = element->next_;
    element->owner_ = nullptr;
    if (head_ == element) head_ = next;
    if (tail_ == element) tail_ = prev;
    if (prev) prev->next_ = next;
    if (next) next->prev_ = prev;
    // Cursors on the element step to the one that followed it.
    for (DLlistIter* it = iters_; it; it = it->nextIter_) {
        if (it->current_ == element) {
            it->current_ = next;
            if (!next) it->dir_ = 1;
        }
    }
    // An unlinked element keeps no stale links into the list.
    element->prev_ = element->next_ = nullptr;
    if (!keep) DeleteElt(element);
}

void DLlist::DetachAll() {
    // The list is empty before the first element goes, so nothing a dying element does can
    // reach the rest of the chain through it.
    DLlistElt* e = head_;
    head_ = tail_ = nullptr;
    while (e) {
        DLlistElt* next = e->next_;
        e->owner_ = nullptr;
        e->prev_ = e->next_ = nullptr;
        DeleteElt(e);
        e = next;
    }
}

void DLlist::Clear() {
    for (DLlistIter* it = iters_; it; it = it->nextIter_) {
        it->current_ = nullptr;
        it->dir_ = 0;
    }
    DetachAll();
}

void DLlist::AppendCopies(const DLlist& other) {
    heap* h = heap::Owner(this);
    if (!h) h = heap::Default();
    // Stop at the tail other had on entry, so appending a list to itself ends.
    DLlistElt* last = other.tail_;
    for (DLlistElt* e = other.head_; e; e = e->next_) {
        Append(e->DeepCopy(h));
        if (e == last) break;
    }
}

int DLlist::Count() const {
    int n = 0;
    for (DLlistElt* e = head_; e; e = e->next_) ++n;
    return n;
}

int DLlist::IndexOf(const DLlistElt* element) const {
    int i = 0;
    for (DLlistElt* e = head_; e; e = e->next_, ++i)
        if (e == element) return i;
    return -1;
}

DLlistElt* DLlist::At(int index) const {
    if (index < 0) return nullptr;
    DLlistElt* e = head_;
    while (e && index-- > 0) e = e->next_;
    return e;
}

void DLlist::Register(DLlistIter* it) {
    it->nextIter_ = iters_;
    iters_ = it;
}

void DLlist::Unregister(DLlistIter* it) {
    for (DLlistIter** link = &iters_; *link; link = &(*link)->nextIter_) {
        if (*link == it) {
            *link = it->nextIter_;
            it->nextIter_ = nullptr;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// DLlistIter

DLlistIter::DLlistIter(DLlist* list) { Attach(list); }

DLlistIter::DLlistIter(const DLlistIter& other) { *this = other; }

DLlistIter& DLlistIter::operator=(const DLlistIter& other) {
    if (&other != this) {
        Attach(other.list_);
        current_ = other.current_;
        dir_ = other.dir_;
    }
    return *this;
}

DLlistIter::~DLlistIter() { Detach(); }

bool DLlistIter::operator==(const DLlistIter& other) const {
    if (list_ != other.list_ || current_ != other.current_) return false;
    return current_ || dir_ == other.dir_;
}

void DLlistIter::Attach(DLlist* list) {
    if (list != list_) {
        if (list_) list_->Unregister(this);
        list_ = list;
        if (list_) list_->Register(this);
    }
    Reset();
}

void DLlistIter::Detach() {
    if (list_) list_->Unregister(this);
    list_ = nullptr;
    current_ = nullptr;
    dir_ = 0;
}

void DLlistIter::SetTo(DLlistElt* element) {
    DLlist* owner = element ? element->Owner() : nullptr;
    Attach(owner);
    current_ = owner ? element : nullptr;
    dir_ = 0;
}

void DLlistIter::Reset() {
    current_ = nullptr;
    dir_ = 0;
}

void DLlistIter::ResetBackward() {
    current_ = nullptr;
    dir_ = 1;
}

DLlistElt* DLlistIter::First() {
    Reset();
    return Next();
}

DLlistElt* DLlistIter::Last() {
    ResetBackward();
    return Prev();
}

DLlistElt* DLlistIter::Next() {
    if (!list_) return nullptr;
    if (!current_)
        current_ = dir_ == 0 ? list_->Head() : nullptr;
    else
        current_ = current_->Next();
    if (!current_) dir_ = 1;
    return current_;
}

DLlistElt* DLlistIter::Prev() {
    if (!list_) return nullptr;
    if (!current_)
        current_ = dir_ == 1 ? list_->Tail() : nullptr;
    else
        current_ = current_->Prev();
    if (!current_) dir_ = 0;
    return current_;
}

DLlistElt* DLlistIter::NextLeaf() {
    DLlistElt* e;
    do e = Next();
    while (e && e->IsList());
    return e;
}

DLlistElt* DLlistIter::PrevLeaf() {
    DLlistElt* e;
    do e = Prev();
    while (e && e->IsList());
    return e;
}

void DLlistIter::InsertBefore(DLlistElt* element) {
    if (!list_ || !element) return;
    if (current_)
        list_->InsertBefore(current_, element);
    else if (dir_ == 0)
        list_->InsertAfter(nullptr, element);
    else
        list_->InsertBefore(nullptr, element);
    if (element->Owner() == list_) current_ = element;
}

void DLlistIter::Insert(DLlistElt* element) {
    if (!list_ || !element) return;
    if (current_)
        list_->InsertAfter(current_, element);
    else if (dir_ == 1)
        list_->InsertBefore(nullptr, element);
    else
        list_->InsertAfter(nullptr, element);
    if (element->Owner() == list_) current_ = element;
}

void DLlistIter::Remove(bool keep) {
    if (list_ && current_) list_->Unlink(current_, keep);
}

void DLlistIter::Unlink() {
    if (current_) Remove(true);
}

int DLlistIter::Index() const { return list_ && current_ ? list_->IndexOf(current_) : -1; }

void DLlistIter::Up() {
    if (!list_ || !list_->Owner()) return;
    DLlist* parent = list_->Owner();
    list_->Unregister(this);
    current_ = list_;
    list_ = parent;
    list_->Register(this);
}

void DLlistIter::Down() {
    if (!current_ || !current_->IsList()) return;
    list_->Unregister(this);
    list_ = static_cast<DLlist*>(current_);
    list_->Register(this);
    Reset();
}

void DLlistIter::Top() {
    while (list_ && list_->Owner()) Up();
}

void DLlistIter::DetachUp() {
    if (list_ && list_->Owner())
        Up();
    else
        Detach();
}
