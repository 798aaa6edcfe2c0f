#pragma once

namespace tarnwick::testkit {

// Calls itself deeper until the thread's stack runs out, for a test of what a stack that
// overflowed still lets happen; nothing stops it but the stack's guard page.
inline volatile int stackBottom = -1;
inline int overflowTheStack(int depth = 0) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == stackBottom) return 0;
    return overflowTheStack(depth + 1) + frame[0];
}

}  // namespace tarnwick::testkit
