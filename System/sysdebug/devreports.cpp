#include "System/sysdebug/devreports.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "PC/graphics/dialogs/fileselect.h"
#include "PC/graphics/dialogs/texteditor.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/sysutil.h"

namespace {

constexpr std::size_t kReportBytes = 65536;
constexpr std::size_t kWriterBuffer = 1048576;
constexpr std::size_t kWriterChunk = 8192;

std::atomic<bool> testThreadsStop{false};
std::atomic<int> testThreads{0};
std::atomic<bool> writerRunning{false};

void ShowReport(const char* title, const std::string& text) {
    if (!guiObject) return;
    guiObject->PutUp(new (guiObject->GuiHeap()) TextViewDialog(title, text.c_str(), 0, 0));
}

void DummyThreadMain() {
    while (!testThreadsStop) std::this_thread::yield();
    --testThreads;
}

void WriterThreadMain(std::string path) {
    std::vector<char> buffer(kWriterBuffer, 0);
    const char header[] = "Captured garbage\n";
    std::copy(header, header + sizeof header - 1, buffer.begin());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        while (!testThreadsStop) {
            // Always the same first block, at offset 0.
            std::fseek(f, 0, SEEK_SET);
            std::fwrite(buffer.data(), 1, kWriterChunk, f);
            std::fflush(f);
            std::this_thread::yield();
        }
        std::fclose(f);
    }
    --testThreads;
    writerRunning = false;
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
    const std::time_t now = std::time(nullptr);
    char clock[64];
    std::strftime(clock, sizeof clock, "%H:%M:%S\n", std::localtime(&now));
    ServiceNoteOnce("sysdebug file report",
                    "File Dump: the data-file handles are not listed yet\n");
    ShowReport("File", std::string(clock) + "Handle    Modified  Error  Sub\n");
}

void CopyFileEntry() {
    FileName source;
    if (!FileSelect("Copy Source", source, fpbCaptureDrive | fpbMustExist)) return;
    FileName destination;
    if (!FileSelect("Copy Destination", destination,
                    fpbCaptureDrive | fpbOverwriteWarn | fpbCreateDir))
        return;
    std::error_code ec;
    std::filesystem::copy_file(source.HostPath(), destination.HostPath(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec || destination.HostPath().empty()) SayWarning("Copy failed");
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
    if (writerRunning.exchange(true)) return 0;
    testThreadsStop = false;
    FileName file("!:\\garbage");
    ResolveCaptureDir(file);
    ++testThreads;
    std::thread(&WriterThreadMain, file.HostPath()).detach();
    return 0;
}

int StopTestThreads() {
    testThreadsStop = true;
    return 0;
}

int TestThreadsRunning() { return testThreads; }
