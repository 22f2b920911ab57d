#include "PC/hardware/dadi.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiovar.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadimode.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/instrfile.h"
#include "PC/params/instrhandle.h"
#include "PC/params/systemplist.h"
#include "System/binfile.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/filename.h"
#include "System/safefile.h"
#include "System/servicetrace.h"
#include "resources/dadiresources.h"

namespace {

std::string activeList;

// The name each open file is reported under (a built-in file is read from memory, so its handle
// knows no name of its own).
std::vector<std::pair<const InstrHandle*, std::string>> fileNames;

const char* OrNull(const char* text) { return text != nullptr ? text : "(null)"; }

// The current directory of the current drive, then the equipment parameter path, then the
// word; each a relative step from the one before or an absolute replacement.
FileName BuildFileName(const std::string& word) {
    DirName dir = DriveCurrentDir(CurrentDrive());
    if (Psystem != nullptr) {
        if (const char* path = Psystem->equipment_parameter_path()->GetText();
            path != nullptr && *path != '\0')
            dir.Set(path);
    }
    FileName name(dir);
    name.Set(word.c_str());
    return name;
}

// Opens one word of the file list. A built-in file ("&:\...") is read from the program's
// resources and parsed from memory.
std::unique_ptr<InstrHandle> OpenWord(const std::string& word, std::string& reportName) {
    const FileName name = BuildFileName(word);
    reportName = name.IsValid() ? name.FullPath() : word;
    if (word.rfind("&:\\", 0) == 0) {
        BinFile image(word.c_str());
        image.Load();
        if (image.Data() != nullptr)
            return std::make_unique<InstrHandle>(
                InstrMemoryText{static_cast<const char*>(image.Data()), image.Size()});
        // An empty built-in file has no image, but it exists: it reads as an empty text.
        if (FindBuiltinFile(word.c_str() + 3) != nullptr)
            return std::make_unique<InstrHandle>(InstrMemoryText{"", 0});
    }
    return std::make_unique<InstrHandle>(name);
}

bool IsKey(const char* key, const char* word) {
    return key != nullptr && std::strcmp(key, word) == 0;
}

// The modifier of a description key: the text strictly between the first "(" and the ")" after
// it, taken as written.
int ParseModifier(const char* key) {
    const char* open = std::strchr(key, '(');
    if (open == nullptr) return 0;
    const char* close = std::strchr(open + 1, ')');
    if (close == nullptr || close == open + 1) return 0;
    const std::string text(open + 1, close);
    const int id = DadiKeywordId(modInAtten8x, text.c_str());
    if (id == 0) DadiError("Unknown modifier");
    return id;
}

// Pass 1: one element per description; constants defined.
void DadiParseDescriptions(InstrHandle& file) {
    const char* key = nullptr;
    const char* value = nullptr;
    file.Seek(InstrStartOfFile);
    InstrType type = file.NextItem(key, value);
    if (!IsKey(key, "CorvaneConfiguration") ||
        (type != InstrItemRecord && type != InstrItemSection)) {
        if (type != InstrItemRecord) DadiError("Unknown format");
        DadiDefineConstantText(key, value);
    }
    while ((type = file.NextItem(key, value)) != InstrEndOfFile) {
        if (IsKey(key, "Comment")) continue;
        if (type == InstrItemRecord) {
            DadiDefineConstantText(key, value);
            continue;
        }
        if (type != InstrItemSection) DadiError("Description expected");
        const std::string name = value != nullptr ? value : "";
        const int modifier = ParseModifier(key);
        const char* blank = std::strchr(key, ' ');
        const std::string kindWord = blank != nullptr ? std::string(key, blank) : std::string(key);
        const int kind = DadiKeywordId(kwCorvaneConfiguration, kindWord.c_str());
        int soft = 0;
        if (file.Seek(InstrDown)) {
            const char* softText = nullptr;
            if (file.FirstStr("Soft", softText)) soft = DadiKeywordId(kDadiFirstSoft, softText);
            file.Seek(InstrUp);
        }
        DadiCreateDescription(name.empty() ? nullptr : name.c_str(), kind, soft, modifier);
    }
}

// Pass 2: the k-th description feeds its items to the k-th element of the load list.
void DadiParseItems(InstrHandle& file, std::size_t& cursor) {
    const char* key = nullptr;
    const char* value = nullptr;
    if (!file.Seek(InstrStartOfFile)) DadiError("Seek");
    InstrType type = file.NextItem(key, value);
    if (!IsKey(key, "CorvaneConfiguration") && type != InstrItemRecord) DadiError("Unknown format");
    while ((type = file.NextItem(key, value)) != InstrEndOfFile) {
        if (IsKey(key, "Comment") || type == InstrItemRecord) continue;
        if (type != InstrItemSection) DadiError("Description expected");
        auto& list = *dadi_mgr.loadList;
        if (cursor >= list.size()) sys_abort("DadiParseItems: more descriptions than elements");
        DadiElt* element = list[cursor++];
        file.Seek(InstrDown);
        element->ParseDescription(file);
        file.Seek(InstrUp);
    }
}

// Step 8: a soft sensitivity for every IO element of the class.
void MakeSensitivities(int cls) {
    auto& list = *dadi_mgr.loadList;
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        DadiElt* e = list[i];
        if (e->Kind() < kindInput || e->Kind() > kindMultiplier || !e->HasClass(cls)) continue;
        auto* io = dynamic_cast<DadiIO*>(e);
        if (io == nullptr) continue;
        auto* sens = dadi_mgr.Adopt(std::make_unique<DadiSoftSens>());
        sens->SetClass(cls);
        sens->SetName(io->DisplayName());
        sens->SetKind(kindSoftSensitivity);
        sens->SetState(io->State());
        io->SetSoftSens(sens);
        list.push_back(sens);
    }
}

void LoadSteps() {
    // 3. one handle per word of the file list
    {
        const std::string& list = *dadi_mgr.fileList;
        std::size_t i = 0;
        while (i < list.size()) {
            while (i < list.size() && std::isspace(static_cast<unsigned char>(list[i]))) ++i;
            const std::size_t start = i;
            while (i < list.size() && !std::isspace(static_cast<unsigned char>(list[i]))) ++i;
            if (i == start) break;
            // The whole word is taken, however long; a name the file-name layer refuses fails
            // to read below.
            std::string reportName;
            dadi_mgr.openFiles.push_back(OpenWord(list.substr(start, i - start), reportName));
            fileNames.emplace_back(dadi_mgr.openFiles.back().get(), std::move(reportName));
        }
    }
    // 4. pass 1
    for (auto& file : dadi_mgr.openFiles) {
        dadi_mgr.currentFile = file.get();
        file->SetHeader(nullptr);
        if (!file->Read(IHReadMustExist))
            DadiError("%s", file->ErrorText() ? file->ErrorText() : kInstrBadFile);
        DadiParseDescriptions(*file);
    }
    // 5. pass 2
    std::size_t cursor = 0;
    for (auto& file : dadi_mgr.openFiles) {
        dadi_mgr.currentFile = file.get();
        DadiParseItems(*file, cursor);
    }
    dadi_mgr.currentFile = nullptr;

    auto& list = *dadi_mgr.loadList;
    // 6. the default group comes first
    DadiGroup* first = list.empty() ? nullptr : dynamic_cast<DadiGroup*>(list.front());
    if (first == nullptr || first->Kind() != kindGroup || first->Soft() != softDefaultGroup)
        DadiError("Bad default group");
    dadi_mgr.defaultGroup = first;

    // 7. the required groups, once each
    dadi_mgr.requiredGroups = std::make_unique<std::array<DadiGroup*, 8>>();
    dadi_mgr.requiredGroups->fill(nullptr);
    auto& required = *dadi_mgr.requiredGroups;
    for (DadiElt* e : list) {
        if (e->Kind() != kindGroup) continue;
        const int soft = e->Soft();
        if (soft < softDefaultGroup || soft > softSweepInterGroup)
            continue;  // not a required group
        auto* group = dynamic_cast<DadiGroup*>(e);
        if (group == nullptr) continue;
        if (required[soft - softDefaultGroup] != nullptr)
            DadiError("Repeat group: %s", OrNull(e->Name()));
        required[soft - softDefaultGroup] = group;
    }
    for (int id = softDefaultGroup; id <= softSweepInterGroup; ++id)
        if (required[id - softDefaultGroup] == nullptr)
            DadiError("Missing group: %s", DadiKeywordName(id));

    // 8. sensitivities: RealSens first, then MicroSens (whose link wins)
    MakeSensitivities(classRealSens);
    MakeSensitivities(classMicroSens);

    // 9. resolution
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->ResolveOnce();

    // 10. member collection
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->Kind() == kindGroup)
            if (auto* group = dynamic_cast<DadiGroup*>(list[i])) group->CollectMembers();

    // 11. the load list goes; the elements stay (the manager owns them)
    dadi_mgr.loadList.reset();

    // 12. the serial table
    dadi_mgr.serialTable.assign(
        static_cast<std::size_t>(dadi_mgr.LastSerial() - kDadiFirstSerial + 1), nullptr);
    {
        DadiIter all;
        for (DadiElt* e = all.Current(); e != nullptr; e = all.Next()) {
            const int index = e->SerialNo() - kDadiFirstSerial;
            if (index >= 0 && index < static_cast<int>(dadi_mgr.serialTable.size()))
                dadi_mgr.serialTable[static_cast<std::size_t>(index)] = e;
        }
    }

    // 13. binding
    {
        DadiIter all;
        for (DadiElt* e = all.Current(); e != nullptr; e = all.Next()) e->Bind();
    }

    // 14. list orders
    {
        DadiGroupIter groups;
        for (DadiElt* e = groups.Current(); e != nullptr; e = groups.Next())
            static_cast<DadiGroup*>(e)->BuildListOrder();
    }

    // 15. the first mode update
    DadiUpdateModes();
}

// The soft id under which the group's soft table holds e; 0 when none.
int SoftIdOf(DadiGroup* group, DadiElt* e) {
    for (int id = kDadiFirstSoft; id <= kDadiLastSoft; ++id)
        if (group->SoftEntry(id) == e) return id;
    return 0;
}

bool IsOwnMember(DadiGroup* group, DadiElt* e) {
    for (const DadiMember& m : group->Members())
        if (m.elt == e) return true;
    return false;
}

// The element's short form with alignment, then the id and its keyword from column 48.
void DumpLine(std::string& text, const char* prefix, DadiElt* e, int id) {
    const std::size_t start = text.size();
    text += prefix;
    e->ShortForm(text, true);
    if (id != 0) {
        while (text.size() - start < 48) text += ' ';
        DadiAppendf(text, "%*d %s", 3, id, OrNull(DadiKeywordName(id)));
    }
    text += '\n';
}

void DumpGroup(std::string& text, DadiGroup* group) {
    text += '*';
    group->ShortForm(text);
    text += "************************************************************\n";
    for (const DadiMember& m : group->Members()) {
        DumpLine(text, "H", m.elt, SoftIdOf(group, m.elt));
        if (!m.elt->HasCounterparts()) continue;
        for (int id = softDefaultGroup; id <= softSweepInterGroup; ++id)
            if (DadiElt* c = m.elt->StoredCounterpart(id)) DumpLine(text, "C", c, id);
    }
    text += '\n';
    for (int id = kDadiFirstSoft; id <= kDadiLastSoft; ++id) {
        DadiElt* entry = group->SoftEntry(id);
        if (entry != nullptr && !IsOwnMember(group, entry)) DumpLine(text, "S", entry, id);
    }
    text += '\n';
    if (group->HasListOrder()) {
        text += "Mode lists: ";
        for (DadiList* list : group->ListOrder()) {
            list->ShortForm(text);
            text += ' ';
        }
        text += '\n';
    }
    for (const DadiMember& m : group->Members()) m.elt->Dump(text);
}

}  // namespace

void SetActiveDadiFiles(const char* list) { activeList = list ? list : ""; }

const char* ActiveDadiFiles() { return activeList.c_str(); }

const char* DadiCurrentFileName() {
    const InstrHandle* file = dadi_mgr.currentFile;
    if (file == nullptr) return nullptr;
    for (const auto& [handle, name] : fileNames)
        if (handle == file) return name.c_str();
    return file->File().FullPath();
}

void DadiLoad() {
    TraceServiceCall("DadiLoad");
    static const int builtins = DadiBuiltinFileCount();  // links the built-in files in
    (void)builtins;

    dadi_mgr.Reset();
    dadi_mgr.fileList = activeList;
    dadi_mgr.loadList = std::make_unique<std::vector<DadiElt*>>();
    dadi_mgr.errorText.reset();
    fileNames.clear();
    // Nothing reads the files once the load has ended, however it ends (a broken invariant
    // passes through).
    struct CloseFiles {
        ~CloseFiles() {
            dadi_mgr.currentFile = nullptr;
            dadi_mgr.openFiles.clear();
            fileNames.clear();
        }
    } closeFiles;
    try {
        LoadSteps();
    } catch (const GrokError&) {
        // The error text holds the message; the partial configuration stays until the next
        // Reset, and mode updates refuse to run meanwhile.
        Debug("DadiLoad: %s\n", OrNull(dadi_mgr.ErrorText()));
    }
}

DadiElt* DadiCreateDescription(const char* name, int kind, int soft, int modifier) {
    if (!dadi_mgr.loadList) sys_abort("DadiCreateDescription: no configuration is being loaded");
    if (name != nullptr) {
        for (DadiElt* e : *dadi_mgr.loadList)
            if (e->Name() != nullptr && std::strcmp(e->Name(), name) == 0)
                DadiError("Repeated description: %s", name);
    }
    DadiElt* e = DadiNewElement(name, kind, soft, modifier);
    if (e == nullptr) DadiError("Unknown description type: %s", OrNull(name));
    e->SetKind(kind);
    e->SetName(name);
    dadi_mgr.loadList->push_back(e);
    return e;
}

DadiElt* DadiNewElement(const char* name, int kind, int soft, int modifier) {
    if (name != nullptr) {
        for (const char* p = name; *p; ++p)
            if (!std::isalnum(static_cast<unsigned char>(*p)))
                DadiError("Only alphanumeric characters allowed");
    }
    switch (kind) {
    case kindGroup: return DadiNewGroup(name, kind, soft, modifier);
    case kindList: return DadiNewList(name, kind, soft, modifier);
    case kindMode: return DadiNewMode(name, kind, soft, modifier);
    case kindInput:
    case kindOutput:
    case kindOffset:
    case kindMultiplier: return DadiIoFactory(name, kind, soft, modifier);
    case kindSPMFeedback: return DadiNewSPMFeedback(name, kind, soft, modifier);
    case kindSoftSensitivity: return DadiNewSoftSens(name, kind, soft, modifier);
    default: return nullptr;
    }
}

void DadiDumpText(std::string& text) {
    if (dadi_mgr.fileList) DadiAppendf(text, "%*s: %s\n", 16, "Files", dadi_mgr.fileList->c_str());
    DadiAppendf(text, "%*s: ", 16, "Flag");
    for (int id = flagAutoSelect; id <= flagLinkToTndFbLimit; ++id)
        if (dadi_mgr.HasFlag(id)) DadiAppendf(text, "%s ", DadiKeywordName(id));
    text += '\n';
    if (dadi_mgr.engage != 0)
        DadiAppendf(text, "%*s: %s\n", 16, "Engage", OrNull(DadiEngageName(dadi_mgr.engage)));
    for (const auto& [name, value] : dadi_mgr.constants) {
        if (std::floor(value) == value && std::fabs(value) <= std::numeric_limits<int>::max())
            DadiAppendf(text, "%*s= %d\n", 16, name.c_str(), static_cast<int>(value));
        else
            DadiAppendf(text, "%*s= %f\n", 16, name.c_str(), value);
    }
    if (dadi_mgr.defaultGroup == nullptr) return;
    DadiGroupIter groups;
    for (DadiElt* e = groups.Current(); e != nullptr; e = groups.Next())
        DumpGroup(text, static_cast<DadiGroup*>(e));
}

void DadiDump() {
    std::string text;
    DadiDumpText(text);
    // dadi.tab is a text file: its lines end in CR LF like the program's other text files.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    FileName name(DriveCurrentDir(CurrentDrive()));
    name.Set("dadi.tab");
    const FilePart parts[] = {{out.data(), 0, static_cast<std::uint32_t>(out.size())},
                              {nullptr, 0, 0}};
    if (!name.IsValid() || !SafeWriteFile(name.FullPath(), parts, 0))
        Debug("DadiDump: cannot write %s\n", name.IsValid() ? name.FullPath() : "dadi.tab");
}

bool DadiLoadClean() { return !dadi_mgr.HasError(); }
