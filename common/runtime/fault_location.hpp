#pragma once
// Where in the program's source a run-time operation was called, and the segment and offset
// the error line names for it: the source file stands for the segment, its line for the offset.
// Taken from the source rather than from code addresses, the same call is named the same way
// however the program was compiled and wherever it runs.
#include <cstdint>

struct CallSite {
    const char* file;  // as the compiler was given it
    unsigned line;

    // As a default argument of an operation, the compiler fills in the place of each call of it.
    static constexpr CallSite here(const char* file = __builtin_FILE(),
                                   unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

struct FaultLocation {
    uint16_t segment;
    uint16_t offset;
};

// The segment: the file's name without its directory (which differs from checkout to checkout)
// folded into 16 bits; the offset: the line.
FaultLocation fault_location(CallSite site);
