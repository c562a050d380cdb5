#include "ui/MessageBoxPrompts.h"

#include <QMessageBox>
#include <QWidget>

#include "library/LibraryTexts.h"
#include "ui/QtText.h"

namespace quelmora {

MessageAnswer MessageBoxPrompts::ShowMessage(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                             const std::string& caption) {
    // Before the main window is on the screen (the messages of start-up) the box belongs to no window, so that it
    // comes up in the middle of the screen rather than over a window that has no place yet.
    QMessageBox box(parent_ != nullptr && parent_->window()->isVisible() ? parent_ : nullptr);
    box.setWindowTitle(ToQString(caption.empty() ? texts::MessageCaption() : caption));
    box.setText(ToQString(text));
    switch (icon) {
        case MessageIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    switch (buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    ++depth_;
    const int result = box.exec();
    --depth_;
    if (depth_ == 0 && answered_) answered_();
    switch (result) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            // Closed without a button: the answer that changes nothing.
            switch (buttons) {
                case MessageButtons::Ok:
                    return MessageAnswer::Ok;
                case MessageButtons::YesNo:
                    return MessageAnswer::No;
                case MessageButtons::OkCancel:
                case MessageButtons::YesNoCancel:
                    return MessageAnswer::Cancel;
            }
            return MessageAnswer::Cancel;
    }
}

}  // namespace quelmora
