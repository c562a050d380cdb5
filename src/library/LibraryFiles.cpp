/*
 * Builds the paths of the library pair and its lock file, and wraps the POSIX calls the rest of
 * the program shares: existence checks, directory syncs and an exclusive flock. FileLock::Acquire
 * opens or creates the lock file, locks it without blocking, and keeps the descriptor only while
 * the locked file is still the one the path names. Release unlinks the file before closing, so a
 * waiter that locked the old file sees the mismatch and tries again.
 */
#include "LibraryFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quelmora {

std::string PathInDirectory(const std::string& directory, std::string_view name) {
    std::string path = directory;
    // An empty directory gives "/" + name, a path at the root.
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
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

void SyncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

LibraryPair LibraryPair::ForMainFile(const std::string& mainPath) {
    auto slash = mainPath.rfind('/');
    auto dot = mainPath.rfind('.');
    // A dot counts only after the last slash and not right after it: "dir/.hidden" becomes
    // "dir/.hidden.edt", "a.b/c" becomes "a.b/c.edt", "x/Quelmora.edb" becomes "x/Quelmora.edt".
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return {mainPath, (hasExtension ? mainPath.substr(0, dot) : mainPath) + ".edt"};
}

LibraryPair LibraryPair::InRunDirectory(const std::string& runDirectory) {
    return ForMainFile(PathInDirectory(runDirectory, LibraryFileName));
}

FileLock::Result FileLock::Acquire(const std::string& path) {
    Release();
    // Eight tries bound the race with holders that unlink on release; if every try lands on an
    // unlinked file, the result is Failed.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return Result::Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            // EWOULDBLOCK means another descriptor holds the lock; any other error is Failed.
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
    return Result::Failed;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());  // while still locked, so nobody takes a lock on a file about to vanish
    ::close(fd_);
    fd_ = -1;
}

}  // namespace quelmora
