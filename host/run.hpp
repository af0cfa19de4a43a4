#pragma once
// A program's run, whatever started it: the native launcher or the web page.
namespace host {

// Runs `body` and returns its exit status: 0 when it returns, else the code its end by DOS
// function 4Ch carries (pc::ProgramEnd). Anything else it throws passes through.
int run_body(void (*body)());

}  // namespace host
