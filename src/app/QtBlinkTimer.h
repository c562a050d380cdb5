#pragma once
// The status message's blink timer on the Qt event loop: a repeating QTimer whose tick may stop or restart it.
#include <QTimer>
#include <functional>

#include "interaction/StatusFlash.h"

namespace quelmora {

class QtBlinkTimer : public BlinkTimer {
public:
    QtBlinkTimer();
    void Start(int intervalMs, std::function<void()> tick) override;
    void Stop() override;
    bool IsActive() const { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

}  // namespace quelmora
