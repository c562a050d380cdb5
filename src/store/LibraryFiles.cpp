/*
 * POSIX file handling for the library: path helpers, whole-file reads, atomic replacement by
 * temporary file and rename, removal of temporaries a killed process left behind, companion
 * naming, setting a pair aside, and an advisory lock file. ReplaceFile creates a temporary with
 * mkostemp, gives it the final mode, writes it, fsyncs it when asked, closes it, renames it, and
 * for Synced also syncs the folder; TemporaryPath removes the temporary on every early return. The
 * step hook is a process-wide atomic pointer read by ReachStep.
 */
#include "store/LibraryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <utility>
#include <vector>

#include "store/FileDescriptor.h"

namespace quelmora {
namespace {

// Removes a temporary file unless it was renamed into place.
class TemporaryPath {
public:
    explicit TemporaryPath(std::string path) : path_(std::move(path)) {}
    ~TemporaryPath() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;
    // After the rename the path names the replaced file, so it must no longer be unlinked.
    void Release() { path_.clear(); }

private:
    std::string path_;
};

// write may take only part of the data, so this loops; EINTR is retried and a zero-byte write
// counts as failure so the loop cannot spin.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Copies run on a worker thread too.
std::atomic<StepHook> stepHook = nullptr;

}  // namespace

void SetStepHook(StepHook hook) {
    stepHook = hook;
}

void ReachStep(const char* step) {
    // Loading the pointer once means a hook cleared on another thread between test and call is
    // never called as null.
    if (const StepHook hook = stepHook.load()) hook(step);
}

std::string PathInDirectory(const std::string& directory, std::string_view name) {
    std::string path = directory;
    // An empty directory also gets the slash, so ("", "a") gives "/a".
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "a/b.edb" gives "a", "/x" gives "/", and "x" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool MayWrite(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // The mode bits are checked first, so a file nobody may write is refused even when access()
    // would let the superuser write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    // A folder must also be searchable to create files in it; access() answers for read-only mounts and ACLs too.
    const int mode = S_ISDIR(st.st_mode) ? (W_OK | X_OK) : W_OK;
    return ::access(path.c_str(), mode) == 0;
}

void SyncDirectory(const std::string& directory) {
    // Best effort: open and fsync errors are ignored.
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    // Cleared only after a successful open, so content keeps its old value when the file cannot be
    // opened.
    content.clear();
    return ReadToEnd(fd.Get(), content);
}

bool ReadToEnd(int fd, std::string& content) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // errno is left as read() set it, for the caller.
        if (n < 0) return false;
        if (n == 0) return true;
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ReplaceFile(const std::string& path, std::string_view content, Durability durability) {
    const bool synced = durability != Durability::Unsynced;
    // mkostemp fills in the X's in place, so pattern then holds the temporary's real name.
    std::string pattern = path + ".XXXXXX";
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.Valid()) return false;
    TemporaryPath temporary(pattern);
    struct stat existing {};
    // Masking with 07777 keeps the permission, set-id and sticky bits of the old file; a new file
    // gets 0644 instead of mkostemp's 0600.
    mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    if (::fchmod(fd.Get(), mode) != 0) return false;
    // close's result is checked because a write error may surface only there; both Synced and
    // ContentSynced fsync before the rename.
    if (!WriteAll(fd.Get(), content) || (synced && ::fsync(fd.Get()) != 0) || !fd.Close()) return false;
    // The temporary sits in the same folder as path, so the rename replaces path in one step.
    if (::rename(pattern.c_str(), path.c_str()) != 0) return false;
    temporary.Release();
    // Makes the rename itself durable; a failure here leaves a complete file either way.
    if (durability == Durability::Synced) SyncDirectory(DirectoryOf(path));
    return true;
}

void RemoveReplaceTemporaries(const std::string& path) {
    const std::string directory = DirectoryOf(path);
    const std::string prefix = BaseNameOf(path) + ".";
    DIR* d = ::opendir(directory.c_str());
    if (!d) return;
    // Names are collected first and unlinked after closedir, so nothing is removed while the
    // directory is being read.
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(d)) {
        const std::string_view name = entry->d_name;
        // Only prefix plus exactly six characters, as mkostemp makes: for "lib.edb",
        // "lib.edb.a1B2c3" is removed, but "lib.edb.bak" and "lib.edb.lock" are not.
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view suffix = name.substr(prefix.size());
        if (std::all_of(suffix.begin(), suffix.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            stale.push_back(PathInDirectory(directory, name));
    }
    ::closedir(d);
    for (const std::string& file : stale) ::unlink(file.c_str());
}

LibraryPair LibraryPair::ForMainFile(const std::string& mainPath) {
    auto slash = mainPath.rfind('/');
    auto dot = mainPath.rfind('.');
    // A dot counts only after the last slash and not as the first character of the name: "lib.edb"
    // → "lib.edt", ".hidden" → ".hidden.edt", "v2.d/lib" → "v2.d/lib.edt".
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return {mainPath, (hasExtension ? mainPath.substr(0, dot) : mainPath) + ".edt"};
}

LibraryPair LibraryPair::InRunDirectory(const std::string& runDirectory) {
    return ForMainFile(PathInDirectory(runDirectory, LibraryFileName));
}

LibraryPair LibraryPair::WithSuffix(std::string_view suffix) const {
    LibraryPair named{main, companion};
    named.main += suffix;
    named.companion += suffix;
    return named;
}

bool SetPairAside(const LibraryPair& pair, std::string_view suffix, LibraryPair& setAside) {
    const bool hasMain = FileExists(pair.main);
    const bool hasCompanion = FileExists(pair.companion);
    if (!hasMain && !hasCompanion) return false;
    LibraryPair target;
    for (int n = 0;; ++n) {
        if (n > 9999) return false;
        // Tried in order: "<name>.bak", then "<name>.bak.1", "<name>.bak.2", and so on up to 9999.
        target = pair.WithSuffix(n == 0 ? std::string(suffix) : std::string(suffix) + "." + std::to_string(n));
        // Both names must be free so the two files keep matching names.
        if (!FileExists(target.main) && !FileExists(target.companion)) break;
    }
    if (hasMain && ::rename(pair.main.c_str(), target.main.c_str()) != 0) return false;
    if (hasCompanion && ::rename(pair.companion.c_str(), target.companion.c_str()) != 0) {
        // The companion could not move, so the main file is renamed back to put the pair as it
        // was.
        if (hasMain) ::rename(target.main.c_str(), pair.main.c_str());
        return false;
    }
    SyncDirectory(DirectoryOf(pair.main));
    // A name is emptied for a file that was not there, so the caller knows nothing moved under it.
    if (!hasMain) target.main.clear();
    if (!hasCompanion) target.companion.clear();
    setAside = std::move(target);
    return true;
}

FileLock::Result FileLock::Acquire(const std::string& path) {
    // Any lock already held is released first, and its lock file is removed.
    Release();
    // Each try opens the path anew; another try is needed only when the file was removed or
    // replaced between the open and the lock.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return Result::Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            // LOCK_NB makes flock fail at once instead of waiting; EWOULDBLOCK means another
            // holder has the lock.
            return err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
        }
        // The holder before us unlinks the file as it lets go; a lock on that old file would guard nothing.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            fd_ = fd;
            path_ = path;
            return Result::Held;
        }
        ::close(fd);
    }
    // Eight tries all lost that race, so the call gives up.
    return Result::Failed;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());  // while still locked, so nobody takes a lock on a file about to vanish
    ::close(fd_);
    // With fd_ at -1, a second Release and the destructor do nothing.
    fd_ = -1;
}

}  // namespace quelmora
