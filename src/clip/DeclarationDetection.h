#pragma once
// Finds the first declaration line of an Easy Language text copied from the IDE.
#include <string>
#include <string_view>

namespace quelmora {

// Text returned when the text holds no declaration.
inline constexpr const char* NoDeclaration = "-1";

// The declared name of the leftmost declaration (dot, keyword, one white-space character, the rest up to a
// comma or a line feed, less one carriage return at its end), or "-1". With wantKind, kind receives the node kind for
// the keyword when a declaration is found and is left alone otherwise; without it kind is never touched.
std::string DetectDeclaration(std::string_view text, bool wantKind, int& kind);
std::string DetectDeclaration(std::string_view text);

}  // namespace quelmora
