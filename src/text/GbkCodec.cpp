#include "GbkCodec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace quelmora {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Lookup tables built once from the system's CP936 converter. Decoding and encoding then run at memory speed,
// which matters for searching hundreds of megabytes of code.
struct CodePage936 {
    std::array<char32_t, 256> single{};      // single bytes; 0 where the byte is not a character by itself
    std::vector<char32_t> pair;              // (lead << 8 | trail) -> code point; 0 where undefined
    std::vector<std::uint16_t> fromUnicode;  // BMP code point -> single byte or pair; 0 where GBK has none

    CodePage936() : pair(65536, 0), fromUnicode(65536, 0) {
        iconv_t cd = iconv_open("UTF-32LE", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-32LE", "GBK");
        auto decode = [&](const char* bytes, std::size_t len) -> char32_t {
            if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char in[2] = {bytes[0], len > 1 ? bytes[1] : '\0'};
            char* inPtr = in;
            std::size_t inLeft = len;
            std::uint32_t out[2] = {0, 0};
            char* outPtr = reinterpret_cast<char*>(out);
            std::size_t outLeft = sizeof out;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
            if (inLeft != 0 || outLeft != sizeof out - 4) return 0;  // exactly one character from all bytes
            return static_cast<char32_t>(out[0]);
        };
        for (int b = 0; b < 0x80; ++b) single[b] = static_cast<char32_t>(b);
        for (int b = 0x80; b < 0x100; ++b) {
            char c = static_cast<char>(b);
            single[b] = decode(&c, 1);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pair[(lead << 8) | trail] = decode(bytes, 2);
            }
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        // Fill the reverse table; the first byte sequence that decodes to a code point wins.
        for (int lead = 0xFE; lead >= 0x81; --lead) {
            for (int trail = 0xFE; trail >= 0x40; --trail) {
                char32_t cp = pair[(lead << 8) | trail];
                if (cp != 0 && cp < 0x10000) fromUnicode[cp] = static_cast<std::uint16_t>((lead << 8) | trail);
            }
        }
        for (int b = 0xFF; b >= 0; --b) {
            char32_t cp = single[b];
            if ((cp != 0 || b == 0) && cp < 0x10000) fromUnicode[cp] = static_cast<std::uint16_t>(b);
        }
    }
};

const CodePage936& Table() {
    static const CodePage936 table;
    return table;
}

// The escape points are those of the bytes that are no character alone (0x80, the euro sign, is one).
bool IsByteEscape(char32_t cp) {
    return cp >= ByteEscapeBase + 0x80 && cp <= ByteEscapeBase + 0xFF && Table().single[cp - ByteEscapeBase] == 0;
}

// Calls sink(code point) for every character of a GBK text. A byte that starts no character (a lead byte whose
// pair is undefined, a lone lead byte at the end, 0xFF) stands for itself alone: it becomes its escape point and
// the next byte starts afresh, so "FF 41" keeps its "A" and "A1 45" its "E".
template <typename Sink>
void DecodeGbk(std::string_view gbk, Sink&& sink) {
    const CodePage936& t = Table();
    const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    std::size_t n = gbk.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            sink(static_cast<char32_t>(b));
            ++i;
            continue;
        }
        if (i + 1 < n) {
            char32_t cp = t.pair[(b << 8) | p[i + 1]];
            if (cp != 0) {
                sink(cp);
                i += 2;
                continue;
            }
        }
        sink(t.single[b] != 0 ? t.single[b] : ByteEscapeBase + b);
        ++i;
    }
}

void AppendGbk(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    if (IsByteEscape(cp)) {
        out.push_back(static_cast<char>(cp - ByteEscapeBase));
        return;
    }
    std::uint16_t code = cp < 0x10000 ? Table().fromUnicode[cp] : 0;
    if (code == 0) {
        out.push_back('?');
    } else if (code < 0x100) {
        out.push_back(static_cast<char>(code));
    } else {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
}

// Decodes UTF-8; malformed sequences give U+FFFD, one per bad byte, with malformed set.
template <typename Sink>
void DecodeUtf8(std::string_view utf8, Sink&& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            sink(static_cast<char32_t>(b), false);
            ++i;
            continue;
        }
        int len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
        if (len == 0 || i + len > n) {
            sink(Replacement, true);
            ++i;
            continue;
        }
        char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char c = p[i + k];
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            sink(Replacement, true);
            ++i;
            continue;
        }
        sink(cp, false);
        i += len;
    }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    DecodeGbk(gbk, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

void GbkToUtf8Into(std::string_view gbk, std::string& out) {
    // No character takes more than three UTF-8 bytes per GBK byte; writing through a pointer into room made
    // once avoids the per-byte growth checks, which dominate when hundreds of megabytes are decoded.
    out.resize(gbk.size() * 3);
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    DecodeGbk(gbk, [&](char32_t cp) {
        if (cp < 0x80) {
            *p++ = static_cast<unsigned char>(cp);
        } else if (cp < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else {  // only from a two-byte character, so still within three bytes per GBK byte
            *p++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    });
    out.resize(static_cast<std::size_t>(p - reinterpret_cast<unsigned char*>(out.data())));
}

std::u16string GbkToUtf16(std::string_view gbk) {
    std::u16string out;
    out.reserve(gbk.size());
    DecodeGbk(gbk, [&](char32_t cp) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    });
    return out;
}

std::u32string GbkToUtf32(std::string_view gbk) {
    std::u32string out;
    out.reserve(gbk.size());
    DecodeGbk(gbk, [&](char32_t cp) { out.push_back(cp); });
    return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    DecodeUtf8(utf8, [&](char32_t cp, bool) { AppendGbk(out, cp); });
    return out;
}

std::string Utf16ToGbk(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        AppendGbk(out, c);
    }
    return out;
}

std::string Utf32ToGbk(std::u32string_view utf32) {
    std::string out;
    out.reserve(utf32.size() * 2);
    for (char32_t c : utf32) AppendGbk(out, c);
    return out;
}

std::string GbkToUtf8ForOutput(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    DecodeGbk(gbk, [&](char32_t cp) { AppendUtf8(out, IsByteEscape(cp) ? Replacement : cp); });
    return out;
}

std::size_t DecodableLength(std::string_view gbk) {
    const CodePage936& t = Table();
    const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    const std::size_t n = gbk.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
        } else if (i + 1 < n) {
            i += t.pair[(b << 8) | p[i + 1]] != 0 ? 2 : 1;
        } else {
            return b >= 0x81 && b <= 0xFE ? i : n;  // the same test as DecodeGbk's at the end
        }
    }
    return n;
}

bool IsGbkEncodable(char32_t cp) {
    return cp < 0x80 || IsByteEscape(cp) || (cp < 0x10000 && Table().fromUnicode[cp] != 0);
}

bool IsValidGbk(std::string_view gbk) {
    bool valid = true;
    DecodeGbk(gbk, [&](char32_t cp) {
        if (IsByteEscape(cp)) valid = false;
    });
    return valid;
}

bool IsValidUtf8(std::string_view utf8) {
    bool valid = true;
    DecodeUtf8(utf8, [&](char32_t, bool malformed) {
        if (malformed) valid = false;
    });
    return valid;
}

std::string_view DropByteOrderMark(std::string_view utf8) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return utf8.starts_with(mark) ? utf8.substr(mark.size()) : utf8;
}

std::u16string_view DropByteOrderMark(std::u16string_view utf16) {
    return !utf16.empty() && utf16.front() == u'\uFEFF' ? utf16.substr(1) : utf16;
}

bool Utf8ConvertsWhole(std::string_view utf8, std::string_view gbk, long& line, std::string& what) {
    const std::string back = GbkToUtf8(gbk);
    std::size_t at = 0;
    while (at < utf8.size() && at < back.size() && utf8[at] == back[at]) ++at;
    if (at == utf8.size() && at == back.size()) return true;
    line = 1 + static_cast<long>(std::count(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    // The character that starts there, when it is well-formed UTF-8.
    std::size_t length = 1;
    while (at + length < utf8.size() && length < 4 && (utf8[at + length] & 0xC0) == 0x80) ++length;
    const std::string_view character = utf8.substr(at, length);
    if (at >= utf8.size() || !IsValidUtf8(character)) {
        what = "bytes that are not UTF-8";
        return false;
    }
    char32_t cp = static_cast<unsigned char>(character[0]) & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    if (length == 1) cp = static_cast<unsigned char>(character[0]);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    what = std::string(name) + ", which GBK cannot hold";
    return false;
}

}  // namespace quelmora
