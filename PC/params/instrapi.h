// The instruction-file interface for automation plug-ins and other callers outside the core:
// plain functions on an opaque handle (an InstrHandle made by InstrCreate). Every function that
// takes a handle checks it, logs "No instr handle\n" for a null one and returns false, except
// the item walks and the section add, change and set (which expect a valid handle; a null one
// gives the end of the file or false without a message), InstrRename and InstrFileName (false
// without a message) and InstrDestroy (nothing).
//
// A FileName crosses this interface as its path text: reads copy a record's value there (false
// when it does not fit the record's 128 characters), writes store it.
#pragma once
#include <cstddef>

#include "PC/params/coord.h"
#include "PC/params/instrhandle.h"
#include "System/filename.h"

#define INSTR_EXPORT extern "C" __attribute__((visibility("default")))

// The instruction-file directory as InstrDir returns it: a full path text.
struct InstrDirRecord {
    char path[FileName::kPathMax + 1];
};
static_assert(sizeof(InstrDirRecord) == 129);

// Where InstrDir finds the text of the system parameter "Instr path"; the system parameter list
// installs it. Without a source (or with a null text) InstrDir gives the current directory.
using InstrPathSource = const char* (*)();
void SetInstrPathSource(InstrPathSource source);

INSTR_EXPORT void* InstrCreate(FileName& name);
INSTR_EXPORT void InstrDestroy(void* handle);
INSTR_EXPORT bool InstrRename(void* handle, FileName& name);
INSTR_EXPORT bool InstrFileName(void* handle, FileName& name);
INSTR_EXPORT InstrDirRecord InstrDir();
INSTR_EXPORT bool InstrRead(void* handle, IHReadFlags flags);
INSTR_EXPORT bool InstrWrite(void* handle);
INSTR_EXPORT bool InstrSeek(void* handle, InstrType where);
INSTR_EXPORT bool InstrEnterSection(void* handle);
INSTR_EXPORT bool InstrExitSection(void* handle);

INSTR_EXPORT InstrType InstrCurrentItem(void* handle, char*& key, char*& value);
INSTR_EXPORT InstrType InstrNextItem(void* handle, char*& key, char*& value);
INSTR_EXPORT InstrType InstrPrevItem(void* handle, char*& key, char*& value);

INSTR_EXPORT bool InstrFirstSection(void* handle, char* name);
INSTR_EXPORT bool InstrNextSection(void* handle, char* name);
INSTR_EXPORT bool InstrPrevSection(void* handle, char* name);
INSTR_EXPORT bool InstrFirstRecord(void* handle, char* key);
INSTR_EXPORT bool InstrNextRecord(void* handle, char* key);
INSTR_EXPORT bool InstrPrevRecord(void* handle, char* key);

// The first form takes the value "????????.???" for no file.
INSTR_EXPORT bool InstrFirstFileName(void* handle, char* key, FileName& name);
INSTR_EXPORT bool InstrNextFileName(void* handle, char* key, FileName& name);
INSTR_EXPORT bool InstrPrevFileName(void* handle, char* key, FileName& name);
INSTR_EXPORT bool InstrFirstInt(void* handle, char* key, int& value);
INSTR_EXPORT bool InstrNextInt(void* handle, char* key, int& value);
INSTR_EXPORT bool InstrPrevInt(void* handle, char* key, int& value);
INSTR_EXPORT bool InstrFirstBool(void* handle, char* key, bool& value);
INSTR_EXPORT bool InstrFirstFloat(void* handle, char* key, float& value);
INSTR_EXPORT bool InstrNextFloat(void* handle, char* key, float& value);
INSTR_EXPORT bool InstrPrevFloat(void* handle, char* key, float& value);
INSTR_EXPORT bool InstrFirstDouble(void* handle, char* key, double& value);
INSTR_EXPORT bool InstrNextDouble(void* handle, char* key, double& value);
INSTR_EXPORT bool InstrPrevDouble(void* handle, char* key, double& value);
INSTR_EXPORT bool InstrFirstCoord3D(void* handle, char* keys[5], Coord3D& value);
INSTR_EXPORT bool InstrNextCoord3D(void* handle, char* keys[5], Coord3D& value);
INSTR_EXPORT bool InstrPrevCoord3D(void* handle, char* keys[5], Coord3D& value);
INSTR_EXPORT bool InstrFirstStr(void* handle, char* key, char*& value);
INSTR_EXPORT bool InstrNextStr(void* handle, char* key, char*& value);
INSTR_EXPORT bool InstrPrevStr(void* handle, char* key, char*& value);

INSTR_EXPORT bool InstrAddSection(void* handle, const char* name);
INSTR_EXPORT bool InstrAddFileName(void* handle, char* key, const FileName& name);
INSTR_EXPORT bool InstrAddInt(void* handle, char* key, int value);
INSTR_EXPORT bool InstrAddFloat(void* handle, char* key, float value);
INSTR_EXPORT bool InstrAddDouble(void* handle, char* key, double value);
INSTR_EXPORT bool InstrAddCoord3D(void* handle, char* keys[5], Coord3D value);
INSTR_EXPORT bool InstrAddStr(void* handle, char* key, const char* value);

INSTR_EXPORT bool InstrChangeSection(void* handle, const char* name);
INSTR_EXPORT bool InstrChangeFileName(void* handle, const FileName& name);
INSTR_EXPORT bool InstrChangeInt(void* handle, int value);
INSTR_EXPORT bool InstrChangeFloat(void* handle, float value);
INSTR_EXPORT bool InstrChangeDouble(void* handle, double value);
INSTR_EXPORT bool InstrChangeStr(void* handle, char* value);

INSTR_EXPORT bool InstrSetSection(void* handle, const char* name);
INSTR_EXPORT bool InstrSetFileName(void* handle, const char* key, const FileName& name);
INSTR_EXPORT bool InstrSetInt(void* handle, const char* key, int value);
INSTR_EXPORT bool InstrSetFloat(void* handle, const char* key, float value);
INSTR_EXPORT bool InstrSetDouble(void* handle, const char* key, double value);
INSTR_EXPORT bool InstrSetCoord3D(void* handle, char* keys[5], Coord3D value);
INSTR_EXPORT bool InstrSetStr(void* handle, const char* key, const char* value);

INSTR_EXPORT bool InstrDeleteSection(void* handle);
INSTR_EXPORT bool InstrDeleteItem(void* handle);
INSTR_EXPORT bool InstrClearSection(void* handle);
