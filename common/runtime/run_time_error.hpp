#pragma once
// The fatal end of a plot program: the interrupt vectors are put back, the line
// "Runtime error NNN at SSSS:OOOO." goes to the console, and the program ends with the code.
// The location names `site` (see fault_location.hpp): the Real6 operations that can fault take
// their caller's place in the program's source and hand it on.
#include <cstdint>

#include "common/runtime/fault_location.hpp"

[[noreturn, gnu::cold]] void run_time_error(uint8_t code, CallSite site = CallSite::here());
