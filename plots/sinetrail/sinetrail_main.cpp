#include "common/program.hpp"
#include "plots/plot_program.hpp"
#include "plots/sinetrail/sinetrail.hpp"

void program_main() {
    plots::run_plot_program(0x12, [] { sinetrail::plot_trail(); });
}
