// Windows has no signals to end a program: the console's events stand for them. Ctrl+C and
// Ctrl+Break end the run as SIGINT does (status 130); the console closed, the user logged off or
// the system shut down end it as a terminal's hangup does (SIGHUP, status 129).
#include <windows.h>

#include <csignal>

#include "host/files/end_signals.hpp"

// A plugin carries its own copy of this file, and a Windows library cannot take the program's
// symbols as it loads: every copy keeps its state in the program's, exported under this name.
struct DosvgaEndState {
    volatile LONG arrived = 0;
    void (*volatile hook)() = nullptr;
};
extern "C" __declspec(dllexport) DosvgaEndState dosvga_end_state;
DosvgaEndState dosvga_end_state;

namespace host {
namespace {

using EndState = DosvgaEndState;
constexpr int sighup = 1;

EndState& state() {
    static EndState* const shared = [] {
        void* found =
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), "dosvga_end_state"));
        return found != nullptr ? static_cast<EndState*>(found) : &dosvga_end_state;
    }();
    return *shared;
}

// On a thread of its own, which Windows starts for each event.
BOOL WINAPI note_event(DWORD event) {
    const int number = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : sighup;
    EndState& end = state();
    if (InterlockedCompareExchange(&end.arrived, number, 0) == 0 && end.hook != nullptr) {
        end.hook();
    }
    // The process ends as soon as this returns from the console closed: the run gets the time
    // Windows gives it (five seconds) to shut down and complete its files first.
    if (number == sighup) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void catch_end_signals() {
    SetConsoleCtrlHandler(note_event, TRUE);
}

int pending_end_signal() {
    return static_cast<int>(state().arrived);
}

void on_first_end_signal(void (*hook)()) {
    state().hook = hook;
    if (hook != nullptr && state().arrived != 0) hook();
}

}  // namespace host
