#include "DeclarationDetection.h"

#include "ClipTexts.h"
#include "library/NodeRecord.h"
#include "search/RegexMatcher.h"

namespace quelmora {
namespace {

// Compiling (and JIT-compiling) the pattern dominates a detection, and a batch paste runs one per piece, so the
// compiled pattern is kept; each call still works on a fresh matcher that shares it, as if newly created.
RegexMatcher FreshMatcher() {
    static thread_local RegexMatcher prototype = [] {
        RegexMatcher m;
        m.Create(cliptexts::DeclarationPattern(), true, false, false);
        return m;
    }();
    return prototype.Copy();
}

int KindForKeyword(const std::string& keyword) {
    if (keyword == cliptexts::SubroutineKeyword()) return KindCommand;
    if (keyword == cliptexts::DllCommandKeyword()) return KindInterface;
    if (keyword == cliptexts::DataTypeKeyword()) return KindType;
    if (keyword == cliptexts::ConstantKeyword()) return KindConstant;
    // The program set, and a DLL keyword in other letter case, which matched only because case is ignored.
    return KindCode;
}

}  // namespace

std::string DetectDeclaration(std::string_view text, bool wantKind, int& kind) {
    RegexMatcher matcher = FreshMatcher();
    if (matcher.Match(text) == 0) return NoDeclaration;
    if (wantKind) kind = KindForKeyword(matcher.SubmatchValue(1, 1));
    std::string name = matcher.SubmatchValue(1, 2);
    // A line without a comma runs to its LF, so with CR LF line ends the name would carry an invisible CR that
    // no exact search finds.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    return name;
}

std::string DetectDeclaration(std::string_view text) {
    int unused = 0;
    return DetectDeclaration(text, false, unused);
}

}  // namespace quelmora
