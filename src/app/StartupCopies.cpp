#include "app/StartupCopies.h"

#include <utility>

#include "app/AppTexts.h"
#include "library/LibraryRestore.h"
#include "store/StoreFileGuards.h"

namespace quelmora {

LibraryPair StartupCopyPair(const std::string& runDirectory) {
    return LibraryPair::InRunDirectory(runDirectory).WithSuffix(".bak");
}

bool MakeStartupCopies(const std::string& runDirectory) {
    const LibraryPair library = LibraryPair::InRunDirectory(runDirectory);
    if (!FileExists(library.main)) return false;  // the first run: nothing to copy yet
    // A run directory whose mode lets nobody write is read-only for the program, root included (the library then
    // opens for reading only): nothing is written there, not even the copies.
    if (!MayWrite(runDirectory)) return false;
    // A library that does not pass the checks of its own open is set aside at this start, never copied over the
    // copy of the previous start.
    return CopyLibraryPair(library, StartupCopyPair(runDirectory), PairCheck::Opens);
}

StartupCopies::StartupCopies(std::string runDirectory, LibraryDatabase& library, RecordStore& store, CodeTree& tree,
                             UserPrompts& prompts)
    : runDirectory_(std::move(runDirectory)), library_(library), store_(store), tree_(tree), prompts_(prompts) {}

RestoreOutcome StartupCopies::RestoreStartupCopies() {
    if (prompts_.ShowMessage(texts::RestoreQuestionText(), MessageButtons::OkCancel, MessageIcon::Question,
                             texts::MessageCaption()) != MessageAnswer::Ok) {
        return RestoreOutcome::Cancelled;
    }
    // The copy this start makes in the background is the one to put back.
    store_.WaitForHeldWrites();
    if (beforeRestoring_ && !beforeRestoring_()) {
        Show(texts::BackupBeforeRestoreFailedText(), MessageIcon::Exclamation);
        return RestoreOutcome::Failed;
    }
    return PutCopyBackAndReopen(StartupCopyPair(runDirectory_), runDirectory_, library_, store_, tree_, prompts_,
                                {texts::RestoreFailedText(), texts::RestoredText(), false, {}});
}

RestoreOutcome PutCopyBackAndReopen(const LibraryPair& copy, const std::string& runDirectory, LibraryDatabase& library,
                                    RecordStore& store, CodeTree& tree, UserPrompts& prompts,
                                    const RestoreEnding& ending) {
    auto show = [&prompts](const std::string& text, MessageIcon icon) {
        prompts.ShowMessage(text, MessageButtons::Ok, icon, texts::MessageCaption());
    };
    // Other files go in the library's place: not before the start-up copy of the library as it was is made.
    store.WaitForHeldWrites();
    auto failed = [&](bool reopen) {
        if (reopen && library.OpenLibrary()) tree.Select(0);
        show(ending.failedText, MessageIcon::Exclamation);
        return RestoreOutcome::Failed;
    };
    // The writer's lock stays held until the library is open again (or for as long as it stays closed), so no
    // other writer gets in between.
    store.CloseDatabaseKeepingLock();
    if (store.TakeLock(LibraryPair::InRunDirectory(runDirectory).main) != OpenError::None) return failed(true);
    bool copyUsable = false;
    const bool restored = PutCopyOverLibrary(copy, runDirectory, copyUsable);
    if (ending.afterCopy) ending.afterCopy();
    // A failed copy left the library files as they were, and the program goes on with them; without a usable copy
    // nothing was copied.
    if (!restored) return failed(copyUsable || ending.reopenWithoutUsableCopy);
    if (!library.OpenLibrary()) {
        show(texts::RestoredButNotOpenedText(), MessageIcon::Exclamation);
        return RestoreOutcome::OpenFailed;
    }
    tree.Select(0);
    show(ending.restoredText, MessageIcon::Information);
    return RestoreOutcome::Restored;
}

bool PutCopyOverLibrary(const LibraryPair& copies, const std::string& runDirectory, bool& copyUsable) {
    copyUsable = CheckFileShape(copies.main) == OpenError::None;
    return copyUsable && PutPairOverLibrary(copies, LibraryPair::InRunDirectory(runDirectory));
}

void StartupCopies::ShowRestoreInfo() {
    Show(texts::RestoreInfoText(), MessageIcon::Information);
}

void StartupCopies::ShowManualBackupInfo() {
    Show(texts::ManualBackupInfoText(), MessageIcon::Information);
}

void StartupCopies::Show(const std::string& text, MessageIcon icon) {
    prompts_.ShowMessage(text, MessageButtons::Ok, icon, texts::MessageCaption());
}

}  // namespace quelmora
