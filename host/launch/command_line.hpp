#pragma once
// The programs' command line: --help or --version, nothing else; the run itself is set up by
// the environment (host/settings.hpp).
#include <cstdio>
#include <optional>

#include "common/program.hpp"

namespace host {

// Answers the arguments after argv[0]: none lets the program run (nothing returned); --help
// or --version writes that text to `out` (status 0, or 1 when it cannot be written); anything
// else is refused in one line on `err` naming the first unknown argument (status 2).
std::optional<int> answer_command_line(int argc, const char* const* argv, const ProgramUsage& usage,
                                       std::FILE* out, std::FILE* err);

}  // namespace host
