#pragma once
// Cutting a text copied from the IDE into one node per declaration of one sort, for batch paste.
#include <string>
#include <string_view>
#include <vector>

namespace quelmora {

enum class BatchVariant { Subroutine, DllCommand, DataType };

struct BatchVariantInfo {
    std::string delimiter;  // GBK: dot, keyword, one space
    int kind = 0;           // NodeKind of the new nodes
    std::string word;       // GBK: the variant's word in the completion message
};

const BatchVariantInfo& VariantInfo(BatchVariant variant);

struct BatchNode {
    std::string name;  // GBK
    int kind = 0;
    std::string code;  // GBK: the delimiter followed by the piece
};

// The pieces of text the delimiters own, in text order, without the delimiters: the text before the first
// delimiter is dropped, every delimiter owns the text up to the next one (or the end), empty pieces are skipped.
// The views point into text.
std::vector<std::string_view> BatchPieces(std::string_view text, BatchVariant variant);

// The text before the first delimiter is dropped; every delimiter owns the text up to the next one (or the
// end); empty pieces and pieces whose detected name is "-1" give no node. In text order.
std::vector<BatchNode> CutBatch(std::string_view text, BatchVariant variant);

}  // namespace quelmora
