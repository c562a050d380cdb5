#pragma once
// "&E.导出到文件夹..." and "&I.从文件夹导入..." in "&Q.扩展": the whole tree written as a folder of files, and such a
// folder read back under the selected node (library/TreeFolder.h has the format). Headless: the folder chooser
// and the message boxes come in through small interfaces.
//
// Use:
//   TreeFolderCommands folders(tree, store, prompts, status, chooser, storeShownEdit);
//   folders.ExportToFolder();  folders.ImportFromFolder();
#include <functional>
#include <string>

#include "interaction/StatusFlash.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "library/TreeFolder.h"
#include "store/RecordStore.h"

namespace quelmora {

// Asks the user for a folder. title is GBK; the answer is a path as the file system spells it, empty when the
// user cancelled.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    virtual std::string ChooseFolder(const std::string& title) = 0;
};

namespace treefoldertexts {
// UTF-8 here; the commands convert them to GBK.
inline constexpr const char* ExportTitle = "导出到文件夹（请选择一个空文件夹）";
inline constexpr const char* ImportTitle = "从文件夹导入";
inline constexpr const char* ExportedText = "已导出 %1 个节点到文件夹。";
inline constexpr const char* ImportedText = "已从文件夹导入 %1 个节点。";
inline constexpr const char* NotEmptyText =
    "所选文件夹不是空的，导出只写入空文件夹（或新建的文件夹）。请另选一个文件夹。";
inline constexpr const char* ExportFailedText = "导出失败，已写出的文件均已删除：";
inline constexpr const char* ImportFailedText = "导入失败，没有存入任何节点：";
inline constexpr const char* ImportNotesText = "已导入，但有以下改动（名称超过 100 字节的只保留前 100 字节）：";
}  // namespace treefoldertexts

class TreeFolderCommands {
public:
    // storeShownEdit stores the text pane's edit into its node first (false when that failed, which it reports).
    TreeFolderCommands(CodeTree& tree, RecordStore& store, UserPrompts& prompts, StatusFlash& status,
                       FolderChooser& chooser, std::function<bool()> storeShownEdit);
    TreeFolderCommands(const TreeFolderCommands&) = delete;
    TreeFolderCommands& operator=(const TreeFolderCommands&) = delete;

    // Writes every node into the chosen folder, which must be empty (or missing); the status panel says how many.
    // False when cancelled or failed (a message box says why).
    bool ExportToFolder();
    // Reads the chosen folder and stores its nodes, in one commit, as the last children of the selected node
    // when it is a folder, else of the selected node's parent (the root when nothing is selected): where a new
    // node would go. The first new node is selected and the status panel says how many came in. A folder that
    // does not read as an export stores nothing and says which file and line are at fault. Does nothing on a
    // library opened for reading only.
    bool ImportFromFolder();

    // Where ImportFromFolder puts the nodes.
    int ImportParent() const;

private:
    void ShowProblem(const char* lead, const TreeFolderProblem& problem);

    CodeTree& tree_;
    RecordStore& store_;
    UserPrompts& prompts_;
    StatusFlash& status_;
    FolderChooser& chooser_;
    std::function<bool()> storeShownEdit_;
};

}  // namespace quelmora
