#pragma once
// The remark of a node: a free text in its record's 备注, edited in the text input window and shown in the
// status bar when the node is selected.
#include "interaction/TextInput.h"
#include "library/CodeTree.h"
#include "store/RecordStore.h"

namespace quelmora {

// Edits the selected node's remark: asks with the remark as the initial text and the prompt
// "“" + the item's text + "”的备注信息：", and stores the text when the user confirms (an emptied text too).
// Nothing happens with nothing or the root selected, and nothing is written on cancel. The status bar is left
// alone: it shows the new remark the next time the node is selected. False when nothing was stored.
bool EditNodeRemark(const CodeTree& tree, RecordStore& store, TextInput& input);

}  // namespace quelmora
