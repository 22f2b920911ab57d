// The force lists of the real-time start-up: the live force list (kind 51) and the force image
// lists (kind 54) of the capture set. They are made by the list factory, so this layer needs
// none of their classes.
#pragma once

class ListSet;
class heap;

// Makes the force list in `h` with the set as its parent, files it as the set's force list and
// makes it the current force list, then makes `forceImages` force image lists in the set, and
// runs the live builder of every list of the set. Answers the number of force image lists made
// (fewer when the set is full), or -1 when the force list could not be made or filed.
int BuildRealtimeForceLists(ListSet& set, heap* h, int forceImages);
