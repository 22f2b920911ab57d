#include "Quill/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "PC/core/coremain.h"
#include "Quill/mainframe.h"
#include "Quill/quillapp.h"
#include "System/sysman.h"
#include "platform/ui/font.h"

namespace {

// Close requests arrive as a byte on this pair: written from signal handlers and other threads,
// read on the first thread by the message loop.
int closeFds[2] = {-1, -1};

void OnCloseSignal(int) {
    const int saved = errno;
    if (closeFds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(closeFds[1], &byte, 1);
    }
    errno = saved;
}

bool OpenClosePipe() {
    if (closeFds[0] >= 0) return true;
    return socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, closeFds) == 0;
}

void InstallCloseSignals() {
    struct sigaction sa {};
    sa.sa_handler = &OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// A line "exit" on standard input closes the program; the end of the input does not.
void ReadStandardInput() {
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "exit") {
            RequestShellClose();
            return;
        }
        line.clear();
    }
}

// The core never got the command line: there is nothing to shut down, but its thread still waits
// for it, so the process ends without tearing statics down under it, after the debug server was
// told to end.
[[noreturn]] void EndWithoutCore(int code) {
    CoreExit(code);
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

void RequestShellClose() { OnCloseSignal(0); }

int RunShell(int argc, char** argv) {
    if (!OpenClosePipe()) {
        std::perror("Quill: socketpair");
        return 1;
    }
    InstallCloseSignals();

    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::ui::RegisterShippedFonts();
    CQuillApp app;
    if (!app.InitInstance(argc, argv)) {
        EndWithoutCore(app.ExitCode());
    }

    QSocketNotifier closeNotifier(closeFds[0], QSocketNotifier::Read);
    QObject::connect(&closeNotifier, &QSocketNotifier::activated, [&app] {
        char buffer[16];
        while (read(closeFds[0], buffer, sizeof buffer) > 0) {}
        if (CMainFrame* frame = app.MainFrame())
            frame->close();
        else
            QCoreApplication::quit();
    });
    std::thread(&ReadStandardInput).detach();

    app.Run();
    int code = app.ExitInstance();
    // A save that failed at close ends the program with its own status.
    if (code == 0) code = CoreExitStatus();
    if (!app.CoreHandedOver()) EndWithoutCore(code);
    return code;
}
