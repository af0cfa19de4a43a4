#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "host/program.hpp"
#include "plots/sinetrail/sinetrail.hpp"

void program_main() {
    runtime_start();
    screen::select_video_mode(0x12);
    sinetrail::plot_trail();
    screen::select_video_mode(0x03);
    runtime_exit(0);
}
