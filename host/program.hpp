#pragma once
// Each program provides its body; the launcher in host/ runs it on the emulated PC.
// The body ends by DOS function 4Ch (pc::ProgramEnd); returning normally counts as exit code 0.
void program_main();
