#include "ui/CodeTextEdit.h"

#include <QTextCursor>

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
    // Line ends are found among the decoded characters: in the bytes, a byte that is not GBK before CR LF would
    // be taken for the first half of a character with the CR.
    setPlainText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    settingText_ = false;
}

void CodeTextEdit::PasteText(const std::string& text) {
    if (isReadOnly()) return;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    setTextCursor(cursor);
}

std::string CodeTextEdit::Text() const {
    if (!edited_) return shown_;
    return FromQString(toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")));
}

}  // namespace quelmora
