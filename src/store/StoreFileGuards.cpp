/*
 * Guards the store's files with POSIX calls around SQLite. CheckFileShape reads the first 100
 * header bytes and tests the magic string, the page size, the format bytes and the file size
 * against the page count. LockLibrary turns FileLock's result into an OpenError. MovePairIntoPlace
 * first deletes the target's journals and stale super-journals, then renames the companion before
 * the main file and syncs the directory.
 */
#include "store/StoreFileGuards.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/GbkText.h"

namespace quelmora {
namespace {

// Reads `bytes` bytes as one big-endian number; {0x10, 0x00} with 2 bytes gives 4096.
std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

OpenError CheckFileShape(const std::string& path) {
    struct stat st {};
    // Only a missing file is Missing; any other stat failure is Io.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? OpenError::Missing : OpenError::Io;
    if (!S_ISREG(st.st_mode)) return OpenError::NotALibrary;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return OpenError::Io;
    std::array<unsigned char, 100> header{};
    ssize_t got = ::pread(fd, header.data(), header.size(), 0);
    ::close(fd);
    if (got < 0) return OpenError::Io;
    // A file shorter than the header, a zero-length one included, is no library.
    if (got < static_cast<ssize_t>(header.size())) return OpenError::NotALibrary;
    static const char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (std::memcmp(header.data(), magic, sizeof magic) != 0) return OpenError::NotALibrary;
    std::uint32_t pageSize = BigEndian(&header[16], 2);
    // The two-byte field cannot hold 65536, so the value 1 stands for it.
    if (pageSize == 1) pageSize = 65536;
    // The page size must be a power of two of at least 512: 4096 & 4095 is 0 and passes, 3000
    // fails.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return OpenError::NotALibrary;
    // Ours are always rollback-journal files (versions 1/1); a WAL file would make SQLite create -wal files.
    if (header[18] != 1 || header[19] != 1) return OpenError::NotALibrary;
    auto size = static_cast<std::uint64_t>(st.st_size);
    // A hot journal may legitimately leave the size off until it is rolled back.
    if (FileExists(path + "-journal")) return OpenError::None;
    // Without a journal the size must be a whole number of pages.
    if (size % pageSize != 0) return OpenError::NotALibrary;
    std::uint32_t pages = BigEndian(&header[28], 4);
    // The page count is trusted only when the counters at offsets 24 and 92 agree and it is not
    // zero; 10 pages of 4096 then require exactly 40960 bytes.
    bool pagesValid = BigEndian(&header[24], 4) == BigEndian(&header[92], 4);
    if (pagesValid && pages != 0 && static_cast<std::uint64_t>(pages) * pageSize != size) return OpenError::NotALibrary;
    return OpenError::None;
}

OpenError LockLibrary(FileLock& lock, const std::string& mainPath) {
    switch (lock.Acquire(LibraryPair::ForMainFile(mainPath).LockPath())) {
        case FileLock::Result::Held:
            return OpenError::None;
        case FileLock::Result::HeldElsewhere:
            return OpenError::Locked;
        // Failed falls through to Io.
        case FileLock::Result::Failed:
            break;
    }
    return OpenError::Io;
}

void RemovePair(const LibraryPair& fresh) {
    // Unlink results are ignored, so files that were never made are no error.
    for (const std::string& path : {fresh.main, fresh.companion}) {
        ::unlink(path.c_str());
        ::unlink((path + "-journal").c_str());
    }
    RemoveStaleSuperJournals(fresh.main);
}

bool MovePairIntoPlace(const LibraryPair& fresh, const LibraryPair& target) {
    ::unlink((target.main + "-journal").c_str());
    ::unlink((target.companion + "-journal").c_str());
    RemoveStaleSuperJournals(target.main);
    // ReachStep is called only after the companion rename succeeded.
    bool moved = ::rename(fresh.companion.c_str(), target.companion.c_str()) == 0;
    if (moved) ReachStep("companion-moved");
    // The main file moves only if the companion did; the directory is synced either way, and false
    // means either rename failed.
    moved = moved && ::rename(fresh.main.c_str(), target.main.c_str()) == 0;
    SyncDirectory(DirectoryOf(target.main));
    return moved;
}

void RemoveStaleSuperJournals(const std::string& mainPath) {
    std::string dir = DirectoryOf(mainPath);
    std::string prefix = BaseNameOf(mainPath) + "-mj";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    // Names are collected first and unlinked only after closedir, so the directory is not changed
    // while it is read.
    while (dirent* entry = ::readdir(d)) {
        std::string name = entry->d_name;
        if (StartsWith(name, prefix)) stale.push_back(PathInDirectory(dir, name));
    }
    ::closedir(d);
    for (const auto& path : stale) ::unlink(path.c_str());
}

}  // namespace quelmora
