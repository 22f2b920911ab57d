#include "System/sysdebug/devreports.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/fileutil.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/graphics/dialogs/texteditor.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/processman.h"
#include "System/sysutil.h"

namespace {

constexpr std::size_t kReportBytes = 65536;
constexpr std::size_t kWriterBuffer = 1048576;
constexpr std::size_t kWriterChunk = 8192;

std::atomic<bool> testThreadsStop{false};
std::atomic<int> testThreads{0};
// The writer's capture file while a writer runs; the writer owns it and clears this last.
std::atomic<CaptureFile*> testCapture{nullptr};

void ShowReport(const char* title, const std::string& text) {
    if (!guiObject) return;
    guiObject->PutUp(new (guiObject->GuiHeap()) TextViewDialog(title, text.c_str(), 0, 0));
}

void DummyThreadMain() {
    while (!testThreadsStop) std::this_thread::yield();
    --testThreads;
}

// Write errors raise the capture's error flag; nobody reads it.
void WriterThreadMain(std::unique_ptr<CaptureFile> capture) {
    std::vector<char> buffer(kWriterBuffer, 0);
    const char header[] = "Captured garbage\n";
    std::copy(header, header + sizeof header - 1, buffer.begin());
    while (!testThreadsStop) {
        capture->WriteAt(buffer.data(), 0, kWriterChunk);
        std::this_thread::yield();
    }
    capture->Close();
    capture.reset();
    --testThreads;
    testCapture = nullptr;
}

template <class R>
Action* Run(R (*routine)()) {
    return new (ToolkitHeap()) FnAction(FnRef(routine), 1, ActionArgs::List(acInt));
}

}  // namespace

void ShowProcessReport() {
    Yield();
    std::string text(kReportBytes, '\0');
    ProcessReport(text.data(), text.size());
    text.resize(std::char_traits<char>::length(text.c_str()));
    ShowReport("Process", text);
}

void ShowHeapReport() {
    char* report = HeapReport();
    const std::string text = report ? report : "";
    HeapFree(report);
    ShowReport("Heap", text);
}

void ShowFileReport() {
    std::string text(kReportBytes, '\0');
    DumpFileHandles(text.data(), text.size());
    text.resize(std::char_traits<char>::length(text.c_str()));
    ShowReport("File", text);
}

void CopyFileEntry() {
    FileName source;
    if (!FileSelect("Copy Source", source, fpbCaptureDrive | fpbMustExist)) return;
    FileName destination;
    if (!FileSelect("Copy Destination", destination,
                    fpbCaptureDrive | fpbOverwriteWarn | fpbCreateDir))
        return;
    if (!file_copy(source, destination)) SayWarning("Copy failed");
}

void EditFileEntry() {
    FileName file;
    if (!FileSelect("Edit File", file, fpbCaptureDrive)) return;
    if (!guiObject) return;
    auto* editor = new (guiObject->GuiHeap()) TextFileEditor(file, 0, 0);
    editor->SetTitle(file.FullPath());
    guiObject->PutUp(editor);
}

void ShowProcessTest() {
    if (!guiObject) return;
    auto* dialog = new (guiObject->GuiHeap()) Dialog("Start Process", DF_MODELESS, 0);
    auto* group = new (ToolkitHeap()) GroupBox(0u);
    dialog->Add(group);
    group->Add(new (ToolkitHeap()) PushButton("Start &Dummy", Run(&StartDummyThread), 0, uibClose));
    group->Add(new (ToolkitHeap())
                   PushButton("Start &Write", Run(&StartWriterThread), 0, uibClose));
    group->Add(new (ToolkitHeap()) PushButton("&Kill All", Run(&StopTestThreads), 0, uibClose));
    guiObject->PutUp(dialog);
}

int StartDummyThread() {
    testThreadsStop = false;
    ++testThreads;
    std::thread(&DummyThreadMain).detach();
    return 0;
}

int StartWriterThread() {
    // One writer at a time; a new one only once the last has finished.
    if (testCapture) return 0;
    testThreadsStop = false;
    auto capture = std::make_unique<CaptureFile>();
    capture->SetFileName(FileName("!:\\garbage"));
    capture->ResetBlocks();
    capture->Create(true);
    testCapture = capture.get();
    ++testThreads;
    std::thread(&WriterThreadMain, std::move(capture)).detach();
    return 0;
}

int StopTestThreads() {
    testThreadsStop = true;
    return 0;
}

int TestThreadsRunning() { return testThreads; }
