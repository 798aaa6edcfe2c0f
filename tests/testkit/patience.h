#pragma once

#include <chrono>
#include <thread>

namespace tarnwick::testkit {

// Asks until `done` says yes, for `patience` at the most: for a state another process reaches in
// its own time (a program held in a write, a terminal's mode set again). True once it said yes.
template <typename Done>
bool within(std::chrono::milliseconds patience, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tarnwick::testkit
