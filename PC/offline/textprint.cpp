#include "PC/offline/textprint.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "platform/ui/printing.h"

namespace ui = platform::ui;

namespace {

constexpr int kColumns = 80;
constexpr int kLinesPerPage = 60;
constexpr char kDocumentName[] = "Corvane Text";

struct Job {
    std::unique_ptr<ui::PrintDevice> device;
    std::vector<std::string> lines;
    std::atomic<bool> cancel{false};
    bool printed = false;
    std::thread worker;
};

std::mutex jobMutex;
std::unique_ptr<Job> current;

bool PrintPage(ui::PrintDevice& device, const std::vector<std::string>& lines, std::size_t first,
               std::size_t count) {
    if (!device.StartPage()) return false;
    const int lineHeight = device.PageHeight() / (kLinesPerPage + 4);
    const int margin = 2 * lineHeight;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& line = lines[first + i];
        if (!device.DrawTextLine(line.data(), static_cast<int>(line.size()), margin,
                                 margin + static_cast<int>(i) * lineHeight, lineHeight * 4 / 5))
            return false;
    }
    return device.EndPage();
}

void Run(Job* job) {
    ui::PrintDevice& device = *job->device;
    if (!device.StartDocument(kDocumentName)) {
        Debug("Text printing: the document could not be started\n");
        return;
    }
    const std::size_t total = job->lines.size();
    for (std::size_t first = 0; first < total || first == 0; first += kLinesPerPage) {
        if (job->cancel.load() || !PrintPage(device, job->lines, first,
                                             std::min<std::size_t>(kLinesPerPage, total - first))) {
            Debug("Text printing: %s\n", job->cancel.load() ? "cancelled" : "a page failed");
            device.AbortDocument();
            return;
        }
        if (total == 0) break;
    }
    job->printed = device.EndDocument();
    if (!job->printed) Debug("Text printing: the document could not be finished\n");
}

std::unique_ptr<ui::PrintDevice> OpenDefaultPrinter() {
    ui::PrintBackend& printing = ui::Printing();
    const std::string name = printing.DefaultPrinterName();
    if (name.empty()) return nullptr;
    ui::PrinterSettings settings;
    if (!printing.PrinterDefaults(name, settings)) return nullptr;
    return printing.OpenPrinter(settings);
}

// Waits for the job's thread and drops the job; answers whether it printed.
bool Finish(std::unique_ptr<Job>& job) {
    if (!job) return false;
    if (job->worker.joinable()) job->worker.join();
    const bool printed = job->printed;
    job.reset();
    return printed;
}

}  // namespace

std::vector<std::string> PrintedLines(const std::string& text, int columns) {
    std::vector<std::string> lines;
    std::string line;
    const auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n') {
            flush();
            continue;
        }
        if (c == '\t') {
            line.append(4 - line.size() % 4, ' ');
        } else {
            line.push_back(c);
        }
        if (static_cast<int>(line.size()) >= columns) {
            std::string rest = line.substr(static_cast<std::size_t>(columns));
            line.resize(static_cast<std::size_t>(columns));
            flush();
            line = rest;
        }
    }
    if (!line.empty()) flush();
    return lines;
}

bool PrintTextStart(const char* text, std::size_t length) {
    PrintTextStop();
    auto job = std::make_unique<Job>();
    job->device = OpenDefaultPrinter();
    if (!job->device) {
        SayError("No printer is available to print the text");
        return false;
    }
    job->lines = PrintedLines(std::string(text ? text : "", text ? length : 0), kColumns);
    std::lock_guard<std::mutex> lock(jobMutex);
    current = std::move(job);
    current->worker = std::thread(Run, current.get());
    return true;
}

void PrintTextStop() {
    std::unique_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(jobMutex);
        job = std::move(current);
    }
    if (job) job->cancel.store(true);
    Finish(job);
}

bool PrintTextWait() {
    std::unique_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(jobMutex);
        job = std::move(current);
    }
    return Finish(job);
}
