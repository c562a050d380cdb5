// The text forms of a tree folder: manifest fields with their escapes, and safe file names.
#include <string>
#include <string_view>

#include "library/TreeFolder.h"
#include "text/GbkCodec.h"

namespace quelmora {
namespace {

// Escapes are always written with upper-case digits, and HexValue reads either case back.
constexpr char HexDigits[] = "0123456789ABCDEF";

// Writes a four-character escape from the low eight bits of byte, for example 0x1F as \x1F.
void AppendHexEscape(std::string& out, unsigned byte) {
    out += "\\x";
    out += HexDigits[(byte >> 4) & 0xF];
    out += HexDigits[byte & 0xF];
}

// Gives -1 for anything that is not a hex digit, which the caller treats as a bad escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Code points in this range stand for the raw bytes 0x80 to 0xFF. Subtracting ByteEscapeBase gives
// the byte, which EscapeManifestText writes as \x and SafeFileName turns into '_'.
bool IsEscapedByte(char32_t cp) {
    return cp >= ByteEscapeBase + 0x80 && cp <= ByteEscapeBase + 0xFF;
}

// Characters that some system refuses in a file name, besides the controls.
bool RefusedInFileName(char32_t cp) {
    switch (cp) {
        case U'/':
        case U'\\':
        case U':':
        case U'*':
        case U'?':
        case U'"':
        case U'<':
        case U'>':
        case U'|':
            return true;
        default:
            return cp < 0x20 || cp == 0x7F;
    }
}

// Limits the UTF-8 bytes of a safe name. A character that would cross the limit is dropped along
// with all that follow, so the name never ends inside a character.
constexpr std::size_t FileNameBytes = 200;

}  // namespace

// Decodes the GBK text and writes it as UTF-8. It escapes backslash, TAB, LF and CR so a field can
// neither split its line nor pass for a field separator; UnescapeManifestText reverses this.
std::string EscapeManifestText(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    for (char32_t cp : GbkToUtf32(gbk)) {
        switch (cp) {
            case U'\\':
                out += "\\\\";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            default:
                // For example, a byte 0x81 that did not decode is written \x81, and BEL (0x07) is
                // written \x07.
                if (IsEscapedByte(cp))
                    AppendHexEscape(out, static_cast<unsigned>(cp - ByteEscapeBase));
                else if (cp < 0x20 || cp == 0x7F)
                    AppendHexEscape(out, static_cast<unsigned>(cp));
                else
                    AppendUtf8(out, cp);
        }
    }
    return out;
}

// Rejects input that is not valid UTF-8, a trailing backslash, an unknown escape, or a \x without
// two hex digits. Text between escapes is converted to GBK run by run, while an escape adds its
// byte directly, so \x81 restores a lone 0x81.
bool UnescapeManifestText(std::string_view field, std::string& gbk) {
    gbk.clear();
    if (!IsValidUtf8(field)) return false;
    std::size_t runStart = 0;
    auto flushRun = [&](std::size_t end) {
        if (end > runStart) gbk += Utf8ToGbk(field.substr(runStart, end - runStart));
    };
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') continue;
        flushRun(i);
        if (i + 1 >= field.size()) return false;
        const char what = field[i + 1];
        std::size_t length = 2;
        switch (what) {
            case '\\':
                gbk += '\\';
                break;
            case 't':
                gbk += '\t';
                break;
            case 'n':
                gbk += '\n';
                break;
            case 'r':
                gbk += '\r';
                break;
            case 'x': {
                // Both digits must lie inside the field, at i+2 and i+3.
                if (i + 3 >= field.size()) return false;
                const int high = HexValue(field[i + 2]);
                const int low = HexValue(field[i + 3]);
                if (high < 0 || low < 0) return false;
                gbk += static_cast<char>(high * 16 + low);
                length = 4;
                break;
            }
            default:
                return false;
        }
        // Steps past the escape (two characters, or four for \x) so the next run starts right
        // after it.
        i += length - 1;
        runStart = i + 1;
    }
    flushRun(field.size());
    return true;
}

// Undecodable bytes and refused characters become '_', and the result is capped at FileNameBytes.
// Trailing dots and spaces are then stripped, so a name such as "..." yields an empty string.
std::string SafeFileName(std::string_view gbkName) {
    std::string out;
    for (char32_t cp : GbkToUtf32(gbkName)) {
        const char32_t safe = IsEscapedByte(cp) || RefusedInFileName(cp) ? U'_' : cp;
        std::string piece;
        AppendUtf8(piece, safe);
        if (out.size() + piece.size() > FileNameBytes) break;
        out += piece;
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string DescribeProblem(const TreeFolderProblem& problem) {
    std::string text;
    if (!problem.file.empty()) {
        text = problem.file;
        if (problem.line > 0) text += ':' + std::to_string(problem.line);
        text += ": ";
    }
    return text + problem.reason;
}

}  // namespace quelmora
