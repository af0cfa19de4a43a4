#pragma once
// Each program provides its body; the launcher in host/ runs it on the emulated PC.
// The body ends by DOS function 4Ch (pc::ProgramEnd); returning normally counts as exit code 0.
#include "host/command_line.hpp"

void program_main();

// Its --help and --version, made at build time from docs/usage/<program>.txt.
extern const host::ProgramUsage program_usage;
