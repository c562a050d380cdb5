#pragma once
// Dated backups of the library: besides the start-up copy ("Quelmora.edb.bak"), every start keeps a consistent
// copy of the library pair in the folder "backup" of the run directory, named by the local date and time it was
// made ("backup/Quelmora-20261213-181500.edb" and ".edt"; "-2", "-3", ... are added when that name is taken).
// Emptying the whole library and restoring a backup or the start-up copy make one first, so each can be taken
// back.
//
// Retention, applied after every new backup: the newest 10 stay; of the older ones, the newest of each day stays
// for the last 30 days (today and the 29 days before it, by the date in the name); the rest go, both files of a
// pair together.
//
// A backup is written under temporary names and gets its own name only when both files are complete, companion
// first: a pair whose main file is there is whole. What a killed start leaves behind (temporary files, a
// companion alone) is removed by the next start, and never counts as a backup.
//
// Use:
//   MakeStartupBackups(runDirectory, SystemBackupClock());     // start-up, instead of MakeStartupCopies alone
//   for (const DatedBackup& b : ListDatedBackups(runDirectory)) ... b.Label() ... NodeCountOf(b) ...
//   DatedBackups backups(runDirectory, library, store, tree, prompts, clock);
//   backups.RestoreDatedBackup(chosen);                         // asks first; the current library is kept
//   commands.SetBeforeEmptyingLibrary([&] { return backups.BackUpBeforeEmptying(); });
//   copies.SetBeforeRestoring([&] { return backups.BackUpBeforeRestoringStartupCopy(); });
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/StartupCopies.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"

namespace quelmora {

inline constexpr const char* DatedBackupFolderName = "backup";
inline constexpr int NewestBackupsKept = 10;
inline constexpr int DaysWithOneBackupKept = 30;

// The time now, as the dated backups see it; tests give a fake one.
using BackupClock = std::function<std::time_t()>;
BackupClock SystemBackupClock();

struct DatedBackup {
    LibraryPair files;  // the backup's main file and companion
    std::string stamp;  // local date and time of its name, "20261213-181500"
    int sequence = 1;   // 1 for the first backup of that second, then 2, 3, ...
    std::time_t time = 0;

    // "2026-12-13 18:15:00", with " (2)" for a second backup of the same second.
    std::string Label() const;
};

// runDirectory + "/backup".
std::string DatedBackupFolder(const std::string& runDirectory);

// Every complete backup in the folder, newest first. Files of other names are not looked at.
std::vector<DatedBackup> ListDatedBackups(const std::string& runDirectory);

// The nodes a backup holds (records not marked deleted), read without changing its files; −1 when it does not
// open.
int NodeCountOf(const DatedBackup& backup);

// Copies the library pair, open or not, into a new dated backup, then applies the retention rule. False when
// there is no library or the copy fails; the earlier backups are then as they were. `made` gets the new backup.
bool MakeDatedBackup(const std::string& runDirectory, const BackupClock& clock, DatedBackup* made = nullptr);

// The start-up step, before the library opens: removes what a killed start left in the backup folder, makes the
// start-up copy (MakeStartupCopies) and keeps it as this start's dated backup (a second name for the very files
// the start-up copy has just written, which the next start-up copy replaces but never changes; a copy where the
// file system has no such names), then applies the retention rule. Reports nothing. True when a dated backup was
// made. SeparateLibraryFromBackups runs in between.
bool MakeStartupBackups(const std::string& runDirectory, const BackupClock& clock);

// The part of MakeStartupBackups before the copy: what a killed start left in the backup folder and under the
// start-up copy's temporary names goes (RemoveBackupLeftovers) and the library is made a file of its own
// (SeparateLibraryFromBackups). Before the library opens.
void PrepareStartupBackups(const std::string& runDirectory);

// MakeStartupBackups beside the open library, so the window does not wait for it. Start, on the GUI thread and
// before the library opens, takes the copy's read snapshot of the library pair (PairCopy: one state of both
// files, a hot journal rolled back first) and holds back the store's writes (RecordStore::HoldWritesUntil). A
// worker thread then copies that state over the start-up copy (checked as MakeStartupCopies checks it, renamed
// into place), keeps it as this start's dated backup (KeepStartupCopyAsDatedBackup: two links, or a copy where
// the file system has none) and releases the writes, also when the copy failed. So the copy holds the library
// as this run found it, and the run's first write waits for it (for as long as the rest of the copy takes),
// while the window shows at once.
// The library's next open leaves the memo file's page check to the copy's own check, which reads the same state
// (RecordStore::CheckOnlyMainFileAtNextOpen): a memo file damaged since the last start opens, and its damage is
// met where a damaged node is met, but it never replaces the copy.
// `done` runs on the thread that called Start, through its event loop, once the worker has finished: true when
// the start-up copy was made. Abandon (the destructor too) makes the worker give up at its next step and waits
// for it: the copy of the previous start then stays as it was, and writes go on.
class BackgroundStartupBackups {
public:
    BackgroundStartupBackups(std::string runDirectory, BackupClock clock);
    ~BackgroundStartupBackups();
    BackgroundStartupBackups(const BackgroundStartupBackups&) = delete;
    BackgroundStartupBackups& operator=(const BackgroundStartupBackups&) = delete;

    // False, with no worker and no hold, when there is nothing to copy: no library yet, a run directory the
    // program may not write, a library that cannot be read.
    bool Start(RecordStore& store, std::function<void(bool copied)> done = {});
    // Blocks until the worker has finished; true when the start-up copy was made.
    bool Wait();
    void Abandon();
    bool Running() const;
    // Runs on the worker once the snapshot is taken, before the pages are copied: tests make the copy slow.
    void SetWorkerHook(std::function<void()> hook) { workerHook_ = std::move(hook); }

private:
    struct Worker;
    std::string runDirectory_;
    BackupClock clock_;
    std::function<void()> workerHook_;
    std::unique_ptr<Worker> worker_;
};

// A start-up copy restored by hand (both names renamed back, as the notes on the start-up copy suggest) is also
// the newest dated backup: the very files under two names, so every write to the library would change the
// backup too. Before the library opens, a library file that has another name is therefore made a file of its
// own (a consistent copy renamed over it). True when the library has no other name now.
bool SeparateLibraryFromBackups(const std::string& runDirectory);

// The part of MakeStartupBackups after the start-up copy: that copy, just made, kept as a dated backup, then the
// retention rule.
bool KeepStartupCopyAsDatedBackup(const std::string& runDirectory, const BackupClock& clock);

// Deletes the backups the retention rule does not keep, as of now.
void PruneDatedBackups(const std::string& runDirectory, std::time_t now);

// Removes temporary files and incomplete pairs from the backup folder.
void RemoveBackupLeftovers(const std::string& runDirectory);

// The commands of "&H.历史备份...", headless: the dialog lists ListDatedBackups and runs the restore.
class DatedBackups {
public:
    DatedBackups(std::string runDirectory, LibraryDatabase& library, RecordStore& store, CodeTree& tree,
                 UserPrompts& prompts, BackupClock clock);

    const std::string& RunDirectory() const { return runDirectory_; }
    std::vector<DatedBackup> List() const { return ListDatedBackups(runDirectory_); }

    // Asks first (OK / Cancel, naming the backup's date and time). The current library then becomes a new dated
    // backup (when that fails, nothing else happens and the user is told). The library is closed without writing
    // anything back, the backup is put over the pair and opened, which refills the tree, and the root is selected.
    // A failed copy leaves the library pair as it was and opens it again. Each ending has its message.
    RestoreOutcome RestoreDatedBackup(const DatedBackup& backup);

    // Emptying the whole library calls this first: a dated backup of the library as it is. False (and nothing
    // made) when it fails; the caller then does not empty.
    bool BackUpBeforeEmptying();
    // "&Z.自动恢复备份" calls this before it puts the start-up copy back: a dated backup of the library it
    // replaces (true, and nothing made, when there is no library file).
    bool BackUpBeforeRestoringStartupCopy();

private:
    void Show(const std::string& text, MessageIcon icon);

    std::string runDirectory_;
    LibraryDatabase& library_;
    RecordStore& store_;
    CodeTree& tree_;
    UserPrompts& prompts_;
    BackupClock clock_;
};

}  // namespace quelmora
