#pragma once
// The fatal end of a plot program: the interrupt vectors are put back, the line
// "Runtime error NNN at SSSS:OOOO." goes to the console, and the program ends with the code.
// The location is where run_time_error was called from (see fault_location.hpp); the Real6
// operations are inline, so for their faults that is the program's own code.
#include <cstdint>

[[noreturn, gnu::cold]] void run_time_error(uint8_t code);
