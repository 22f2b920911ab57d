// What the equipment, scanner and profile dialogs ask of the layers above them, and the steps the
// three commands share.
//
// The dialogs sit below the core, the main menu and the device managers, so those services are
// bound at start-up (the core binds them to GoRealTime, the device table's rebuild flag,
// SaveSystemPar, the potentiostat and the profiler managers, whether an operator is there).
// Unbound: no operator is known to be there (the commands show nothing), no potentiostat and no
// profiler exist, the device table is not marked, system.par is not saved (a debug line says so)
// and no switch to real time follows.
#pragma once
#include <string>
#include <vector>

#include "System/filename.h"

struct EquipDialogHooks {
    // GoRealTime: the switch to real time after a new equipment or scanner file.
    void (*goRealTime)() = nullptr;
    // DeviceMgrTable::MarkRebuild on the program's table.
    void (*markDeviceRebuild)() = nullptr;
    // SaveSystemPar.
    void (*saveSystemPar)() = nullptr;
    // True when the potentiostat manager exists and a potentiostat program runs; and its stop.
    bool (*potentiostatRunning)() = nullptr;
    void (*stopPotentiostat)() = nullptr;
    // True when a profiler manager exists and profiling could not be turned off.
    bool (*profilingStaysOn)() = nullptr;
    // True when an operator can answer a dialog (a window system is attached). Unbound: no one
    // is known to be there, and the commands show nothing.
    bool (*operatorPresent)() = nullptr;
};
void SetEquipDialogHooks(const EquipDialogHooks& hooks);
const EquipDialogHooks& GetEquipDialogHooks();

// Before a new equipment or scanner file: a running potentiostat program must be stopped. False
// when the operator keeps it running (the command then ends).
bool PotentiostatCheck();

// The commands' dialogs can be shown and waited for: the toolkit's windows exist and an operator
// can answer (without one a dialog would wait for ever; the command then does nothing).
bool EquipDialogsCanWait(const char* command);

// After a new equipment or scanner file: the device managers are made again and real time is
// asked for (marks the rebuild, lets the other fibers run once, GoRealTime).
void RestartRealTime();

// The system parameters are saved (through the bound service).
void SaveSystemParameters();

// The equipment directory ("Equipment parameter path").
DirName EquipmentDirectory();

// The names in the equipment directory that match the pattern ("*.eqp"), in the order of the
// directory iteration (file parts, as stored).
std::vector<std::string> EquipmentDirectoryFiles(const char* pattern);

// The full name of a file of the equipment directory; invalid unless `name` is a bare file name.
FileName EquipmentFile(const std::string& name);
// The host path a file of that name in the equipment directory has or would have; empty when
// the name is not a bare file name.
std::string EquipmentHostPath(const std::string& name);
// A file of that bare name exists in the equipment directory.
bool EquipmentFileExists(const std::string& name);

// The system parameter "Equipment file" ("" without the system list), and its change.
std::string SystemEquipmentFile();
void SetSystemEquipmentFile(const char* name);
