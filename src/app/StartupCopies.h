#pragma once
// The start-up copies of the library: every start copies the library pair to "Quelmora.edb.bak" and
// "Quelmora.edt.bak" before it opens the library, and one command puts that copy back while the program runs.
//
// Use:
//   MakeStartupCopies(runDirectory);                        // start-up, before the library opens
//   StartupCopies copies(runDirectory, library, store, tree, prompts);
//   copies.RestoreStartupCopies();  copies.ShowRestoreInfo();  copies.ShowManualBackupInfo();
#include <functional>
#include <string>

#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"

namespace quelmora {

// The copies of the pair in runDirectory: both names with ".bak" appended.
LibraryPair StartupCopyPair(const std::string& runDirectory);

// Copies the library pair over the copies as one consistent state of both files (a write that a crash
// interrupted is rolled back first), once the copy has passed the checks of the library's own open (SQLite's
// quick_check of both files among them). When there is no library yet, the library is damaged, or the copy
// fails, the copies of the previous start stay as they were: a pair is copied whole or not at all. Reports
// nothing.
bool MakeStartupCopies(const std::string& runDirectory);

// Puts the pair `copy` over the closed library pair of runDirectory (PutPairOverLibrary: journaled, so a crash at
// any point is finished or rolled back by the next start); on failure the library files are as they were.
// copyUsable tells the caller whether a copy of the main file was there to put back at all.
bool PutCopyOverLibrary(const LibraryPair& copy, const std::string& runDirectory, bool& copyUsable);

enum class RestoreOutcome {
    Cancelled,   // the user said Cancel; nothing changed
    Failed,      // the copies could not be put back (the failure message was shown)
    Restored,    // put back and opened
    OpenFailed,  // put back, but the restored library does not open
};

// How a restore ends once the user has said OK and the library as it is has been kept: the texts of its
// endings and what it does in between.
struct RestoreEnding {
    std::string failedText;    // the copy was not put back
    std::string restoredText;  // put back and opened
    // False: when the copy has no usable main file, nothing is put back and the library stays closed.
    bool reopenWithoutUsableCopy = true;
    // Runs once the copy was put back or failed to be, before the library opens again.
    std::function<void()> afterCopy;
};

// The ending both restores share. Closes the library without writing anything back (not the text pane, not the
// tree's parents, no purge) and goes on holding the writer's lock, puts the pair `copy` over it
// (PutCopyOverLibrary) and opens it, which refills the tree; the root is then selected, so the panes show no node
// that may be gone. When the lock or the copy fails, the library pair is as it was and opens again (see
// reopenWithoutUsableCopy). Each ending shows its message.
RestoreOutcome PutCopyBackAndReopen(const LibraryPair& copy, const std::string& runDirectory, LibraryDatabase& library,
                                    RecordStore& store, CodeTree& tree, UserPrompts& prompts,
                                    const RestoreEnding& ending);

class StartupCopies {
public:
    StartupCopies(std::string runDirectory, LibraryDatabase& library, RecordStore& store, CodeTree& tree,
                  UserPrompts& prompts);

    // Asks first (OK / Cancel), closes the library without writing anything back, copies the start-up copies
    // over the library pair and opens it, which refills the tree; the root is then selected, so the panes show
    // no node that may be gone. Each ending has its message.
    // - No usable copy of the main file: the library stays closed until the next start (later changes are not
    //   stored).
    // - The copy fails after that (the companion's copy missing, a full disk): the library pair is left exactly
    //   as it was and opened again, so the program goes on with it.
    // The copies stay, so the restore can be repeated.
    // After the OK and before anything else, the library as it is goes into a dated backup (SetBeforeRestoring);
    // when that fails, nothing is restored and a message says so.
    RestoreOutcome RestoreStartupCopies();
    // What keeps the library the restore replaces; true when it is kept. Unset: nothing is kept.
    void SetBeforeRestoring(std::function<bool()> keep) { beforeRestoring_ = std::move(keep); }
    void ShowRestoreInfo();
    void ShowManualBackupInfo();

private:
    void Show(const std::string& text, MessageIcon icon);

    std::string runDirectory_;
    LibraryDatabase& library_;
    RecordStore& store_;
    CodeTree& tree_;
    UserPrompts& prompts_;
    std::function<bool()> beforeRestoring_;
};

}  // namespace quelmora
