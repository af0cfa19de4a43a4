#include <cstring>

#include "common/runtime/interrupt_vectors.hpp"
#include "common/runtime/runtime.hpp"
#include "pc/machine.hpp"

// The generator's state is one of the program's globals: zero at every start.
DOSVGA_GLOBAL uint32_t rand_seed;

// The linker's bounds of the section that holds every DOSVGA_GLOBAL variable.
extern "C" char __start_dosvga_globals[];
extern "C" char __stop_dosvga_globals[];

void runtime_start() {
    std::memset(__start_dosvga_globals, 0,
                static_cast<size_t>(__stop_dosvga_globals - __start_dosvga_globals));
    take_over_vectors();
}

void runtime_exit(uint8_t code) {
    restore_vectors();
    pc::the_pc().dos_terminate(code);
}
