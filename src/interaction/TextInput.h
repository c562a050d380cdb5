#pragma once
// Asking the user for a piece of text: the request a caller fills, the interface that asks (the text input
// window in the program, a script in tests) and the measuring rule the window lays itself out by.
//
// Use:
//   TextInputRequest request;
//   request.initialText = remark;
//   request.prompt = prompt;
//   if (input.AskText(request)) remark = input.TextInputResult();
#include <string>
#include <string_view>

namespace quelmora {

// How the text area takes input.
enum class TextInputMode : int { Normal = 0, ReadOnly = 1, Password = 2 };

// Texts are GBK. Built with the defaults; a caller changes what it needs.
struct TextInputRequest {
    TextInputRequest();

    std::string initialText;  // the text area's start; a close by the frame compares the text with it
    std::string prompt;       // above the text area; empty hides the prompt box
    std::string caption;      // the window's title
    TextInputMode inputMode = TextInputMode::Normal;
    bool visible = true;
    bool selectMode = false;  // the open button chooses file names; the save button is hidden
    int clientWidth = 0;      // when not 0, the window's client area is this + 10 pixels wide
    int textAreaHeight = 0;   // when not 0, the window's height follows from the measured prompt and this
    bool modal = true;        // for the owner window
};

// "请输入文本，或读入文本，编辑完毕后请按下 Ctrl + 回车键返回："
const std::string& DefaultTextInputPrompt();
// "输入："
const std::string& DefaultTextInputCaption();

class TextInput {
public:
    virtual ~TextInput() = default;
    // Shows the window for the request and returns once it is gone: true when the user confirmed
    // (TextInputConfirmed). No handler of the caller's runs meanwhile other than the window's own.
    virtual bool AskText(const TextInputRequest& request) = 0;
    // The text area's content when the last AskText was confirmed, else the empty text.
    virtual const std::string& TextInputResult() const = 0;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

// The size of a text at 6 pixels a byte and 12 a line. Lines end at CR LF; a line also ends early at a lone LF
// or a zero byte. With wrap, a line wider than limit takes as many more lines as it needs and the width is at most
// limit; a limit of 0 or less does not wrap (each line counts once), so the measure always ends.
TextExtent MeasureText(std::string_view text, int limit, bool wrap);

}  // namespace quelmora
