#pragma once
// Runs part of a test in a forked child where the test process could not do it itself: as a user whom file
// permissions bind (root ignores them), or on a small private tmpfs that stands for a full disk. The child's
// GoogleTest failures are printed by the child; the parent sees whether it passed.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace quelmora::testing {

// Runs body in a child process and answers whether it passed (no failure, normal exit).
inline bool PassesInChild(const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// For the child: when running as root, become the user nobody, so file permissions count. folder (and everything
// the child then creates in it) must be reachable for that user; the folder is handed over to it.
inline bool BecomeUnprivileged(const std::string& folder) {
    if (::geteuid() != 0) return true;
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    if (::chown(folder.c_str(), nobody, nogroup) != 0) return false;
    return ::setgroups(0, nullptr) == 0 && ::setgid(nogroup) == 0 && ::setuid(nobody) == 0;
}

// For the child: mounts a tmpfs of `bytes` over folder in a mount namespace of the child's own, so it vanishes
// with the child. Needs root; false otherwise.
inline bool MountSmallDisk(const std::string& folder, long bytes) {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Whether MountSmallDisk can work here: root, in a place that lets it make a mount namespace and mount a tmpfs.
inline bool MaySmallDiskBeMounted() {
    if (::geteuid() != 0) return false;
    char folder[] = "/tmp/quelmora-mount-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return false;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(MountSmallDisk(folder, 1 << 20) ? 0 : 1);
    int status = 1;
    const bool mounted =
        child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::rmdir(folder);
    return mounted;
}

// Fills the rest of the disk that holds path with a file, so the next write that needs a new block fails.
inline void FillDisk(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
    }
    std::fclose(f);
}

}  // namespace quelmora::testing
