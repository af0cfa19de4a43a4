// A plot program in miniature for the end-to-end tests of the error line: it starts the
// run-time, shows a graphics mode, and ends as RUNTIME_FAULT says (200, 205, 207, or a normal
// end for anything else).
#include <cstdlib>
#include <string>

#include "common/program.hpp"
#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"

DOSVGA_GLOBAL Real6 operand;

void program_main() {
    runtime_start();
    screen::select_video_mode(0x13);
    const char* chosen = std::getenv("RUNTIME_FAULT");
    const std::string fault = chosen == nullptr ? "" : chosen;
    operand = real_decimal("1e30");
    if (fault == "200") {
        real_div(operand, real_sub(operand, operand));
    } else if (fault == "205") {
        real_mul(operand, real_mul(operand, operand));
    } else if (fault == "207") {
        round_to_long(operand);
    }
    screen::select_video_mode(0x03);
    runtime_exit(0);
}
