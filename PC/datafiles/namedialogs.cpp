#include "PC/datafiles/namedialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"

namespace {

constexpr char kInvalidDestination[] = "Invalid destination name, try again?";
constexpr char kInvalidSource[] = "Invalid source name, try again?";
constexpr char kCaptureDirectory[] = "Cannot import to cature directory, try again?";
constexpr char kOntoItself[] = "Cannot copy onto itself, try again?";
constexpr char kNoSource[] = "Source file does not exist, try again?";

}  // namespace

FileName JoinName(const char* dir, const char* file) {
    if (dir == nullptr || file == nullptr || *file == '\0') return FileName();
    const DirName directory(dir);
    if (!directory.IsValid()) return FileName();
    return FileName(directory, FileBase(file));
}

namespace {

bool FullPath(const FileName& name) { return name.IsValid() && !name.File().IsEmpty(); }

bool InCaptureDirectory(const FileName& name) {
    const char* dir = name.Dir().Str();
    return dir[0] == '!' && dir[1] == ':';
}

// Copies a text into a field buffer, cut at the field's length.
void FieldCopy(char* field, const char* text) {
    const std::size_t n = std::min(std::strlen(text), std::size_t{OfflineDialog::kFieldChars});
    std::memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

void SplitName(const FileName& name, char* dir, char* file) {
    FieldCopy(dir, name.Dir().Str());
    const char* path = name.FullPath();
    const char* slash = std::strrchr(path, '\\');
    const char* colon = std::strrchr(path, ':');
    const char* base = slash != nullptr ? slash + 1 : colon != nullptr ? colon + 1 : path;
    FieldCopy(file, name.IsDirOnly() ? "" : base);
}

DestinationVerdict AskAboutDestination(const char* title, const FileName& destination,
                                       const FileName& current) {
    if (const char* refusal = DestinationRefusal(destination, current))
        return AskYesNo(title, "%s", refusal) ? DestinationVerdict::KeepOpen
                                              : DestinationVerdict::GiveUp;
    if (FileNameExists(destination) &&
        !AskYesNo(title, "%s exists, overwrite?", destination.FullPath()))
        return DestinationVerdict::KeepOpen;
    return DestinationVerdict::Accept;
}

void ForceExtension(char* text, std::size_t size, const char* extension) {
    if (text == nullptr || size == 0 || extension == nullptr) return;
    char* dot = std::strchr(text, '.');
    if (dot != nullptr && strcasecmp(dot + 1, extension) == 0) return;
    const std::size_t stem =
        dot != nullptr ? static_cast<std::size_t>(dot - text) : std::strlen(text);
    if (stem >= size) return;
    std::snprintf(text + stem, size - stem, ".%s", extension);
}

const char* DestinationRefusal(const FileName& destination, const FileName& current) {
    if (!FullPath(destination)) return kInvalidDestination;
    if (FullPath(current) && std::strcmp(destination.FullPath(), current.FullPath()) == 0)
        return kOntoItself;
    return nullptr;
}

const char* ImportRefusal(const FileName& source, const FileName& destination) {
    if (!FullPath(source)) return kInvalidSource;
    if (!FullPath(destination)) return kInvalidDestination;
    if (InCaptureDirectory(destination)) return kCaptureDirectory;
    if (std::strcmp(source.FullPath(), destination.FullPath()) == 0) return kOntoItself;
    if (!FileNameExists(source)) return kNoSource;
    return nullptr;
}

// ---- DestinationDialog --------------------------------------------------------------------------

DestinationDialog::DestinationDialog(FileName& destination, const char* title,
                                     const char* extension)
    : OfflineDialog(title, true, false, 0), destination_(destination), extension_(extension) {}

void DestinationDialog::Accept() {
    char* dir = Field(0);
    char* file = Field(1);
    if (file != nullptr && extension_ != nullptr) ForceExtension(file, kFieldChars + 1, extension_);
    const FileName name = JoinName(dir, file);
    switch (AskAboutDestination(GetTitle(), name, FileMgr::CurrentFile().GetFileName())) {
    case DestinationVerdict::KeepOpen: return;
    case DestinationVerdict::GiveUp: Finish(false); return;
    case DestinationVerdict::Accept: break;
    }
    destination_ = name;
    Finish(true);
}

// ---- ImportDialog -------------------------------------------------------------------------------

ImportDialog::ImportDialog(FileName& source, FileName& destination, const char* title)
    : OfflineDialog(title, true, false, 0), source_(source), destination_(destination) {}

void ImportDialog::Accept() {
    const FileName source = JoinName(Field(0), Field(1));
    const FileName destination = JoinName(Field(2), Field(3));
    if (const char* refusal = ImportRefusal(source, destination)) {
        if (!AskYesNo(GetTitle(), "%s", refusal)) Finish(false);
        return;
    }
    if (FileNameExists(destination) &&
        !AskYesNo(GetTitle(), "%s exists, overwrite?", destination.FullPath()))
        return;
    source_ = source;
    destination_ = destination;
    Finish(true);
}

// ---- The callers' forms -------------------------------------------------------------------------

bool ShowDestinationDialog(FileName& destination, const char* title, const char* extension) {
    char dir[OfflineDialog::kFieldChars + 1];
    char file[OfflineDialog::kFieldChars + 1];
    SplitName(destination, dir, file);
    auto* dialog = new (ToolkitHeap()) DestinationDialog(destination, title, extension);
    dialog->AddTextField("Destination &Directory:", dir);
    dialog->AddTextField("Destination &File:", file);
    return dialog->Run();
}

bool ShowImportDialog(FileName& source, FileName& destination, const char* title) {
    char sourceDir[OfflineDialog::kFieldChars + 1];
    char sourceFile[OfflineDialog::kFieldChars + 1];
    char destinationDir[OfflineDialog::kFieldChars + 1];
    char destinationFile[OfflineDialog::kFieldChars + 1];
    SplitName(source, sourceDir, sourceFile);
    SplitName(destination, destinationDir, destinationFile);
    auto* dialog = new (ToolkitHeap()) ImportDialog(source, destination, title);
    dialog->AddTextField("Source Dos &Directory:", sourceDir);
    dialog->AddTextField("Source &File:", sourceFile);
    dialog->AddTextField("Destination Dos &Directory:", destinationDir);
    dialog->AddTextField("Destination &File:", destinationFile);
    return dialog->Run();
}
