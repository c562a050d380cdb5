/*
 * Cuts a copied text into batch-paste nodes of one variant: VariantInfo supplies each variant's
 * delimiter, kind and word, BatchPieces splits the text at that delimiter, and CutBatch puts the
 * delimiter back in front of each piece, names the result by declaration detection and keeps only
 * the pieces that have a declaration.
 */
#include "BatchCut.h"

#include "ClipTexts.h"
#include "DeclarationDetection.h"
#include "library/NodeRecord.h"
#include "text/GbkText.h"

namespace quelmora {

// The three infos are built once, on the first call, and returned by reference, so a caller may
// keep the reference for as long as the program runs.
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
        // Subroutine, and any value outside the enumeration, falls through to the subroutine info.
        case BatchVariant::Subroutine:
            break;
    }
    return subroutine;
}

std::vector<std::string_view> BatchPieces(std::string_view text, BatchVariant variant) {
    std::vector<std::string_view> pieces = SplitText(text, VariantInfo(variant).delimiter);
    // The first piece is the header before the first delimiter (the whole text when there is none).
    if (!pieces.empty()) pieces.erase(pieces.begin());
    std::erase_if(pieces, [](std::string_view piece) { return piece.empty(); });
    return pieces;
}

std::vector<BatchNode> CutBatch(std::string_view text, BatchVariant variant) {
    const BatchVariantInfo& info = VariantInfo(variant);
    std::vector<BatchNode> nodes;
    for (std::string_view piece : BatchPieces(text, variant)) {
        std::string code;
        code.reserve(info.delimiter.size() + piece.size());
        // The piece has lost its delimiter, so it is put back in front: detection and the stored
        // code both see the declaration line whole.
        code.append(info.delimiter).append(piece);
        std::string name = DetectDeclaration(code);
        if (name == NoDeclaration) continue;
        nodes.push_back(BatchNode{std::move(name), info.kind, std::move(code)});
    }
    return nodes;
}

}  // namespace quelmora
