#include "support/process_ending.h"

#include <unistd.h>

#include <atomic>
#include <climits>

namespace tarnwick::process_ending {

namespace {

// Open, taken by a signal, or the status the program settled on.
constexpr int kOpen = INT_MIN;
constexpr int kTakenBySignal = INT_MIN + 1;
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers read the end");
std::atomic<int> end{kOpen};

}  // namespace

bool claimForSignal() {
    int seen = kOpen;
    return end.compare_exchange_strong(seen, kTakenBySignal) || seen == kTakenBySignal;
}

bool settle(int status) {
    int seen = kOpen;
    return end.compare_exchange_strong(seen, status) || seen == status;
}

std::optional<int> settledStatus() {
    const int seen = end.load();
    if (seen == kOpen || seen == kTakenBySignal) return std::nullopt;
    return seen;
}

void awaitTheSignalsEnd() {
    // Whatever took the end ends the process from its own thread; this one only waits, asleep.
    while (true) pause();
}

}  // namespace tarnwick::process_ending
