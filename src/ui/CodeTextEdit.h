#pragma once
// The text pane "编辑框": shows code with CR LF line ends as lines and gives it back with CR LF. Until the user
// edits it, it gives back exactly the bytes it was given, whatever they are. The paste command's text counts as
// an edit of the user's.
#include <QPlainTextEdit>
#include <string>

#include "app/NodeViews.h"
#include "clip/ClipboardCommands.h"

namespace quelmora {

class CodeTextEdit : public QPlainTextEdit, public TextPane, public CodePane {
    Q_OBJECT
public:
    explicit CodeTextEdit(QWidget* parent = nullptr);

    void SetText(const std::string& text) override;
    std::string Text() const override;
    bool IsEdited() const override { return edited_; }
    void SetReadOnly(bool readOnly) override { setReadOnly(readOnly); }
    // CodePane: the whole text replaced as the user's paste would (an undoable edit); nothing when read-only.
    void PasteText(const std::string& text) override;

signals:
    // The content changed, by typing or by SetText.
    void ContentChanged();

private:
    std::string shown_;  // GBK, as given to SetText
    bool edited_ = false;
    bool settingText_ = false;
};

}  // namespace quelmora
