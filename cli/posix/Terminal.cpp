/*
 * Answers the command line's terminal questions on POSIX: whether stdout or stderr is a terminal,
 * stderr's window width, whether SIGINT or SIGTERM arrived, and a secret read from /dev/tty with
 * echo off. WatchInterrupts must run first, since Interrupted and the reader only check the flag
 * its handler sets.
 */
#include "cli/Terminal.h"

#include "crypto/SecureZero.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "cli/posix/Descriptor.h"

namespace {

std::atomic<bool> g_interrupted{false};

void OnInterrupt(int) { g_interrupted = true; }

// Puts the terminal's echo back however the reading ends.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        // ECHO off hides the typed characters, while ECHONL still echoes the newline so the cursor
        // leaves the prompt's line.
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH drops input typed before the prompt; on failure ok_ stays false and the
        // destructor restores nothing.
        ok_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (ok_) tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool ok() const { return ok_; }

private:
    int fd_;
    termios saved_{};
    bool ok_ = false;
};

}  // namespace

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void WatchInterrupts() {
    // sa_flags stays zero, so without SA_RESTART a blocked read returns EINTR, letting the secret
    // read stop.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return g_interrupted; }

bool ReadTerminalSecret(const std::string& prompt, std::string* utf8, std::string* error) {
    Descriptor tty(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0) {
        *error = "there is no terminal to ask for it on; use --password-stdin";
        return false;
    }
    if (write(tty.get(), prompt.data(), prompt.size()) < 0) {
        *error = "cannot write to the terminal";
        return false;
    }
    EchoOff echoOff(tty.get());
    // A password typed with echo on would stand on the screen.
    if (!echoOff.ok()) {
        *error = "cannot turn off the terminal's echo; use --password-stdin";
        return false;
    }
    SecureClear(*utf8);
    char c;
    for (;;) {
        // One byte at a time, so nothing past the newline is consumed; end of file or an error
        // ends the line like Enter.
        const ssize_t n = read(tty.get(), &c, 1);
        if (n < 0 && errno == EINTR) {
            if (g_interrupted) break;
            continue;
        }
        if (n <= 0 || c == '\n') break;
        if (c != '\r') *utf8 += c;
    }
    c = 0;
    if (g_interrupted) {
        *error = "interrupted";
        return false;
    }
    return true;
}

void PrepareConsoleOutput() {}
