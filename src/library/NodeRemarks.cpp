#include "library/NodeRemarks.h"

#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"

namespace quelmora {

bool EditNodeRemark(const CodeTree& tree, RecordStore& store, TextInput& input) {
    const int selected = tree.Selected();
    if (selected <= 0) return false;
    const int record = tree.RecordNumber(selected);
    if (!store.ReachRecord(record)) return false;

    TextInputRequest request;
    request.initialText = store.ReadText(FieldRemark);
    request.prompt = texts::RemarkPromptText(tree.Text(selected));
    if (!input.AskText(request)) return false;
    // The window's wait may have let the cursor move; the record is reached again before the write.
    return store.ReachRecord(record) && store.WriteField(FieldRemark, input.TextInputResult());
}

}  // namespace quelmora
