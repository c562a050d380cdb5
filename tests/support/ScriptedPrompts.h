#pragma once
// The user's side of the message boxes, for tests and benchmarks: answers come from a script, then from a rule
// on the box's buttons, and every box asked is recorded as it was asked.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "interaction/UserPrompts.h"

namespace quelmora::testing {

// One message box as it was asked; text and caption are GBK, the caption empty where the default one is meant.
struct AskedBox {
    std::string text;
    MessageButtons buttons;
    MessageIcon icon;
    std::string caption;
};

class ScriptedPrompts : public UserPrompts {
public:
    // The answer once the script has run out, from the box's buttons.
    using Rule = std::function<MessageAnswer(MessageButtons)>;

    // Cancel, or No, to every question; Ok to a box that only informs.
    static Rule Refusing() {
        return [](MessageButtons buttons) {
            switch (buttons) {
                case MessageButtons::Ok:
                    return MessageAnswer::Ok;
                case MessageButtons::OkCancel:
                    return MessageAnswer::Cancel;
                case MessageButtons::YesNo:
                case MessageButtons::YesNoCancel:
                    break;
            }
            return MessageAnswer::No;
        };
    }
    // Ok, or Yes, to every question.
    static Rule Agreeing() {
        return [](MessageButtons buttons) {
            return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                              : MessageAnswer::Ok;
        };
    }
    // The same answer to every box, whatever its buttons.
    static Rule Always(MessageAnswer answer) {
        return [answer](MessageButtons) { return answer; };
    }

    explicit ScriptedPrompts(Rule otherwise = Refusing()) : otherwise(std::move(otherwise)) {}

    std::deque<MessageAnswer> answers;  // the script, taken from the front, one answer a box
    Rule otherwise;
    std::vector<AskedBox> asked;
    std::function<void()> whileAsking;  // runs inside the box, as other handlers may while a box waits

    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, MessageIcon icon,
                              const std::string& caption = {}) override {
        asked.push_back({text, buttons, icon, caption});
        if (whileAsking) whileAsking();
        if (answers.empty()) return otherwise(buttons);
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // The texts asked, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const AskedBox& box : asked) texts.push_back(box.text);
        return texts;
    }
    // The last text asked, "<none>" before any.
    std::string LastText() const { return asked.empty() ? std::string("<none>") : asked.back().text; }
};

}  // namespace quelmora::testing
