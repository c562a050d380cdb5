#pragma once
// The text pane "编辑框": shows code with CR LF line ends as lines and gives it back with CR LF. Until the user
// edits it, it gives back exactly the bytes it was given, whatever they are.
#include <QPlainTextEdit>
#include <string>

#include "app/NodeViews.h"

namespace quelmora {

class CodeTextEdit : public QPlainTextEdit, public TextPane {
    Q_OBJECT
public:
    explicit CodeTextEdit(QWidget* parent = nullptr);

    void SetText(const std::string& text) override;
    std::string Text() const override;
    bool IsEdited() const override { return edited_; }
    void SetReadOnly(bool readOnly) override { setReadOnly(readOnly); }

signals:
    // The content changed, by typing or by SetText.
    void ContentChanged();

private:
    std::string shown_;  // GBK, as given to SetText
    bool edited_ = false;
    bool settingText_ = false;
};

}  // namespace quelmora
