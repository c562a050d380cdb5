/*
 * Passes SIGTERM, SIGHUP and SIGINT to a callback on the event loop's thread. The handler only
 * writes each signal's number as one byte into a pipe, and a socket notifier on the read end
 * drains the pipe there. The pipe and the saved handlers are file-wide, so one object holds them
 * at a time.
 */
#include "app/EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace quelmora {
namespace {

constexpr std::array<int, 3> HandledSignals = {SIGTERM, SIGHUP, SIGINT};

int signalPipe[2] = {-1, -1};
struct sigaction previousActions[HandledSignals.size()];

void WriteSignalToPipe(int signal) {
    // The handler interrupts arbitrary code that may read errno right afterwards, and write can
    // change it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Nothing else is safe here; a full pipe already holds a signal that will end the program.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool OpenPipe() {
    if (::pipe(signalPipe) != 0) return false;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void ClosePipe() {
    for (int& fd : signalPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace

EndSignals::EndSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // A pipe that is still open means another object owns the handlers, so this one stays
    // uninstalled.
    if (signalPipe[0] >= 0 || !OpenPipe()) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { OnPipeReadable(); });
    struct sigaction action = {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i)
        ::sigaction(HandledSignals[i], &action, &previousActions[i]);
    installed_ = true;
}

EndSignals::~EndSignals() {
    if (!installed_) return;
    // The handlers go back before the pipe closes, so a late signal reaches the previous handler
    // rather than a closed descriptor.
    for (std::size_t i = 0; i < HandledSignals.size(); ++i)
        ::sigaction(HandledSignals[i], &previousActions[i], nullptr);
    delete notifier_;
    ClosePipe();
}

void EndSignals::OnPipeReadable() {
    unsigned char byte = 0;
    // Several signals may be queued before the notifier fires, and each byte read gives one call.
    while (::read(signalPipe[0], &byte, 1) == 1) {
        if (onSignal_) onSignal_(byte);
    }
}

}  // namespace quelmora
