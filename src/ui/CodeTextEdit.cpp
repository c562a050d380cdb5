#include "ui/CodeTextEdit.h"

#include "text/GbkText.h"
#include "ui/QtText.h"

namespace quelmora {

CodeTextEdit::CodeTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_) edited_ = true;
        emit ContentChanged();
    });
}

void CodeTextEdit::SetText(const std::string& text) {
    shown_ = text;
    edited_ = false;
    settingText_ = true;
    setPlainText(ToQString(ReplaceText(text, "\r\n", "\n")));
    settingText_ = false;
}

std::string CodeTextEdit::Text() const {
    if (!edited_) return shown_;
    return ReplaceText(FromQString(toPlainText()), "\n", "\r\n");
}

}  // namespace quelmora
