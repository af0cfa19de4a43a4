// The entry code: the segment registers and the stack already are the one memory image, so it
// only calls the main routine and ends through DOS with exit code 0 (it took over no interrupt
// vectors, so the run-time's exit has none to put back).
#include "common/program.hpp"
#include "common/runtime/runtime.hpp"
#include "firead/frame_loop.hpp"

void program_main() {
    firead::main_routine();
    runtime_exit(0);
}
