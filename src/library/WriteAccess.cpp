#include "library/WriteAccess.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quelmora {

bool MayWrite(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    // A folder must also be searchable to create files in it; access() answers for read-only mounts and ACLs too.
    const int mode = S_ISDIR(st.st_mode) ? (W_OK | X_OK) : W_OK;
    return ::access(path.c_str(), mode) == 0;
}

}  // namespace quelmora
