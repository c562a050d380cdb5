#include "BatchCut.h"

#include "ClipTexts.h"
#include "DeclarationDetection.h"
#include "library/NodeRecord.h"
#include "text/GbkText.h"

namespace quelmora {

const BatchVariantInfo& VariantInfo(BatchVariant variant) {
    static const BatchVariantInfo subroutine{"." + cliptexts::SubroutineKeyword() + " ", KindCommand,
                                             cliptexts::SubroutineKeyword()};
    static const BatchVariantInfo dll{"." + cliptexts::DllCommandKeyword() + " ", KindInterface,
                                      cliptexts::DllCommandKeyword()};
    // Data types become class modules here, unlike the kind that detection gives a data type.
    static const BatchVariantInfo dataType{"." + cliptexts::DataTypeKeyword() + " ", KindClassModule,
                                           cliptexts::DataTypeKeyword()};
    switch (variant) {
        case BatchVariant::DllCommand:
            return dll;
        case BatchVariant::DataType:
            return dataType;
        case BatchVariant::Subroutine:
            break;
    }
    return subroutine;
}

std::vector<BatchNode> CutBatch(std::string_view text, BatchVariant variant) {
    const BatchVariantInfo& info = VariantInfo(variant);
    std::vector<BatchNode> nodes;
    std::vector<std::string_view> pieces = SplitText(text, info.delimiter);
    // pieces[0] is the header before the first delimiter (the whole text when there is none).
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        std::string code;
        code.reserve(info.delimiter.size() + pieces[i].size());
        code.append(info.delimiter).append(pieces[i]);
        std::string name = DetectDeclaration(code);
        if (name == NoDeclaration) continue;
        nodes.push_back(BatchNode{std::move(name), info.kind, std::move(code)});
    }
    return nodes;
}

}  // namespace quelmora
