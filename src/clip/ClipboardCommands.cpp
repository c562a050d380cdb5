/*
 * Connects the clipboard, the text pane, the record store and the tree into the copy and paste
 * commands. Every paste first reads the clipboard and refuses non-Unicode text or text with a
 * character GBK cannot hold. It then either replaces the pane's text or appends records through
 * AppendNodes, which adds items only for records the store took. A refusal or failure is shown in
 * the status panel and remembered in failureShown_, so a later successful paste removes exactly
 * that message.
 */
#include "clip/ClipboardCommands.h"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "clip/ClipTexts.h"
#include "clip/DeclarationDetection.h"
#include "library/NodeAppend.h"
#include "library/NodeCommands.h"
#include "library/NodeRecord.h"
#include "text/GbkText.h"

namespace quelmora {

ClipboardCommands::ClipboardCommands(CodeTree& tree, RecordStore& store, NodeCommands& nodes, Clipboard& clipboard,
                                     CodePane& pane, StatusFlash& status)
    : tree_(tree), store_(store), nodes_(nodes), clipboard_(clipboard), pane_(pane), status_(status) {}

void ClipboardCommands::CopyCode() {
    clipboard_.SetText(pane_.Text());
}

// Not-Unicode is checked first; a not-Unicode reading carries an empty text and no unencodable
// character.
bool ClipboardCommands::RefuseUnpastable(const ClipboardReading& offered) {
    if (offered.notUnicode) {
        ShowFailure(cliptexts::NotUnicodeClipboardText());
        return true;
    }
    if (!offered.unencodable) return false;
    ShowFailure(cliptexts::UnencodableClipboardText(offered.unencodable->line, offered.unencodable->character));
    return true;
}

// The text is remembered so ClearFailure can ask the status panel to remove this message and no
// other.
void ClipboardCommands::ShowFailure(const std::string& text) {
    status_.ShowStatusMessage(text);
    failureShown_ = text;
}

// With no failure shown, failureShown_ is empty and the empty text is passed on.
void ClipboardCommands::ClearFailure() {
    status_.ClearStatusMessage(failureShown_);
    failureShown_.clear();
}

void ClipboardCommands::PasteCode() {
    const ClipboardReading offered = clipboard_.Read();
    // A refused paste leaves the pane untouched; an empty clipboard passes an empty text to the
    // pane.
    if (RefuseUnpastable(offered)) return;
    pane_.PasteText(offered.text);
    ClearFailure();
}

int ClipboardCommands::PasteAsNew(int kind) {
    // An invalid kind returns before the clipboard is read, so no message is shown.
    if (kind != AutomaticKind && (kind < 0 || kind >= KindCount)) return NoItem;
    const int parent = nodes_.InsertionParent();
    const ClipboardReading offered = clipboard_.Read();
    if (RefuseUnpastable(offered)) return NoItem;
    const std::string& text = offered.text;
    if (text.empty()) {
        ShowFailure(cliptexts::EmptyClipboardForNewNodeText());
        return NoItem;
    }
    // kind is this call's own copy: with AutomaticKind it receives the detected kind, and a chosen
    // kind is kept even if the keyword names another.
    const std::string name = DetectDeclaration(text, kind == AutomaticKind, kind);
    if (name == NoDeclaration) {
        ShowFailure(cliptexts::NoDeclarationText());
        return NoItem;
    }
    const std::optional<int> index = AppendNodes(store_, tree_, parent, [&](std::vector<NewNode>& nodes) {
        if (!store_.AppendRecord({name, static_cast<std::int32_t>(parent), static_cast<std::int32_t>(kind), text}))
            return false;
        // The item's name is read back from the store's current record, not taken from name, so
        // the tree shows what the store kept.
        nodes.push_back({{store_.ReadText(FieldName), kind, store_.CurrentRecordNumber()}});
        return true;
    });
    if (!index) {
        ShowFailure(cliptexts::PasteNotStoredText());
        return NoItem;
    }
    // Selecting an item brings it into view: a collapsed folder around it opens, as it would for the user.
    ClearFailure();
    // Ancestors are expanded before selecting, so the selected item is visible.
    nodes_.ExpandAncestors(*index);
    tree_.Select(*index);
    return *index;
}

BatchPasteResult ClipboardCommands::BatchPaste(BatchVariant variant) {
    const ClipboardReading offered = clipboard_.Read();
    if (RefuseUnpastable(offered)) return {};
    const std::string& text = offered.text;
    if (text.empty()) {
        ShowFailure(cliptexts::EmptyClipboardForBatchText());
        return {};
    }
    const int parent = nodes_.InsertionParent();
    const BatchVariantInfo& info = VariantInfo(variant);
    // The pieces are views into text, which offered keeps alive until the function returns.
    const std::vector<std::string_view> pieces = BatchPieces(text, variant);
    // One record's values, refilled for every piece: the code's buffer is reused, so thousands of pieces cost no
    // fresh memory beyond the store's own.
    std::vector<FieldValue> values{std::string(), static_cast<std::int32_t>(parent),
                                   static_cast<std::int32_t>(info.kind), std::string()};
    // code refers into values[3], so each assign below refills the record's code field in place.
    std::string& code = std::get<std::string>(values[3]);
    int count = 0;
    const std::optional<int> first = AppendNodes(store_, tree_, parent, [&](std::vector<NewNode>& nodes) {
        nodes.reserve(pieces.size());
        for (std::string_view piece : pieces) {
            // The stored code is the variant's delimiter followed by the piece, and detection runs
            // on that same text.
            code.assign(info.delimiter).append(piece);
            std::string name = DetectDeclaration(code);
            // Pieces without a declaration are skipped, so count can be smaller than the number of
            // pieces, and can be zero.
            if (name == NoDeclaration) continue;
            std::get<std::string>(values[0]) = name;
            if (!store_.AppendRecord(values)) return false;
            // The record stores the full name; the tree item gets it cut at NameWidth.
            nodes.push_back({{std::string(CutAtBoundary(name, NameWidth)), info.kind, store_.CurrentRecordNumber()}});
        }
        count = static_cast<int>(nodes.size());
        return true;
    });
    if (!first) {
        ShowFailure(cliptexts::PasteNotStoredText());
        return {NoItem, 0, false};
    }
    // stored stays true on this path, even when count is zero.
    BatchPasteResult result;
    result.count = count;
    result.first = *first;
    failureShown_.clear();  // the message below replaces it
    status_.ShowStatusMessage(cliptexts::BatchDoneText(info.word));
    return result;
}

}  // namespace quelmora
