#include "host/launch.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/frame_picture.hpp"
#include "host/host.hpp"
#include "host/settings.hpp"

namespace host {
namespace {

// One line each, whatever a library put into its message.
void report(const std::string& program, std::string message) {
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

std::unique_ptr<Host> make_host(const HostSettings& settings) {
    if (settings.kind == "window") return make_window_host(settings);
    if (settings.kind == "terminal") return make_terminal_host(settings);
    return make_headless_host(settings);
}

int run_body(void (*body)()) {
    try {
        body();
        return 0;
    } catch (const pc::ProgramEnd& end) {
        return end.code;
    }
}

// A program that ends in text mode leaves the picture it showed last; one that never showed
// a graphics picture leaves none, and no file is written.
void write_shot(pc::Machine& machine, const std::string& path) {
    const auto frame = std::make_unique<pc::Frame>();
    if (!machine.graphics_picture(*frame)) {
        throw std::runtime_error("DOSVGA_SHOT: no graphics picture was shown; " + path +
                                 " not written");
    }
    write_indexed_png(frame_picture(*frame), path);
}

// The recording's end and the shot; what fails is added to `problems` and stops nothing else.
void complete_outputs(Host& host, pc::Machine& machine, const std::string& shot_path,
                      std::vector<std::string>& problems) {
    try {
        host.finish(machine.now_ns());
    } catch (const std::exception& error) {
        problems.emplace_back(error.what());
    }
    if (shot_path.empty()) return;
    try {
        write_shot(machine, shot_path);
    } catch (const std::exception& error) {
        problems.emplace_back(error.what());
    }
}

// A failing host while the end is held is reported; the exit status stays the program's.
void hold_end(Host& host, int code, std::vector<std::string>& problems) {
    try {
        host.hold_end(code);
    } catch (const std::exception& error) {
        problems.emplace_back(error.what());
    }
}

}  // namespace

int launch(const char* argv0, void (*body)()) {
    const Surroundings surroundings = current_surroundings(argv0);
    const std::string& program = surroundings.program_name;
    HostSettings settings;
    std::unique_ptr<Host> host;
    pc::Machine& machine = pc::the_pc();
    try {
        settings = parse_settings(surroundings);
        host = make_host(settings);
        machine.reset();
        if (settings.key_script) machine.set_key_script(*settings.key_script);
        host->start(machine);
    } catch (const std::exception& error) {
        if (host) host->shutdown();
        report(program, error.what());
        return exit_cannot_start;
    }

    machine.attach(host.get());
    std::vector<std::string> problems;
    int code = 0;
    bool host_failed = false;
    try {
        code = run_body(body);
    } catch (const std::exception& error) {
        problems.emplace_back(error.what());
        code = exit_host_failed;
        host_failed = true;
    }
    machine.attach(nullptr);
    complete_outputs(*host, machine, settings.shot_path, problems);
    if (!host_failed) hold_end(*host, code, problems);
    host->shutdown();
    // After the shutdown, so that a terminal host has given the screen back.
    for (const std::string& problem : problems) report(program, problem);
    return code;
}

}  // namespace host
