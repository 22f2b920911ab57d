// The debug-message server's mailer: a small blocking SMTP client that sends one message to one
// recipient, with stored settings that record 263 replaces.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The answer of a mail operation: none on success, otherwise one error text.
using MailAnswer = std::optional<std::string>;

// Sends one mail (or, with no subject and no body, only stores host, recipient, sender address
// and sender name). A null argument is "none"; missing values are taken from the stored
// settings and the defaults. Blocks until the exchange ends or the time limit is hit.
MailAnswer SmtpSendMail(const char* host, const char* recipient, const char* senderAddress,
                        const char* senderName, const char* subject, const char* body);

// Record 263: six fields separated by line feeds (host, recipient, sender address, sender name,
// subject, body - the body is all after the fifth line feed); an empty field is none. Fewer than
// five line feeds: nothing is done. An error answer goes to the server console with "\n".
MailAnswer MailRecordHandler(std::string_view text);

// One step of the exchange: sends `line` with CR LF and reads replies until one that is not a
// greeting (220, unless 220 is expected). None when the expected code came, otherwise the reply
// text after its code (or a text of our own when the connection failed or closed).
MailAnswer SmtpCommand(int socket, std::string_view line, int expectedCode);

// setting becomes a copy of text, or none for a null text.
void ReplaceSetting(std::optional<std::string>& setting, const char* text);

// The stored settings (none at start).
struct MailSettings {
    std::optional<std::string> host;
    std::optional<std::string> recipient;
    std::optional<std::string> senderAddress;
    std::optional<std::string> senderName;
};
MailSettings MailStoredSettings();

// Server configuration: the mail host and sender address used when neither the call nor the
// stored settings give one (none unless set), the port (0: the system's "smtp" service, else 25)
// and the time limit for connecting and for each send or reply.
void SetMailDefaults(const char* host, const char* senderAddress);
void SetMailPort(std::uint16_t port);
void SetMailTimeout(std::chrono::milliseconds limit);
// Forgets the stored settings and restores the configuration above to its start values.
void MailReset();

// Error texts of our own (the others are fixed texts of the exchange).
inline constexpr const char* kMailLineEndInField =
    "line end in mail host, address, name or subject";
inline constexpr const char* kMailConnectionLost = "connection lost";
