#pragma once
// Every text the program keeps is GBK, and a character GBK cannot hold (an emoji, a letter of another script)
// would be stored as "?". The entry boxes therefore refuse such a character where it is entered, by a key, an
// input method or a paste, and say which one it was; the text stays as it was.
//
// Use:
//   auto* guard = new GbkInputValidator(lineEdit);  // owned by the box
//   lineEdit->setValidator(guard);
//   connect(guard, &GbkInputValidator::UnencodableTyped, ...);
#include <QValidator>
#include <functional>
#include <string>

namespace quelmora {

// A line edit's validator that takes every text GBK can hold and refuses the others: the line edit then undoes
// the change that brought the character in.
class GbkInputValidator : public QValidator {
    Q_OBJECT
public:
    explicit GbkInputValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& position) const override;

signals:
    // A change was refused for this character, the first one GBK cannot hold.
    void UnencodableTyped(uint character) const;
};

// Where a refused entry is reported: the status message (GBK) naming the character.
using RefusedInputHandler = std::function<void(const std::string& message)>;

}  // namespace quelmora
