#include "common/program.hpp"
#include "plots/mandala/mandala.hpp"
#include "plots/plot_program.hpp"

void program_main() {
    plots::run_plot_program(0x13, mandala::draw_passes);
}
