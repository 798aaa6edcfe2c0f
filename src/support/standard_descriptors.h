#pragma once

namespace tarnwick {

// Takes the number of each standard descriptor (input, output, error) the process was started
// without (`<&-`, `>&-`, `2>&-`) with one that reads nothing and takes no write: a descriptor the
// program opens for itself (a pipe, a file, the terminal anew) then never lands on 0, 1 or 2,
// where what is meant for standard output would go into it, or where the console would read
// its own pipe. Read, the stand-in is at its end at once, as closed input is the end of input;
// written, it fails with EBADF, as a closed descriptor does. Call it first, before anything
// opens a descriptor. True when every standard descriptor is open now.
bool takeClosedStandardDescriptors();

}  // namespace tarnwick
