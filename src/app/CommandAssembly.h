#pragma once
// Where every command of the window is built and bound to the command table: the node, clipboard, clip area, find,
// tree-folder and page-file commands, over the shell's tree and library and the views the window hands in. The
// window binds its widgets' signals to what this hands back; nothing here needs a widget.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/CommandRouter.h"
#include "app/FindCommands.h"
#include "app/ProgramShell.h"
#include "app/TreeFolderCommands.h"
#include "clip/ClipArea.h"
#include "clip/ClipAreaCommands.h"
#include "clip/Clipboard.h"
#include "clip/ClipboardCommands.h"
#include "interaction/TextInput.h"
#include "interaction/UserPrompts.h"

namespace quelmora {

// What the shown node's page is made from, for the commands that write it as a file of its own.
struct PageFeed {
    std::function<std::string()> code;                     // GBK: the text pane's text
    std::function<std::string()> title;                    // GBK: the shown node's name
    std::function<std::string(std::string_view)> content;  // the page file's bytes for a code text
    std::function<void(const std::string&)> message;       // how a command ended (GBK)
    std::function<void(const std::string&)> progress;      // what a long export is doing (GBK)
};

// "保存网页...", "复制为网页" and "导出PDF...". They lay the page out with the web engine, so the window's side
// makes them, from the feed this hands it.
class PageFileCommands {
public:
    virtual ~PageFileCommands() = default;
    virtual bool SavePage() = 0;
    virtual void CopyPageAsHtml() = 0;
    virtual bool ExportPdf() = 0;
};

// The commands that only the window can run: windows of their own, the desktop's file manager.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;
    virtual void OpenRunDirectory() = 0;
    virtual void OpenHistoryBackups() = 0;
    // The library was opened for reading only: the commands that change it are greyed out.
    virtual bool LibraryReadOnly() const = 0;
};

struct CommandViews {
    CommandWindow& window;
    CodePane& codePane;
    Clipboard& clipboard;
    UserPrompts& prompts;
    TextInput& textInput;
    FindWindowHost& findWindow;
    FolderChooser& folderChooser;
    std::function<std::unique_ptr<PageFileCommands>(PageFeed)> makePageFile;
};

class CommandAssembly {
public:
    CommandAssembly(ProgramShell& shell, CommandViews views);
    ~CommandAssembly();
    CommandAssembly(const CommandAssembly&) = delete;
    CommandAssembly& operator=(const CommandAssembly&) = delete;

    // Runs the commands of the menus, the toolbar and the keys.
    CommandRouter& Router() { return router_; }
    ClipboardCommands& CopyPaste() { return *clipboardCommands_; }
    ClipArea& Clips() { return *clipArea_; }
    ClipAreaCommands& ClipCommands() { return *clipAreaCommands_; }
    FindCommands& Find() { return *find_; }
    TreeFolderCommands& TreeFolders() { return *treeFolders_; }
    PageFileCommands& PageFile() { return *pageFile_; }

    // "&G.关于".
    void ShowAbout();

private:
    PageFeed MakePageFeed();
    void BindCommands();

    ProgramShell& shell_;
    CommandViews views_;
    std::unique_ptr<ClipArea> clipArea_;
    std::unique_ptr<ClipboardCommands> clipboardCommands_;
    std::unique_ptr<ClipAreaCommands> clipAreaCommands_;
    std::unique_ptr<PageFileCommands> pageFile_;
    std::unique_ptr<FindCommands> find_;
    std::unique_ptr<TreeFolderCommands> treeFolders_;
    CommandRouter router_;
};

}  // namespace quelmora
