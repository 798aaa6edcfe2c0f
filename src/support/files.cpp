#include "support/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "support/error.h"
#include "support/file_target.h"
#include "support/job_control.h"
#include "support/write_temporaries.h"

namespace tarnwick::files {

namespace {

using detail::posixError;

bool writeAll(int fd, std::string_view bytes) {
    if (detail::injectedFailure(WriteStep::writeBytes)) return false;
    if (const auto failure = writeWhole(fd, bytes)) {
        // A write that took nothing says so with no errno of its own.
        errno = *failure != 0 ? *failure : EIO;
        return false;
    }
    return true;
}

std::mutex hooksMutex;
WriteHooks installedHooks;

WriteHooks currentHooks() {
    std::lock_guard lock(hooksMutex);
    return installedHooks;
}

bool flushed(int fd) { return !detail::injectedFailure(WriteStep::flush) && ::fsync(fd) == 0; }

// Opens the target for appending, made when missing. The open never waits for a reader, should a
// FIFO have taken the name since it was looked at, and follows no link that did.
int openForAppending(const detail::WriteTarget& target, const fs::path& path) {
    const int fd = ::openat(target.folder.fd(), target.name.c_str(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    detail::confirmStillReplaceable(target, path);  // says what took the name
    errno = error;
    throw posixError(file_error::kFileWriteUnknown, path);
}

// poll's answer for room in the descriptor within `timeout` milliseconds (-1: as long as it
// takes), asked again when a signal interrupts it.
int pollForRoom(int fd, int timeout) {
    pollfd room{fd, POLLOUT, 0};
    int ready;
    do ready = ::poll(&room, 1, timeout);
    while (ready < 0 && errno == EINTR);
    return ready;
}

// Whether the descriptor takes more without a wait; a descriptor in a fault (a pipe nobody reads)
// counts as taking, so that the write says why it does not.
bool roomNow(int fd) { return pollForRoom(fd, 0) != 0; }

// Why a descriptor can never take a write, whatever waits for it: it is not open, or open for
// reading only (the reading end of a pipe never has room). Nothing when it may.
std::optional<int> neverWritable(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return errno;
    if ((flags & O_ACCMODE) == O_RDONLY) return EBADF;
    return std::nullopt;
}

// Waits asleep until the descriptor takes more, told when `waits` are given; the errno of a wait
// that failed, or of a descriptor that no wait could ever give room.
std::optional<int> waitForRoom(int fd, const WaitsTold* waits) {
    if (const auto never = neverWritable(fd)) return never;
    if (waits) waits->beforeWaiting();
    const int error = pollForRoom(fd, -1) < 0 ? errno : 0;
    if (waits) waits->afterWaiting();
    if (error != 0) return error;
    return std::nullopt;
}

}  // namespace

std::optional<int> writeWhole(int fd, std::string_view text, const WaitsTold* waits) {
    const job_control::WritingToTheTerminal terminal(fd);
    while (!text.empty()) {
        if (waits && !roomNow(fd))
            if (const auto failed = waitForRoom(fd, waits)) return failed;
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        const int error = written < 0 ? errno : 0;
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) return error;
        // Full for now. The write that follows the wait tells whether it takes more: a pipe
        // whose reader left wakes the wait too, and fails that write.
        if (const auto failed = waitForRoom(fd, waits)) return failed;
    }
    return std::nullopt;
}

bool writeWholeThrough(std::FILE* stream, std::string_view text) {
    if (std::fflush(stream) != 0 || std::ferror(stream)) return false;
    const int fd = ::fileno(stream);
    // A stream with no descriptor of its own (in memory) takes the text as streams do.
    if (fd < 0) return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
    return !writeWhole(fd, text);
}

namespace detail {

bool injectedFailure(WriteStep step) {
    std::function<int(WriteStep)> hook;
    {
        std::lock_guard lock(hooksMutex);
        if (!installedHooks.step) return false;
        hook = installedHooks.step;
    }
    // Called without the lock: the hook may write files of its own, as another program would.
    const int error = hook(step);
    if (error == 0) return false;
    errno = error;
    return true;
}

}  // namespace detail

int openRegular(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    const int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    // Regular files never block; clearing the flag only keeps later reads and writes ordinary.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::string read(const fs::path& path) { return read(path, {}); }

std::string read(const fs::path& path, const std::function<bool(std::string_view piece)>& keepReading) {
    int fd = openRegular(path, O_RDONLY);
    if (fd < 0) throw posixError(file_error::kFileReadUnknown, path);
    std::string content;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto error = posixError(file_error::kFileReadUnknown, path);
            ::close(fd);
            throw error;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
        if (keepReading && !keepReading(std::string_view(buffer, static_cast<size_t>(n)))) break;
    }
    ::close(fd);
    return content;
}

void writeAtomically(const fs::path& path, std::string_view bytes) {
    const WriteHooks hooks = currentHooks();
    const detail::WriteTarget target = detail::resolveWriteTarget(path);
    detail::removeLeftoverTemporaries(target, hooks);
    detail::HeldTemporary temporary(target.folder.fd(), target.name, path);
    if (hooks.temporaryMade) hooks.temporaryMade(target.file.parent_path() / temporary.name());
    // The replacement keeps the permissions of the file it replaces: a file its owner made
    // private stays private.
    if (target.mode) ::fchmod(temporary.fd(), *target.mode & 07777);
    if (!writeAll(temporary.fd(), bytes) || !flushed(temporary.fd())) throw posixError(file_error::kFileWriteUnknown, path);
    detail::renameOver(target, temporary.name(), path);
    temporary.renamed();
}

std::optional<TargetRefused> refusalOfWriting(const fs::path& path) {
    try {
        detail::resolveWriteTarget(path);
    } catch (const TargetRefused& refused) {
        return refused;
    } catch (const SystemError&) {
        // A folder on the way cannot be opened: that is a failure, not a refusal of what is there.
    }
    return std::nullopt;
}

void createDirectories(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (!error && !fs::is_directory(path, error) && !error) error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        throw file_error::make(file_error::kFileWriteUnknown, path.filename().string(),
                               error.category() == std::generic_category() || error.category() == std::system_category()
                                   ? error.value()
                                   : 0);
}

void append(const fs::path& path, std::string_view bytes) {
    const detail::WriteTarget target = detail::resolveWriteTarget(path);
    const int fd = openForAppending(target, path);
    bool ok = writeAll(fd, bytes);
    int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        errno = savedErrno;
        throw posixError(file_error::kFileWriteUnknown, path);
    }
}

std::optional<std::uintmax_t> size(const fs::path& path) {
    std::error_code error;
    auto status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    auto bytes = fs::file_size(path, error);
    if (error) return std::nullopt;
    return bytes;
}

bool itemExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

WriteHooksScope::WriteHooksScope(WriteHooks hooks) {
    std::lock_guard lock(hooksMutex);
    installedHooks = std::move(hooks);
}

WriteHooksScope::~WriteHooksScope() {
    std::lock_guard lock(hooksMutex);
    installedHooks = {};
}

}  // namespace tarnwick::files
