#include "support/process_ending.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <ctime>

namespace tarnwick::process_ending {

namespace {

// Open, taken by a signal (minus its number), or the status the program settled on (0 to 255).
constexpr int kOpen = INT_MIN;
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers read the end");
std::atomic<int> end{kOpen};

// Where the last lines stand: being written (or on their way to a write), waiting for room, all
// out, or cut short by a second signal.
enum Saying : int { kUnderWay, kWaiting, kSaid, kCut };
static_assert(sizeof(std::atomic<int>) == sizeof(int), "a futex waits on the word itself");
std::atomic<int> saying{kUnderWay};
std::atomic<const ProcessEndingSeams*> currentSeams{nullptr};

// How long a second signal waits for a write of the last lines under way: a write the descriptor
// had room for ends at once, so this only bounds one that blocked after all.
constexpr long kLongestWriteNanoseconds = 2'000'000'000;

int* sayingWord() { return reinterpret_cast<int*>(&saying); }

void tellWhoWaitsForTheWrite() { syscall(SYS_futex, sayingWord(), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0); }

long nanosecondsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000L + now.tv_nsec;
}

bool takenBySignal(int seen) { return seen != kOpen && seen < 0; }

// How long a signal that took the end has to end the process: its handler ends it at once, so
// this is only a bound for an end that went astray.
constexpr int kPatienceSeconds = 5;

}  // namespace

bool claimForSignal(int signal) {
    int seen = kOpen;
    return end.compare_exchange_strong(seen, -signal) || takenBySignal(seen);
}

bool settle(int status) {
    int seen = kOpen;
    return end.compare_exchange_strong(seen, status) || seen == status;
}

bool amend(int status) {
    int seen = end.load();
    while (seen != kOpen && !takenBySignal(seen))
        if (end.compare_exchange_weak(seen, status)) return true;
    return false;
}

std::optional<int> settledStatus() {
    const int seen = end.load();
    if (seen == kOpen || takenBySignal(seen)) return std::nullopt;
    return seen;
}

void waitingToSay() {
    int seen = kUnderWay;
    if (saying.compare_exchange_strong(seen, kWaiting)) tellWhoWaitsForTheWrite();
    else if (seen == kCut) awaitTheSignalsEnd();
}

void goingOnSaying() {
    int seen = kWaiting;
    if (!saying.compare_exchange_strong(seen, kUnderWay) && seen == kCut) awaitTheSignalsEnd();
}

void said() {
    // Cut short meanwhile, they stay cut: the second signal ends the run with status 1.
    int seen = kUnderWay;
    if (saying.compare_exchange_strong(seen, kSaid)) tellWhoWaitsForTheWrite();
}

bool cutTheLastLinesShort() {
    const long deadline = nanosecondsNow() + kLongestWriteNanoseconds;
    while (true) {
        int seen = saying.load();
        if (seen == kSaid) return false;
        if (seen == kCut) return true;
        if (seen == kWaiting) {
            if (saying.compare_exchange_strong(seen, kCut)) return true;
            continue;
        }
        const long left = deadline - nanosecondsNow();
        if (left <= 0) {
            if (saying.compare_exchange_strong(seen, kCut)) return true;
            continue;
        }
        if (const ProcessEndingSeams* seams = currentSeams.load(); seams && seams->waitingForAWrite)
            seams->waitingForAWrite();
        const timespec wait{left / 1'000'000'000L, left % 1'000'000'000L};
        syscall(SYS_futex, sayingWord(), FUTEX_WAIT_PRIVATE, kUnderWay, &wait, nullptr, 0);
    }
}

void setProcessEndingSeams(const ProcessEndingSeams* seams) { currentSeams = seams; }

void awaitTheSignalsEnd() {
    // Whatever took the end ends the process from its own thread; this one only waits, asleep.
    timespec left{kPatienceSeconds, 0};
    while (nanosleep(&left, &left) != 0) {
    }
    const int seen = end.load();
    _exit(takenBySignal(seen) ? 128 + (-seen) : 1);
}

}  // namespace tarnwick::process_ending
