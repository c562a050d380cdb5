#pragma once
// How commands talk to the user. The window implements it with message boxes; tests answer from a script.
#include <string>

namespace quelmora {

// The button and icon sets of the program's message boxes.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Exclamation, Information, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // text and caption are GBK. The caption is "信息：" unless given.
    virtual MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                      const std::string& caption = {}) = 0;
};

}  // namespace quelmora
