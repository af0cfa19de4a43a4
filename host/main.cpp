// Every installed program is its body plus this main.
#include "host/launch.hpp"
#include "host/program.hpp"

int main(int, char** argv) {
    return host::launch(argv[0], program_main);
}
