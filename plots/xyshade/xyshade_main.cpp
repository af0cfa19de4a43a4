#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "host/program.hpp"
#include "plots/xyshade/xyshade.hpp"

void program_main() {
    runtime_start();
    screen::select_video_mode(0x12);
    if (xyshade::draw_shading()) {
        xyshade::wait_for_esc();
    }
    screen::select_video_mode(0x03);
    runtime_exit(0);
}
