// The entry code: the segment registers and the stack already are the one memory image, so it
// only calls the main routine and ends through DOS with exit code 0.
#include "firead/shell.hpp"
#include "host/program.hpp"
#include "pc/machine.hpp"

void program_main() {
    firead::main_routine();
    pc::the_pc().dos_terminate(0);
}
