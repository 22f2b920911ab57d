// Shared pieces of the text-window and splitter tests: the headless toolkit of the control tests
// (recording display with 8-pixel characters, text height 16, one line 20 pixels high), a
// dialog in front, text windows sized in characters and lines, and readers of what the lines
// show.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/toolkit/controls/tests/controlstest.h"
#include "PC/toolkit/text/splitter.h"
#include "PC/toolkit/text/textwindow.h"

namespace ttk {

using namespace ctk;

// Key codes the text window maps.
constexpr int kUp = 0x4800;
constexpr int kDown = 0x5000;
constexpr int kPgUp = 0x4900;
constexpr int kPgDn = 0x5100;
constexpr int kTab = 0x0F09;
constexpr int kCtrlHome = 0x7700;
constexpr int kCtrlEnd = 0x7500;

constexpr int kLineHeight = 20;  // text height 16 and 2 + 2 pixels of spacing

// The pixel width of a text window whose lines take `columns` characters before they wrap: the
// wrap width is the width less 10, and a line ends before the sum 1 + 8n reaches it.
constexpr int WidthFor(int columns) { return 8 * columns + 12; }

class TextTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dialog = Show(new TestWindow(Region{100, 100, 539, 419}));
    }

    // A text window in the dialog's top-left corner, shown and current.
    template <class T = UI_TEXT>
    T* Put(T* text) {
        text->woStatus |= OS_CONVERTED;
        dialog->AddObject(text);
        dialog->AddObject(text);
        Queued();
        display.Clear();
        return text;
    }
    UI_TEXT* Make(const char* text, int columns, int lines, int maxLength = -1, std::uint16_t nodeFlags = 0,
                  std::uint16_t objectFlags = 0) {
        return Put(new UI_TEXT(0, 0, WidthFor(columns), lines * kLineHeight, text, maxLength, nodeFlags,
                               objectFlags));
    }

    // What each line child shows ("~" for a line below the end of the text).
    static std::vector<std::string> Shown(const UI_TEXT* t) {
        std::vector<std::string> out;
        for (int i = 0; i < t->LineCount(); ++i) {
            const UI_STRING* line = t->Line(i);
            const bool beyond = (line->woFlags & OF_DISABLED) && !(t->woFlags & OF_DISABLED);
            out.push_back(beyond ? std::string("~") : std::string(line->text, static_cast<std::size_t>(line->length)));
        }
        return out;
    }
    // The index of the current line child (-1 when none).
    static int CurrentIndex(const UI_TEXT* t) {
        for (int i = 0; i < t->LineCount(); ++i)
            if (t->Line(i) == t->CurrentLine()) return i;
        return -1;
    }
    static std::string MarkedText(const UI_TEXT* t) {
        if (!t->HasMark()) return "<none>";
        return std::string(t->Text() + t->MarkBegin(), static_cast<std::size_t>(t->MarkEnd() - t->MarkBegin()));
    }

    int Send(UI_TEXT* t, int code) { return t->Event(UI_EVENT(code, 0)); }
    // A pointer event on line child `line`, at character column `column` of what it shows.
    UI_EVENT At(const UI_TEXT* t, int rawCode, int line, int column) {
        const UI_STRING* l = t->Line(line);
        return Pointer(rawCode, l->textArea.left + 8 * column + 1, l->screenRegion.top + 5);
    }
    // Hands every queued event to the window manager, as the gui's loop would.
    void Pump() {
        UI_EVENT e;
        for (int guard = 0; guard < 100 && events.Get(e, Q_NO_WAIT | Q_NO_POLL) == 0; ++guard) Dispatch(e);
    }
    void Type(const char* keys) {
        for (const char* p = keys; *p; ++p) Dispatch(Char(*p));
    }

    TestWindow* dialog = nullptr;
};

}  // namespace ttk
