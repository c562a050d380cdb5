#pragma once
// The text input window: a prompt at the top, a large text area, and buttons to read a text file (or choose file
// names), save the text to a file, confirm or cancel. It runs as a modal dialog over its owner; WindowTextInput
// is the program's AskText on top of it. The text area (and the password box) refuses a character GBK cannot
// hold, typed or pasted, as the text pane does; the refusal is reported through WindowTextInput's handler.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>

#include "interaction/TextInput.h"
#include "interaction/UserPrompts.h"
#include "ui/GbkInputValidator.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quelmora {

class CodeTextEdit;
class FileDialogs;

class TextInputWindow : public QDialog {
    Q_OBJECT
public:
    // Design sizes of the form, in pixels: the client area and the controls' heights and widths.
    static constexpr int DesignClientWidth = 477;
    static constexpr int DesignClientHeight = 306;
    static constexpr int PromptTop = 4;
    static constexpr int DesignPromptWidth = 466;
    static constexpr int ContainerHeight = 34;

    TextInputWindow(QWidget* owner, const TextInputRequest& request, FileDialogs& dialogs, UserPrompts& prompts);

    // TextInputConfirmed: set by the confirm button (and Ctrl + Enter).
    bool Confirmed() const { return confirmed_; }
    // TextInputResult: once the window has closed, the text if confirmed, else the empty text (GBK).
    const std::string& Result() const { return result_; }
    // The text area's content (GBK, CR LF line ends).
    std::string Text() const;
    // "1" in normal mode, "0" in select mode: what the open button's clicks do.
    const QString& OpenButtonTag() const { return openTag_; }

    // The buttons' actions, as the clicks and keys run them.
    void OpenButtonClicked(bool rightButton);
    void Save();
    void Confirm();
    void Cancel();

    void done(int result) override;
    void reject() override;

signals:
    // A character GBK cannot hold was typed, or pasted on line `line` (0: typed), and refused.
    void UnencodableRefused(int line, uint character);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SizeFromRequest();
    void LayOut();
    void ReadFile();
    void ChooseFileNames();
    bool HandleTextAreaKey(QKeyEvent* event);
    void UsePasswordArea();
    // The text area, or the password box in its place.
    QWidget* Area() const;
    void SetAreaText(const std::string& text);

    TextInputRequest request_;
    FileDialogs& dialogs_;
    std::unique_ptr<UserPrompts> ownPrompts_;  // message boxes over this window rather than the main window
    UserPrompts& prompts_;
    QPlainTextEdit* promptBox_ = nullptr;
    CodeTextEdit* textArea_ = nullptr;
    QLineEdit* passwordArea_ = nullptr;  // input mode 2 only
    QWidget* container_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QString openTag_;
    bool confirmed_ = false;
    bool finishing_ = false;  // confirm and cancel close without asking
    std::string result_;
};

// AskText through the window, owned by the given window (which may be gone: then by none).
class WindowTextInput : public TextInput {
public:
    WindowTextInput(QWidget* owner, FileDialogs& dialogs, UserPrompts& prompts);

    // A modal dialog: returns once the window has closed, and nothing else of the program runs meanwhile but the
    // window's own handlers. A request for a hidden window returns false at once, as nobody could answer it.
    bool AskText(const TextInputRequest& request) override;
    const std::string& TextInputResult() const override { return result_; }
    // Where the window reports a refused character (the message names it).
    void SetRefusedInputHandler(RefusedInputHandler handler) { refused_ = std::move(handler); }
    // Cancels the window that is open, without the question about a changed text: the session is ending and
    // nobody may be there to answer. False when no window is open.
    bool Abandon();

private:
    QPointer<TextInputWindow> open_;
    QPointer<QWidget> owner_;
    FileDialogs& dialogs_;
    UserPrompts& prompts_;
    RefusedInputHandler refused_;
    std::string result_;
};

}  // namespace quelmora
