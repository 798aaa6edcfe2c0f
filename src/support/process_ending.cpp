#include "support/process_ending.h"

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
std::atomic<bool> saidWhole{false};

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

void said() { saidWhole = true; }

bool statusSaid() { return saidWhole.load(); }

void awaitTheSignalsEnd() {
    // Whatever took the end ends the process from its own thread; this one only waits, asleep.
    timespec left{kPatienceSeconds, 0};
    while (nanosleep(&left, &left) != 0) {
    }
    const int seen = end.load();
    _exit(takenBySignal(seen) ? 128 + (-seen) : 1);
}

}  // namespace tarnwick::process_ending
