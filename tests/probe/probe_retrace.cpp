// One key read per refresh, as a retrace-paced frame loop does; prints the frames it ran.
#include "common/program.hpp"
#include "common/screen/screen.hpp"
#include "tests/probe/probe_dos.hpp"

void program_main() {
    uint64_t frames = 0;
    do {
        screen::await_retrace();
        ++frames;
    } while (screen::read_key_port() != 0x01);
    console_write_number(frames);
    console_write("\r\n");
}
