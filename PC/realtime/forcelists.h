// The real-time start-up's force step: the live force list of the real-time header set, which
// becomes the current force list (Pforce), and the force image lists (kind 54) of the set's
// channels, each built live after it so that they can share its entries.
#pragma once
#include <memory>
#include <vector>

class dadi_force_plist;
class ListSet;
class heap;
class parmlist;

// The lists the step made. They live in the heap given to it; destroying them lets the current
// force list go when it is theirs.
struct RealtimeForceLists {
    RealtimeForceLists() = default;
    RealtimeForceLists(RealtimeForceLists&&) = default;
    RealtimeForceLists& operator=(RealtimeForceLists&&) = default;
    ~RealtimeForceLists();

    std::unique_ptr<dadi_force_plist> force;
    std::vector<std::unique_ptr<parmlist>> images;
};

// Makes the force list in `h` (null: the default heap) with the set as parent, files it in the
// set's force slot, makes it Pforce and runs its live build; then makes `channels` force image
// lists, files them as the set's data lists and runs their live builds.
RealtimeForceLists CreateRealtimeForceLists(ListSet& set, heap* h, int channels);
