#pragma once
// SIGTERM, SIGHUP and SIGINT end the program through its own shutdown, as the close button does. The signal
// handler only writes the signal's number into a pipe; a socket notifier on the other end runs the routine on
// the user-interface thread, where shutdown may do anything it needs.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace quelmora {

class EndSignals : public QObject {
public:
    // One object at a time owns the handlers; they go back to what they were when it is destroyed.
    explicit EndSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // False when the pipe or a handler could not be set up: the signals then end the program as by default.
    bool IsInstalled() const { return installed_; }

private:
    void OnPipeReadable();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

}  // namespace quelmora
