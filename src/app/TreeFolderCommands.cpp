/*
 * Exports the whole tree into a folder of files and imports such a folder under the selected node.
 * The folder comes from FolderChooser, and results go to message boxes and the status panel.
 * Export first stores the text pane's edit, then keeps asking for a folder until one is accepted;
 * a non-empty folder only sends the user back to choose again. Import reads the whole folder
 * before storing anything, then selects the first new node. Texts are kept in UTF-8 and converted
 * to GBK at each use.
 */
#include "app/TreeFolderCommands.h"

#include <string>
#include <utility>

#include "library/NodeRecord.h"
#include "text/GbkCodec.h"

namespace quelmora {
namespace {

// Puts count in place of the first "%1" of a UTF-8 text, then converts the result to GBK; both
// texts passed here hold "%1".
std::string WithCount(const char* utf8, int count) {
    std::string text = utf8;
    text.replace(text.find("%1"), 2, std::to_string(count));
    return Utf8ToGbk(text);
}

}  // namespace

TreeFolderCommands::TreeFolderCommands(CodeTree& tree, RecordStore& store, UserPrompts& prompts, StatusFlash& status,
                                       FolderChooser& chooser, std::function<bool()> storeShownEdit)
    : tree_(tree),
      store_(store),
      prompts_(prompts),
      status_(status),
      chooser_(chooser),
      storeShownEdit_(std::move(storeShownEdit)) {}

// A not-empty folder gets its own whole text, without the lead; every other problem shows the
// lead, a line break and the description.
void TreeFolderCommands::ShowProblem(const char* lead, const TreeFolderProblem& problem) {
    const std::string text = problem.kind == TreeFolderProblem::Kind::NotEmpty
                                 ? Utf8ToGbk(treefoldertexts::NotEmptyText)
                                 : Utf8ToGbk(std::string(lead) + "\r\n" + DescribeProblem(problem));
    prompts_.ShowMessage(text, MessageButtons::Ok, MessageIcon::Exclamation);
}

bool TreeFolderCommands::ExportToFolder() {
    if (!store_.IsOpen()) return false;
    if (storeShownEdit_ && !storeShownEdit_()) return false;
    // Set by the export that succeeds, and read only after the loop breaks.
    int count = 0;
    for (;;) {
        const std::string folder = chooser_.ChooseFolder(Utf8ToGbk(treefoldertexts::ExportTitle));
        if (folder.empty()) return false;
        TreeFolderProblem problem;
        if (ExportTreeFolder(tree_, store_, folder, {}, count, problem)) break;
        ShowProblem(treefoldertexts::ExportFailedText, problem);
        // A folder that holds files is no failure of the export: the user picks another one.
        if (problem.kind != TreeFolderProblem::Kind::NotEmpty) return false;
    }
    status_.ShowStatusMessage(WithCount(treefoldertexts::ExportedText, count));
    return true;
}

int TreeFolderCommands::ImportParent() const {
    const int selected = tree_.Selected();
    // With no valid selection, the nodes go under item 0, the root.
    if (!tree_.IsValid(selected)) return 0;
    return tree_.Kind(selected) == KindFolder ? selected : tree_.Parent(selected);
}

bool TreeFolderCommands::ImportFromFolder() {
    if (!store_.IsOpen() || store_.IsReadOnly()) return false;
    const std::string path = chooser_.ChooseFolder(Utf8ToGbk(treefoldertexts::ImportTitle));
    if (path.empty()) return false;
    TreeFolder folder;
    TreeFolderProblem problem;
    int first = NoItem;
    if (!ReadTreeFolder(path, folder, problem) ||
        !ImportTreeFolder(folder, tree_, store_, ImportParent(), first, problem)) {
        ShowProblem(treefoldertexts::ImportFailedText, problem);
        return false;
    }
    // first stays NoItem when nothing was added, so the selection is left as it is.
    if (first != NoItem) tree_.Select(first);
    status_.ShowStatusMessage(WithCount(treefoldertexts::ImportedText, static_cast<int>(folder.nodes.size())));
    // The notes list what the import changed, such as names cut short; they follow the status line
    // in their own message.
    if (!folder.notes.empty()) {
        std::string text = treefoldertexts::ImportNotesText;
        for (const std::string& note : folder.notes) text += "\r\n" + note;
        prompts_.ShowMessage(Utf8ToGbk(text), MessageButtons::Ok, MessageIcon::Information);
    }
    return true;
}

}  // namespace quelmora
