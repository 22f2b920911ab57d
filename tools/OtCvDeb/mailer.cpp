#include "tools/OtCvDeb/mailer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "tools/OtCvDeb/debuglogfile.h"

namespace {

constexpr std::size_t kReplyBufferSize = 1024;
constexpr std::uint16_t kSmtpPort = 25;
constexpr int kMaxGreetings = 64;
constexpr std::chrono::milliseconds kDefaultTimeout{60'000};

struct MailerState {
    std::mutex lock;
    MailSettings stored;
    std::optional<std::string> defaultHost;
    std::optional<std::string> defaultSender;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout = kDefaultTimeout;
};

MailerState& State() {
    static MailerState state;
    return state;
}

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

struct AddrInfoFree {
    void operator()(addrinfo* ai) const { ::freeaddrinfo(ai); }
};

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One reply line up to and including its line feed, at most the reply buffer's size (the rest
// of a longer line is dropped). Reads only what belongs to the line, so nothing is lost between
// calls. False when the connection fails or closes first.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    char buf[kReplyBufferSize];
    bool full = false;
    for (;;) {
        const ssize_t peeked = ::recv(fd, buf, sizeof buf, MSG_PEEK);
        if (peeked < 0 && errno == EINTR) continue;
        if (peeked <= 0) return false;
        const auto* lf =
            static_cast<const char*>(std::memchr(buf, '\n', static_cast<std::size_t>(peeked)));
        const std::size_t take = lf != nullptr ? static_cast<std::size_t>(lf - buf) + 1
                                               : static_cast<std::size_t>(peeked);
        ssize_t got;
        do {
            got = ::recv(fd, buf, take, 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        if (!full) {
            const std::size_t room = kReplyBufferSize - line.size();
            line.append(buf, std::min(room, static_cast<std::size_t>(got)));
            full = line.size() >= kReplyBufferSize;
        }
        if (lf != nullptr) return true;
    }
}

// One reply: its lines up to the one without "-" after the code.
bool ReadReply(int fd, std::string& reply) {
    reply.clear();
    std::string line;
    for (;;) {
        if (!ReadLine(fd, line)) return false;
        const bool more = line.size() > 3 && line[3] == '-';
        if (reply.size() < kReplyBufferSize) reply += line;
        if (!more) return true;
    }
}

int ReplyCode(const std::string& reply) {
    const auto first = std::find_if(reply.begin(), reply.end(),
                                    [](unsigned char c) { return std::isalnum(c) != 0; });
    if (first == reply.end()) return 0;
    const long code = std::strtol(&*first, nullptr, 10);
    return static_cast<int>(std::clamp<long>(code, -1, 999'999));
}

std::string ReplyText(const std::string& reply) {
    std::string text = reply.size() > 4 ? reply.substr(4) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Every line feed not already preceded by a carriage return goes out as CR LF.
std::string WireLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// A body line that begins with "." gets a second one, so that no line of the body can end the
// message early; the receiver takes the extra dot away.
std::string DotStuffed(std::string_view body) {
    std::string out;
    out.reserve(body.size() + 8);
    bool lineStart = true;
    for (const char c : body) {
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

bool HasLineEnd(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

std::optional<std::string> Given(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    return std::string(text);
}

std::uint16_t SmtpServicePort() {
    servent entry{};
    servent* found = nullptr;
    char buf[1024];
    if (::getservbyname_r("smtp", "tcp", &entry, buf, sizeof buf, &found) == 0 && found != nullptr)
        return ntohs(static_cast<std::uint16_t>(found->s_port));
    return kSmtpPort;
}

void SetTimeouts(int fd, std::chrono::milliseconds limit) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // also bounds connect
}

}  // namespace

void ReplaceSetting(std::optional<std::string>& setting, const char* text) {
    if (text != nullptr)
        setting = std::string(text);
    else
        setting.reset();
}

MailAnswer SmtpCommand(int socket, std::string_view line, int expectedCode) {
    std::string out = WireLines(line);
    out += "\r\n";
    if (!SendAll(socket, out)) return std::string(kMailConnectionLost);
    std::string reply;
    // Greetings are skipped, but a server that only greets does not hold us for ever.
    for (int greetings = 0;; ++greetings) {
        if (!ReadReply(socket, reply)) return std::string(kMailConnectionLost);
        const int code = ReplyCode(reply);
        if (code == 220 && expectedCode != 220 && greetings < kMaxGreetings) continue;
        if (code == expectedCode) return std::nullopt;
        return ReplyText(reply);
    }
}

MailAnswer SmtpSendMail(const char* host, const char* recipient, const char* senderAddress,
                        const char* senderName, const char* subject, const char* body) {
    MailerState& state = State();
    std::unique_lock guard(state.lock);
    if (subject == nullptr && body == nullptr) {
        ReplaceSetting(state.stored.host, host);
        ReplaceSetting(state.stored.recipient, recipient);
        ReplaceSetting(state.stored.senderAddress, senderAddress);
        ReplaceSetting(state.stored.senderName, senderName);
        return std::nullopt;
    }

    std::optional<std::string> to = Given(recipient);
    std::optional<std::string> mailhost = Given(host);
    std::optional<std::string> from = Given(senderAddress);
    std::optional<std::string> name;
    if (!mailhost) mailhost = state.stored.host ? state.stored.host : state.defaultHost;
    if (!to) to = state.stored.recipient;
    if (!from) from = state.stored.senderAddress ? state.stored.senderAddress : state.defaultSender;
    if (senderName != nullptr)
        name = std::string(senderName);
    else
        name = state.stored.senderName ? *state.stored.senderName : std::string("Corvane");
    const std::string subj = Given(subject).value_or("<no subject>");
    const std::uint16_t configuredPort = state.port;
    const std::chrono::milliseconds timeout = state.timeout;
    guard.unlock();

    if (!mailhost || !to || !from || !name || body == nullptr)
        return std::string("all arguments must have content");
    if (mailhost->empty()) return std::string("no mailhost");
    if (to->empty()) return std::string("missing to");
    if (from->empty()) return std::string("missing from");
    // Anything that goes into a command or a header line must stay on its line.
    if (HasLineEnd(*mailhost) || HasLineEnd(*to) || HasLineEnd(*from) || HasLineEnd(*name) ||
        HasLineEnd(subj))
        return std::string(kMailLineEndInField);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(mailhost->c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::string("couldn't find mailhost");
    const std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);
    const std::uint16_t port = configuredPort != 0 ? configuredPort : SmtpServicePort();

    std::optional<Socket> conn;
    bool built = false;
    for (const addrinfo* ai = addresses.get(); ai != nullptr && !conn; ai = ai->ai_next) {
        sockaddr_storage addr{};
        std::memcpy(&addr, ai->ai_addr, std::min<std::size_t>(ai->ai_addrlen, sizeof addr));
        if (ai->ai_family == AF_INET)
            reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(port);
        else if (ai->ai_family == AF_INET6)
            reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(port);
        else
            continue;
        const int fd = ::socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        built = true;
        Socket candidate(fd);
        SetTimeouts(fd, timeout);
        int rc;
        do {
            rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), ai->ai_addrlen);
        } while (rc < 0 && errno == EINTR);
        if (rc == 0) conn.emplace(candidate.release());
    }
    if (!conn) return std::string(built ? "couldn't make connection" : "couldn't build socket");
    const int fd = conn->fd();

    const std::string message = "To: " + *to + "\nFrom: " + *name + " <" + *from +
                                ">\nSubject: " + subj + "\n\n" + DotStuffed(body) + "\n.";
    if (MailAnswer a = SmtpCommand(fd, "HELO corvane", 250)) return a;
    if (MailAnswer a = SmtpCommand(fd, "MAIL FROM:<" + *from + ">", 250)) return a;
    if (MailAnswer a = SmtpCommand(fd, "RCPT TO:<" + *to + ">", 250)) return a;
    if (MailAnswer a = SmtpCommand(fd, "DATA", 354)) return a;
    if (MailAnswer a = SmtpCommand(fd, message, 250)) return a;
    SmtpCommand(fd, "QUIT", 221);  // the mail is sent whatever it answers
    return std::nullopt;
}

MailAnswer MailRecordHandler(std::string_view text) {
    std::string fields[5];
    std::size_t pos = 0;
    for (std::string& field : fields) {
        const std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) return std::nullopt;
        field.assign(text.substr(pos, lf - pos));
        pos = lf + 1;
    }
    const std::string body(text.substr(pos));
    auto orNone = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    MailAnswer answer = SmtpSendMail(orNone(fields[0]), orNone(fields[1]), orNone(fields[2]),
                                     orNone(fields[3]), orNone(fields[4]), orNone(body));
    if (answer) ServerConsolePrint(*answer + "\n");
    return answer;
}

MailSettings MailStoredSettings() {
    std::lock_guard guard(State().lock);
    return State().stored;
}

void SetMailDefaults(const char* host, const char* senderAddress) {
    std::lock_guard guard(State().lock);
    ReplaceSetting(State().defaultHost, host);
    ReplaceSetting(State().defaultSender, senderAddress);
}

void SetMailPort(std::uint16_t port) {
    std::lock_guard guard(State().lock);
    State().port = port;
}

void SetMailTimeout(std::chrono::milliseconds limit) {
    std::lock_guard guard(State().lock);
    State().timeout = std::max(limit, std::chrono::milliseconds(1));
}

void MailReset() {
    std::lock_guard guard(State().lock);
    State().stored = MailSettings{};
    State().defaultHost.reset();
    State().defaultSender.reset();
    State().port = 0;
    State().timeout = kDefaultTimeout;
}
