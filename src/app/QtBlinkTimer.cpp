#include "app/QtBlinkTimer.h"

namespace quelmora {

QtBlinkTimer::QtBlinkTimer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // A tick may Start or Stop, replacing tick_ while it runs.
        auto tick = tick_;
        if (tick) tick();
    });
}

void QtBlinkTimer::Start(int intervalMs, std::function<void()> tick) {
    tick_ = std::move(tick);
    timer_.start(intervalMs);
}

void QtBlinkTimer::Stop() {
    timer_.stop();
    tick_ = nullptr;
}

}  // namespace quelmora
