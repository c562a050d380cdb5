#pragma once
// The files the program keeps, in one place: paths in the run directory, the library pair (the main file
// "Quelmora.edb" and its companion "Quelmora.edt", always together), the writer's lock beside them, and plain
// file helpers the rest of the program shares.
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
// Makes a rename or a new file in the directory survive a crash.
void SyncDirectory(const std::string& directory);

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
};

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

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace quelmora
