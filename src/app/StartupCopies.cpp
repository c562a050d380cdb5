#include "app/StartupCopies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "app/AppTexts.h"
#include "library/StoreFileGuards.h"

namespace quelmora {
namespace {

// The library pair as it was before a restore, kept under these names until the restore has ended.
constexpr const char* UndoSuffix = ".undo";

bool LinkOrCopyPair(const LibraryPair& from, const LibraryPair& to) {
    RemovePair(to);
    // Hard links keep the very files; a file system without them gets a consistent copy instead.
    if (::link(from.main.c_str(), to.main.c_str()) == 0 && ::link(from.companion.c_str(), to.companion.c_str()) == 0) {
        return true;
    }
    RemovePair(to);
    return CopyLibraryPair(from, to);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Puts the kept pair back over the library, companion first as every pair move does. A library file that is still
// the kept one (a hard link to it) only loses the extra name: rename() would leave both names in place.
void PutBack(const LibraryPair& kept, const LibraryPair& library) {
    for (const auto& [from, to] : {std::pair{kept.companion, library.companion}, std::pair{kept.main, library.main}}) {
        if (SameFile(from, to)) {
            ::unlink(from.c_str());
        } else {
            ::rename(from.c_str(), to.c_str());
        }
    }
    SyncDirectory(DirectoryOf(library.main));
}

}  // namespace

LibraryPair StartupCopyPair(const std::string& runDirectory) {
    return LibraryPair::InRunDirectory(runDirectory).WithSuffix(".bak");
}

bool MakeStartupCopies(const std::string& runDirectory) {
    const LibraryPair library = LibraryPair::InRunDirectory(runDirectory);
    if (!FileExists(library.main)) return false;  // the first run: nothing to copy yet
    // A run directory whose mode lets nobody write is read-only for the program, root included (the library then
    // opens for reading only): nothing is written there, not even the copies.
    if (!MayWrite(runDirectory)) return false;
    return CopyLibraryPair(library, StartupCopyPair(runDirectory));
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
    // Nothing is written back: not the text pane, not the tree's parents, no purge.
    store_.CloseDatabase();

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
    const LibraryPair library = LibraryPair::InRunDirectory(runDirectory);
    copyUsable = CheckFileShape(copies.main) == OpenError::None;
    if (!copyUsable) return false;

    const LibraryPair kept = library.WithSuffix(UndoSuffix);
    const bool hadLibrary = FileExists(library.main) && FileExists(library.companion);
    if (hadLibrary && !LinkOrCopyPair(library, kept)) {
        RemovePair(kept);
        return false;
    }
    if (CopyLibraryPair(copies, library)) {
        RemovePair(kept);
        return true;
    }
    // The copy is renamed into place companion first: a failure between the two renames would leave a new
    // companion beside the old main file. The kept pair goes back over both (should even that fail, the kept
    // files stay where they are rather than be lost).
    if (hadLibrary) PutBack(kept, library);
    return false;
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
