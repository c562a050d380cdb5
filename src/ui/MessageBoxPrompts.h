#pragma once
// UserPrompts as message boxes over the main window, under the caption "信息："; centred on the screen while the
// window is not shown yet. A box belongs to the window that asks (Over), which has the keyboard again once the box
// is answered. A question whose OK would throw something away (OK and Cancel) has Cancel for its default button.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "interaction/UserPrompts.h"

class QWidget;

namespace quelmora {

class MessageBoxPrompts : public UserPrompts {
public:
    explicit MessageBoxPrompts(QWidget* parent) : parent_(parent) {}

    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, MessageIcon icon,
                              const std::string& caption = {}) override;
    MessageAnswer ShowMessageOver(QWidget* owner, const std::string& text, MessageButtons buttons, MessageIcon icon,
                                  const std::string& caption = {});
    // The same boxes, over another window of the program (a dialog of the main window's).
    std::unique_ptr<UserPrompts> Over(QWidget* owner);

    // True while a box waits for an answer (inside some handler).
    bool Waiting() const { return depth_ > 0; }
    // Runs once the last waiting box has been answered.
    void SetAnsweredHandler(std::function<void()> handler) { answered_ = std::move(handler); }

private:
    QWidget* parent_;
    int depth_ = 0;
    std::function<void()> answered_;
};

}  // namespace quelmora
