// Lets the list factory make the lists of this library (the data-list family, the
// electrochemistry lists and the force lists) and the capture set convert old image lists.
// Start-up calls it; it also runs when the library is linked in.
#pragma once

void InstallDataListKinds();
