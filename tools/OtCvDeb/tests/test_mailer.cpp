#include "tools/OtCvDeb/mailer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/OtCvDeb/debuglogfile.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A reply that the fake server never sends: it stays silent instead.
constexpr const char* kSilent = "<silent>";

// A one-connection SMTP server on 127.0.0.1 that sends its greetings, then answers each command
// (the message text after 354 counts as one) with the next scripted reply, and hangs up when the
// script runs out. Bounded in time: it gives up after a few seconds whatever happens.
class FakeSmtp {
public:
    FakeSmtp(std::vector<std::string> greetings, std::vector<std::string> replies) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 1) != 0)
            ADD_FAILURE() << "fake server cannot listen";
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ =
            std::thread([this, g = std::move(greetings), r = std::move(replies)] { Serve(g, r); });
    }
    ~FakeSmtp() {
        Join();
        ::close(listen_);
    }
    std::uint16_t port() const { return port_; }
    // Everything the client sent, once the conversation is over.
    std::string Received() {
        Join();
        return received_;
    }
    bool Connected() {
        Join();
        return connected_;
    }

private:
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    static void Send(int fd, const std::string& text) {
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
    void Serve(const std::vector<std::string>& greetings, const std::vector<std::string>& replies) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        auto remainingMs = [&] {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            return static_cast<int>(std::max<long long>(left.count(), 0));
        };
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, remainingMs()) <= 0) return;
        const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        connected_ = true;
        for (const std::string& g : greetings) Send(c, g + "\r\n");
        std::size_t next = 0;
        bool data = false;
        std::string pending;
        bool hungUp = false;
        while (!hungUp) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, remainingMs()) <= 0) break;
            char buf[4096];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            received_.append(buf, static_cast<std::size_t>(n));
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t lf;
            while (!hungUp && (lf = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, lf + 1);
                pending.erase(0, lf + 1);
                if (data) {
                    if (line != ".\r\n") continue;
                    data = false;
                }
                if (next >= replies.size()) {
                    hungUp = true;
                    break;
                }
                const std::string& reply = replies[next++];
                if (reply == kSilent) continue;
                Send(c, reply + "\r\n");
                data = reply.rfind("354", 0) == 0;
            }
        }
        ::close(c);
    }

    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::string received_;
    bool connected_ = false;
};

const std::vector<std::string> kGreeting = {"220 fake.local ESMTP"};
const std::vector<std::string> kAllGood = {"250 fake.local", "250 sender ok", "250 recipient ok",
                                           "354 go ahead",   "250 queued",    "221 bye"};

class MailerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MailReset();
        SetMailTimeout(3s);
        SetServerConsoleSink([this](std::string_view text) {
            std::lock_guard lock(consoleMutex_);
            console_.append(text);
        });
    }
    void TearDown() override {
        MailReset();
        SetServerConsoleSink({});
    }
    std::string Console() {
        std::lock_guard lock(consoleMutex_);
        return console_;
    }
    // A loopback port that refuses connections: bound, never listening.
    struct ClosedPort {
        ClosedPort() {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            socklen_t len = sizeof addr;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
            port = ntohs(addr.sin_port);
        }
        ~ClosedPort() { ::close(fd); }
        int fd = -1;
        std::uint16_t port = 0;
    };

    std::mutex consoleMutex_;
    std::string console_;
};

// ---- the exchange -------------------------------------------------------------------------------

TEST_F(MailerTest, SendsTheWholeExchangeByteExact) {
    FakeSmtp server(kGreeting, kAllGood);
    SetMailPort(server.port());
    const MailAnswer answer = SmtpSendMail("127.0.0.1", "ops@lab", "scope@lab", "Scope 3",
                                           "Crash dump from BENCH", "line one\nline two");
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(server.Received(),
              "HELO corvane\r\n"
              "MAIL FROM:<scope@lab>\r\n"
              "RCPT TO:<ops@lab>\r\n"
              "DATA\r\n"
              "To: ops@lab\r\n"
              "From: Scope 3 <scope@lab>\r\n"
              "Subject: Crash dump from BENCH\r\n"
              "\r\n"
              "line one\r\n"
              "line two\r\n"
              ".\r\n"
              "QUIT\r\n");
}

TEST_F(MailerTest, BodyLinesAreDotStuffedAndCrLfIsNotDoubled) {
    FakeSmtp server(kGreeting, kAllGood);
    SetMailPort(server.port());
    // A lone blank (what Quill sends for a lone full stop) stays; dump text already has CR LF.
    const MailAnswer answer = SmtpSendMail("127.0.0.1", "ops@lab", "scope@lab", nullptr, "s",
                                           ".first\nmid\n \n.\n..two\r\nFATAL ERROR: x\r\n.");
    EXPECT_EQ(answer, std::nullopt);
    const std::string received = server.Received();
    EXPECT_THAT(received, HasSubstr("\r\n\r\n"
                                    "..first\r\n"
                                    "mid\r\n"
                                    " \r\n"
                                    "..\r\n"
                                    "...two\r\n"
                                    "FATAL ERROR: x\r\n"
                                    "..\r\n"
                                    ".\r\n"
                                    "QUIT\r\n"));
}

TEST_F(MailerTest, RepeatedAndMultiLineGreetingsAreSkipped) {
    for (const auto& greetings : std::vector<std::vector<std::string>>{
             {"220 one", "220 two"}, {"220-first line\r\n220 last line"}, {}}) {
        FakeSmtp server(greetings, kAllGood);
        SetMailPort(server.port());
        EXPECT_EQ(SmtpSendMail("127.0.0.1", "a@b", "c@d", "n", "s", "b"), std::nullopt);
        EXPECT_THAT(server.Received(), ::testing::EndsWith("QUIT\r\n"));
    }
}

TEST_F(MailerTest, AFailingStepEndsTheExchangeWithItsReplyText) {
    struct Case {
        std::size_t failAt;  // index into the steps
        const char* reply;
        const char* answer;
        const char* lastSent;  // the last line the client sent
    };
    const Case cases[] = {
        {0, "501 who are you", "who are you", "HELO corvane\r\n"},
        {1, "451 try later", "try later", "MAIL FROM:<c@d>\r\n"},
        {2, "550 5.1.1 no such user", "5.1.1 no such user", "RCPT TO:<a@b>\r\n"},
        {3, "250 not what was asked", "not what was asked", "DATA\r\n"},
        {4, "552 too big", "too big", ".\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> replies(kAllGood.begin(), kAllGood.begin() + c.failAt);
        replies.push_back(c.reply);
        FakeSmtp server(kGreeting, replies);
        SetMailPort(server.port());
        EXPECT_EQ(SmtpSendMail("127.0.0.1", "a@b", "c@d", "n", "s", "b"), c.answer) << c.reply;
        const std::string received = server.Received();
        EXPECT_THAT(received, ::testing::EndsWith(c.lastSent)) << c.reply;
        EXPECT_THAT(received, ::testing::Not(HasSubstr("QUIT"))) << c.reply;
    }
}

TEST_F(MailerTest, QuitAnswerDoesNotChangeTheResult) {
    std::vector<std::string> replies(kAllGood.begin(), kAllGood.end() - 1);
    replies.push_back("500 what");
    FakeSmtp server(kGreeting, replies);
    SetMailPort(server.port());
    EXPECT_EQ(SmtpSendMail("127.0.0.1", "a@b", "c@d", "n", "s", "b"), std::nullopt);
}

TEST_F(MailerTest, LostConnectionsAndSilentServersFail) {
    {
        FakeSmtp server(kGreeting, {"250 hi"});  // hangs up after HELO
        SetMailPort(server.port());
        EXPECT_EQ(SmtpSendMail("127.0.0.1", "a@b", "c@d", "n", "s", "b"), kMailConnectionLost);
    }
    {
        FakeSmtp server(kGreeting, {"250 hi", kSilent});
        SetMailPort(server.port());
        SetMailTimeout(200ms);
        EXPECT_EQ(SmtpSendMail("127.0.0.1", "a@b", "c@d", "n", "s", "b"), kMailConnectionLost);
    }
    ClosedPort closed;
    SetMailPort(closed.port);
    EXPECT_EQ(SmtpSendMail("127.0.0.1", "a@b", "c@d", "n", "s", "b"), "couldn't make connection");
}

// ---- arguments and settings ---------------------------------------------------------------

TEST_F(MailerTest, LineEndsInHeaderFieldsAreRefusedBeforeConnecting) {
    FakeSmtp server(kGreeting, kAllGood);
    SetMailPort(server.port());
    struct Case {
        const char* host;
        const char* to;
        const char* from;
        const char* name;
        const char* subject;
    };
    const Case cases[] = {
        {"127.0.0.1\r\n", "a@b", "c@d", "n", "s"},
        {"127.0.0.1", "a@b\r\nRCPT TO:<x@y>", "c@d", "n", "s"},
        {"127.0.0.1", "a@b", "c@d\n", "n", "s"},
        {"127.0.0.1", "a@b", "c@d", "n\rBcc: x@y", "s"},
        {"127.0.0.1", "a@b", "c@d", "n", "s\r\nBcc: x@y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmtpSendMail(c.host, c.to, c.from, c.name, c.subject, "body"),
                  kMailLineEndInField);
    // The server was never reached; a good mail still gets through afterwards.
    EXPECT_EQ(SmtpSendMail("127.0.0.1", "a@b", "c@d", "n", "s", "b"), std::nullopt);
    EXPECT_EQ(server.Received().rfind("HELO corvane\r\n", 0), 0u);
}

TEST_F(MailerTest, MissingValuesGiveTheFixedTexts) {
    // Nothing stored: no recipient and no host.
    EXPECT_EQ(SmtpSendMail(nullptr, "a@b", "c@d", "n", "s", "b"),
              "all arguments must have content");
    EXPECT_EQ(SmtpSendMail("127.0.0.1", nullptr, "c@d", "n", "s", "b"),
              "all arguments must have content");
    EXPECT_EQ(SmtpSendMail("127.0.0.1", "a@b", "c@d", "n", "s", nullptr),
              "all arguments must have content");

    // Stored empty texts survive as empty values (only the record turns empty into none).
    struct Case {
        const char* host;
        const char* to;
        const char* from;
        const char* answer;
    };
    const Case cases[] = {
        {"", "a@b", "c@d", "no mailhost"},
        {"127.0.0.1", "", "c@d", "missing to"},
        {"127.0.0.1", "a@b", "", "missing from"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SmtpSendMail(c.host, c.to, c.from, "n", nullptr, nullptr), std::nullopt);
        EXPECT_EQ(SmtpSendMail(nullptr, nullptr, nullptr, nullptr, "s", "b"), c.answer);
    }
}

TEST_F(MailerTest, StoredSettingsAndDefaultsFillTheGaps) {
    FakeSmtp server(kGreeting, kAllGood);
    SetMailPort(server.port());
    SetMailDefaults("127.0.0.1", "server@lab");
    EXPECT_EQ(SmtpSendMail(nullptr, "ops@lab", nullptr, nullptr, nullptr, nullptr), std::nullopt);
    const MailSettings stored = MailStoredSettings();
    EXPECT_EQ(stored.recipient, "ops@lab");
    EXPECT_EQ(stored.host, std::nullopt);

    // Host and sender address from the defaults, name "Corvane", subject "<no subject>".
    EXPECT_EQ(SmtpSendMail("", nullptr, "", nullptr, "", "b"), std::nullopt);
    const std::string received = server.Received();
    EXPECT_THAT(received, HasSubstr("MAIL FROM:<server@lab>\r\nRCPT TO:<ops@lab>\r\n"));
    EXPECT_THAT(received, HasSubstr("To: ops@lab\r\nFrom: Corvane <server@lab>\r\n"
                                    "Subject: <no subject>\r\n\r\nb\r\n.\r\n"));
}

TEST_F(MailerTest, AGivenAddressKeepsTheStoredName) {
    FakeSmtp server(kGreeting, kAllGood);
    SetMailPort(server.port());
    EXPECT_EQ(SmtpSendMail("127.0.0.1", "ops@lab", "stored@lab", "Bench Scope", nullptr, nullptr),
              std::nullopt);
    EXPECT_EQ(SmtpSendMail(nullptr, nullptr, "given@lab", nullptr, "s", "b"), std::nullopt);
    EXPECT_THAT(server.Received(), HasSubstr("From: Bench Scope <given@lab>\r\n"));
}

// ---- record 263 ---------------------------------------------------------------------------

TEST_F(MailerTest, RecordWithoutSubjectAndBodyOnlyStoresAndEmptyFieldsClear) {
    EXPECT_EQ(MailRecordHandler("mail.lab\nops@lab\nscope@lab\nScope\n\n"), std::nullopt);
    MailSettings s = MailStoredSettings();
    EXPECT_EQ(s.host, "mail.lab");
    EXPECT_EQ(s.recipient, "ops@lab");
    EXPECT_EQ(s.senderAddress, "scope@lab");
    EXPECT_EQ(s.senderName, "Scope");

    EXPECT_EQ(MailRecordHandler("\nother@lab\n\n\n\n"), std::nullopt);
    s = MailStoredSettings();
    EXPECT_EQ(s.host, std::nullopt);
    EXPECT_EQ(s.recipient, "other@lab");
    EXPECT_EQ(s.senderAddress, std::nullopt);
    EXPECT_EQ(s.senderName, std::nullopt);
    EXPECT_EQ(Console(), "");
}

TEST_F(MailerTest, RecordWithFewerThanFiveLineFeedsDoesNothing) {
    EXPECT_EQ(MailRecordHandler("mail.lab\nops@lab\nscope@lab\nScope\n"), std::nullopt);
    EXPECT_EQ(MailStoredSettings().host, std::nullopt);
    EXPECT_EQ(Console(), "");
}

TEST_F(MailerTest, RecordSendsWithTheWholeBodyAndReportsErrorsOnTheConsole) {
    FakeSmtp server(kGreeting, kAllGood);
    SetMailPort(server.port());
    EXPECT_EQ(MailRecordHandler("127.0.0.1\nops@lab\nscope@lab\n\nProblem\nfirst\nsecond\n"),
              std::nullopt);
    EXPECT_THAT(server.Received(), HasSubstr("From: Corvane <scope@lab>\r\nSubject: Problem\r\n\r\n"
                                             "first\r\nsecond\r\n\r\n.\r\n"));

    EXPECT_EQ(MailRecordHandler("\n\n\n\nsubject only\n"), "all arguments must have content");
    EXPECT_EQ(Console(), "all arguments must have content\n");
}

TEST_F(MailerTest, SmtpCommandSkipsGreetingsUnlessExpected) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const std::string replies = "220 hello\r\n220 hello\r\n";
    ::send(pair[1], replies.data(), replies.size(), MSG_NOSIGNAL);
    EXPECT_EQ(SmtpCommand(pair[0], "NOOP", 220), std::nullopt);  // the first 220 is the answer
    EXPECT_EQ(SmtpCommand(pair[0], "NOOP", 220), std::nullopt);
    const std::string more = "  250 padded\r\n250-first\r\n250 second\r\n421 closing\r\n";
    ::send(pair[1], more.data(), more.size(), MSG_NOSIGNAL);
    EXPECT_EQ(SmtpCommand(pair[0], "RSET", 250), std::nullopt);  // code at the first digit
    EXPECT_EQ(SmtpCommand(pair[0], "RSET", 250), std::nullopt);  // one reply of two lines
    EXPECT_EQ(SmtpCommand(pair[0], "RSET", 250), "closing");
    char sent[64] = {};
    const ssize_t n = ::recv(pair[1], sent, sizeof sent - 1, 0);
    EXPECT_EQ(std::string(sent, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              "NOOP\r\nNOOP\r\nRSET\r\nRSET\r\nRSET\r\n");
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
