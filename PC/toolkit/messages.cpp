#include "PC/toolkit/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

std::mutex hookMutex;
MessageBoxAnswerHook answerHook;
std::string sayTitle;
std::string sayText;

std::string FormatV(const char* format, va_list args) {
    if (!format) return {};
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

const char* KindName(MessageBoxKind kind) {
    switch (kind) {
        case MessageBoxKind::Say: return "say";
        case MessageBoxKind::Ok: return "ok";
        case MessageBoxKind::YesNo: return "yes/no";
        case MessageBoxKind::NoYes: return "no/yes";
        case MessageBoxKind::OkCancel: return "ok/cancel";
        case MessageBoxKind::CancelOk: return "cancel/ok";
        case MessageBoxKind::StringEntry: return "string";
        case MessageBoxKind::Password: return "password";
    }
    return "?";
}

// Shows the box: to the hook when one is installed, else to the debug log with the default
// answer.
bool Show(MessageBoxRequest& request) {
    ServiceNoteOnce("messages", "Message boxes: no windows yet; the texts go to the debug log and questions "
                                "answer their default button\n");
    MessageBoxAnswerHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = answerHook;
    }
    bool answer = request.defaultAnswer;
    if (hook) answer = hook(request);
    if (request.kind == MessageBoxKind::Password) {
        // The typed password never goes to the log.
        Debug("%s box \"%s\": %s -> %s\n", KindName(request.kind), request.title.c_str(), request.text.c_str(),
              answer ? "OK" : "Cancel");
    } else if (request.kind == MessageBoxKind::Say || request.kind == MessageBoxKind::Ok) {
        Debug("%s box \"%s\": %s\n", KindName(request.kind), request.title.c_str(), request.text.c_str());
    } else {
        Debug("%s box \"%s\": %s -> %s\n", KindName(request.kind), request.title.c_str(), request.text.c_str(),
              answer ? "Yes/OK" : "No/Cancel");
    }
    return answer;
}

void Say(const char* title, std::string text) {
    MessageBoxRequest request{MessageBoxKind::Say, title ? title : "", std::move(text), true, nullptr, 0};
    sayTitle = request.title;
    sayText = request.text;
    Show(request);
}

bool Ask(MessageBoxKind kind, bool defaultAnswer, const char* title, std::string text) {
    MessageBoxRequest request{kind, title ? title : "", std::move(text), defaultAnswer, nullptr, 0};
    return Show(request);
}

}  // namespace

MessageBoxAnswerHook SetMessageBoxAnswerHook(MessageBoxAnswerHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    MessageBoxAnswerHook previous = std::move(answerHook);
    answerHook = std::move(hook);
    return previous;
}

#define FORMAT_TEXT(text, format)        \
    va_list args;                        \
    va_start(args, format);              \
    std::string text = FormatV(format, args); \
    va_end(args)

void SayMessage(const char* title, const char* format, ...) {
    TraceServiceCall("SayMessage");
    FORMAT_TEXT(text, format);
    Say(title, std::move(text));
}

void SayError(const char* format, ...) {
    TraceServiceCall("SayError");
    FORMAT_TEXT(text, format);
    Say("Error", std::move(text));
}

void SayWarning(const char* format, ...) {
    TraceServiceCall("SayWarning");
    FORMAT_TEXT(text, format);
    Say("Warning", std::move(text));
}

void AskOk(const char* title, const char* format, ...) {
    TraceServiceCall("AskOk");
    FORMAT_TEXT(text, format);
    Ask(MessageBoxKind::Ok, true, title, std::move(text));
}

bool AskYesNo(const char* title, const char* format, ...) {
    TraceServiceCall("AskYesNo");
    FORMAT_TEXT(text, format);
    return Ask(MessageBoxKind::YesNo, true, title, std::move(text));
}

bool AskNoYes(const char* title, const char* format, ...) {
    TraceServiceCall("AskNoYes");
    FORMAT_TEXT(text, format);
    return Ask(MessageBoxKind::NoYes, false, title, std::move(text));
}

bool AskOkCancel(const char* title, const char* format, ...) {
    TraceServiceCall("AskOkCancel");
    FORMAT_TEXT(text, format);
    return Ask(MessageBoxKind::OkCancel, true, title, std::move(text));
}

bool AskCancelOk(const char* title, const char* format, ...) {
    TraceServiceCall("AskCancelOk");
    FORMAT_TEXT(text, format);
    return Ask(MessageBoxKind::CancelOk, false, title, std::move(text));
}

#undef FORMAT_TEXT

bool AskStringOkCancel(const char* title, const char* prompt, char* buffer, int maxLength) {
    TraceServiceCall("AskStringOkCancel");
    std::string entry = buffer ? buffer : "";
    MessageBoxRequest request{MessageBoxKind::StringEntry, title ? title : "", prompt ? prompt : "", true, &entry,
                              maxLength};
    const bool ok = Show(request);
    if (ok && buffer && maxLength >= 0) {
        const std::size_t n = std::min(entry.size(), static_cast<std::size_t>(maxLength));
        std::memcpy(buffer, entry.data(), n);
        buffer[n] = 0;
    }
    return ok;
}

bool AskStringOkCancelShort(const char* title, const char* prompt, char* buffer, int /*unused1*/,
                            int /*unused2*/, int length) {
    return AskStringOkCancel(title, prompt, buffer, length);
}

bool AskPassword(const char* title, const char* expected) {
    TraceServiceCall("AskPassword");
    std::string entry;
    MessageBoxRequest request{MessageBoxKind::Password, title ? title : "", "Password:", false, &entry, 10};
    if (!Show(request)) return false;
    if (entry.size() > 10) entry.resize(10);
    return strcasecmp(entry.c_str(), expected ? expected : "") == 0;
}

void EraseMessage() {
    TraceServiceCall("EraseMessage");
}

std::string CurrentSayTitle() { return sayTitle; }
std::string CurrentSayText() { return sayText; }
