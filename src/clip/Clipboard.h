#pragma once
// The clipboard as the commands see it: text in GBK. The window's adapter crosses to the system clipboard's
// Unicode text through ClipboardTextToGbk and ClipboardTextFromGbk; tests and quelmora-cli hold the text in a
// MemoryClipboard.
#include <optional>
#include <string>
#include <string_view>

namespace quelmora {

// A character of a clipboard text that GBK cannot hold (an emoji, a letter of another script, a lone surrogate)
// and the line it stands on, counted from 1.
struct UnencodableCharacter {
    char32_t character = 0;
    int line = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's text (GBK); empty when it holds no text.
    virtual std::string Text() const = 0;
    // Empties the clipboard and puts text (GBK) on it, an empty one included.
    virtual void SetText(const std::string& text) = 0;
    // The first character of the clipboard's text that Text() could not keep (it shows there as "?"); the paste
    // commands refuse such a text rather than store it changed. A clipboard that holds GBK has none.
    virtual std::optional<UnencodableCharacter> FirstUnencodable() const { return std::nullopt; }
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
// The first character of a Unicode clipboard text that GBK cannot hold; a byte-order mark at its start does not
// count, as ClipboardTextToGbk drops it.
std::optional<UnencodableCharacter> FindUnencodable(std::u16string_view text);
// GBK text as the Unicode text the clipboard takes.
std::u16string ClipboardTextFromGbk(std::string_view text);

}  // namespace quelmora
