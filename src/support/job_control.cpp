#include "support/job_control.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include "support/ending_signals.h"

namespace tarnwick::job_control {

namespace {

struct ProcessIds {
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
};

// The ids /proc/<pid>/stat gives, after the command's name (which may hold spaces and brackets:
// its last closing bracket ends it).
std::optional<ProcessIds> idsOf(const std::string& pid) {
    const int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[1024];
    const ssize_t count = read(fd, text, sizeof text - 1);
    close(fd);
    if (count <= 0) return std::nullopt;
    text[count] = '\0';
    const char* afterName = std::strrchr(text, ')');
    ProcessIds ids;
    if (!afterName || std::sscanf(afterName + 1, " %c %d %d %d", &ids.state, &ids.parent, &ids.group, &ids.session) != 4)
        return std::nullopt;
    return ids;
}

}  // namespace

bool inTheForegroundOf(int terminal) {
    const pid_t front = tcgetpgrp(terminal);
    return front < 0 ? errno == ENOTTY : front == getpgrp();
}

bool processGroupIsOrphaned() {
    const pid_t group = getpgrp();
    DIR* processes = opendir("/proc");
    if (!processes) return true;
    bool orphaned = true;
    while (const dirent* entry = readdir(processes)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        const auto member = idsOf(entry->d_name);
        // A member that has ended holds nobody's group together.
        if (!member || member->group != group || member->state == 'Z') continue;
        const auto parent = idsOf(std::to_string(member->parent));
        if (parent && parent->group != group && parent->session == member->session) {
            orphaned = false;
            break;
        }
    }
    closedir(processes);
    return orphaned;
}

bool writeWouldStop(int terminal) {
    termios mode{};
    return tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & TOSTOP) && !inTheForegroundOf(terminal) &&
           !processGroupIsOrphaned();
}

bool stops(int signal) {
    struct sigaction action{};
    sigset_t held;
    if (sigaction(signal, nullptr, &action) != 0 || pthread_sigmask(SIG_BLOCK, nullptr, &held) != 0) return false;
    return !isIgnored(action) && sigismember(&held, signal) != 1;
}

SignalHeld::SignalHeld(int signal) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_BLOCK, &only, &before_);
}

SignalHeld::~SignalHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void stopHere(int signal) {
    sigset_t stop, mask;
    sigemptyset(&stop);
    sigaddset(&stop, signal);
    // Raised while held, it is taken here the moment it is let through, before anything else.
    pthread_sigmask(SIG_BLOCK, &stop, &mask);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

namespace {

// Held while a stop is made through the maker, so that the maker is not unset under the call.
std::mutex makerMutex;
StopMaker* currentMaker = nullptr;

}  // namespace

void setStopMaker(StopMaker* maker) {
    std::lock_guard lock(makerMutex);
    currentMaker = maker;
}

bool stopForTheTerminal(int signal) {
    std::unique_lock lock(makerMutex);
    if (currentMaker) return currentMaker->makeStop(signal);
    lock.unlock();
    stopHere(signal);
    return true;
}

WritingToTheTerminal::WritingToTheTerminal(int fd) {
    if (isatty(fd) != 1 || !stops(SIGTTOU)) return;
    held_.emplace(SIGTTOU);
    while (writeWouldStop(fd))
        if (!stopForTheTerminal(SIGTTOU)) break;  // the run ends: its last lines go out
}

}  // namespace tarnwick::job_control
