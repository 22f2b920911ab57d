// The questions an auto run asks before it starts: the "Auto Output File" dialog (the report's
// format, its file name in the result directory, and a note) and the "Auto File Save" naming of
// the data files the program saves.
#pragma once
#include <string>

#include "PC/datafiles/offlinedialog.h"

// The "Auto Output File" form. Its "&Ok" accepts only a report name: a valid file name whose
// extension is "res" (".res" is added to a name without one; an existing report is replaced
// only after a Yes). "&Note" edits the caller's note buffer.
class OutputFileDialog : public OfflineTextDialog {
public:
    OutputFileDialog(const char* title, int* results, char* note, int noteLength);
    void Accept() override;

private:
    int OkPressed();
    int NotePressed();
    int CancelPressed();

    std::string title_;
    char* note_ = nullptr;
    int noteLength_ = 0;
};
