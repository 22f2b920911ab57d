// Context help: help files (".hlp" instruction files headed "Corvane Help") in the help
// directory, searched for a topic and shown as a page of text paragraphs and pictures in a
// modeless help window. One global object does the work; `activeHelp` is null while help is not
// available (no help directory), and then no Help button is made and help requests are ignored.
//
// A help file is outside input: files larger than kHelpFileMax are skipped unread, an alias is
// followed once (an alias naming another alias finds nothing), and a picture must lie inside the
// help picture directory.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "System/filename.h"

class Dialog;
class InstrHandle;
class LayoutItem;
class ToolButton;

// Help files larger than this are skipped: no real page file comes near it.
constexpr std::uintmax_t kHelpFileMax = 1u << 20;

// A topic as it is looked up: without its '&' characters and only up to the first tab, so that
// a menu entry's text ("&Print\tCtrl+P") finds the page "Print".
std::string HelpTopicName(const char* topic);

// Wraps a paragraph: at every blank, the line up to that blank is measured; narrower than
// `wrapWidth` the blank stays, otherwise it becomes a line feed. A line may therefore run one
// word past the width; a paragraph without blanks stays one line.
std::string WrapHelpText(std::string text, int wrapWidth,
                         const std::function<int(const std::string&)>& width);

// The file of a "Bmp" value: a relative path inside `pictureDir`. Drives, rooted paths and "."
// or ".." components are refused (false).
bool HelpPicturePath(const DirName& pictureDir, const char* value, FileName& out);

// One topic's page as read from a help file.
struct HelpPage {
    struct Item {
        bool picture = false;
        std::string value;  // the paragraph, or the picture's full path
    };
    std::string title;
    std::vector<Item> items;
    int refusedPictures = 0;  // "Bmp" values outside the picture directory
};

// Finds a topic in a help file that was read: a top-level record named like the topic names the
// section to use instead (once); then the first top-level section of that name is the page.
bool FindHelpTopic(InstrHandle& file, const std::string& topic, std::string* section = nullptr);
// Reads the page from the section the handle stands in.
void ReadHelpPage(InstrHandle& file, const DirName& pictureDir, HelpPage& page);

class HelpSystem {
public:
    HelpSystem();
    ~HelpSystem();
    HelpSystem(const HelpSystem&) = delete;
    HelpSystem& operator=(const HelpSystem&) = delete;

    // Help becomes available when the help directory exists. The directories are the system
    // parameters "Help path" and "Help bmp path" on top of the current directory of the
    // current drive; the second form takes them given.
    bool Enable();
    bool Enable(const DirName& helpDir, const DirName& pictureDir);
    // Back to no help (the window closed, the last file forgotten).
    void Disable();

    // Shows a topic's page; false (with the error beep and the window closed) when no help file
    // holds it or the topic is null.
    bool ShowHelp(const char* topic);

    // The operator asked for help at a screen position (msgOnlineHelp): the window there names its
    // topic, which is shown.
    bool OnHelpRequest(int x, int y);
    // The way a position's topic is asked for; by default the stand-in that asks nobody.
    void SetTopicQuery(std::function<const char*(int x, int y)> query) {
        topicQuery_ = std::move(query);
    }

    // The Help button's action: the general page, then help mode.
    bool StartHelpMode();

    void CloseWindow();
    Dialog* Window() const { return window_; }
    const HelpPage& Page() const { return page_; }
    const std::string& LastFile() const { return lastFile_; }
    const DirName& HelpDir() const { return helpDir_; }
    // Help files opened by the last ShowHelp.
    int FilesSearched() const { return filesSearched_; }

private:
    bool SearchFile(const std::string& fileName, const std::string& topic);
    void BuildWindow();
    void WindowClosed();

    DirName helpDir_;
    DirName pictureDir_;
    std::string lastFile_;  // the file part of the file that held the last topic
    HelpPage page_;
    Dialog* window_ = nullptr;
    int filesSearched_ = 0;
    std::function<const char*(int, int)> topicQuery_;

    friend class HelpWindowClosed;
};

// The one help object, and the pointer the system reaches help through (null: no help).
extern HelpSystem helpSystem;
extern HelpSystem* activeHelp;

// The bar's Help button (a tool button "Help" whose action shows the general page and starts
// help mode; `item` is its own layout item, null for its natural size) and the 8-pixel gap that
// goes before it; both null while help is not available.
ToolButton* AddHelpButton(LayoutItem* item);
LayoutItem* HelpButtonLayout();

// The built-in help file, written into a new instrument's help directory (made when missing).
bool InstallBuiltinHelp(const DirName& helpDir);
// The help directory the system parameters name.
DirName HelpDirectory();

// For automation plug-ins: the help directory as a full path (one static buffer).
extern "C" const char* GetHelpPath();
