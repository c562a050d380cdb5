#pragma once
// The clipboard as the commands see it: text in GBK. The window's adapter crosses to the system clipboard's
// Unicode text through ClipboardTextToGbk and ClipboardTextFromGbk; tests and quelmora-cli hold the text in a
// MemoryClipboard.
#include <string>
#include <string_view>

namespace quelmora {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's text (GBK); empty when it holds no text.
    virtual std::string Text() const = 0;
    // Empties the clipboard and puts text (GBK) on it, an empty one included.
    virtual void SetText(const std::string& text) = 0;
};

class MemoryClipboard : public Clipboard {
public:
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }

private:
    std::string text_;
};

// The clipboard's Unicode text as GBK: a byte-order mark at its start is dropped, and a character GBK cannot
// hold becomes "?".
std::string ClipboardTextToGbk(std::u16string_view text);
// GBK text as the Unicode text the clipboard takes.
std::u16string ClipboardTextFromGbk(std::string_view text);

}  // namespace quelmora
