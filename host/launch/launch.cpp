#include "host/launch/launch.hpp"

#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/files/bounded_write.hpp"
#include "host/files/end_signals.hpp"
#include "host/files/output_file.hpp"
#include "host/host.hpp"
#include "host/launch/display_reach.hpp"
#include "host/launch/run.hpp"
#include "host/launch/settings.hpp"
#include "host/launch/settings_error.hpp"
#include "host/launch/standard_streams.hpp"
#include "host/launch/start.hpp"
#include "host/messages.hpp"
#include "host/picture/frame_picture.hpp"
#include "host/window/window_plugin.hpp"

namespace host {
namespace {

// One line each, whatever a library put into its message or a path holds.
void report(const std::string& program, std::string message) {
    write_out(STDERR_FILENO, message_line(program, std::move(message)) + "\n");
}

std::unique_ptr<Host> make_host(const HostSettings& settings) {
    switch (settings.kind) {
        case HostKind::window:
            // Before the window library is loaded: it would only find a driver that shows
            // nothing.
            if (settings.display.driver.empty()) {
                throw std::runtime_error("cannot open a window: " + settings.display.problem);
            }
            return load_window_host(settings);
        case HostKind::terminal:
            return make_terminal_host(settings);
        case HostKind::headless:
            break;
    }
    return make_headless_host(settings);
}

// What fails is added to `problems` and stops nothing else.
template <typename Step>
void noting_problems(std::vector<std::string>& problems, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        problems.emplace_back(error.what());
    }
}

// A program that ends in text mode leaves the picture it showed last; one that never showed
// a graphics picture leaves none, and no file is written.
std::unique_ptr<OutputFile> write_shot(pc::Machine& machine, const std::string& path) {
    const auto frame = std::make_unique<pc::Frame>();
    if (!machine.graphics_picture(*frame)) {
        throw std::runtime_error("DOSVGA_SHOT: no graphics picture was shown; " + path +
                                 " not written");
    }
    auto file = std::make_unique<OutputFile>(path, path);
    write_indexed_png(frame_picture(*frame), *file);
    file->commit();
    return file;
}

// Opened before the host starts, so that a recording that cannot be written shows nothing.
std::unique_ptr<Recorder> open_recording(const HostSettings& settings) {
    if (settings.record_path.empty()) return nullptr;
    // The shot would replace the recording at the end.
    if (!settings.shot_path.empty() && same_output_file(settings.shot_path, settings.record_path)) {
        throw SettingsError("DOSVGA_SHOT: " + settings.shot_path +
                            " is the file DOSVGA_RECORD writes; give each its own");
    }
    return Recorder::open(settings.record_path, settings.record_format);
}

// Opened before the host starts, so that a replay that cannot be kept shows nothing.
std::unique_ptr<OutputFile> open_replay_save(const HostSettings& settings) {
    const std::string& path = settings.replay_save_path;
    if (path.empty()) return nullptr;
    for (const auto& [variable, other] : {std::pair{"DOSVGA_SHOT", &settings.shot_path},
                                          std::pair{"DOSVGA_RECORD", &settings.record_path}}) {
        if (!other->empty() && same_output_file(path, *other)) {
            throw SettingsError("DOSVGA_REPLAY_SAVE: " + path + " is the file " + variable +
                                " writes; give each its own");
        }
    }
    return std::make_unique<OutputFile>(path, path);
}

// The recording, the shot and the replay kept. Files are complete when the program ends; a pipe
// gets its contents only after the host's shutdown, since it may wait for its reader.
struct Outputs {
    std::unique_ptr<Recorder> recording;
    std::unique_ptr<OutputFile> shot;
    std::unique_ptr<OutputFile> replay;

    void complete(Host& host, pc::Machine& machine, const HostSettings& settings,
                  const BodyEnd& end, std::vector<std::string>& problems) {
        noting_problems(problems, [&] { host.finish(machine.now_ns()); });
        if (replay) {
            noting_problems(problems, [&] {
                write_all(*replay,
                          replay_text(kept_replay(host, machine, end), settings.program_name));
                replay->commit();
            });
        }
        const std::string& shot_path = settings.shot_path;
        if (shot_path.empty()) return;
        noting_problems(problems, [&] { shot = write_shot(machine, shot_path); });
    }
    // False when something could not be delivered.
    bool deliver(std::vector<std::string>& problems) {
        const size_t before = problems.size();
        if (recording) noting_problems(problems, [&] { recording->deliver(); });
        if (shot) noting_problems(problems, [&] { shot->deliver(); });
        if (replay) noting_problems(problems, [&] { replay->deliver(); });
        return problems.size() == before;
    }
};

}  // namespace

int launch(const char* argv0, void (*body)()) {
    settle_standard_streams();
    Surroundings surroundings = current_surroundings(argv0);
    reach_display_for_window(surroundings);
    const std::string& program = surroundings.program_name;
    HostSettings settings;
    Outputs outputs;  // outlives the host, which records into it
    pc::Machine& machine = pc::the_pc();
    std::string refusal;
    const std::unique_ptr<Host> started = start_run(
        surroundings, machine,
        [&](const HostSettings& read) {
            settings = read;
            outputs.recording = open_recording(settings);
            outputs.replay = open_replay_save(settings);
            std::unique_ptr<Host> made = make_host(settings);
            if (outputs.recording) made->record(outputs.recording.get());
            return made;
        },
        &Recorder::open_numbered, refusal);
    if (!started) {
        report(program, refusal);
        return exit_cannot_start;
    }
    Host& host = *started;

    const BodyEnd end = run_attached(machine, host, body);
    int code = end.code;
    std::vector<std::string> problems;
    if (end.host_failure) problems.push_back(*end.host_failure);
    outputs.complete(host, machine, settings, end, problems);
    if (!end.host_failure) noting_problems(problems, [&] { host.hold_end(code); });
    // After the shutdown, so that a terminal host has given the screen back.
    host.shutdown();
    const bool delivered = outputs.deliver(problems);
    for (const std::string& note : host.take_notes()) report(program, note);
    for (const std::string& problem : problems) report(program, problem);
    // A signal that stopped a pipe's wait for its reader ends the run as that signal does.
    if (const int signal = pending_end_signal(); signal != 0 && !delivered) code = 128 + signal;
    return code;
}

}  // namespace host
