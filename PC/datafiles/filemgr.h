// The off-line file manager as the screens and mode switching use it: it starts the off-line
// context, shows its window at the stored place and keeps the open data file.
//
// Its window and the data-file set are not built yet: of the open file it keeps the name.
#pragma once

class FileName;
class UI_WINDOW;
class PullDownItem;

class FileMgr {
public:
    // Starts the off-line context; form 0 is the recipe-teach form, 1 the ordinary one. With no
    // data file open it asks for the context of no file (NOOL) on the main loop's next pass.
    static void Start(int form);
    // The form of the last Start (-1 before the first).
    static int StartForm();
    // Shows the window at the stored place (its "Offline file manager:" panel-state record);
    // a path names the directory or file to show.
    static void Open(const char* path = nullptr);
    // Closes the open data file.
    static void CloseFile();
    // The manager's window, null when none.
    static UI_WINDOW* Window();
    // The open data file (a full path; null or empty: none). CloseFile forgets it.
    static void SetOpenFileName(const char* path);
    static const char* OpenFileName();
    // Shows "Open File:   %s" in the manager's status bar (kept while there is no window) with
    // the file named, or with null the open file.
    static void UpdateStatusBar(const char* fileName);
    static const char* StatusText();

    // The file highlighted in the window's file pane; empty while there is no window.
    static FileName HighlightedFile();
    // Has the window show and highlight the file (nothing while there is no window).
    static void SelectFile(const FileName& name);
    // Tells the window that the file now exists (nothing while there is no window).
    static void NoteNewFile(const FileName& name);
    // When the current file is open and modified, lets the operator save it or drop the changes.
    static void SaveOrRevert();
    // True while the second file of the two-file screens is open.
    static bool SecondFileOpen();
};

// The off-line "&File" pull-down: "&Open..." (not available yet) and "&Browse".
PullDownItem* FilePullDown();
