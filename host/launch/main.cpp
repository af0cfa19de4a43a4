// Every installed program is its body plus this main.
#include <cstdio>

#include "common/program.hpp"
#include "host/launch/command_line.hpp"
#include "host/launch/launch.hpp"

int main(int argc, char** argv) {
    if (const auto answered =
            host::answer_command_line(argc, argv, program_usage, stdout, stderr)) {
        return *answered;
    }
    return host::launch(argv[0], program_main);
}
