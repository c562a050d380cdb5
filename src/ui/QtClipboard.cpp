#include "ui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quelmora {

std::string QtClipboard::Text() const {
    const QString text = QGuiApplication::clipboard()->text();
    return ClipboardTextToGbk(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

std::optional<UnencodableCharacter> QtClipboard::FirstUnencodable() const {
    const QString text = QGuiApplication::clipboard()->text();
    return FindUnencodable(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

void QtClipboard::SetText(const std::string& text) {
    const std::u16string unicode = ClipboardTextFromGbk(text);
    QGuiApplication::clipboard()->setText(
        QString(reinterpret_cast<const QChar*>(unicode.data()), static_cast<qsizetype>(unicode.size())));
}

}  // namespace quelmora
