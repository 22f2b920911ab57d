#include "PC/graphics/coloredit/colorbareditor.h"

#include "PC/toolkit/messages.h"
#include "System/servicetrace.h"

int ColorBarEditor::Open() {
    TraceServiceCall("ColorBarEditor::Open");
    ServiceNoteOnce("ColorBarEditor::Open", "ColorBarEditor::Open: not built yet\n");
    SayError("The colour table editor is not available yet");
    return 0;
}
