#pragma once
// The text pane "编辑框": shows code with CR LF line ends as lines and gives it back with CR LF. Until the user
// edits it, it gives back exactly the bytes it was given, whatever they are. The paste command's text counts as
// an edit of the user's.
//
// Big code must not hold up the window. A line longer than LongLineLength characters is shown in pieces, one per
// text block, each piece after the first marked as continuing the line before it, so that typing lays out one
// piece and not the whole line; the pieces join up again in Text() and in what is copied. Code of more than
// LoadChunkLength characters is put into the pane a chunk per turn of the event loop, read-only meanwhile. Code
// shown in pieces is edited without undo (an undone deletion would bring a piece back as a line of its own).
//
// A character GBK cannot hold, typed or pasted, is refused (the node would store "?" for it): the text stays
// as it was and a signal names the character.
#include <QPlainTextEdit>
#include <QString>
#include <string>

#include "app/NodeViews.h"
#include "clip/ClipboardCommands.h"

class QTimer;

namespace quelmora {

class CodeTextEdit : public QPlainTextEdit, public TextPane, public CodePane {
    Q_OBJECT
public:
    static constexpr int LongLineLength = 1024;
    static constexpr int LoadChunkLength = 64 * 1024;

    explicit CodeTextEdit(QWidget* parent = nullptr);

    void SetText(const std::string& text) override;
    std::string Text() const override;
    bool IsEdited() const override { return edited_; }
    void SetReadOnly(bool readOnly) override;
    // CodePane: the whole text replaced as the user's paste would (an undoable edit); nothing when read-only.
    void PasteText(const std::string& text) override;
    // True while big code is still being put into the pane.
    bool IsLoading() const { return loadPosition_ < pending_.size(); }

signals:
    // The content changed, by typing or by SetText (once, when it starts).
    void ContentChanged();
    // A paste or a drop held a character GBK cannot hold (the node would store "?" for it): nothing was inserted.
    // line counts from 1 in the pasted text.
    void UnencodableRefused(int line, uint character);
    // A paste or a drop offered text that is not Unicode text (another encoding's bytes as UTF-8): nothing was
    // inserted.
    void NotUnicodeRefused();
    // A key or an input method brought a character GBK cannot hold: it was not inserted.
    void UnencodableTyped(uint character);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The text between two document positions, with the pieces of long lines joined and "\n" between lines.
    QString TextBetween(int start, int end) const;
    void LoadNextChunk();

    std::string shown_;  // GBK, as given to SetText
    bool edited_ = false;
    bool settingText_ = false;
    bool readOnly_ = false;  // as asked for; the pane is read-only also while it loads
    // What is still to be put into the pane: lines separated by "\n", long lines cut into pieces with
    // PieceMark between them.
    QString pending_;
    qsizetype loadPosition_ = 0;
    int separatorsLoaded_ = 0;  // line ends and piece marks put into the pane so far
    int lineEnds_ = 0;          // of those, the line ends of the code
    QTimer* loadTimer_;
};

}  // namespace quelmora
