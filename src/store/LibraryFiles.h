#pragma once
// The files the program keeps, in one place: paths in the run directory, the library pair (the main file
// "Quelmora.edb" and its companion "Quelmora.edt", always together), the writer's lock beside them, whole-file
// reads, replacing a file atomically, setting a pair aside and copying a pair consistently.
#include <memory>
#include <string>
#include <string_view>

namespace quelmora {

inline constexpr const char* LibraryFileName = "Quelmora.edb";

// ---- paths ----
// directory + "/" + name (no doubled slash).
std::string PathInDirectory(const std::string& directory, std::string_view name);
// The folder of a path ("." for a bare name, "/" for a file at the root).
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
bool FileExists(const std::string& path);
// True when this process may write the file (or create and remove files in the folder) at path. A file or folder
// whose mode lets nobody write counts as not writable even for the superuser, as editors treat it: someone marked
// it read-only on purpose. False when path does not exist.
bool MayWrite(const std::string& path);
// Makes a rename or a new file in the directory survive a crash.
void SyncDirectory(const std::string& directory);

// ---- whole files ----
// The whole file; false when it does not exist or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content);
// Appends what is left of an open descriptor (a file, a pipe, standard input) up to its end; false, with errno
// telling why, when a read fails.
bool ReadToEnd(int fd, std::string& content);

enum class Durability {
    Synced,  // the content and the rename are on disk when it returns
    // The content is on disk before the rename, so after a power cut the file is the old one or the new one,
    // whole; the rename itself is not waited for (one sync instead of two), and a power cut may undo it.
    ContentSynced,
    Unsynced,  // for files made again at every change, where speed matters more than a power cut
};
// Writes content to a temporary file beside path and renames it over path, so a reader sees the old file or
// the new one, never half of one. An existing file keeps its permission bits; a new one gets 0644. On failure
// path is left as it was and the temporary file is gone.
[[nodiscard]] bool ReplaceFile(const std::string& path, std::string_view content, Durability durability);
// Removes the temporary files that ReplaceFile(path, …) leaves beside path when the process is killed before its
// rename ("<path>.XXXXXX", six letters or digits). Only for a process that alone replaces path.
void RemoveReplaceTemporaries(const std::string& path);

// The paths of one library pair.
struct LibraryPair {
    std::string main;
    std::string companion;

    // The pair that belongs to a main file: the companion has the same base name with the extension ".edt"
    // (added when the main file has none).
    static LibraryPair ForMainFile(const std::string& mainPath);
    // The program's own library in its run directory.
    static LibraryPair InRunDirectory(const std::string& runDirectory);
    // The lock file a writer holds while the library is open ("<main path>.lock").
    std::string LockPath() const { return main + ".lock"; }
    // Both names with the same suffix ("<main>.bak", "<companion>.bak").
    LibraryPair WithSuffix(std::string_view suffix) const;
};

// Renames the files of a pair out of the way to "<name><suffix>", or "<name><suffix>.N" with the lowest N for
// which neither name exists. Either file may be missing (the other moves alone). On success `setAside` holds the
// new names, empty for a file that was not there; on failure, or when neither file exists, nothing moves.
[[nodiscard]] bool SetPairAside(const LibraryPair& pair, std::string_view suffix, LibraryPair& setAside);

// Copies the pair `from` over the pair `to` through SQLite's backup interface, so the copy is one consistent
// state of both files even while a writer works on them or a crash left a hot journal (which the copy rolls
// back first, as an open would). The copy is written under temporary names and renamed into place, companion
// first; when any step fails, the files at `to` stay as they were. Works while the program has `from` open.
// With PairCheck::Opens the copy must also open as a library (the checks the record store makes at every open,
// SQLite's quick_check of both files among them) before it replaces anything: a damaged library never replaces a
// good copy.
enum class PairCheck { None, Opens };
[[nodiscard]] bool CopyLibraryPair(const LibraryPair& from, const LibraryPair& to, PairCheck check = PairCheck::None);
// The first half of CopyLibraryPair: the consistent (and checked) copy of `from` as the new pair `fresh`, which
// is replaced; nothing of it is left on failure. MovePairIntoPlace then puts it where it belongs.
[[nodiscard]] bool CopyLibraryPairAs(const LibraryPair& from, const LibraryPair& fresh, PairCheck check);

// CopyLibraryPair in two halves, for a copy that runs on another thread beside the program's own use of the pair.
// TakeSnapshot, on the calling thread, starts one read transaction over both files on a connection of its own (a
// hot journal is rolled back first); from then on no writer commits to the pair until the snapshot is let go, so
// what the copy holds is the pair as it was then. Finish, on any thread, copies that state over `to` as
// CopyLibraryPair does (checked, temporary names, renamed into place) and lets the snapshot go as soon as the
// pages are copied; the destructor lets it go too. Cancel, from any thread, makes Finish give up at its next step
// (between chunks of pages, before the check, before the rename): false, nothing of the copy left, `to` as it was.
class PairCopy {
public:
    PairCopy();
    ~PairCopy();
    PairCopy(const PairCopy&) = delete;
    PairCopy& operator=(const PairCopy&) = delete;

    [[nodiscard]] bool TakeSnapshot(const LibraryPair& from);
    [[nodiscard]] bool Finish(const LibraryPair& to, PairCheck check);
    void Cancel();

private:
    friend bool CopyLibraryPairAs(const LibraryPair& from, const LibraryPair& fresh, PairCheck check);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Named steps of the pair copies and the restore, where a test stops the process (as a kill there would) to see
// that the next start puts everything right. ReachStep does nothing unless a test set a hook.
using StepHook = void (*)(const char* step);
void SetStepHook(StepHook hook);
void ReachStep(const char* step);

// An exclusive advisory lock on a lock file for as long as it is held. The lock file is never one of SQLite's
// files: closing an extra descriptor of those would drop SQLite's own locks.
class FileLock {
public:
    enum class Result { Held, HeldElsewhere, Failed };

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    Result Acquire(const std::string& path);
    // Removes the lock file and lets go.
    void Release();
    // True while the lock on the lock file at path is held.
    bool Holds(const std::string& path) const { return fd_ >= 0 && path_ == path; }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace quelmora
