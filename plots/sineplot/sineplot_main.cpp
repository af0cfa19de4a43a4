#include "common/program.hpp"
#include "plots/plot_program.hpp"
#include "plots/sineplot/sineplot.hpp"

void program_main() {
    plots::run_plot_program(0x13, [] { sineplot::plot_sine_map(); });
}
