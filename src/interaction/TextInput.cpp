/*
 * Builds the default request texts once, converted from UTF-8 to GBK on first use, and computes
 * the text size the input window lays itself out by.
 */
#include "interaction/TextInput.h"

#include <algorithm>

#include "text/GbkCodec.h"
#include "text/GbkText.h"

namespace quelmora {

TextInputRequest::TextInputRequest() : prompt(DefaultTextInputPrompt()), caption(DefaultTextInputCaption()) {}

const std::string& DefaultTextInputPrompt() {
    static const std::string text = Utf8ToGbk("请输入文本，或读入文本，编辑完毕后请按下 Ctrl + 回车键返回：");
    return text;
}

const std::string& DefaultTextInputCaption() {
    static const std::string text = Utf8ToGbk("输入：");
    return text;
}

TextExtent MeasureText(std::string_view text, int limit, bool wrap) {
    constexpr long long ByteWidth = 6;
    constexpr int LineHeight = 12;
    const bool wraps = wrap && limit > 0;
    // One line more than there are CR LF pairs: the empty text is one empty line.
    long long count = static_cast<long long>(FindAllPositions(text, "\r\n").size()) + 1;
    long long widest = 0;
    for (std::string_view line : SplitText(text, "\r\n")) {
        const std::size_t early = line.find_first_of(std::string_view("\n\0", 2));
        if (early != std::string_view::npos) line = line.substr(0, early);
        const long long width = static_cast<long long>(line.size()) * ByteWidth;
        widest = std::max(widest, width);
        // With limit 60, a 61-byte line is 366 wide and adds (366 - 1) / 60 = 6 lines, seven in
        // all.
        if (wraps && width > limit) count += (width - 1) / limit;  // a line limit wide fits on one
    }
    const long long width = wraps && widest > limit ? limit : widest;
    constexpr long long Most = 1 << 30;
    // Both figures are capped at 2^30 before they are narrowed to int, so the conversion keeps the
    // value in range.
    return {static_cast<int>(std::min(width, Most)), static_cast<int>(std::min(count * LineHeight, Most))};
}

}  // namespace quelmora
