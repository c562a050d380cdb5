#pragma once
// The clipboard as the commands see it: text in GBK. The window's adapter hands over the formats the system
// clipboard offers, each with its MIME type and bytes, and ReadClipboardFormats decides what text they hold;
// tests and quelmora-cli hold the text in a MemoryClipboard.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelmora {

// A character of a clipboard text that GBK cannot hold (an emoji, a letter of another script, a lone surrogate)
// and the line it stands on, counted from 1.
struct UnencodableCharacter {
    char32_t character = 0;
    int line = 0;
};

// One format the clipboard offers: its MIME type as the owner named it ("text/plain;charset=GBK") and its bytes.
struct ClipboardFormat {
    std::string mimeType;
    std::string bytes;
};

// The clipboard's text as read from its formats.
struct ClipboardReading {
    std::string text;  // GBK; empty when the clipboard holds no text, or none that can be read
    // The first character that text could not keep (it shows there as "?"); the paste commands refuse such a text
    // rather than store it changed.
    std::optional<UnencodableCharacter> unencodable;
    // The text offered is not well-formed Unicode (bytes of another encoding offered as UTF-8); text is empty.
    bool notUnicode = false;
};

// Text in GBK or one of its relatives (GB2312, CP936, GB18030) when a format's charset says so, any case; else
// the first plain text in UTF-8 ("text/plain" with no charset or charset UTF-8). Text in other charsets and other
// formats are passed over. UTF-8 that is not well-formed, or that holds U+FFFD (what the system clipboard puts
// for the bytes it could not decode), is not Unicode text.
ClipboardReading ReadClipboardFormats(const std::vector<ClipboardFormat>& formats);
// True for a MIME type whose bytes ReadClipboardFormats may read: an adapter need not fetch the others (images).
bool MayHoldClipboardText(std::string_view mimeType);

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The formats the clipboard offers, in the owner's order (those that cannot hold text may be left out); none
    // when it is empty.
    virtual std::vector<ClipboardFormat> Formats() const = 0;
    // Empties the clipboard and puts text (GBK) on it, an empty one included.
    virtual void SetText(const std::string& text) = 0;

    ClipboardReading Read() const { return ReadClipboardFormats(Formats()); }
    // The clipboard's text (GBK); empty when it holds no text.
    std::string Text() const { return Read().text; }
};

// Holds GBK text, or whatever formats a test offers.
class MemoryClipboard : public Clipboard {
public:
    std::vector<ClipboardFormat> Formats() const override { return formats_; }
    void SetText(const std::string& text) override { formats_ = {{"text/plain;charset=GBK", text}}; }
    void SetFormats(std::vector<ClipboardFormat> formats) { formats_ = std::move(formats); }

private:
    std::vector<ClipboardFormat> formats_;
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
