#include "ui/CodeTextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTimer>
#include <optional>
#include <string_view>
#include <vector>

#include "clip/Clipboard.h"
#include "ui/QtClipboard.h"
#include "ui/QtText.h"

namespace quelmora {
namespace {

// A block whose text continues the line of the block before it.
constexpr int ContinuesLine = 1;
// Stands between the pieces of a long line in the text still to be loaded; never part of any code (a
// non-character).
constexpr char16_t PieceMark = u'\uFFFF';

// The pane's text: lines joined by "\n", and every line longer than LongLineLength cut into pieces with PieceMark
// between them. A piece never ends between the two halves of a surrogate pair.
QString CutLongLines(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / CodeTextEdit::LongLineLength + 1);
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        qsizetype at = lineStart;
        while (lineEnd - at > CodeTextEdit::LongLineLength) {
            qsizetype cut = at + CodeTextEdit::LongLineLength;
            if (text.at(cut - 1).isHighSurrogate()) --cut;
            out += QStringView(text).mid(at, cut - at);
            out += QChar(PieceMark);
            at = cut;
        }
        out += QStringView(text).mid(at, lineEnd - at);
        if (lineEnd < text.size()) out += QLatin1Char('\n');
        lineStart = lineEnd + 1;
    }
    return out;
}

}  // namespace

CodeTextEdit::CodeTextEdit(QWidget* parent) : QPlainTextEdit(parent), loadTimer_(new QTimer(this)) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    loadTimer_->setInterval(0);
    connect(loadTimer_, &QTimer::timeout, this, &CodeTextEdit::LoadNextChunk);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (settingText_) return;
        edited_ = true;
        emit ContentChanged();
    });
}

void CodeTextEdit::SetText(const std::string& text) {
    shown_ = text;
    edited_ = false;
    loadTimer_->stop();
    // Line ends are found among the decoded characters: in the bytes, a byte that is not GBK before CR LF would
    // be taken for the first half of a character with the CR.
    QString all = ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const bool hasLongLine = all.size() > LongLineLength;
    lineEnds_ = static_cast<int>(all.count(QLatin1Char('\n')));
    pending_ = hasLongLine ? CutLongLines(all) : std::move(all);
    loadPosition_ = 0;
    separatorsLoaded_ = 0;
    settingText_ = true;
    document()->setUndoRedoEnabled(false);
    clear();
    settingText_ = false;
    LoadNextChunk();
    emit ContentChanged();
}

void CodeTextEdit::LoadNextChunk() {
    // Up to a chunk, ending after a line end where there is one, so that a line's pieces are marked together.
    qsizetype end = std::min(loadPosition_ + LoadChunkLength, pending_.size());
    if (end < pending_.size()) {
        const qsizetype lineEnd = pending_.lastIndexOf(QLatin1Char('\n'), end - 1);
        if (lineEnd >= loadPosition_) end = lineEnd + 1;
        if (pending_.at(end - 1).isHighSurrogate()) --end;
    }
    QString chunk = pending_.mid(loadPosition_, end - loadPosition_);
    // Every "\n" and piece mark ends a block; the block after a piece mark continues the line.
    std::vector<int> continuing;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (chunk.at(i) == QLatin1Char('\n')) {
            ++separatorsLoaded_;
        } else if (chunk.at(i) == QChar(PieceMark)) {
            continuing.push_back(++separatorsLoaded_);
            chunk[i] = QChar::ParagraphSeparator;
        }
    }
    settingText_ = true;
    // Inside an edit block the cursor does not lay out the line it ends on to learn its column.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(chunk);
    cursor.endEditBlock();
    if (!continuing.empty()) {
        QTextBlock block = document()->findBlockByNumber(continuing.front());
        for (const int number : continuing) {
            while (block.isValid() && block.blockNumber() < number) block = block.next();
            if (block.isValid()) block.setUserState(ContinuesLine);
        }
    }
    settingText_ = false;
    loadPosition_ = end;
    if (IsLoading()) {
        setReadOnly(true);
        loadTimer_->start();
        return;
    }
    pending_.clear();
    loadPosition_ = 0;
    // Undoing a deletion brings blocks back without their mark, which would split a long line: code shown in
    // pieces is edited without undo.
    document()->setUndoRedoEnabled(separatorsLoaded_ == lineEnds_);
    setReadOnly(readOnly_);
}

void CodeTextEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    setReadOnly(readOnly || IsLoading());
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
    return FromQString(TextBetween(0, document()->characterCount() - 1).replace(QChar('\n'), QStringLiteral("\r\n")));
}

QString CodeTextEdit::TextBetween(int start, int end) const {
    QString out;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.position() > start && block.userState() != ContinuesLine) out += QLatin1Char('\n');
        const int from = std::max(start - block.position(), 0);
        const int to = std::min(end - block.position(), block.length() - 1);
        if (to > from) out += QStringView(block.text()).mid(from, to - from);
    }
    return out;
}

QMimeData* CodeTextEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

// Text in GBK (a charset the system's text does not read) counts as text too.
bool CodeTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return QPlainTextEdit::canInsertFromMimeData(source) ||
           !ReadClipboardFormats(ClipboardFormatsOf(source)).text.empty();
}

void CodeTextEdit::insertFromMimeData(const QMimeData* source) {
    const ClipboardReading offered = ReadClipboardFormats(ClipboardFormatsOf(source));
    if (offered.notUnicode) {
        emit NotUnicodeRefused();
        return;
    }
    if (offered.unencodable) {
        emit UnencodableRefused(offered.unencodable->line, static_cast<uint>(offered.unencodable->character));
        return;
    }
    if (source != nullptr && !source->hasText() && !offered.text.empty()) {
        insertPlainText(ToQString(offered.text));
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void CodeTextEdit::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly()) {
        if (const std::optional<char32_t> found = FirstUnencodable(event->text())) {
            event->accept();
            emit UnencodableTyped(static_cast<uint>(*found));
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The input method's composition ends as usual, only its committed text is dropped.
void CodeTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly()) {
        if (const std::optional<char32_t> found = FirstUnencodable(event->commitString())) {
            QInputMethodEvent refused(event->preeditString(), event->attributes());
            QPlainTextEdit::inputMethodEvent(&refused);
            event->accept();
            emit UnencodableTyped(static_cast<uint>(*found));
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

}  // namespace quelmora
