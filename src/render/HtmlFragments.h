#pragma once
// Coloured cell fragments of the declaration tables. The inserted text comes from the code, so it is escaped
// as it goes in.
#include <string>
#include <string_view>
#include <vector>

#include "LineFields.h"

namespace quelmora {

inline constexpr std::string_view Nbsp = "&nbsp;";

inline void AppendWrapped(std::string& out, std::string_view open, std::string_view codeText) {
    out += open;
    AppendEscapedHtml(out, codeText);
    out += "</font>";
}

inline void AppendNavyText(std::string& out, std::string_view t) {
    AppendWrapped(out, "<font color=#000080>", t);
}
inline void AppendBlueText(std::string& out, std::string_view t) {
    AppendWrapped(out, "<font color=#0000FF>", t);
}
inline void AppendGreenText(std::string& out, std::string_view t) {
    AppendWrapped(out, "<font color=#008000>", t);
}
inline void AppendMaroonText(std::string& out, std::string_view t) {
    AppendWrapped(out, "<font color=maroon>", t);
}

// The program set and subroutine tables put a blank after the opening tag.
inline void AppendNavyTextWithBlank(std::string& out, std::string_view t) {
    AppendWrapped(out, "<font color=#000080> ", t);
}
inline void AppendBlueTextWithBlank(std::string& out, std::string_view t) {
    AppendWrapped(out, "<font color=#0000FF> ", t);
}
inline void AppendGreenTextWithBlank(std::string& out, std::string_view t) {
    AppendWrapped(out, "<font color=#008000> ", t);
}

// The first cells of a declaration row: the name, then the type in blue, or a blank cell when the line names no
// type. The row goes on inside the type cell.
inline void AppendNameAndTypeCells(std::string& out, std::string_view rowStart, const std::vector<std::string_view>& f,
                                   std::string_view typeOpen = "<font color=#0000FF>") {
    out += rowStart;
    AppendEscapedHtml(out, f[0]);
    out += "</td><td>";
    if (f.size() == 1) {
        out += Nbsp;
    } else {
        AppendWrapped(out, typeOpen, f[1]);
    }
}

}  // namespace quelmora
