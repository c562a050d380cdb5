/*
 * Decides which text the clipboard's offered formats hold and returns it as GBK, together with the
 * first character GBK could not keep or a not-Unicode flag. A first pass over the formats takes
 * any plain text whose charset is GBK or a relative, keeping its bytes as they are or, for GB18030
 * that is not valid GBK, converting them through iconv. Only when there is none does a second pass
 * take the first plain text in UTF-8. That text is validated, widened to UTF-16, checked for
 * U+FFFD, converted to GBK and scanned for unencodable characters. MIME types are parsed into a
 * lower-case media type and charset before any comparison.
 */
#include "clip/Clipboard.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "text/GbkCodec.h"

namespace quelmora {
namespace {

// Each byte passes through unsigned char before tolower, so bytes above 0x7F never reach it as
// negative values.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Only spaces and tabs count as blanks here.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A MIME type's media type and charset parameter, both in lower case ("text/plain", "gbk"); the charset is empty
// when none is named.
struct MediaType {
    std::string type;
    std::string charset;
};

// "Text/Plain; Charset=\"GBK\"" gives type "text/plain" and charset "gbk". Parameters without '='
// or with another name are skipped, and a later charset parameter overwrites an earlier one.
MediaType ParseMediaType(std::string_view mime) {
    MediaType parsed;
    std::size_t end = mime.find(';');
    parsed.type = Lower(Trim(mime.substr(0, end)));
    while (end != std::string_view::npos) {
        mime.remove_prefix(end + 1);
        end = mime.find(';');
        const std::string_view parameter = mime.substr(0, end);
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos || Lower(Trim(parameter.substr(0, equals))) != "charset") continue;
        std::string_view value = Trim(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        parsed.charset = Lower(value);
    }
    return parsed;
}

bool IsGbkFamily(const std::string& charset) {
    return charset == "gbk" || charset == "gb2312" || charset == "cp936" || charset == "gb18030";
}

bool IsUtf8Text(const MediaType& media) {
    // A plain text with no charset counts as UTF-8.
    return media.type == "text/plain" && (media.charset.empty() || media.charset == "utf-8" || media.charset == "utf8");
}

// Some owners end a text with NUL bytes, which are no part of it.
std::string_view WithoutTrailingNuls(std::string_view bytes) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    return bytes;
}

// Code points from 0x10000 become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, giving 0xD800
// + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Well-formed UTF-8 (IsValidUtf8 said so) as UTF-16.
std::u16string WellFormedUtf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone gives the sequence length, and continuation bytes are read without
        // bounds checks, so the input must already be validated. For E4 B8 AD: 0x4, then 0x138,
        // then 0x4E2D.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        AppendUtf16(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// GB18030 beyond GBK (its four-byte characters) through the system's converter; nothing when it is not GB18030.
std::optional<std::u16string> Gb18030ToUtf16(std::string_view bytes) {
    struct Close {
        void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
    };
    // The unique_ptr closes the descriptor on every return after a successful open.
    iconv_t opened = iconv_open("UTF-16LE", "GB18030");
    if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, Close> cd(opened);
    std::string in(bytes);
    // UTF-16 needs at most twice the GB18030 byte count (one or two bytes give two, four give
    // four), plus a few bytes of margin.
    std::string out(in.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // Any conversion failure, malformed or truncated input included, gives nothing, and the caller
    // then keeps the raw bytes.
    if (iconv(opened, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    // Output bytes are paired little-endian, matching the "UTF-16LE" target, into one char16_t
    // each.
    std::u16string text((out.size() - outLeft) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                        (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    return text;
}

ClipboardReading FromUnicode(std::u16string_view text) {
    ClipboardReading read;
    // U+FFFD anywhere past a leading byte-order mark marks the whole text as not Unicode and
    // leaves text empty.
    if (DropByteOrderMark(text).find(u'\uFFFD') != std::u16string_view::npos) {
        read.notUnicode = true;
        return read;
    }
    read.text = ClipboardTextToGbk(text);
    read.unencodable = FindUnencodable(text);
    return read;
}

ClipboardReading FromGbkFamily(std::string_view bytes, const std::string& charset) {
    // Only GB18030 that is not valid GBK is converted; if iconv cannot open or convert it, the
    // bytes are kept as they are.
    if (charset == "gb18030" && !IsValidGbk(bytes)) {
        if (std::optional<std::u16string> text = Gb18030ToUtf16(bytes)) return FromUnicode(*text);
    }
    // The program's own encoding: the bytes as they are, any that are not GBK kept by the codec's escapes.
    ClipboardReading read;
    read.text = std::string(bytes);
    return read;
}

}  // namespace

ClipboardReading ReadClipboardFormats(const std::vector<ClipboardFormat>& formats) {
    // A GBK-family format wins even when a UTF-8 format comes before it in the owner's order.
    for (const ClipboardFormat& format : formats) {
        const MediaType media = ParseMediaType(format.mimeType);
        if (media.type == "text/plain" && IsGbkFamily(media.charset))
            return FromGbkFamily(WithoutTrailingNuls(format.bytes), media.charset);
    }
    for (const ClipboardFormat& format : formats) {
        if (!IsUtf8Text(ParseMediaType(format.mimeType))) continue;
        const std::string_view bytes = WithoutTrailingNuls(format.bytes);
        // The first UTF-8 plain text decides the result: if it is malformed, later formats are not
        // tried.
        if (!IsValidUtf8(bytes)) {
            ClipboardReading read;
            read.notUnicode = true;
            return read;
        }
        return FromUnicode(WellFormedUtf8ToUtf16(bytes));
    }
    // Nothing readable gives an empty text, no unencodable character and notUnicode false.
    return {};
}

bool MayHoldClipboardText(std::string_view mimeType) {
    // Any charset is accepted here because both passes of ReadClipboardFormats require only this
    // media type.
    return ParseMediaType(mimeType).type == "text/plain";
}

std::string ClipboardTextToGbk(std::u16string_view text) {
    return Utf16ToGbk(DropByteOrderMark(text));
}

std::optional<UnencodableCharacter> FindUnencodable(std::u16string_view text) {
    text = DropByteOrderMark(text);
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Lines count line feeds, so the character after the n-th LF is on line n + 1.
        if (c == u'\n') ++line;
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. A lone surrogate is tested as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (!IsGbkEncodable(c)) return UnencodableCharacter{c, line};
    }
    return std::nullopt;
}

std::u16string ClipboardTextFromGbk(std::string_view text) {
    return GbkToUtf16(text);
}

}  // namespace quelmora
