#pragma once
// The clipboard commands of the tree's menu: copy the text pane's code, paste over it, paste as a new node (kind
// detected or chosen) and batch paste (one node per subroutine, DLL command or data type). New nodes go under
// InsertionParent, as the node commands' do, as records appended to the store and items added as the parent's
// last children. The tree only ever shows what the store took: a record that cannot be appended gives no item
// (and no item is linked to another node's record), and a batch is one commit and one change of the tree, all of
// it or nothing.
//
// Use (the window binds the menus, the toolbar and the keys to these):
//   ClipboardCommands commands(tree, store, nodeCommands, clipboard, pane, flash);
//   commands.PasteAsNew(AutomaticKind);  commands.BatchPaste(BatchVariant::Subroutine);
#include <string>

#include "clip/BatchCut.h"
#include "clip/Clipboard.h"
#include "interaction/StatusFlash.h"
#include "library/CodeTree.h"
#include "library/NodeCommands.h"
#include "store/RecordStore.h"

namespace quelmora {

// What the copy and paste commands need of the text pane. Texts are GBK.
class CodePane {
public:
    virtual ~CodePane() = default;
    virtual std::string Text() const = 0;
    // Replaces the whole text as a paste by the user would: the node takes it when the selection moves on. A
    // pane the user may not edit stays as it is.
    virtual void PasteText(const std::string& text) = 0;
};

// PasteAsNew's kind for "detected from the text".
inline constexpr int AutomaticKind = -1;

// What a batch paste made: items first .. first + count − 1 (first is NoItem when there are none).
struct BatchPasteResult {
    int first = NoItem;
    int count = 0;
    bool stored = true;  // false when nothing could be written
};

class ClipboardCommands {
public:
    ClipboardCommands(CodeTree& tree, RecordStore& store, NodeCommands& nodes, Clipboard& clipboard, CodePane& pane,
                      StatusFlash& status);
    ClipboardCommands(const ClipboardCommands&) = delete;
    ClipboardCommands& operator=(const ClipboardCommands&) = delete;

    // The clipboard takes the pane's whole text, an empty one included.
    void CopyCode();
    // The pane's whole text becomes the clipboard's (an empty clipboard empties it). Here and in the pastes below, a
    // text holding a character GBK cannot hold is refused with a message that names it, and a text that is not
    // Unicode text with a message that says so; nothing changes.
    void PasteCode();
    // A new node from the clipboard text: named by its first declaration, of the detected kind (AutomaticKind) or
    // of kind 0..7, its code the whole text; selected, and shown as selecting shows a node (collapsed folders
    // around it expanded, as the user's expansion is stored). Says "剪辑板为空，不能粘贴为新建项目！" for no text and
    // "剪辑板格式不正确，粘贴不成立！" for a text without a declaration, even with a chosen kind. Returns the
    // new item's index, or NoItem.
    int PasteAsNew(int kind);
    // Cuts the clipboard text at the variant's delimiter into one node per declaration, in text order, under one
    // parent, which is expanded; the selection stays. Ends with "批量添加<word>完毕。" whatever the count.
    BatchPasteResult BatchPaste(BatchVariant variant);

private:
    // A clipboard text with a character GBK cannot hold is not pasted (it would be stored with "?" in its
    // place): the status panel names the character and its line. Nor is one that is not Unicode text at all
    // (another encoding's bytes offered as UTF-8): the status panel says so. True when it was refused.
    bool RefuseUnpastable(const ClipboardReading& offered);
    // A paste that failed says why in the message panel until a paste works; then the message goes.
    void ShowFailure(const std::string& text);
    void ClearFailure();

    CodeTree& tree_;
    RecordStore& store_;
    NodeCommands& nodes_;
    Clipboard& clipboard_;
    CodePane& pane_;
    StatusFlash& status_;
    std::string failureShown_;
};

}  // namespace quelmora
