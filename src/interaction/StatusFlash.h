#pragma once
// FlashStatusMessage: puts a message into the status bar's message panel (panel 2) and blinks it. The call
// returns at once; a timer does the blinking: every 500 ms the panel is emptied or given the message again, four
// times, so the message goes, comes back, goes and comes back to stay. Nothing waits and no other handler runs
// inside the caller. A new message replaces one still blinking; an empty message clears the panel and stops
// the blinking. Destroying the flasher (or Stop at shutdown) stops the timer, so a blink never outlives the window.
//
// Use: StatusFlash flash(panel, timer); flash.FlashStatusMessage(text);
#include <functional>
#include <string>

namespace quelmora {

// The message panel of the status bar as the flasher sees it. Texts are GBK.
class MessagePanel {
public:
    virtual ~MessagePanel() = default;
    virtual void SetMessage(const std::string& text) = 0;
    virtual std::string Message() const = 0;
    // Sets the widths of all three panels from their texts (FitStatusPanels).
    virtual void FitPanels() = 0;
};

// A repeating timer on the user-interface thread. The window gives a real one; tests step a fake by hand.
class BlinkTimer {
public:
    virtual ~BlinkTimer() = default;
    // Calls tick every intervalMs until Stop; a new Start replaces the running one. tick may call Stop.
    virtual void Start(int intervalMs, std::function<void()> tick) = 0;
    virtual void Stop() = 0;
};

class StatusFlash {
public:
    static constexpr int BlinkIntervalMs = 500;
    static constexpr int BlinkCount = 4;

    StatusFlash(MessagePanel& panel, BlinkTimer& timer);
    ~StatusFlash();
    StatusFlash(const StatusFlash&) = delete;
    StatusFlash& operator=(const StatusFlash&) = delete;

    // Shows text in the message panel, refits the panels and starts the blinking (an empty text only clears).
    void FlashStatusMessage(const std::string& text);
    // Shows text in the message panel to stay, without blinking, and refits the panels; a blink under way ends.
    void ShowStatusMessage(const std::string& text);
    // Empties the message panel when it shows text (a failure that a later success made stale); a blink of that
    // text ends.
    void ClearStatusMessage(const std::string& text);
    // Stops a blink under way where it is; shutdown calls it before the window goes.
    void Stop();
    bool IsBlinking() const { return blinksLeft_ > 0; }

private:
    void OnTick();

    MessagePanel& panel_;
    BlinkTimer& timer_;
    std::string text_;
    int blinksLeft_ = 0;
};

}  // namespace quelmora
