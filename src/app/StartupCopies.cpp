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
    if (beforeRestoring_ && !beforeRestoring_()) {
        Show(texts::BackupBeforeRestoreFailedText(), MessageIcon::Exclamation);
        return RestoreOutcome::Failed;
    }
    // Nothing is written back: not the text pane, not the tree's parents, no purge. The writer's lock stays held
    // until the library is open again (or for as long as it stays closed), so no other writer gets in between.
    store_.CloseDatabaseKeepingLock();
    if (store_.TakeLock(LibraryPair::InRunDirectory(runDirectory_).main) != OpenError::None) {
        if (library_.OpenLibrary()) tree_.Select(0);
        Show(texts::RestoreFailedText(), MessageIcon::Exclamation);
        return RestoreOutcome::Failed;
    }

    bool mainCopyUsable = false;
    if (!PutCopyOverLibrary(StartupCopyPair(runDirectory_), runDirectory_, mainCopyUsable)) {
        // With a usable copy of the main file the library files were put back as they were, and the program
        // goes on with them; without one nothing was copied and the library stays closed.
        if (mainCopyUsable && library_.OpenLibrary()) tree_.Select(0);
        Show(texts::RestoreFailedText(), MessageIcon::Exclamation);
        return RestoreOutcome::Failed;
    }
    if (!library_.OpenLibrary()) {
        Show(texts::RestoredButNotOpenedText(), MessageIcon::Exclamation);
        return RestoreOutcome::OpenFailed;
    }
    tree_.Select(0);
    Show(texts::RestoredText(), MessageIcon::Information);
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
