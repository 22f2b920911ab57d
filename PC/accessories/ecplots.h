// The current electrochemistry plot lists: the two data lists of the electrochemistry file that
// was read last (its second and third data lists), which the electrochemistry views plot. Kept
// apart from the rest of the accessories so that the data-file reader, below them, can set them.
#pragma once

class parmlist;

// The plot lists; null when none. Not owned: they live with the header that holds them.
parmlist* CurrentEcPlotList(int index);  // 0 or 1
void SetCurrentEcPlotLists(parmlist* first, parmlist* second);
