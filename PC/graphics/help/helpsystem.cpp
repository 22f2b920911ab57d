#include "PC/graphics/help/helpsystem.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "PC/graphics/bars/bars.h"
#include "PC/graphics/bitmaps/bitmaps.h"
#include "PC/params/instrfile.h"
#include "PC/params/instrhandle.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/core/uiregion.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/text/textwindow.h"
#include "PC/toolkit/window/optionwords.h"
#include "System/action.h"
#include "System/binfile.h"
#include "System/debug.h"
#include "System/safefile.h"
#include "System/sysutil.h"
#include "resources/helpresources.h"

namespace fs = std::filesystem;

HelpSystem helpSystem;
HelpSystem* activeHelp = nullptr;

std::string HelpTopicName(const char* topic) {
    std::string name;
    for (const char* p = topic; *p != 0 && *p != '\t'; ++p)
        if (*p != '&') name.push_back(*p);
    return name;
}

std::string WrapHelpText(std::string text, int wrapWidth,
                         const std::function<int(const std::string&)>& width) {
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lineStart = i + 1;
        } else if (text[i] == ' ' && width(text.substr(lineStart, i - lineStart)) >= wrapWidth) {
            text[i] = '\n';
            lineStart = i + 1;
        }
    }
    return text;
}

bool HelpPicturePath(const DirName& pictureDir, const char* value, FileName& out) {
    if (!pictureDir.IsValid() || value == nullptr || *value == 0) return false;
    if (std::strchr(value, ':') != nullptr || value[0] == '\\' || value[0] == '/') return false;
    std::string relative;
    const char* p = value;
    while (*p != 0) {
        const char* end = p + std::strcspn(p, "\\/");
        const std::string part(p, end);
        if (part.empty() || part == "." || part == "..") return false;
        if (!relative.empty()) relative.push_back('\\');
        relative += part;
        p = *end != 0 ? end + 1 : end;
    }
    std::string full = pictureDir.Str();
    if (full.back() != '\\') full.push_back('\\');
    full += relative;
    FileName file(full.c_str());
    if (!file.IsValid() || !file.Dir().IsInside(pictureDir)) return false;
    out = file;
    return true;
}

bool FindHelpTopic(InstrHandle& file, const std::string& topic, std::string* section) {
    std::string name = topic;
    file.Seek(InstrStartOfFile);
    if (file.FirstRecord(name.c_str())) {
        const char* key = nullptr;
        const char* value = nullptr;
        file.Item(key, value);
        // Followed once: the alias's value names a section, never another alias.
        name = value != nullptr ? value : "";
        file.Seek(InstrStartOfFile);
    }
    if (name.empty() || !file.FirstSection(name.c_str())) return false;
    if (!file.Seek(InstrDown)) return false;
    if (section) *section = name;
    return true;
}

void ReadHelpPage(InstrHandle& file, const DirName& pictureDir, HelpPage& page) {
    page = HelpPage{};
    const char* key = nullptr;
    const char* value = nullptr;
    InstrHandle titles(file);
    if (titles.FirstRecord("Title")) {
        titles.Item(key, value);
        page.title = value ? value : "";
    }
    file.Seek(InstrStartOfSection);
    for (InstrType kind = file.NextItem(key, value);
         kind == InstrItemRecord || kind == InstrItemSection; kind = file.NextItem(key, value)) {
        if (kind != InstrItemRecord) continue;
        if (std::strcmp(key, "Text") == 0) {
            page.items.push_back({false, value});
        } else if (std::strcmp(key, "Bmp") == 0) {
            FileName picture;
            if (HelpPicturePath(pictureDir, value, picture)) {
                page.items.push_back({true, picture.FullPath()});
            } else {
                ++page.refusedPictures;
                Debug(dtHelp, "Help: picture %s is not inside %s; not shown\n", value,
                      pictureDir.Str());
            }
        }
    }
}

namespace {

DirName FromCurrentDir(parm_text* path) {
    DirName dir = driveTable.CurrentDir();
    dir.Set(path ? path->GetText() : "help");
    return dir;
}

}  // namespace

DirName HelpDirectory() {
    if (Psystem == nullptr) return DirName();
    return FromCurrentDir(Psystem->help_path());
}

// The help window's close action: the object forgets the window.
class HelpWindowClosed : public Action {
public:
    explicit HelpWindowClosed(HelpSystem& help) : help_(help) {}
    void Do(const std::byte*, ActionValue&) override { help_.WindowClosed(); }

private:
    HelpSystem& help_;
};

HelpSystem::HelpSystem()
    : topicQuery_([](int x, int y) -> const char* {
          Debug(dtHelp, "Help: no window answers for its topic at (%d, %d) yet\n", x, y);
          return nullptr;
      }) {}

HelpSystem::~HelpSystem() = default;

bool HelpSystem::Enable() {
    if (Psystem == nullptr) return false;
    return Enable(FromCurrentDir(Psystem->help_path()), FromCurrentDir(Psystem->help_bmp_path()));
}

bool HelpSystem::Enable(const DirName& helpDir, const DirName& pictureDir) {
    helpDir_ = helpDir;
    pictureDir_ = pictureDir;
    std::error_code ec;
    const bool exists = helpDir.IsValid() && fs::is_directory(helpDir.HostPath(), ec);
    activeHelp = exists ? this : nullptr;
    if (!exists)
        Debug(dtHelp, "Help: no help directory %s; help is not available\n", helpDir.Str());
    return exists;
}

void HelpSystem::Disable() {
    CloseWindow();
    activeHelp = nullptr;
    lastFile_.clear();
}

bool HelpSystem::SearchFile(const std::string& fileName, const std::string& topic) {
    const FileName name(helpDir_, FileBase(fileName.c_str()));
    Debug(dtHelp, "SearchFile: %s\n", name.FullPath());
    ++filesSearched_;
    std::error_code ec;
    const auto size = fs::file_size(name.HostPath(), ec);
    if (!name.IsValid() || ec || size > kHelpFileMax) return false;
    InstrHandle file(name);
    file.SetHeader(kInstrHelpHeader);
    if (!file.Read(IHReadMustExist) || file.Error()) return false;
    if (!FindHelpTopic(file, topic)) return false;
    ReadHelpPage(file, pictureDir_, page_);
    lastFile_ = fileName;
    return true;
}

bool HelpSystem::ShowHelp(const char* topic) {
    filesSearched_ = 0;
    if (topic == nullptr) {
        CloseWindow();
        Beep880();
        return false;
    }
    const std::string name = HelpTopicName(topic);
    Debug(dtHelp, "ShowHelp: %s\n", name.c_str());
    const std::string dir = helpDir_.HostPath();
    std::error_code ec;
    bool found = false;
    if (!lastFile_.empty() && !dir.empty()) found = SearchFile(lastFile_, name);
    if (!found && !dir.empty()) {
        for (fs::directory_iterator it(dir, ec), end; !found && !ec && it != end;
             it.increment(ec)) {
            const fs::path& path = it->path();
            std::string ext = path.extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (ext != ".hlp" || path.filename().string() == lastFile_) continue;
            found = SearchFile(path.filename().string(), name);
        }
    }
    if (!found) {
        CloseWindow();
        Beep880();
        return false;
    }
    BuildWindow();
    return true;
}

void HelpSystem::CloseWindow() {
    if (window_ == nullptr) return;
    Dialog* window = window_;
    window_ = nullptr;
    // The window manager frees a window it takes down; one never put up is ours to free.
    if (guiObject && guiObject->IsShown(window)) {
        guiObject->TakeDown(window);
    } else {
        delete window;
    }
}

// The operator closed the window: the window manager frees it.
void HelpSystem::WindowClosed() { window_ = nullptr; }

void HelpSystem::BuildWindow() {
    CloseWindow();
    auto* dialog = new (ToolkitHeap()) Dialog(page_.title.c_str(), DF_MODELESS | DF_400000);
    const int wrapWidth = displayObject ? displayObject->width / 2 : 0;
    for (const HelpPage::Item& item : page_.items) {
        if (item.picture) {
            Debug(dtHelp, "Help: picture %s is not shown yet (no picture control)\n",
                  item.value.c_str());
            continue;
        }
        std::string text = item.value;
        if (displayObject) {
            text = WrapHelpText(std::move(text), wrapWidth, [](const std::string& line) {
                return displayObject->TextWidth(line.c_str(), 0, 0);
            });
        }
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        dialog->Add(new (ToolkitHeap())
                        TextEdit(-1, lines, text.c_str(), -1, TEO_VIEW_ONLY | TEO_NO_WRAP, 0));
    }
    dialog->AddCloseAction(new (ToolkitHeap()) HelpWindowClosed(*this));
    window_ = dialog;
    if (guiObject) guiObject->PutUp(dialog);
}

bool HelpSystem::OnHelpRequest(int x, int y) {
    if (activeHelp != this) return false;
    return ShowHelp(topicQuery_(x, y));
}

bool HelpSystem::StartHelpMode() {
    const bool shown = ShowHelp("Help");
    Debug(dtHelp, "Help: help mode (pointer hook, image device help state) is not built yet\n");
    return shown;
}

namespace {

// The Help button's action, run in a fiber of its own like every bar command.
int HelpModeCommand() { return activeHelp != nullptr && activeHelp->StartHelpMode() ? 1 : 0; }

}  // namespace

ToolButton* AddHelpButton(LayoutItem* item) {
    if (activeHelp == nullptr) return nullptr;
    Action* action =
        new (ToolkitHeap()) FnAction(FnRef(&HelpModeCommand), 1, ActionArgs::List(acInt));
    return new (ToolkitHeap()) ToolButton(item, "Help", ToolButtonImages("Help"), action, -1);
}

LayoutItem* HelpButtonLayout() {
    if (activeHelp == nullptr) return nullptr;
    return new (ToolkitHeap()) BarLayout(BarLayout::kGap);
}

bool InstallBuiltinHelp(const DirName& helpDir) {
    const std::string host = helpDir.HostPath();
    std::error_code ec;
    if (host.empty() || (!fs::is_directory(host, ec) && !fs::create_directories(host, ec))) {
        Debug(dtHelp, "Could not make the help directory %s\n", helpDir.Str());
        return false;
    }
    const BuiltinFile* builtin = BuiltinHelpFile();
    const std::string file = (fs::path(host) / "corvane.hlp").string();
    const FilePart parts[] = {{builtin->data, 0, static_cast<std::uint32_t>(builtin->size)},
                              {nullptr, 0, 0}};
    if (!SafeWriteFile(file.c_str(), parts, 0)) {
        Debug(dtHelp, "Could not write the built-in help file to %s\n", file.c_str());
        return false;
    }
    return true;
}

extern "C" __attribute__((visibility("default"))) const char* GetHelpPath() {
    static char buffer[260];
    const DirName dir = HelpDirectory();
    std::snprintf(buffer, sizeof buffer, "%s", dir.IsValid() ? dir.Str() : "");
    return buffer;
}
