#include "ui/CodeTextEdit.h"

#include <QTextCursor>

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

void CodeTextEdit::PasteText(const std::string& text) {
    if (isReadOnly()) return;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(ToQString(ReplaceText(text, "\r\n", "\n")));
    setTextCursor(cursor);
}

std::string CodeTextEdit::Text() const {
    if (!edited_) return shown_;
    return ReplaceText(FromQString(toPlainText()), "\n", "\r\n");
}

}  // namespace quelmora
