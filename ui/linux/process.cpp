// The process on POSIX: its standard descriptors, and the signals that ask
// it to end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace {

volatile std::sig_atomic_t ended = 0, looping = 0;
int wakeRead = -1, wakeWrite = -1;

extern "C" void onEndSignal(int) {
    // Start-up may wait on what no signal wakes (fontconfig opening a FIFO
    // where it looks for fonts, or parsing a huge settings file); nothing
    // is lost by ending it there and then.
    if (!looping) ::_exit(0);
    const int saved = errno;
    ended = 1;
    const char byte = 1;
    if (wakeWrite >= 0) [[maybe_unused]] auto n = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

void openStandardDescriptors() {
    // In order, so that each open takes the lowest free number: the one closed.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened > 2) ::close(opened);
    }
}

void catchEndSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait under way ends at once
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
    // A message to a stderr whose reader has gone is simply lost.
    ::signal(SIGPIPE, SIG_IGN);
}

void endSignalsToLoop() { looping = 1; }

bool endRequested() { return ended != 0; }

int endWakeDescriptor() { return wakeRead; }

}  // namespace ui::os
