#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "host/program.hpp"
#include "plots/mandala/mandala.hpp"

void program_main() {
    runtime_start();
    screen::select_video_mode(0x13);
    mandala::draw_passes();
    screen::select_video_mode(0x03);
    runtime_exit(0);
}
