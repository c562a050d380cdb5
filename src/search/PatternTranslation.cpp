#include "PatternTranslation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "text/GbkCodec.h"

namespace quelmora {
namespace {

constexpr char32_t End = 0xFFFFFFFF;

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool IsOctal(char32_t c) {
    return c >= '0' && c <= '7';
}
bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int HexValue(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Escape letters that mean something to PCRE2 but not to the scripting object; letting them through would
// silently change what a pattern matches, so they are refused.
bool IsForeignEscape(char32_t c) {
    switch (c) {
        case 'a':
        case 'A':
        case 'C':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'h':
        case 'H':
        case 'k':
        case 'K':
        case 'l':
        case 'L':
        case 'N':
        case 'o':
        case 'p':
        case 'P':
        case 'Q':
        case 'R':
        case 'U':
        case 'V':
        case 'X':
        case 'z':
        case 'Z':
            return true;
        default:
            return false;
    }
}

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// A literal character for PCRE2: letters, digits and non-ASCII as they are, everything else as \x{..} so that
// no ASCII punctuation can take a PCRE2 meaning (inside or outside a class).
void AppendLiteral(std::string& out, char32_t cp) {
    if (IsAsciiLetter(cp) || IsDigit(cp) || cp >= 0x80) {
        AppendUtf8(out, cp);
        return;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(cp));
    out += buffer;
}

// At the '[' at i: the index of the ']' that ends the class (or the pattern's size when none does).
std::size_t ClassEnd(std::u32string_view p, std::size_t i) {
    ++i;
    if (i < p.size() && p[i] == '^') ++i;
    if (i < p.size() && p[i] == ']') ++i;
    while (i < p.size() && p[i] != ']') {
        if (p[i] == '\\') ++i;
        ++i;
    }
    return i;
}

// Capturing groups in the whole pattern: decides whether \n is a back reference or an octal escape.
int CountGroups(std::u32string_view p) {
    int count = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == '\\') {
            ++i;
        } else if (c == '[') {
            i = ClassEnd(p, i);
        } else if (c == '(' && (i + 1 >= p.size() || p[i + 1] != '?')) {
            ++count;
        }
    }
    return count;
}

// Whether a back reference (\1 .. \99 naming an existing group) occurs outside classes.
bool HasBackReference(std::u32string_view p, int groups) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == '\\') {
            if (i + 1 < p.size() && p[i + 1] >= '1' && p[i + 1] <= '9' && static_cast<int>(p[i + 1] - '0') <= groups) {
                return true;
            }
            ++i;
        } else if (c == '[') {
            i = ClassEnd(p, i);
        }
    }
    return false;
}

class Translator {
public:
    Translator(std::u32string_view pattern, bool multiline, GroupUse groupUse)
        : p_(pattern),
          multiline_(multiline),
          groups_(CountGroups(pattern)),
          groupsUnread_(groupUse == GroupUse::Unread && !HasBackReference(pattern, groups_)) {}

    std::optional<std::string> Run() {
        int depth = 0;
        while (pos_ < p_.size()) {
            char32_t c = Next();
            switch (c) {
                case '\\':
                    if (!Escape()) return Refuse();
                    break;
                case '(':
                    if (FoldRepeatedGroup()) break;
                    if (Peek() == '?') {
                        ++pos_;
                        char32_t kind = Next();
                        if (kind != ':' && kind != '=' && kind != '!') return Refuse(PatternFault::UnsupportedGroup);
                        out_ += "(?";
                        out_.push_back(static_cast<char>(kind));
                    } else {
                        out_ += '(';
                    }
                    ++depth;
                    repeatable_ = false;
                    break;
                case ')':
                    if (depth == 0) return Refuse(PatternFault::UnmatchedClose);
                    --depth;
                    out_ += ')';
                    repeatable_ = true;
                    break;
                case '|':
                    out_ += '|';
                    repeatable_ = false;
                    break;
                case '[':
                    if (!CharacterClass()) return Refuse();
                    repeatable_ = true;
                    break;
                case '.':
                    out_ += "[^\\n]";
                    repeatable_ = true;
                    break;
                case '^':
                    // Multiline: at the start and right after every LF and every CR.
                    out_ += multiline_ ? "(?<![^\\n\\r])" : "\\A";
                    repeatable_ = false;
                    break;
                case '$':
                    out_ += multiline_ ? "(?![^\\n\\r])" : "\\z";
                    repeatable_ = false;
                    break;
                case '*':
                case '+':
                case '?':
                    if (!Quantifier(std::string(1, static_cast<char>(c)))) return Refuse(PatternFault::NothingToRepeat);
                    break;
                case '{': {
                    std::string bounds;
                    if (BracedQuantifier(bounds)) {
                        if (invalid_) return Refuse(PatternFault::QuantifierOrder);
                        if (!Quantifier(bounds)) return Refuse(PatternFault::NothingToRepeat);
                    } else {
                        AppendLiteral(out_, c);
                        repeatable_ = true;
                    }
                    break;
                }
                default:
                    AppendLiteral(out_, c);
                    repeatable_ = true;
                    break;
            }
        }
        if (depth != 0) return Refuse(PatternFault::UnclosedGroup);
        return std::move(out_);
    }

    PatternFaultAt Fault() const { return {fault_, faultPos_}; }

private:
    // Notes why the pattern is refused (a fault already noted by a deeper step stays) and where.
    std::nullopt_t Refuse(PatternFault fault = PatternFault::None) {
        if (fault_ == PatternFault::None) {
            fault_ = fault;
            faultPos_ = std::min(pos_, p_.size());
        }
        return std::nullopt;
    }
    bool Fail(PatternFault fault) {
        Refuse(fault);
        return false;
    }

    char32_t Peek(std::size_t ahead = 0) const { return pos_ + ahead < p_.size() ? p_[pos_ + ahead] : End; }
    char32_t Next() { return p_[pos_++]; }

    // At a '{' just consumed: reads {n}, {n,} or {n,m} and returns it in text form; false leaves pos_ as it was.
    bool BracedQuantifier(std::string& bounds) {
        std::size_t i = pos_;
        bounds.assign(1, '{');
        auto digits = [&] {
            std::size_t start = i;
            while (i < p_.size() && IsDigit(p_[i])) bounds.push_back(static_cast<char>(p_[i++]));
            return i > start;
        };
        if (!digits()) return false;
        std::size_t lowEnd = bounds.size();
        if (i < p_.size() && p_[i] == ',') {
            bounds.push_back(',');
            ++i;
            std::size_t highStart = bounds.size();
            if (digits()) {
                std::string low = bounds.substr(1, lowEnd - 1);
                std::string high = bounds.substr(highStart);
                if (Number(high) < Number(low)) invalid_ = true;
            }
        }
        if (i >= p_.size() || p_[i] != '}') return false;
        bounds.push_back('}');
        pos_ = i + 1;
        return true;
    }

    static unsigned long long Number(const std::string& digits) {
        unsigned long long n = 0;
        for (char d : digits) n = n > 1000000000ULL ? n : n * 10 + static_cast<unsigned>(d - '0');
        return n;
    }

    bool Quantifier(const std::string& text) {
        if (!repeatable_) return false;
        out_ += text;
        if (Peek() == '?') {
            ++pos_;
            out_ += '?';
        }
        // A second quantifier (a possessive '+' included) has nothing to repeat.
        char32_t next = Peek();
        if (next == '*' || next == '+' || next == '?') return false;
        if (next == '{') {
            std::size_t save = pos_;
            ++pos_;
            std::string bounds;
            bool braced = BracedQuantifier(bounds);
            pos_ = save;
            if (braced) return false;
        }
        repeatable_ = false;
        return true;
    }

    // Octal escape whose first digit has been consumed: up to three digits in all, value at most 0377.
    char32_t Octal(char32_t first) {
        unsigned value = first - '0';
        int taken = 1;
        while (taken < 3 && IsOctal(Peek()) && value * 8 + (Peek() - '0') <= 0377) {
            value = value * 8 + (Next() - '0');
            ++taken;
        }
        return value;
    }

    // \x, \u and \c: the code point, or std::nullopt when the letter stands for itself.
    std::optional<char32_t> CodeEscape(char32_t letter) {
        if (letter == 'x' || letter == 'u') {
            int digits = letter == 'x' ? 2 : 4;
            char32_t value = 0;
            for (int k = 0; k < digits; ++k) {
                int h = HexValue(Peek(static_cast<std::size_t>(k)));
                if (h < 0) return std::nullopt;
                value = value * 16 + static_cast<char32_t>(h);
            }
            pos_ += static_cast<std::size_t>(digits);
            return value;
        }
        if (IsAsciiLetter(Peek())) return Next() % 32;  // \cX
        return std::nullopt;
    }

    bool Escape() {
        if (pos_ >= p_.size()) return Fail(PatternFault::TrailingBackslash);
        char32_t c = Next();
        repeatable_ = true;
        switch (c) {
            case 'd':
            case 'D':
            case 'w':
            case 'W':
            case 's':
            case 'S':
                out_ += '\\';
                out_.push_back(static_cast<char>(c));
                return true;
            case 'b':
            case 'B':
                out_ += '\\';
                out_.push_back(static_cast<char>(c));
                repeatable_ = false;
                return true;
            case 'n':
                out_ += "\\n";
                return true;
            case 'r':
                out_ += "\\r";
                return true;
            case 't':
                out_ += "\\t";
                return true;
            case 'f':
                out_ += "\\f";
                return true;
            case 'v':
                out_ += "\\x{B}";
                return true;
            case 'x':
            case 'u':
            case 'c': {
                std::optional<char32_t> code = CodeEscape(c);
                char32_t cp = code ? *code : c;
                if (IsSurrogate(cp)) {
                    out_ += "(?!)";  // no decoded text holds a lone surrogate
                    return true;
                }
                AppendLiteral(out_, cp);
                return true;
            }
            default:
                break;
        }
        if (IsDigit(c)) return DigitEscape(c);
        if (IsForeignEscape(c)) return Fail(PatternFault::UnsupportedEscape);
        AppendLiteral(out_, c);
        return true;
    }

    // \0.. is octal; \n and \nm are back references when the pattern has that many groups, otherwise octal
    // (or the digit itself for 8 and 9).
    bool DigitEscape(char32_t c) {
        if (c != '0') {
            int one = static_cast<int>(c - '0');
            if (IsDigit(Peek())) {
                int two = one * 10 + static_cast<int>(Peek() - '0');
                if (two <= groups_) {
                    ++pos_;
                    out_ += "\\g{" + std::to_string(two) + "}";
                    return true;
                }
            }
            if (one <= groups_) {
                out_ += "\\g{" + std::to_string(one) + "}";
                return true;
            }
            if (!IsOctal(c)) {
                AppendLiteral(out_, c);
                return true;
            }
        }
        AppendLiteral(out_, Octal(c));
        return true;
    }

    struct ClassItem {
        char32_t cp = 0;
        char set = 0;  // 'd', 'D', 'w', ... for a class escape; 0 for a character
    };

    std::optional<ClassItem> ClassAtom() {
        if (pos_ >= p_.size()) return Refuse(PatternFault::UnclosedClass);
        char32_t c = Next();
        if (c != '\\') return ClassItem{c, 0};
        if (pos_ >= p_.size()) return Refuse(PatternFault::UnclosedClass);
        c = Next();
        switch (c) {
            case 'd':
            case 'D':
            case 'w':
            case 'W':
            case 's':
            case 'S':
                return ClassItem{0, static_cast<char>(c)};
            case 'b':
                return ClassItem{0x08, 0};
            case 'n':
                return ClassItem{'\n', 0};
            case 'r':
                return ClassItem{'\r', 0};
            case 't':
                return ClassItem{'\t', 0};
            case 'f':
                return ClassItem{'\f', 0};
            case 'v':
                return ClassItem{0x0B, 0};
            case 'x':
            case 'u':
            case 'c': {
                std::optional<char32_t> code = CodeEscape(c);
                return ClassItem{code ? *code : c, 0};
            }
            default:
                break;
        }
        if (IsOctal(c)) return ClassItem{Octal(c), 0};
        if (IsForeignEscape(c)) return Refuse(PatternFault::UnsupportedEscape);
        return ClassItem{c, 0};
    }

    static bool MatchesLineFeed(const ClassItem& item) {
        return item.set == 0 ? item.cp == '\n' : item.set == 's' || item.set == 'D' || item.set == 'W';
    }

    void AppendClassItem(std::string& body, const ClassItem& item) {
        if (item.set != 0) {
            body += '\\';
            body.push_back(item.set);
        } else {
            AppendLiteral(body, item.cp);
        }
    }

    // At a '[' just consumed. A ']' right after the opening (or after '^') is a literal.
    bool CharacterClass() {
        std::string body;
        bool negated = false;
        if (Peek() == '^') {
            ++pos_;
            negated = true;
        }
        bool first = true;
        while (true) {
            if (pos_ >= p_.size()) return Fail(PatternFault::UnclosedClass);
            if (Peek() == ']' && !first) {
                ++pos_;
                break;
            }
            first = false;
            std::optional<ClassItem> low = ClassAtom();
            if (!low) return false;
            if (IsSurrogate(low->cp)) return Fail(PatternFault::UnsupportedEscape);
            if (Peek() == '-' && Peek(1) != ']' && Peek(1) != End) {
                ++pos_;
                std::optional<ClassItem> high = ClassAtom();
                if (!high) return false;
                if (IsSurrogate(high->cp)) return Fail(PatternFault::UnsupportedEscape);
                if (low->set == 0 && high->set == 0) {
                    if (high->cp < low->cp) return Fail(PatternFault::ClassRangeOrder);
                    classLineFeed_ = classLineFeed_ || (low->cp <= '\n' && '\n' <= high->cp);
                    AppendLiteral(body, low->cp);
                    body += '-';
                    AppendLiteral(body, high->cp);
                } else {
                    // A class escape at either end makes the hyphen an ordinary member.
                    classLineFeed_ = classLineFeed_ || MatchesLineFeed(*low) || MatchesLineFeed(*high);
                    AppendClassItem(body, *low);
                    AppendLiteral(body, '-');
                    AppendClassItem(body, *high);
                }
                continue;
            }
            classLineFeed_ = classLineFeed_ || MatchesLineFeed(*low);
            AppendClassItem(body, *low);
        }
        out_ += negated ? "[^" : "[";
        out_ += body;
        out_ += ']';
        return true;
    }

    // One alternative of a group that FoldRepeatedGroup can take: a run of atoms that each match one character.
    struct SingleCharRun {
        std::vector<std::string> pieces;  // per atom: the body of a class ("\\n", "a-z", "\\s", "^\\n" for ".")
        bool dot = false;                 // the last atom is "."
        bool lineFeed = false;            // the last atom matches LF
    };

    // At the character after a '(' (or "(?:") that was read: one alternative, up to its '|' or ')' (not read).
    // False for anything but atoms of one character each: groups, anchors, quantifiers, back references.
    bool ReadSingleCharRun(SingleCharRun& run) {
        while (pos_ < p_.size() && Peek() != '|' && Peek() != ')') {
            const char32_t c = Next();
            std::string piece;
            bool lineFeed = false;
            const std::size_t mark = out_.size();
            if (c == '.') {
                run.dot = true;
                piece = "^\\n";
            } else if (c == '\\') {
                if (!Escape()) return false;
                piece = out_.substr(mark);
                if (piece == "\\b" || piece == "\\B" || piece.rfind("\\g", 0) == 0 || piece.rfind("(", 0) == 0) {
                    return false;
                }
                lineFeed = piece == "\\n" || piece == "\\s" || piece == "\\D" || piece == "\\W" || piece == "\\x{A}";
            } else if (c == '[') {
                classLineFeed_ = false;
                if (!CharacterClass()) return false;
                piece = out_.substr(mark);
                if (piece.rfind("[^", 0) == 0) return false;
                piece = piece.substr(1, piece.size() - 2);
                lineFeed = classLineFeed_;
            } else if (c == '(' || c == '*' || c == '+' || c == '?' || c == '{' || c == '^' || c == '$') {
                return false;
            } else {
                AppendLiteral(piece, c);
                lineFeed = c == '\n';
            }
            out_.resize(mark);
            run.pieces.push_back(std::move(piece));
            run.lineFeed = lineFeed;
        }
        return !run.pieces.empty();
    }

    // A quantifier right at pos_ (not read).
    bool QuantifierAhead() {
        const char32_t next = Peek();
        if (next == '*' || next == '+' || next == '?') return true;
        if (next != '{') return false;
        const std::size_t save = pos_;
        const bool saveInvalid = invalid_;
        ++pos_;
        std::string bounds;
        const bool braced = BracedQuantifier(bounds);
        pos_ = save;
        invalid_ = saveInvalid;
        return braced;
    }

    // The idiom for "any character, line breaks included": "(.|\n)*", "(\n|.)+", "(?:\s|\S)*", "(.|\r|\n)*?".
    // A group repeated with * or + pushes a backtracking frame per character, so on a long subject the engine runs
    // out of stack; a class repeated costs nothing per character. At a '(' just read, a group whose alternatives
    // are each one character, under * or + (lazy or not), becomes one class that matches what any alternative
    // matches. A capturing group keeps its number and its text (the last character) as a group of one class
    // after the run. A greedy group whose single-character alternatives are followed by one alternative of
    // several characters ("(.|\r\n)*") becomes runs of the class between those sequences, an outer loop per
    // sequence rather than per character; that form keeps no text for a capturing group, so it is taken only
    // when the group's text is never read. Anything else is left to the ordinary translation.
    bool FoldRepeatedGroup() {
        const std::size_t start = pos_;
        const std::string outBefore = out_;
        auto leave = [&] {
            pos_ = start;
            out_ = outBefore;
            fault_ = PatternFault::None;
            faultPos_ = 0;
            return false;
        };
        bool capturing = true;
        if (Peek() == '?') {
            if (Peek(1) != ':') return false;
            capturing = false;
            pos_ += 2;
        }
        std::string body;
        bool dot = false;
        bool lineFeed = false;
        std::string sequence;  // the one alternative of several characters, when there is one
        while (true) {
            SingleCharRun run;
            if (!ReadSingleCharRun(run)) return leave();
            if (!sequence.empty()) return leave();  // a sequence only last
            if (run.pieces.size() == 1) {
                dot = dot || run.dot;
                lineFeed = lineFeed || run.lineFeed;
                if (!run.dot) body += run.pieces[0];
            } else {
                for (const std::string& piece : run.pieces) sequence += "[" + piece + "]";
            }
            if (pos_ >= p_.size()) return leave();
            if (Next() == ')') break;
        }
        if (body.empty() && !dot) return leave();
        const char32_t quantifier = Peek();
        if (quantifier != '*' && quantifier != '+') return leave();
        ++pos_;
        const bool lazy = Peek() == '?';
        if (lazy) ++pos_;
        if (QuantifierAhead()) return leave();  // a quantifier after a quantifier: refused by the ordinary way
        if (!sequence.empty() && (lazy || (capturing && !groupsUnread_))) return leave();

        // "." with anything that matches LF is every character; with anything else, "." alone.
        const std::string cls = dot ? (lineFeed ? "[\\s\\S]" : "[^\\n]") : "[" + body + "]";
        const std::string lazyMark = lazy ? "?" : "";
        if (!sequence.empty()) {
            const std::string runs = cls + "*(?:" + sequence + cls + "*)*";
            // + needs one iteration: one that starts with the class, else one that starts with the sequence.
            out_ += quantifier == '*' ? "(?:" + runs + ")"
                                      : "(?:" + cls + "+(?:" + sequence + cls + "*)*|(?:" + sequence + cls + "*)+)";
            if (capturing) out_ += "()";  // the group keeps its number; its text is never read
        } else if (!capturing) {
            out_ += cls;
            out_.push_back(static_cast<char>(quantifier));
            out_ += lazyMark;
        } else if (quantifier == '*') {
            out_ += "(?:" + cls + "*" + lazyMark + "(" + cls + "))?" + lazyMark;
        } else {
            out_ += cls + "*" + lazyMark + "(" + cls + ")";
        }
        repeatable_ = false;
        return true;
    }

    std::u32string_view p_;
    bool multiline_;
    int groups_;
    bool groupsUnread_;           // no group's text is read: neither the caller nor a back reference reads it
    bool classLineFeed_ = false;  // the last CharacterClass matches LF
    std::size_t pos_ = 0;
    bool repeatable_ = false;
    bool invalid_ = false;  // a braced quantifier whose bounds are out of order
    PatternFault fault_ = PatternFault::None;
    std::size_t faultPos_ = 0;
    std::string out_;
};

}  // namespace

std::optional<std::string> TranslatePattern(std::u32string_view pattern, bool multiline, PatternFaultAt* fault,
                                            GroupUse groupUse) {
    Translator translator(pattern, multiline, groupUse);
    std::optional<std::string> translated = translator.Run();
    if (fault != nullptr) *fault = translated ? PatternFaultAt{} : translator.Fault();
    return translated;
}

}  // namespace quelmora

namespace quelmora {
namespace {

// At the '(' at i: the index just past the ')' that closes the group (or the pattern's size when none does).
std::size_t GroupEnd(std::u32string_view p, std::size_t i) {
    int depth = 0;
    for (; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == '\\') {
            ++i;
        } else if (c == '[') {
            i = ClassEnd(p, i);
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return p.size();
}

// For every character of the basic plane, the one pair of bytes the codec decodes as it, or 0 when it decodes
// from no pair, from several, or from a single byte.
const std::vector<std::uint16_t>& SolePairs() {
    static const std::vector<std::uint16_t> pairs = [] {
        std::vector<std::uint16_t> sole(0x10000, 0);
        std::vector<std::uint8_t> count(0x10000, 0);
        auto seen = [&](char32_t cp, std::uint16_t pair) {
            if (cp >= 0x10000) return;
            if (count[cp] < 2) ++count[cp];
            sole[cp] = pair;
        };
        for (int lead = 0x80; lead < 0x100; ++lead) {
            const std::u32string alone = GbkToUtf32(std::string(1, static_cast<char>(lead)));
            if (alone.size() == 1) seen(alone[0], 0);
            for (int next = 0; next < 0x100; ++next) {
                const std::u32string decoded =
                    GbkToUtf32(std::string{static_cast<char>(lead), static_cast<char>(next)});
                if (decoded.size() == 1) seen(decoded[0], static_cast<std::uint16_t>(lead << 8 | next));
            }
        }
        for (std::size_t cp = 0; cp < sole.size(); ++cp) {
            if (count[cp] != 1) sole[cp] = 0;
        }
        return sole;
    }();
    return pairs;
}

// Characters outside ASCII that have no other case, so that caseless matching finds them as they are: CJK
// ideographs, kana, CJK and general punctuation, and the full-width forms that are not letters.
bool Caseless(char32_t c) {
    return (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
           (c >= 0xFF5B && c <= 0xFF65);
}

// Appends the GBK bytes of a character of the pattern that stands for itself and that every text holds as those
// bytes wherever it holds the character; false for any other character. Under caseless matching "k" and "s" also
// match the Kelvin sign and the long s, so they count as none.
bool AppendPlain(std::string& run, char32_t c, bool ignoreCase) {
    if (c == 0) return false;
    if (c < 0x80) {
        if (std::u32string_view(U"\\^$.|?*+()[]{}").find(c) != std::u32string_view::npos) return false;
        if (ignoreCase && (c == 'k' || c == 'K' || c == 's' || c == 'S')) return false;
        run.push_back(static_cast<char>(c));
        return true;
    }
    if (!Caseless(c)) return false;
    const std::uint16_t pair = SolePairs()[c];
    if (pair == 0) return false;
    run.push_back(static_cast<char>(pair >> 8));
    run.push_back(static_cast<char>(pair & 0xFF));
    return true;
}

}  // namespace

std::string RequiredLiteral(std::u32string_view p, bool ignoreCase) {
    std::string best;
    std::string run;
    auto endRun = [&] {
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    std::size_t i = 0;
    while (i < p.size()) {
        const char32_t c = p[i];
        if (c == '|') return {};  // alternatives at the top: none of their characters is needed
        if (c == '\\') {
            // A backslash before ASCII punctuation makes it stand for itself.
            const char32_t escaped = i + 1 < p.size() ? p[i + 1] : U'\0';
            if (escaped > 0x20 && escaped < 0x7F && !std::isalnum(static_cast<int>(escaped))) {
                const char32_t next = i + 2 < p.size() ? p[i + 2] : U'\0';
                if (next == '?' || next == '*' || next == '{') {
                    endRun();
                } else {
                    run.push_back(static_cast<char>(escaped));
                    if (next == '+') endRun();
                }
                i += 2;
                continue;
            }
            // Any other escape, and whatever letters or digits follow it (\x41, \u0041, \12 are one escape each).
            endRun();
            i += 2;
            while (i < p.size() && p[i] < 0x80 && std::isalnum(static_cast<int>(p[i]))) ++i;
            continue;
        }
        if (c == '(') {
            // Groups are passed over whole; a group form the syntax does not know leaves nothing to rely on.
            if (i + 1 < p.size() && p[i + 1] == '?' &&
                (i + 2 >= p.size() || std::u32string_view(U":=!").find(p[i + 2]) == std::u32string_view::npos)) {
                return {};
            }
            endRun();
            i = GroupEnd(p, i);
            continue;
        }
        if (c == '[') {
            endRun();
            i = ClassEnd(p, i) + 1;
            continue;
        }
        if (c == '{') {  // a count, or a brace taken literally: passed over either way
            endRun();
            while (i < p.size() && p[i] != '}') ++i;
            ++i;
            continue;
        }
        const char32_t next = i + 1 < p.size() ? p[i + 1] : U'\0';
        if (next == '?' || next == '*' || next == '{') {  // the character may be left out
            endRun();
            ++i;
            continue;
        }
        if (!AppendPlain(run, c, ignoreCase)) endRun();
        ++i;
        if (next == '+') endRun();  // once at least, but what follows need not come right after it
    }
    endRun();
    return best;
}

}  // namespace quelmora
