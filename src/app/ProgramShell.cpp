#include "app/ProgramShell.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/AppTexts.h"
#include "interaction/SettingsKeys.h"
#include "library/LibraryRestore.h"
#include "library/NodeRecord.h"
#include "render/PageFile.h"
#include "store/LibraryFiles.h"

namespace quelmora {
namespace {

// Panel 2 of the status bar, the one the blinking message uses.
class StatusBarMessagePanel : public MessagePanel {
public:
    explicit StatusBarMessagePanel(StatusBar& bar) : bar_(bar) {}
    void SetMessage(const std::string& text) override { bar_.SetPanel(MessagePanelIndex, NoIcon, text); }
    std::string Message() const override { return bar_.PanelText(MessagePanelIndex); }
    void FitPanels() override { FitStatusPanels(bar_); }

private:
    static constexpr int MessagePanelIndex = 2;
    StatusBar& bar_;
};

// The page file lies in the run directory. A run directory the program may not write (a read-only library there
// still opens) would leave the page pane empty, so the page file then goes to the temporary folder, named for
// this process.
std::string PageFilePathFor(const std::string& runDirectory) {
    if (MayWrite(runDirectory)) return PathInDirectory(runDirectory, PageFileName);
    std::error_code error;
    const std::string temporary = std::filesystem::temp_directory_path(error).string();
    return PathInDirectory(error ? std::string("/tmp") : temporary,
                           "quelmora-" + std::to_string(::getpid()) + "-" + PageFileName);
}

}  // namespace

ProgramShell::ProgramShell(std::string runDirectory, ShellViews views, PagePane::PageContent pageContent)
    : runDirectory_(std::move(runDirectory)),
      views_(views),
      settings_(PathInDirectory(runDirectory_, texts::SettingsFileName)),
      library_(store_, tree_, views.prompts),
      layout_(views.layout, settings_),
      pagePane_(PageFilePathFor(runDirectory_), std::move(pageContent), views.pageView) {
    currentNode_ =
        std::make_unique<CurrentNode>(tree_, store_, settings_, views.textPane, views.statusBar, views.treeControl);
    messagePanel_ = std::make_unique<StatusBarMessagePanel>(views.statusBar);
    flash_ = std::make_unique<StatusFlash>(*messagePanel_, blinkTimer_);
    nodeCommands_ = std::make_unique<NodeCommands>(tree_, store_, library_, views.prompts, *flash_, *currentNode_);
    startupCopies_ = std::make_unique<StartupCopies>(runDirectory_, library_, store_, tree_, views.prompts);
    backups_ = std::make_unique<RunDirectoryBackups>(runDirectory_);
    damagedNodeRepair_ = std::make_unique<DamagedNodeRepair>(tree_, store_, views.prompts, views.statusBar, *backups_);
    currentNode_->SetDamageHandler(damagedNodeRepair_.get());
    datedBackups_ =
        std::make_unique<DatedBackups>(runDirectory_, library_, store_, tree_, views.prompts, SystemBackupClock());
    nodeCommands_->SetBeforeEmptyingLibrary([this] { return datedBackups_->BackUpBeforeEmptying(); });
    startupCopies_->SetBeforeRestoring([this] { return datedBackups_->BackUpBeforeRestoringStartupCopy(); });
    startupBackups_ = std::make_unique<BackgroundStartupBackups>(runDirectory_, SystemBackupClock());
    storeTimer_.setSingleShot(true);
    storeTimer_.setInterval(StoreDelayMs);
    QObject::connect(&storeTimer_, &QTimer::timeout, [this] {
        if (!shutDown_) currentNode_->WriteShownNode();
    });
    pageTimer_.setSingleShot(true);
    pageTimer_.setInterval(TypingPageDelayMs);
    QObject::connect(&pageTimer_, &QTimer::timeout, [this] {
        if (!shutDown_) pagePane_.ShowPage(views_.textPane.Text());
    });
}

ProgramShell::~ProgramShell() = default;

std::string ProgramShell::LibraryPath() const {
    return LibraryPair::InRunDirectory(runDirectory_).main;
}

void ProgramShell::OnMainWindowCreated() {
    if (started_) return;
    started_ = true;
    QElapsedTimer clock;
    clock.start();
    // The writer's lock first, held from here through the open: a restore that a crash interrupted is settled
    // before the start-up copy reads the library, and nobody else writes in between.
    if (MayWrite(runDirectory_) && store_.TakeLock(LibraryPath()) == OpenError::None)
        SettleInterruptedRestore(LibraryPair::InRunDirectory(runDirectory_));
    MakeStartupCopies();
    const qint64 copyStarted = clock.elapsed();
    library_.SetLibraryPath(LibraryPath());
    library_.EnsureLibrary();
    qDebug("quelmora: start-up: copy started after %lld ms, library open and tree filled after %lld ms",
           static_cast<long long>(copyStarted), static_cast<long long>(clock.elapsed()));
    // Under the library's writer lock this process alone replaces the settings file and the page file: their
    // temporary files that a killed run left behind go, or every kill in the middle of a write would add one.
    if (store_.IsOpen() && !library_.IsReadOnly()) {
        RemoveReplaceTemporaries(PathInDirectory(runDirectory_, texts::SettingsFileName));
        RemoveReplaceTemporaries(pagePane_.PageFilePath());
    }
    if (library_.IsReadOnly()) {
        currentNode_->SetLibraryReadOnly(true);
        views_.window.ShowLibraryReadOnly();
    }
    views_.window.ShareImageList();
    // Another process with the library open may be using the settings file: only the writer sets it aside.
    if (store_.IsOpen() && !library_.IsReadOnly()) {
        const std::string notice = settings_.CheckAtStart();
        if (!notice.empty())
            views_.prompts.ShowMessage(notice, MessageButtons::Ok, MessageIcon::Information, texts::MessageCaption());
    }
    SelectStoredTab();
    SelectStoredTreeItem();
    ReadFindOptions();
    TieNavigation();
    layout_.ApplySettings();
    views_.window.ShowTrayIcon();
}

bool ProgramShell::ConfirmClose() {
    if (!started_ || shutDown_ || currentNode_->WriteShownNode()) return true;
    return views_.prompts.ShowMessage(texts::CloseWithUnstoredCodeText(), MessageButtons::OkCancel,
                                      MessageIcon::Question, texts::MessageCaption()) == MessageAnswer::Ok;
}

void ProgramShell::OnMainWindowDestroying() {
    if (!started_ || shutDown_) return;
    flash_->Stop();  // a message still blinking stops here, before the window goes
    storeTimer_.stop();
    pageTimer_.stop();
    // A start-up copy still under way is given up: the copy of the previous start stays as it was and the next
    // start makes a new one. No write of this run has been stored yet (the first one waits for the copy), so the
    // copy loses nothing that the next start's copy will not hold, and closing does not wait for the rest of it.
    startupBackups_->Abandon();
    // An edit made since the last selection change is stored like one, before the tree's shape is saved.
    currentNode_->WriteShownNode();
    library_.SaveTreeParents();
    library_.CloseLibrary();
    shutDown_ = true;  // from here on the page file stays deleted, whatever the closing window does
    pagePane_.DeletePageFile();
    layout_.WriteSettings();
}

void ProgramShell::ExitProgram() {
    views_.window.DestroyWindow();
}

void ProgramShell::OnTrayEvent(int kind) {
    switch (kind) {
        case TrayLeftClick:
            views_.window.SetWindowVisible(!views_.window.IsWindowVisible());
            break;
        case TrayRightClick:
            views_.window.DestroyWindow();
            break;
        default:
            break;
    }
}

void ProgramShell::OnTabClicked(int index) {
    settings::CurrentTab.Write(settings_, index);
}

void ProgramShell::OnTextPaneChanged() {
    if (shutDown_) return;
    if (views_.textPane.IsEdited()) {
        // Reading a big pane back at every keystroke would hold up the typing: the page and the store wait.
        pageTimer_.start();
        storeTimer_.start();
        return;
    }
    pageTimer_.stop();
    storeTimer_.stop();
    pagePane_.ShowNewPage(views_.textPane.Text());
}

void ProgramShell::MakeStartupCopies() {
    PrepareStartupBackups(runDirectory_);
    // For the crash test: a slow copy, its snapshot held this long before the pages are copied.
    if (const int delayMs = qEnvironmentVariableIntValue("QUELMORA_TEST_STARTUP_COPY_DELAY_MS"); delayMs > 0)
        startupBackups_->SetWorkerHook([delayMs] { std::this_thread::sleep_for(std::chrono::milliseconds(delayMs)); });
    QElapsedTimer clock;
    clock.start();
    startupBackups_->Start(store_, [clock](bool copied) {
        qDebug("quelmora: start-up: the start-up copy %s after %lld ms", copied ? "was made" : "was not made",
               static_cast<long long>(clock.elapsed()));
    });
}

void ProgramShell::ReadFindOptions() {
    findOptions_ = ReadSearchOptions(settings_);
}

void ProgramShell::TieNavigation() {
    navigation_ = std::make_unique<Navigation>(tree_, *nodeCommands_);
}

void ProgramShell::SelectStoredTab() {
    static_assert(settings::CurrentTab.max == TabCount - 1);
    views_.window.SelectTab(settings::CurrentTab.Read(settings_));
}

void ProgramShell::SelectStoredTreeItem() {
    tree_.Select(settings::CurrentTreeItem.Read(settings_));
}

}  // namespace quelmora
