// Why quelmora-cli could not open a library: the store's own reason, or the system's for a file it could not read;
// the library folder of a command that writes, made when missing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "CliCommands.h"
#include "store/LibraryFiles.h"

namespace quelmora::cli {
namespace {

// The error that keeps this process from reading the file; 0 when it can (or the file is simply not there).
int ReadError(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

}  // namespace

std::string OpenFailureReason(OpenError error, const std::string& mainPath) {
    switch (error) {
        case OpenError::Missing:
            return "no library file";
        case OpenError::NotALibrary:
            return "not a library or damaged";
        case OpenError::Mismatched:
            return "the .edb and .edt files do not belong together";
        case OpenError::Locked:
            return "locked by another program";
        case OpenError::Io:
        case OpenError::None:
            break;
    }
    // The store only knows that reading failed; the files themselves say why.
    const LibraryPair pair = LibraryPair::ForMainFile(mainPath);
    for (const std::string& path : {pair.main, pair.companion}) {
        if (const int error = ReadError(path); error != 0) return std::string(std::strerror(error)) + ": " + path;
    }
    if (FileExists(pair.main + "-journal") || FileExists(pair.companion + "-journal")) {
        return "a write was interrupted and the program must open the library once to finish it";
    }
    return "cannot be read";
}

bool MakeLibraryFolder(const std::string& dir, std::string& problem) {
    std::error_code error;
    if (std::filesystem::is_directory(dir, error)) return true;
    std::filesystem::create_directories(dir, error);
    if (!error && std::filesystem::is_directory(dir, error)) return true;
    problem = "cannot make the folder " + dir + (error ? ": " + error.message() : std::string(": a file is there"));
    return false;
}

}  // namespace quelmora::cli
