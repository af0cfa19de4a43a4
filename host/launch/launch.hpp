#pragma once
// The one launcher: settings, host, the program body on the emulated PC, then the shot.
namespace host {

// Exit status when the settings are refused or the host cannot start.
constexpr int exit_cannot_start = 2;
// Exit status when the host fails while the program runs.
constexpr int exit_host_failed = 1;

// Runs `body` as the program named by argv0 and returns its exit status.
int launch(const char* argv0, void (*body)());

}  // namespace host
