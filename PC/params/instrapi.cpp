#include "PC/params/instrapi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System/debug.h"

// ------------------------------------------------------------------ typed values of a handle

namespace {

constexpr const char kNoFile[] = "????????.???";

// "%d" and "%g" texts are short; they always fit a record's inline buffer.
struct NumberText {
    char text[40];
    explicit NumberText(int v) { std::snprintf(text, sizeof text, "%d", v); }
    explicit NumberText(double v) { std::snprintf(text, sizeof text, "%g", v); }
};

bool Given(const char* key) { return key != nullptr && *key != 0; }

}  // namespace

bool InstrHandle::FindStr(Direction d, const char* key, const char*& out) {
    bool found = false;
    switch (d) {
    case Direction::First: found = FindFirst(key, false); break;
    case Direction::Next: found = FindNext(key, false); break;
    case Direction::Prev: found = FindPrev(key, false); break;
    }
    if (found) out = CurrentRecord()->Value();
    return found;
}

bool InstrHandle::FindFloat(Direction d, const char* key, float& out) {
    const char* text = nullptr;
    if (!FindStr(d, key, text)) return false;
    out = static_cast<float>(std::atof(text));
    return true;
}

bool InstrHandle::FirstInt(const char* key, int& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::First, key, text)) return false;
    out = std::atoi(text);
    return true;
}

bool InstrHandle::FirstBool(const char* key, bool& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::First, key, text)) return false;
    out = std::atoi(text) != 0;
    return true;
}

bool InstrHandle::FirstFloat(const char* key, float& out) {
    return FindFloat(Direction::First, key, out);
}
bool InstrHandle::NextFloat(const char* key, float& out) {
    return FindFloat(Direction::Next, key, out);
}
bool InstrHandle::PrevFloat(const char* key, float& out) {
    return FindFloat(Direction::Prev, key, out);
}

bool InstrHandle::FirstDouble(const char* key, double& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::First, key, text)) return false;
    out = std::atof(text);
    return true;
}

bool InstrHandle::NextDouble(const char* key, double& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::Next, key, text)) return false;
    out = std::atof(text);
    return true;
}

bool InstrHandle::PrevDouble(const char* key, double& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::Prev, key, text)) return false;
    out = std::atof(text);
    return true;
}

bool InstrHandle::NextInt(const char* key, int& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::Next, key, text)) return false;
    out = std::atoi(text);
    return true;
}

bool InstrHandle::PrevInt(const char* key, int& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::Prev, key, text)) return false;
    out = std::atoi(text);
    return true;
}

bool InstrHandle::FirstStr(const char* key, const char*& out) {
    return FindStr(Direction::First, key, out);
}
bool InstrHandle::NextStr(const char* key, const char*& out) {
    return FindStr(Direction::Next, key, out);
}
bool InstrHandle::PrevStr(const char* key, const char*& out) {
    return FindStr(Direction::Prev, key, out);
}

bool InstrHandle::NextStr(const char* key, const char* key2, const char*& out) {
    if (!FindNext(key, false, key2)) return false;
    out = CurrentRecord()->Value();
    return true;
}

bool InstrHandle::FirstFileName(const char* key, FileName& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::First, key, text)) return false;
    out.Set(text);
    return true;
}

bool InstrHandle::NextFileName(const char* key, FileName& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::Next, key, text)) return false;
    out.Set(text);
    return true;
}

bool InstrHandle::PrevFileName(const char* key, FileName& out) {
    const char* text = nullptr;
    if (!FindStr(Direction::Prev, key, text)) return false;
    out.Set(text);
    return true;
}

bool InstrHandle::FindCoord(Direction d, CoordKeys keys, Coord3D& out) {
    Coord3D c;
    if (!FindFloat(d, keys[0], c.x) || !FindFloat(d, keys[1], c.y) || !FindFloat(d, keys[2], c.z))
        return false;
    if (Given(keys[3])) {
        const char* name = nullptr;
        if (FindStr(d, keys[3], name)) c.SetUnitName(name);
        if (Given(keys[4]) && FindStr(d, keys[4], name)) c.SetUnit2Name(name);
    }
    out = c;
    return true;
}

bool InstrHandle::FirstCoord3D(CoordKeys keys, Coord3D& out) {
    return FindCoord(Direction::First, keys, out);
}
bool InstrHandle::NextCoord3D(CoordKeys keys, Coord3D& out) {
    return FindCoord(Direction::Next, keys, out);
}
bool InstrHandle::PrevCoord3D(CoordKeys keys, Coord3D& out) {
    return FindCoord(Direction::Prev, keys, out);
}

bool InstrHandle::AddInt(const char* key, int value) {
    AddRecord(key, NumberText(value).text);
    return true;
}

bool InstrHandle::AddFloat(const char* key, float value) {
    AddRecord(key, NumberText(static_cast<double>(value)).text);
    return true;
}

bool InstrHandle::AddDouble(const char* key, double value) {
    AddRecord(key, NumberText(value).text);
    return true;
}

bool InstrHandle::AddFileName(const char* key, const FileName& value) {
    AddRecord(key, value.FullPath());
    return true;
}

bool InstrHandle::AddCoord3D(CoordKeys keys, const Coord3D& value) {
    AddFloat(keys[0], value.x);
    AddFloat(keys[1], value.y);
    AddFloat(keys[2], value.z);
    if (Given(keys[3])) {
        AddRecord(keys[3], value.UnitName());
        if (Given(keys[4])) AddRecord(keys[4], value.Unit2Name());
    }
    return true;
}

bool InstrHandle::ChangeInt(int value) { return ChangeStr(NumberText(value).text); }
bool InstrHandle::ChangeFloat(float value) {
    return ChangeStr(NumberText(static_cast<double>(value)).text);
}
bool InstrHandle::ChangeDouble(double value) { return ChangeStr(NumberText(value).text); }
bool InstrHandle::ChangeFileName(const FileName& value) { return ChangeStr(value.FullPath()); }

bool InstrHandle::SetStr(const char* key, const char* value) {
    if (FindFirst(key, false)) {
        ChangeStr(value);
        return false;
    }
    AddRecord(key, value);
    return true;
}

bool InstrHandle::SetInt(const char* key, int value) { return SetStr(key, NumberText(value).text); }
bool InstrHandle::SetFloat(const char* key, float value) {
    return SetStr(key, NumberText(static_cast<double>(value)).text);
}
bool InstrHandle::SetDouble(const char* key, double value) {
    return SetStr(key, NumberText(value).text);
}
bool InstrHandle::SetFileName(const char* key, const FileName& value) {
    return SetStr(key, value.FullPath());
}

bool InstrHandle::SetCoord3D(CoordKeys keys, const Coord3D& value) {
    const bool added = SetFloat(keys[0], value.x);
    SetFloat(keys[1], value.y);
    SetFloat(keys[2], value.z);
    if (Given(keys[3])) {
        SetStr(keys[3], value.UnitName());
        if (Given(keys[4])) SetStr(keys[4], value.Unit2Name());
    }
    return added;
}

// ------------------------------------------------------------------------ exported functions

namespace {

InstrPathSource instrPathSource = nullptr;

// The handle, or null after logging that there is none.
InstrHandle* Checked(void* handle) {
    if (handle == nullptr) Debug("No instr handle\n");
    return static_cast<InstrHandle*>(handle);
}

InstrHandle* Unchecked(void* handle) { return static_cast<InstrHandle*>(handle); }

// A record's value as the caller's path text. The path text holds 128 characters: a longer
// value is refused rather than cut, so no half name is ever used. The rest of the record
// describes the same text, so that it may also be used as a name on this host.
bool CopyToPathText(const char* value, FileName& name) {
    const std::size_t n = std::strlen(value);
    if (n > static_cast<std::size_t>(FileName::kPathMax)) {
        Debug("Instruction file name value too long (%zu characters)\n", n);
        return false;
    }
    name.Set(value);
    std::memcpy(const_cast<char*>(name.FullPath()), value, n + 1);
    return true;
}

enum class Dir { First, Next, Prev };

bool ReadFileName(void* handle, Dir d, char* key, FileName& name) {
    InstrHandle* h = Checked(handle);
    if (h == nullptr) return false;
    const char* value = nullptr;
    bool found = false;
    switch (d) {
    case Dir::First: found = h->FirstStr(key, value) && std::strcmp(value, kNoFile) != 0; break;
    case Dir::Next: found = h->NextStr(key, value); break;
    case Dir::Prev: found = h->PrevStr(key, value); break;
    }
    return found && CopyToPathText(value, name);
}

}  // namespace

void SetInstrPathSource(InstrPathSource source) { instrPathSource = source; }

void* InstrCreate(FileName& name) { return new InstrHandle(name.FullPath()); }

void InstrDestroy(void* handle) { delete Unchecked(handle); }

bool InstrRename(void* handle, FileName& name) {
    InstrHandle* h = Unchecked(handle);
    if (h == nullptr) return false;
    h->Rename(FileName(name.FullPath()));
    return true;
}

bool InstrFileName(void* handle, FileName& name) {
    InstrHandle* h = Unchecked(handle);
    if (h == nullptr) return false;
    name = h->File();
    return true;
}

InstrDirRecord InstrDir() {
    FileName dir(driveTable.CurrentDir());
    const char* text = instrPathSource != nullptr ? instrPathSource() : nullptr;
    if (text != nullptr && *text != 0) dir.Set(text);
    InstrDirRecord record{};
    std::snprintf(record.path, sizeof record.path, "%s", dir.FullPath());
    return record;
}

bool InstrRead(void* handle, IHReadFlags flags) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->Read(flags);
}

bool InstrWrite(void* handle) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->Write();
}

bool InstrSeek(void* handle, InstrType where) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->Seek(where);
}

bool InstrEnterSection(void* handle) { return InstrSeek(handle, InstrDown); }
bool InstrExitSection(void* handle) { return InstrSeek(handle, InstrUp); }

namespace {

InstrType ItemOf(void* handle, InstrType (*step)(InstrHandle&, const char*&, const char*&),
                 char*& key, char*& value) {
    InstrHandle* h = Unchecked(handle);
    if (h == nullptr) {
        key = value = nullptr;
        return InstrEndOfFile;
    }
    const char* k = nullptr;
    const char* v = nullptr;
    const InstrType type = step(*h, k, v);
    key = const_cast<char*>(k);
    value = const_cast<char*>(v);
    return type;
}

}  // namespace

InstrType InstrCurrentItem(void* handle, char*& key, char*& value) {
    return ItemOf(
        handle, [](InstrHandle& h, const char*& k, const char*& v) { return h.Item(k, v); }, key,
        value);
}

InstrType InstrNextItem(void* handle, char*& key, char*& value) {
    return ItemOf(
        handle, [](InstrHandle& h, const char*& k, const char*& v) { return h.NextItem(k, v); },
        key, value);
}

InstrType InstrPrevItem(void* handle, char*& key, char*& value) {
    return ItemOf(
        handle, [](InstrHandle& h, const char*& k, const char*& v) { return h.PrevItem(k, v); },
        key, value);
}

bool InstrFirstSection(void* handle, char* name) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->FirstSection(name);
}

bool InstrNextSection(void* handle, char* name) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->NextSection(name);
}

bool InstrPrevSection(void* handle, char* name) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->PrevSection(name);
}

bool InstrFirstRecord(void* handle, char* key) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->FirstRecord(key);
}

bool InstrNextRecord(void* handle, char* key) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->NextRecord(key);
}

bool InstrPrevRecord(void* handle, char* key) {
    InstrHandle* h = Checked(handle);
    return h != nullptr && h->PrevRecord(key);
}

bool InstrFirstFileName(void* handle, char* key, FileName& name) {
    return ReadFileName(handle, Dir::First, key, name);
}
bool InstrNextFileName(void* handle, char* key, FileName& name) {
    return ReadFileName(handle, Dir::Next, key, name);
}
bool InstrPrevFileName(void* handle, char* key, FileName& name) {
    return ReadFileName(handle, Dir::Prev, key, name);
}

// One checked forward per typed member.
#define INSTR_FORWARD(Member, ...)                     \
    {                                                  \
        InstrHandle* h = Checked(handle);              \
        return h != nullptr && h->Member(__VA_ARGS__); \
    }

bool InstrFirstInt(void* handle, char* key,
                   int& value) INSTR_FORWARD(FirstInt, key, value) bool InstrNextInt(void* handle,
                                                                                     char* key,
                                                                                     int& value)
    INSTR_FORWARD(NextInt, key, value) bool InstrPrevInt(void* handle, char* key, int& value)
        INSTR_FORWARD(PrevInt, key, value) bool InstrFirstBool(void* handle, char* key, bool& value)
            INSTR_FORWARD(FirstBool, key, value) bool InstrFirstFloat(void* handle, char* key,
                                                                      float& value)
                INSTR_FORWARD(FirstFloat, key, value) bool InstrNextFloat(void* handle, char* key,
                                                                          float& value)
                    INSTR_FORWARD(NextFloat, key,
                                  value) bool InstrPrevFloat(void* handle, char* key, float& value)
                        INSTR_FORWARD(PrevFloat, key, value) bool InstrFirstDouble(
                            void* handle, char* key,
                            double& value) INSTR_FORWARD(FirstDouble, key,
                                                         value) bool InstrNextDouble(void* handle,
                                                                                     char* key,
                                                                                     double& value)
                            INSTR_FORWARD(NextDouble, key,
                                          value) bool InstrPrevDouble(void* handle, char* key,
                                                                      double& value)
                                INSTR_FORWARD(PrevDouble, key,
                                              value) bool InstrFirstCoord3D(void* handle,
                                                                            char* keys[5],
                                                                            Coord3D& value)
                                    INSTR_FORWARD(FirstCoord3D, keys,
                                                  value) bool InstrNextCoord3D(void* handle,
                                                                               char* keys[5],
                                                                               Coord3D& value)
                                        INSTR_FORWARD(NextCoord3D, keys,
                                                      value) bool InstrPrevCoord3D(void* handle,
                                                                                   char* keys[5],
                                                                                   Coord3D& value)
                                            INSTR_FORWARD(PrevCoord3D, keys, value)

                                                namespace {
    bool ReadStr(void* handle, bool (InstrHandle::*read)(const char*, const char*&), char* key,
                 char*& value) {
        InstrHandle* h = Checked(handle);
        if (h == nullptr) return false;
        const char* v = nullptr;
        if (!(h->*read)(key, v)) return false;
        value = const_cast<char*>(v);
        return true;
    }

}  // namespace

bool InstrFirstStr(void* handle, char* key, char*& value) {
    return ReadStr(handle, &InstrHandle::FirstStr, key, value);
}
bool InstrNextStr(void* handle, char* key, char*& value) {
    return ReadStr(
        handle,
        static_cast<bool (InstrHandle::*)(const char*, const char*&)>(&InstrHandle::NextStr), key,
        value);
}
bool InstrPrevStr(void* handle, char* key, char*& value) {
    return ReadStr(handle, &InstrHandle::PrevStr, key, value);
}

bool InstrAddSection(void* handle, const char* name) {
    InstrHandle* h = Unchecked(handle);
    if (h == nullptr) return false;
    h->AddSection(name, "");
    return true;
}

bool InstrAddFileName(void* handle, char* key, const FileName& name)
    INSTR_FORWARD(AddFileName, key, name) bool InstrAddInt(void* handle, char* key, int value)
        INSTR_FORWARD(AddInt, key, value) bool InstrAddFloat(void* handle, char* key, float value)
            INSTR_FORWARD(AddFloat, key, value) bool InstrAddDouble(void* handle, char* key,
                                                                    double value)
                INSTR_FORWARD(AddDouble, key, value) bool InstrAddCoord3D(void* handle,
                                                                          char* keys[5],
                                                                          Coord3D value)
                    INSTR_FORWARD(AddCoord3D, keys, value)

                        bool InstrAddStr(void* handle, char* key, const char* value) {
    InstrHandle* h = Checked(handle);
    if (h == nullptr) return false;
    h->AddRecord(key, value);
    return true;
}

bool InstrChangeSection(void* handle, const char* name) {
    InstrHandle* h = Unchecked(handle);
    return h != nullptr && h->ChangeSection(name);
}

bool InstrChangeFileName(void* handle, const FileName& name)
    INSTR_FORWARD(ChangeFileName, name) bool InstrChangeInt(void* handle, int value)
        INSTR_FORWARD(ChangeInt, value) bool InstrChangeFloat(void* handle, float value)
            INSTR_FORWARD(ChangeFloat, value) bool InstrChangeDouble(void* handle, double value)
                INSTR_FORWARD(ChangeDouble, value) bool InstrChangeStr(void* handle, char* value)
                    INSTR_FORWARD(ChangeStr, value)

                        bool InstrSetSection(void* handle, const char* name) {
    InstrHandle* h = Unchecked(handle);
    return h != nullptr && h->SetSection(name);
}

bool InstrSetFileName(void* handle, const char* key, const FileName& name)
    INSTR_FORWARD(SetFileName, key, name) bool InstrSetInt(void* handle, const char* key, int value)
        INSTR_FORWARD(SetInt, key, value) bool InstrSetFloat(void* handle, const char* key,
                                                             float value)
            INSTR_FORWARD(SetFloat, key, value) bool InstrSetDouble(void* handle, const char* key,
                                                                    double value)
                INSTR_FORWARD(SetDouble, key, value) bool InstrSetCoord3D(void* handle,
                                                                          char* keys[5],
                                                                          Coord3D value)
                    INSTR_FORWARD(SetCoord3D, keys, value)

                        bool InstrSetStr(void* handle, const char* key, const char* value) {
    InstrHandle* h = Checked(handle);
    if (h == nullptr) return false;
    return h->SetStr(key, value);
}

bool InstrDeleteSection(void* handle)
    INSTR_FORWARD(DeleteSection) bool InstrDeleteItem(void* handle)
        INSTR_FORWARD(DeleteItem) bool InstrClearSection(void* handle) INSTR_FORWARD(ClearSection)
