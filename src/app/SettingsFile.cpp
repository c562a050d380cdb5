#include "app/SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "app/AppTexts.h"
#include "store/LibraryFiles.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return AsciiLower(a) == AsciiLower(b);
}

// Any carriage return or line feed byte, also one after a stray lead byte: ParseLines ends a line at each.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// One line of the file, without its line feed (a carriage return before it stays in `raw`).
struct Line {
    std::string_view raw;
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // for a key line, trimmed
};

Line ParseLine(std::string_view raw) {
    Line line;
    line.raw = raw;
    std::string_view text = raw;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    text = TrimBlanks(text);
    if (text.empty() || text.front() == ';') return line;
    if (text.front() == '[') {
        std::size_t close = FindFromBoundary(text, "]", 1);
        if (close == std::string_view::npos) return line;
        line.kind = Line::Kind::Section;
        line.name = TrimBlanks(text.substr(1, close - 1));
        return line;
    }
    std::size_t equals = FindFromBoundary(text, "=", 0);
    if (equals == std::string_view::npos) return line;
    line.kind = Line::Kind::Key;
    line.name = TrimBlanks(text.substr(0, equals));
    line.value = TrimBlanks(text.substr(equals + 1));
    return line;
}

bool IsBlankLine(std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    return TrimBlanks(raw).empty();
}

// Every line feed ends a line, also one after a stray lead byte: in GBK a line feed is never the second byte of a
// character, and a file damaged by hand must not hide the line that a write puts after such a byte. As with
// SplitText, an empty file has no lines and a final line feed starts none.
std::vector<Line> ParseLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        lines.push_back(ParseLine(content.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

bool IsQuoted(std::string_view value) {
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

std::string_view DecodeValue(std::string_view stored) {
    return IsQuoted(stored) ? stored.substr(1, stored.size() - 2) : stored;
}

std::string EncodeValue(const std::string& value) {
    if (TrimBlanks(value).size() != value.size() || IsQuoted(value)) return '"' + value + '"';
    return value;
}

// Index of the line of the first section named `section`, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Kind::Section && SameName(lines[i].name, section)) return i;
    }
    return lines.size();
}

// One past the last line of the section that starts at `header`.
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
    std::size_t end = header + 1;
    while (end < lines.size() && lines[end].kind != Line::Kind::Section) ++end;
    return end;
}

std::size_t FindKey(const std::vector<Line>& lines, std::size_t from, std::size_t end, std::string_view key) {
    for (std::size_t i = from; i < end; ++i) {
        if (lines[i].kind == Line::Kind::Key && SameName(lines[i].name, key)) return i;
    }
    return end;
}

bool ValidSectionName(const std::string& name) {
    return !name.empty() && TrimBlanks(name).size() == name.size() && !HasLineBreak(name) &&
           FindFromBoundary(name, "]", 0) == std::string_view::npos;
}

bool ValidKeyName(const std::string& name) {
    return !name.empty() && TrimBlanks(name).size() == name.size() && !HasLineBreak(name) && name.front() != ';' &&
           name.front() != '[' && FindFromBoundary(name, "=", 0) == std::string_view::npos;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

namespace {

// The settings file's size as its path leads to it (through a link); -1 when there is none.
long long SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// True when nothing is at the path, or a regular file that is no link.
bool WritablePlace(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

}  // namespace

std::string SettingsFile::CheckAtStart() {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) return texts::SettingsNotAFileText();
    if (st.st_size <= MaxFileSize) return {};
    std::string aside = path_ + ".broken";
    for (int n = 2; FileExists(aside) && n < 1000; ++n) aside = path_ + ".broken" + std::to_string(n);
    if (std::rename(path_.c_str(), aside.c_str()) != 0) return texts::SettingsTooLargeText();
    return texts::SettingsSetAsideBefore() + Utf8ToGbk(BaseNameOf(aside)) + texts::SettingsSetAsideAfter();
}

std::string SettingsFile::Read(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const {
    std::string_view result = defaultValue;
    std::string content;
    std::vector<Line> lines;
    if (SizeOf(path_) <= MaxFileSize && ReadWholeFile(path_, content)) {
        lines = ParseLines(content);
        std::size_t header = FindSection(lines, section);
        if (header < lines.size()) {
            std::size_t line = FindKey(lines, header + 1, SectionEnd(lines, header), key);
            if (line < lines.size() && lines[line].kind == Line::Kind::Key) result = DecodeValue(lines[line].value);
        }
    }
    return std::string(CutAtBoundary(result, ReadBufferSize - 1));
}

bool SettingsFile::Write(const std::string& section, const std::string& key, const std::string& value) {
    if (!ValidSectionName(section) || !ValidKeyName(key) || HasLineBreak(value)) return false;
    // A rename over a link would put a copy of its target in its place; a file too large for a settings file is
    // not read, so a write would lose it.
    if (!WritablePlace(path_) || SizeOf(path_) > MaxFileSize) return false;
    std::string content;
    if (!ReadWholeFile(path_, content)) {
        if (FileExists(path_)) return false;  // there but unreadable: keep it as it is
        content.clear();
    }
    std::vector<Line> lines = ParseLines(content);
    const std::string keyLine = key + "=" + EncodeValue(value) + "\r";

    std::vector<std::string_view> out;
    out.reserve(lines.size() + 3);
    for (const Line& line : lines) out.push_back(line.raw);

    std::size_t header = FindSection(lines, section);
    const std::string sectionLine = "[" + section + "]\r";
    if (header == lines.size()) {
        if (!out.empty() && !IsBlankLine(out.back())) out.push_back("\r");
        out.push_back(sectionLine);
        out.push_back(keyLine);
    } else {
        std::size_t end = SectionEnd(lines, header);
        std::size_t line = FindKey(lines, header + 1, end, key);
        if (line < end) {
            out[line] = keyLine;
        } else {
            // After the section's last key or other content, before the blank lines that separate it.
            std::size_t insertAt = end;
            while (insertAt > header + 1 && IsBlankLine(lines[insertAt - 1].raw)) --insertAt;
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine);
        }
    }

    std::string rebuilt;
    rebuilt.reserve(content.size() + keyLine.size() + sectionLine.size() + 8);
    for (std::string_view line : out) {
        rebuilt.append(line);
        rebuilt.push_back('\n');
    }
    if (rebuilt == content) return true;  // already stored: nothing to write or sync
    // A file or folder whose mode lets nobody write is left as it is, by root too, and though a new file could be
    // renamed over a read-only one: the value is lost, as with a file that cannot be written.
    if ((FileExists(path_) && !MayWrite(path_)) || !MayWrite(DirectoryOf(path_))) return false;
    // Written at every selection change: the file must stay whole through a power cut, but losing the last
    // change to one is acceptable, so the rename is not waited for.
    return ReplaceFile(path_, rebuilt, Durability::ContentSynced);
}

}  // namespace quelmora
