// The equipment selection: the operator picks an equipment file, which is loaded and, when one
// was chosen, real-time work is asked for again. The selection dialog is not built yet.
#pragma once

// False while the selection does not exist: the operator is told it is not available (through
// the profile hooks' error box) and nothing is loaded or switched.
bool EquipmentSelect();
