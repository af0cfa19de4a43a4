// The small programs the tests build with the launcher answer --help and --version too.
#include "common/program.hpp"

const ProgramUsage program_usage{
    "Usage: a test program of dosvga, run by its tests\n",
    "test program (dosvga)\n",
};
