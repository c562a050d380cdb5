/*
 * Shows UserPrompts questions as modal QMessageBox dialogs with Chinese button labels, mapping the
 * interface's icons, button sets and answers to Qt's and back. Every route ends in
 * ShowMessageOver. The object's own ShowMessage uses the window given at construction, and Over
 * hands out a UserPrompts that asks over another window. A counter of open boxes tells the owner
 * when a box is waiting, and lets a handler run once the outermost box has been answered.
 */
#include "ui/MessageBoxPrompts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>
#include <utility>

#include "library/LibraryTexts.h"
#include "ui/QtText.h"
#include "ui/ShownTextLog.h"

namespace quelmora {
namespace {

// The labels the system's own message boxes carry in Chinese; Qt's would be English.
void LabelButtons(QMessageBox& box) {
    // Only the buttons the box actually has are relabelled; box.button gives null for the rest, so
    // one list serves all four button sets.
    const std::pair<QMessageBox::StandardButton, QString> labels[] = {{QMessageBox::Ok, UiText("确定")},
                                                                      {QMessageBox::Cancel, UiText("取消")},
                                                                      {QMessageBox::Yes, UiText("是(&Y)")},
                                                                      {QMessageBox::No, UiText("否(&N)")}};
    for (const auto& [which, label] : labels)
        if (QAbstractButton* button = box.button(which)) button->setText(label);
}

class OwnedPrompts : public UserPrompts {
public:
    // The owner is held through QPointer, so a window destroyed while this object lives becomes
    // null and its boxes are centred instead. The referenced MessageBoxPrompts must outlive this
    // object.
    OwnedPrompts(MessageBoxPrompts& boxes, QWidget* owner) : boxes_(boxes), owner_(owner) {}
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, MessageIcon icon,
                              const std::string& caption) override {
        return boxes_.ShowMessageOver(owner_.data(), text, buttons, icon, caption);
    }

private:
    MessageBoxPrompts& boxes_;
    QPointer<QWidget> owner_;
};

}  // namespace

// The returned object refers to this one and must not outlive it.
std::unique_ptr<UserPrompts> MessageBoxPrompts::Over(QWidget* owner) {
    return std::make_unique<OwnedPrompts>(*this, owner);
}

MessageAnswer MessageBoxPrompts::ShowMessage(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                             const std::string& caption) {
    return ShowMessageOver(parent_, text, buttons, icon, caption);
}

MessageAnswer MessageBoxPrompts::ShowMessageOver(QWidget* owner, const std::string& text, MessageButtons buttons,
                                                 MessageIcon icon, const std::string& caption) {
    // Before the main window is on the screen (the messages of start-up) the box belongs to no window, so that it
    // comes up in the middle of the screen rather than over a window that has no place yet.
    const QPointer<QWidget> parent = owner != nullptr && owner->window()->isVisible() ? owner->window() : nullptr;
    // parent is a QPointer, so the checks after exec see null if the window was destroyed while
    // the box was open.
    QMessageBox box(parent.data());
    // An empty caption gets the program's default caption.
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
            box.setDefaultButton(QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    LabelButtons(box);
    LogShownText(QStringLiteral("box"), box.text());
    // depth_ counts boxes nested in each other's event loops, since exec runs its own loop in
    // which another handler may open a second box. With two nested boxes depth_ goes 1, 2, 1, 0,
    // so answered_ runs only after the outer one closes.
    ++depth_;
    const int result = box.exec();
    --depth_;
    // The keyboard goes back to the window that asked; some window managers leave it with no window at all.
    if (parent != nullptr && parent->isVisible()) {
        parent->activateWindow();
        parent->raise();
    }
    if (depth_ == 0 && answered_) answered_();
    // exec gives back the StandardButton that was pressed; any other value falls to the default
    // case.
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
            // Reached only for a button set outside the four listed.
            return MessageAnswer::Cancel;
    }
}

}  // namespace quelmora
