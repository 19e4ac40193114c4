// A small tmpfs in a mount namespace of the test's own process (as root, or in a user namespace
// where the system allows one), so nothing outside the test sees it, and a way to run a test's
// body in a forked process that owns such a mount. Where no private mount can be made, the test
// is skipped and says why.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace vesk::test {

inline bool WriteWholeFile(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// Mounts a tmpfs of the given size ("2m") over folder in a new mount namespace of this process.
// Empty on success, else why not.
inline std::string MountPrivateTmpfs(const std::string& folder, const char* size) {
    if (geteuid() != 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user namespace for a private mount: ") + std::strerror(errno);
        WriteWholeFile("/proc/self/setgroups", "deny");
        if (!WriteWholeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteWholeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "the user namespace's id maps cannot be written";
    } else if (unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount namespace: ") + std::strerror(errno);
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts cannot be made private: ") + std::strerror(errno);
    const std::string options = std::string("size=") + size;
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
    return {};
}

// Takes the tmpfs away again, so that the folder under it can be removed: declare it after the
// folder's owner.
class TmpfsUnmounter {
public:
    explicit TmpfsUnmounter(std::string folder) : folder_(std::move(folder)) {}
    ~TmpfsUnmounter() { umount2(folder_.c_str(), MNT_DETACH); }
    TmpfsUnmounter(const TmpfsUnmounter&) = delete;
    TmpfsUnmounter& operator=(const TmpfsUnmounter&) = delete;

private:
    std::string folder_;
};

// Makes the tmpfs at folder read-only; empty on success, else why not.
inline std::string RemountReadOnly(const std::string& folder) {
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("the tmpfs cannot be made read-only: ") + std::strerror(errno);
    return {};
}

// The exit status a body gives when it cannot make its mount; it writes the reason to skip.
constexpr int kPrivateMountSkipped = 77;

// Runs body in a forked process (a mount namespace must not reach the test runner) and turns its
// exit status into the test's result: 0 passed, kPrivateMountSkipped skipped with the reason the
// body wrote to the descriptor it was given, anything else failed (the body's own failures are
// printed by the forked process).
inline void RunInForkedProcess(const std::function<int(int reasonFd)>& body) {
    int reason[2];
    ASSERT_EQ(pipe(reason), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reason[0]);
        _exit(body(reason[1]));
    }
    close(reason[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(reason[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(reason[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the forked process ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kPrivateMountSkipped) GTEST_SKIP() << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the failures the forked process printed";
}

// Reports why the mount could not be made and gives the skip status.
inline int SkipBecause(int reasonFd, const std::string& reason) {
    (void)!write(reasonFd, reason.data(), reason.size());
    return kPrivateMountSkipped;
}

}  // namespace vesk::test
