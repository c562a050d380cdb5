// libFuzzer target for declaration detection and the batch cutting: any text gives "-1" or a name taken from the
// text, a kind only with a name; the batch cutting gives, for each of its three sorts, pieces that start with the
// sort's delimiter, lie in the text in order without overlapping, and carry the name detection gives them.
// Built and run by scripts/test.d/fuzz.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "clip/BatchCut.h"
#include "clip/DeclarationDetection.h"
#include "library/NodeRecord.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "clip fuzz: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    int kind = -99;
    const std::string name = quelmora::DetectDeclaration(text, true, kind);
    if (name == quelmora::NoDeclaration) {
        // A declaration may itself be named "-1"; callers take that name for "none" whatever the kind says.
        if (kind != -99 && text.find(quelmora::NoDeclaration) == std::string_view::npos)
            Fail("the kind was set without a declaration", text);
    } else {
        if (kind < 0 || kind >= quelmora::KindCount) Fail("a kind out of range", name);
        if (text.find(name) == std::string_view::npos) Fail("a name that is not in the text", name);
        if (name.find('\n') != std::string::npos) Fail("a name across a line feed", name);
    }
    int untouched = -99;
    if (quelmora::DetectDeclaration(text, false, untouched) != name || untouched != -99)
        Fail("detection without the kind differs", name);

    for (auto variant :
         {quelmora::BatchVariant::Subroutine, quelmora::BatchVariant::DllCommand, quelmora::BatchVariant::DataType}) {
        const quelmora::BatchVariantInfo& info = quelmora::VariantInfo(variant);
        std::size_t from = 0;
        for (const quelmora::BatchNode& node : quelmora::CutBatch(text, variant)) {
            if (!node.code.starts_with(info.delimiter)) Fail("a piece without its delimiter", node.code);
            if (node.code.size() == info.delimiter.size()) Fail("an empty piece", node.code);
            const std::size_t at = text.find(node.code, from);
            if (at == std::string_view::npos) Fail("a piece not found in order in the text", node.code);
            from = at + node.code.size();
            if (node.kind != info.kind) Fail("a piece of the wrong kind", node.code);
            if (node.name == quelmora::NoDeclaration || node.name != quelmora::DetectDeclaration(node.code))
                Fail("a piece named otherwise than detection names it", node.name);
        }
    }
    return 0;
}
