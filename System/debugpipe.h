// The named debug pipe: other processes and libraries write into the debug log through a local
// socket that the program serves. Each message is one packet of at most 1024 bytes; a packet
// made of ESC (27) and a category name (any case) selects the category of that client's later
// messages, every other packet is written to the debug log as plain text.
//
// The socket (`cvDebugPipe`, mode 0600) lives in a per-user directory of mode 0700; only peers
// running under our own user id are served, and at most kDebugPipeMaxClients at a time.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

inline constexpr char kDebugPipeName[] = "cvDebugPipe";
inline constexpr std::size_t kDebugPipeMaxMessage = 1024;
inline constexpr int kDebugPipeMaxClients = 16;
inline constexpr char kDebugPipeEscape = 27;

// The per-user directory of the socket: $XDG_RUNTIME_DIR when that variable names an absolute
// path, else /tmp/quill-<uid>.
std::string DebugPipeDirectory();
// The socket's path inside `directory` (the default directory when empty).
std::string DebugPipePath(const std::string& directory = {});

// Makes sure `directory` exists as a private directory of ours: creates it with mode 0700 when
// missing; refuses a symbolic link, a directory of another user, or one that others can enter.
bool DebugPipePrepareDirectory(const std::string& directory);

// Whether a peer with this user id may write into our debug log (only our own user).
bool DebugPipePeerAllowed(uid_t peerUid);

// Starts the listener thread on the socket in `directory` (the default directory when empty).
// A stale socket left by an ended process is replaced; a socket that another live process
// serves is left alone and the start fails. On failure "\nNamedPipeHandler died" is written to
// the debug log and false returned. Starting a running pipe does nothing and returns true.
bool StartDebugPipe(const std::string& directory = {});
// Stops the listener, ends every client connection, waits for their threads and removes the
// socket. Safe to call when the pipe is not running.
void StopDebugPipe();
bool DebugPipeRunning();
// Clients being served now.
int DebugPipeClientCount();

// The client side, for tests and for other processes of the system.
class DebugPipeConnection {
public:
    DebugPipeConnection() = default;
    ~DebugPipeConnection();
    DebugPipeConnection(DebugPipeConnection&& other) noexcept;
    DebugPipeConnection& operator=(DebugPipeConnection&& other) noexcept;
    DebugPipeConnection(const DebugPipeConnection&) = delete;
    DebugPipeConnection& operator=(const DebugPipeConnection&) = delete;

    // Connects to the socket in `directory` (the default directory when empty).
    bool Connect(const std::string& directory = {});
    bool IsConnected() const { return fd_ >= 0; }
    // Sends one message; false when not connected, the message is longer than 1024 bytes or
    // the write failed. An empty message sends nothing.
    bool Send(std::string_view message);
    // Selects the category of the following messages by name (ESC + name).
    bool SelectCategory(std::string_view name);
    void Close();
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Connects, sends one message and closes.
bool DebugPipeSend(std::string_view message, const std::string& directory = {});
