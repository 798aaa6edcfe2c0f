/*
 * Runs a test body in a forked child, which may first drop to another user or enter namespaces of
 * its own, and carries the body's text back through a pipe. inAChild does the fork and the
 * one-letter framing. asUnprivilegedUser and withMountsOfItsOwn each supply a setUp that either
 * readies the child or returns a reason to skip. A reason from setUp or a thrown ChildSkip becomes
 * a skipped outcome; a child that ends without writing becomes an answer that says so. The mount
 * helpers are for use inside a withMountsOfItsOwn body, once its private mount namespace exists.
 */
#include "testkit/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "support/files.h"

namespace tarnwick::testkit {

namespace {

namespace fs = std::filesystem;

// Reads errno when called, so it must run before any other call that could change errno.
std::string because(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

// Inverts files::writeWhole's result, so this wrapper is true when the write is whole; the child's
// exit code and writeOwnSetting rely on that sense.
bool writeWhole(int fd, const std::string& bytes) { return !files::writeWhole(fd, bytes); }

// Runs `setUp` and then `body` in a forked child; the child's answer comes back through a pipe as
// one letter (A: the body's answer, S: skipped) and the text.
ChildOutcome inAChild(const std::function<std::string()>& setUp, const std::function<std::string()>& body) {
    int channel[2];
    // O_CLOEXEC keeps both ends out of any program the body runs, so such a program cannot hold
    // the pipe open.
    if (::pipe2(channel, O_CLOEXEC) != 0) return {"", because("no pipe for the child")};
    // Flushes every stdio stream, so output buffered before the fork is not written once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {"", because("no child process")};
    }
    if (child == 0) {
        ::close(channel[0]);
        std::string message;
        try {
            const std::string notHere = setUp();
            // A non-empty reason from setUp means the body does not run.
            message = notHere.empty() ? "A" + body() : "S" + notHere;
        } catch (const ChildSkip& skip) {
            message = std::string("S") + skip.what();
        } catch (const std::exception& error) {
            // An exception becomes an answer rather than a skip, so the test compares it and fails
            // instead of passing over it.
            message = std::string("Athe child's body threw: ") + error.what();
        } catch (...) {
            message = "Athe child's body threw";
        }
        ::_exit(writeWhole(channel[1], message) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string message;
    char buffer[4096];
    // The parent closed its own writing end above, so end of file comes once the child's end is
    // closed, at its exit at the latest.
    while (true) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    // Retried on EINTR so the child is reaped and its status is known.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An empty message, a death by signal or a failed write (exit 1) gives an answer quoting the
    // raw wait status, not a skip.
    if (message.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"the child ended without its answer (status " + std::to_string(status) + ")", ""};
    // Drops the framing letter.
    if (message[0] == 'S') return {"", message.substr(1)};
    return {message.substr(1), ""};
}

// Gives the folder and everything in it, links themselves and not what they lead to, to the user.
std::string giveTo(const fs::path& folder, uid_t user, gid_t group) {
    // The folder itself goes first, then each entry. The iterator does not descend into linked
    // folders by default, and lchown changes the link, not its target.
    if (::lchown(folder.c_str(), user, group) != 0) return because("could not give " + folder.string() + " to nobody");
    std::error_code error;
    // A listing error ends the loop and is reported after it.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (::lchown(it->path().c_str(), user, group) != 0) return because("could not give " + it->path().string() + " to nobody");
    return error ? "could not list " + folder.string() + ": " + error.message() : "";
}

// Writes one line to one of the child's own files under /proc/self (its id maps).
bool writeOwnSetting(const char* file, const std::string& line) {
    // Fails when the file cannot be opened or the line is not written whole.
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = writeWhole(fd, line);
    ::close(fd);
    return written;
}

}  // namespace

std::string giveToUnprivilegedUser(const fs::path& folder) { return giveTo(folder, kUnprivilegedId, kUnprivilegedId); }

ChildOutcome asUnprivilegedUser(const std::vector<fs::path>& folders, const std::function<std::string()>& body) {
    const auto setUp = [&folders]() -> std::string {
        // Not root: there are no rights to give up, and the body runs as the test's user.
        if (::geteuid() != 0) return "";
        for (const auto& folder : folders)
            if (auto failed = giveToUnprivilegedUser(folder); !failed.empty()) return "skipped: " + failed;
        // Groups and group id go before the user id, because once setuid drops root the other two
        // calls would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0)
            return "skipped: " + because("could not take nobody's ids");
        // AT_EACCESS checks with the ids just taken that each folder can be read, written and
        // entered.
        for (const auto& folder : folders)
            if (::faccessat(AT_FDCWD, folder.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0)
                return "skipped: " + because(folder.string() + " is out of nobody's reach");
        return "";
    };
    return inAChild(setUp, body);
}

ChildOutcome withMountsOfItsOwn(const std::function<std::string()>& body) {
    const auto setUp = []() -> std::string {
        const uid_t user = ::geteuid();
        const gid_t group = ::getegid();
        if (user == 0) {
            // Root may unshare the mount namespace alone.
            if (::unshare(CLONE_NEWNS) != 0) return "skipped: " + because("no mount namespace of its own");
        } else {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "skipped: " + because("no user and mount namespace");
            // setgroups must be denied before an unprivileged process may write its gid_map. Each
            // map puts the namespace's root on the test's own id, which gives the child the right
            // to mount inside the namespace.
            if (!writeOwnSetting("/proc/self/setgroups", "deny") ||
                !writeOwnSetting("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
                !writeOwnSetting("/proc/self/gid_map", "0 " + std::to_string(group) + " 1"))
                return "skipped: " + because("could not map the test's user into its namespace");
        }
        // The namespace starts with copies of the machine's mounts, and a mount made under a
        // shared one would reach the machine's: every copy is made private before anything else.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "skipped: " + because("could not make the namespace's mounts private");
        return "";
    };
    return inAChild(setUp, body);
}

void mountReadOnlyDisk(const fs::path& folder) {
    // Mounted read-only from the start, so the disk stays empty; nosuid, nodev and noexec limit
    // what the disk could be used for.
    if (::mount("tarnwick-test", folder.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k") != 0)
        throw ChildSkip("skipped: " + because("could not mount a read-only disk at " + folder.string()));
}

void mountSmallDisk(const fs::path& folder, int kilobytes) {
    // mode=0755 leaves the disk's root writable by its owner only.
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    if (::mount("tarnwick-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) != 0)
        throw ChildSkip("skipped: " + because("could not mount a small disk at " + folder.string()));
}

}  // namespace tarnwick::testkit
