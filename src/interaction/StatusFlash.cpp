/*
 * Drives the status bar's message through the MessagePanel and BlinkTimer interfaces: each show or
 * flash first ends any blink under way, and each timer tick swaps the panel between empty and the
 * saved text until the count runs out.
 */
#include "interaction/StatusFlash.h"

namespace quelmora {

StatusFlash::StatusFlash(MessagePanel& panel, BlinkTimer& timer) : panel_(panel), timer_(timer) {}

StatusFlash::~StatusFlash() {
    Stop();
}

void StatusFlash::FlashStatusMessage(const std::string& text) {
    Stop();
    panel_.SetMessage(text);
    panel_.FitPanels();
    if (text.empty()) return;
    text_ = text;
    blinksLeft_ = BlinkCount;
    timer_.Start(BlinkIntervalMs, [this] { OnTick(); });
}

void StatusFlash::ShowStatusMessage(const std::string& text) {
    Stop();
    panel_.SetMessage(text);
    panel_.FitPanels();
}

void StatusFlash::ClearStatusMessage(const std::string& text) {
    // The text may be hidden midway through a blink, so a blinking text_ that matches also counts
    // as shown.
    if (text.empty() || (panel_.Message() != text && !(IsBlinking() && text_ == text))) return;
    ShowStatusMessage({});
}

void StatusFlash::Stop() {
    if (blinksLeft_ == 0) return;
    blinksLeft_ = 0;
    timer_.Stop();
}

// The panels are not refitted while blinking: the width stays the message's.
void StatusFlash::OnTick() {
    if (blinksLeft_ == 0) return;
    panel_.SetMessage(panel_.Message().empty() ? text_ : std::string());
    if (--blinksLeft_ == 0) timer_.Stop();
}

}  // namespace quelmora
