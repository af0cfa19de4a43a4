#pragma once
// What each program provides: its body, which the launcher runs on the emulated PC, and its
// answers to --help and --version. The body ends by DOS function 4Ch (pc::ProgramEnd);
// returning normally counts as exit code 0.

// What a program answers to --help and --version, each ending in a newline.
struct ProgramUsage {
    const char* help;
    const char* version;
};

void program_main();

// Its --help and --version, made at build time from docs/usage/<program>.txt.
extern const ProgramUsage program_usage;
