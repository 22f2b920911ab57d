// Walks over the elements of the signal configuration, filtered by group, kind and class.
//
// With an explicit list the iterator walks that list. Without one it walks the load list while
// a configuration is being loaded; afterwards the member list of the group named by its group
// id, or, without a group id, the whole group tree depth-first from the default group (a group
// is visited, then its members, then its next sibling; the default group, its own first
// member, is visited once).
#pragma once
#include <cstdint>
#include <vector>

#include "PC/hardware/dadigroup.h"

class DadiIO;

class DadiIter {
public:
    // Walks e's member list (a group's members, or a list's members).
    explicit DadiIter(DadiElt* e);
    // Walks an element list.
    explicit DadiIter(std::vector<DadiElt*>* list);
    // Up to three ids, each a group, kind or class id, or 0.
    DadiIter(int a = 0, int b = 0, int c = 0);
    virtual ~DadiIter() = default;

    // 1..11 kind, 56..71 class, 197..204 group, 0 nothing; anything else, or a field set
    // twice, is a broken invariant.
    void AddItem(int id);

    DadiElt* First();
    DadiElt* Last();
    DadiElt* Next();
    DadiElt* Prev();
    DadiElt* Step(int n);
    DadiElt* StepBack(int n);
    DadiElt* Current() const { return current_; }
    bool Valid() const { return current_ != nullptr; }
    explicit operator bool() const { return Valid(); }
    std::int32_t Position() const { return position_; }
    // The member node under the iterator (group member lists only; null otherwise).
    DadiMember* CurrentMember();

    // Walks list's members, positioned on the counterpart of the element it was on.
    void List(DadiElt* list);
    // The first element of the walk whose display name equals the current one's.
    DadiElt* FirstSameName();

    int Group() const { return group_; }
    int KindFilter() const { return kind_; }
    int ClassFilter() const { return class_; }

protected:
    // The filter; the base accepts by kind and class.
    virtual bool Accept(DadiElt* e);
    bool BaseAccept(DadiElt* e) const;
    // Positions without running First (the subclasses' constructors call First themselves,
    // because their filters are not in place while the base is built).
    struct NoFirst {};
    DadiIter(NoFirst, int a, int b, int c);
    DadiIter(NoFirst, DadiElt* e);
    DadiIter(NoFirst, std::vector<DadiElt*>* list);

    // An earlier element of the walk (before the current node, filter not applied) for which
    // pred is true.
    template <class Pred>
    bool EarlierInWalk(Pred pred) const {
        DadiIter scan(*this);
        scan.path_.clear();
        const DadiElt* here = path_.empty() ? nullptr : path_.back().Elt();
        while (scan.MoveRaw(+1)) {
            DadiElt* e = scan.path_.back().Elt();
            if (e == here) return false;
            if (pred(e)) return true;
        }
        return false;
    }
    // A configuration is being loaded (the load list exists).
    static bool Loading();
    // The walk is over one group's own member list (a group id after loading, or a group
    // given as the element).
    bool WalksGroupMembers() const;
    // Makes the walk go over e's member list (as the element constructor does).
    void SetRoot(DadiElt* e);

private:
    // One level of the walk: a member list (group tree, a group's members) or an element list
    // (load list, explicit list, a list's members), and the index in it.
    struct Node {
        std::vector<DadiMember>* members = nullptr;
        std::vector<DadiElt*>* elts = nullptr;
        std::ptrdiff_t index = -1;
        DadiElt* Elt() const;
        std::ptrdiff_t Size() const;
    };
    DadiElt* Move(int d);
    bool MoveRaw(int d);
    Node RootNode() const;
    // The whole group tree is walked (descending into groups).
    bool TreeWalk() const;
    void Clear() {
        path_.clear();
        current_ = nullptr;
    }

    int group_ = 0;
    int kind_ = 0;
    int class_ = 0;
    std::vector<DadiElt*>* list_ = nullptr;
    std::vector<DadiMember>* memberList_ = nullptr;  // explicit member list (element form)
    std::vector<Node> path_;                         // empty: no position
    DadiElt* current_ = nullptr;
    std::int32_t position_ = 0;
};

class DadiGroupIter : public DadiIter {
public:
    explicit DadiGroupIter(DadiElt* e);
    explicit DadiGroupIter(std::vector<DadiElt*>* list);
    DadiGroupIter(int group = 0, int cls = 0);

protected:
    bool Accept(DadiElt* e) override;
};

class DadiListIter : public DadiIter {
public:
    explicit DadiListIter(DadiElt* e);
    explicit DadiListIter(std::vector<DadiElt*>* list);
    DadiListIter(int group = 0, int cls = 0);
};

class DadiModeIter : public DadiIter {
public:
    explicit DadiModeIter(DadiElt* e);
    explicit DadiModeIter(std::vector<DadiElt*>* list);
    DadiModeIter(int group = 0, int cls = 0);
};

class DadiIOIter : public DadiIter {
public:
    explicit DadiIOIter(DadiElt* e);
    explicit DadiIOIter(std::vector<DadiElt*>* list);
    DadiIOIter(int a = 0, int b = 0, int c = 0);
    DadiIO* CurrentIO() const;

protected:
    DadiIOIter(NoFirst, int a, int b, int c);
    bool Accept(DadiElt* e) override;
    // The filter for any of the kinds 6..9, with the class filter.
    bool AnyIOAccept(DadiElt* e) const;
};

class DadiSensIter : public DadiIter {
public:
    explicit DadiSensIter(std::vector<DadiElt*>* list);
    DadiSensIter(int group = 0, int cls = 0);
};

class DadiUserIter : public DadiIter {
public:
    DadiUserIter(int a = 0, int b = 0, int c = 0);

protected:
    bool Accept(DadiElt* e) override;
};

class DadiUserListIter : public DadiIter {
public:
    DadiUserListIter(int group = 0, int cls = 0);

protected:
    bool Accept(DadiElt* e) override;
};

class DadiUserModeIter : public DadiIter {
public:
    DadiUserModeIter(int group = 0, int cls = 0);

protected:
    bool Accept(DadiElt* e) override;
};

class DadiUserFeedbackIter : public DadiIter {
public:
    DadiUserFeedbackIter(int group = 0, int cls = 0);

protected:
    bool Accept(DadiElt* e) override;
};

class DadiUserIOIter : public DadiIOIter {
public:
    DadiUserIOIter(int a = 0, int b = 0, int c = 0);

protected:
    bool Accept(DadiElt* e) override;
};

// Each user feedback element is replaced by its setpoint element; a setpoint already yielded
// is left out.
class DadiFeedbackIter : public DadiIter {
public:
    DadiFeedbackIter(int group = 0, int cls = 0);
    // The element yielded (the setpoint); Current() is the feedback element walked.
    DadiElt* Yielded() const;

protected:
    bool Accept(DadiElt* e) override;
};

// Virtual channels (class Virtual) in the group owning io whose mode holds and whose name
// begins with io's virtual name, filtered by id (a kind or class).
class DadiVirtualIter : public DadiIter {
public:
    DadiVirtualIter(DadiIO* io, int id);

protected:
    bool Accept(DadiElt* e) override;
    DadiIO* io_;
};

// Of those, the unselected ones, and a selected one that carries io's virtual register (and
// VirtualSum).
class DadiVirtualRegIter : public DadiVirtualIter {
public:
    DadiVirtualRegIter(DadiIO* io, int id);

protected:
    bool Accept(DadiElt* e) override;
};

// A list of element references made by the panel code; owns its nodes, not the elements.
class DadiEltList {
public:
    DadiEltList() = default;
    void Add(DadiElt* e) { elts_.push_back(e); }
    // Sorts by the serial number of each element's origin (description order).
    void Rebuild();
    std::vector<DadiElt*>& Elements() { return elts_; }
    std::size_t Size() const { return elts_.size(); }

private:
    std::vector<DadiElt*> elts_;
};
