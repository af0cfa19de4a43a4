#pragma once
// Start and end of a plot program. Every program global carries DOSVGA_GLOBAL, which puts it
// into one linker section; runtime_start zeroes that section whole, from its first byte to its
// last, as the program's area of uninitialised data.
#include <cstdint>

#include "common/runtime/real6.hpp"
#include "common/runtime/run_time_error.hpp"

#define DOSVGA_GLOBAL [[gnu::section("dosvga_globals")]]

// Zeroes the globals, saves the interrupt vectors and installs the run-time's own handlers.
void runtime_start();
// Puts the vectors back and ends the program with `code`; writes nothing.
[[noreturn]] void runtime_exit(uint8_t code);
