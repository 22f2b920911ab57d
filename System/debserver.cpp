#include "System/debserver.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "System/debug.h"

namespace {

// Stands in for the debug-message server until it exists: keeps what the link carries and
// answers every record the way the server would (the record unchanged, or the console geometry
// for a query).
class Sink {
public:
    void Exchange(DebRecord& record, const char* text, std::size_t length) {
        std::lock_guard link(linkMutex_);
        Keep(record, text, length);
        if (record.w[0] == Deb_Console) {
            if (record.w[1] == 1) {
                // The server applies the buffer size as 16-bit values.
                columns_ = record.w[2] & 0xFFFFu;
                rows_ = record.w[3] & 0xFFFFu;
                for (int i = 0; i < 4; ++i) rect_[i] = record.w[4 + i];
            } else {
                record.w[2] = columns_;
                record.w[3] = rows_;
                for (int i = 0; i < 4; ++i) record.w[4 + i] = rect_[i];
            }
        }
    }

    void Text(std::string& into, const char* text, std::size_t length) {
        std::lock_guard lock(dataMutex_);
        Append(into, text, length);
        if (echo_) std::fwrite(text, 1, length, stderr);
    }

    std::string& Console() { return console_; }
    std::string& Log() { return log_; }
    std::mutex& DataMutex() { return dataMutex_; }
    const std::deque<DebugSink::Sent>& Records() const { return records_; }

    void Clear() {
        std::lock_guard lock(dataMutex_);
        records_.clear();
        recordTextBytes_ = 0;
        console_.clear();
        log_.clear();
    }

    void SetEcho(bool on) {
        std::lock_guard lock(dataMutex_);
        echo_ = on;
    }
    bool Echo() {
        std::lock_guard lock(dataMutex_);
        return echo_;
    }

private:
    static void Append(std::string& into, const char* text, std::size_t length) {
        const std::size_t cap = DebugSink::kMaxTextBytes;
        if (length >= cap) {
            into.assign(text + (length - cap / 2), cap / 2);
            return;
        }
        if (into.size() + length > cap) {
            // Drop the oldest quarter at a time so that a full buffer is not shifted per write.
            const std::size_t target = cap - cap / 4;
            const std::size_t keep = target > length ? target - length : 0;
            into.erase(0, into.size() > keep ? into.size() - keep : 0);
        }
        into.append(text, length);
    }

    void Keep(const DebRecord& record, const char* text, std::size_t length) {
        std::lock_guard lock(dataMutex_);
        DebugSink::Sent sent;
        sent.record = record;
        if (text != nullptr) {
            sent.hasText = true;
            sent.text.assign(text, length);
        }
        recordTextBytes_ += sent.text.size();
        records_.push_back(std::move(sent));
        while (!records_.empty() && (records_.size() > DebugSink::kMaxRecords ||
                                     recordTextBytes_ > DebugSink::kMaxRecordTextBytes)) {
            recordTextBytes_ -= records_.front().text.size();
            records_.pop_front();
        }
        if (echo_ && text != nullptr &&
            (record.w[0] == Deb_Dump || record.w[0] == Deb_FatalDump)) {
            std::fprintf(stderr, "%s: %.*s\n",
                         record.w[0] == Deb_FatalDump ? "Fatal dump" : "Dump",
                         static_cast<int>(length), text);
        }
    }

    std::mutex linkMutex_;   // one record exchange at a time
    std::mutex dataMutex_;   // what is kept
    std::deque<DebugSink::Sent> records_;
    std::size_t recordTextBytes_ = 0;
    std::string console_;
    std::string log_;
    bool echo_ = false;
    std::uint32_t columns_ = 80;
    std::uint32_t rows_ = 50;
    std::uint32_t rect_[4] = {};
};

// Never destroyed: Debug is called from static destructors and exit paths.
Sink& TheSink() {
    static Sink& sink = *new Sink;
    return sink;
}

std::atomic<bool> coreRunning{false};
std::atomic<bool> sinkNoted{false};

std::uint32_t AddressWord(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

void SendWithText(DebRecordKind kind, const std::string& text) {
    DebRecord record;
    record.w[0] = kind;
    record.w[1] = AddressWord(text.c_str());
    record.w[2] = static_cast<std::uint32_t>(text.size());
    DebugServerSend(&record, text.c_str());
}

}  // namespace

void DebugServerSend(DebRecord* record, const char* text) {
    if (record == nullptr) return;
    if (!sinkNoted.exchange(true)) {
        Debug("No debug server is running yet: its records are kept in memory\n");
    }
    TheSink().Exchange(*record, text, text != nullptr ? std::strlen(text) : 0);
}

void WriteConsolePipe(const char* text) {
    if (text == nullptr) return;
    TheSink().Text(TheSink().Console(), text, std::strlen(text));
}

void WriteLogPipe(const char* text) {
    if (text == nullptr) return;
    TheSink().Text(TheSink().Log(), text, std::strlen(text));
}

void WriteConsoleText(const char* text) { WriteConsolePipe(text); }

void FlushDebugPipes() {
    if (TheSink().Echo()) std::fflush(stderr);
}

bool CoreIsRunning() { return coreRunning.load(std::memory_order_acquire); }

void SetCoreRunning(bool running) { coreRunning.store(running, std::memory_order_release); }

void SetDebugLogFilePath(const char* directory, int numFiles, int fileSizeKB) {
    if (directory == nullptr) {
        Debug("Program Error in SetDebugLogFilePath(). _logDir is invalid\n");
        return;
    }
    DebRecord record;
    record.w[0] = Deb_DebugLog;
    record.w[1] = AddressWord(directory);
    record.w[2] = static_cast<std::uint32_t>(std::strlen(directory));  // pathLength
    record.w[3] = static_cast<std::uint32_t>(fileSizeKB);
    record.w[4] = static_cast<std::uint32_t>(numFiles);
    DebugServerSend(&record, directory);
}

std::string MailRecordText(const char* host, const char* recipient, const char* senderAddress,
                           const char* senderName, const char* subject, const char* body) {
    std::string text;
    // A line feed inside a heading field would shift the fields the server splits out.
    for (const char* field : {host, recipient, senderAddress, senderName, subject}) {
        for (const char* p = field; p != nullptr && *p != '\0'; ++p) text += *p == '\n' ? ' ' : *p;
        text += '\n';
    }
    const std::size_t bodyStart = text.size();
    if (body != nullptr) text += body;
    // A line holding a lone full stop would end the mail's data early, the last line included
    // (the server appends its own end line after the body).
    for (std::size_t i = bodyStart; i < text.size(); ++i) {
        const bool lineStart = i == bodyStart || text[i - 1] == '\n';
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n';
        if (lineStart && lineEnd && text[i] == '.') text[i] = ' ';
    }
    return text;
}

void MailRecord(const char* host, const char* recipient, const char* senderAddress,
                const char* senderName, const char* subject, const char* body) {
    SendWithText(Deb_Mail,
                 MailRecordText(host, recipient, senderAddress, senderName, subject, body));
}

void MailConfigure(const char* host, const char* recipient, const char* senderAddress,
                   const char* senderName) {
    MailRecord(host, recipient, senderAddress, senderName, nullptr, nullptr);
}

void MailSend(const char* subject, const char* body) {
    MailRecord(nullptr, nullptr, nullptr, nullptr, subject, body);
}

void MailSendTo(const char* recipient, const char* subject, const char* body) {
    MailRecord(nullptr, recipient, nullptr, nullptr, subject, body);
}

std::vector<DebugSink::Sent> DebugSink::Records() {
    std::lock_guard lock(TheSink().DataMutex());
    return {TheSink().Records().begin(), TheSink().Records().end()};
}

std::string DebugSink::ConsoleText() {
    std::lock_guard lock(TheSink().DataMutex());
    return TheSink().Console();
}

std::string DebugSink::LogText() {
    std::lock_guard lock(TheSink().DataMutex());
    return TheSink().Log();
}

void DebugSink::Clear() { TheSink().Clear(); }

void DebugSink::SetEcho(bool on) { TheSink().SetEcho(on); }
