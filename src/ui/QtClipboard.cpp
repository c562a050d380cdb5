/*
 * Reads the clipboard's offered formats as raw bytes, keeping only those that MayHoldClipboardText
 * accepts, and writes GBK text by turning it into UTF-16 with ClipboardTextFromGbk before handing
 * it to QClipboard.
 */
#include "ui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quelmora {

std::vector<ClipboardFormat> ClipboardFormatsOf(const QMimeData* data) {
    std::vector<ClipboardFormat> formats;
    if (data == nullptr) return formats;
    for (const QString& format : data->formats()) {
        const std::string mimeType = format.toStdString();
        // A format that cannot hold text is skipped before its bytes are fetched or copied.
        if (!MayHoldClipboardText(mimeType)) continue;
        const QByteArray bytes = data->data(format);
        formats.push_back({mimeType, bytes.toStdString()});
    }
    return formats;
}

std::vector<ClipboardFormat> QtClipboard::Formats() const {
    return ClipboardFormatsOf(QGuiApplication::clipboard()->mimeData());
}

void QtClipboard::SetText(const std::string& text) {
    const std::u16string unicode = ClipboardTextFromGbk(text);
    QGuiApplication::clipboard()->setText(
        QString(reinterpret_cast<const QChar*>(unicode.data()), static_cast<qsizetype>(unicode.size())));
}

}  // namespace quelmora
