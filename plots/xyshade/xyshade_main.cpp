#include "common/program.hpp"
#include "plots/plot_program.hpp"
#include "plots/xyshade/xyshade.hpp"

void program_main() {
    plots::run_plot_program(0x12, [] {
        if (xyshade::draw_shading()) {
            xyshade::wait_for_esc();
        }
    });
}
