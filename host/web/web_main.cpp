// Every program's module is its body plus this main. The page passes the program's name as
// argv[0]; the address's settings (keys=, speed=, replay=) are read from the page whole, with
// their length, so that one holding a NUL is refused, not cut at it.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/program.hpp"
#include "host/launch/launch.hpp"
#include "host/launch/run.hpp"
#include "host/launch/settings.hpp"
#include "host/launch/start.hpp"
#include "host/messages.hpp"
#include "host/web/page_link.hpp"
#include "host/web/page_recording.hpp"
#include "host/web/web_host.hpp"

namespace {

// The page's settings have the variables' syntax and checks; messages name them as the
// address does ("keys=: entry 1 ...", "replay=: ... leave keys= unset").
std::string as_address(std::string message) {
    for (const auto& [variable, parameter] :
         {std::pair<std::string_view, std::string_view>{"DOSVGA_KEYS", "keys="},
          {"DOSVGA_SPEED", "speed="},
          {"DOSVGA_REPLAY", "replay="}}) {
        for (size_t at = message.find(variable); at != std::string::npos;
             at = message.find(variable, at + parameter.size())) {
            message.replace(at, variable.size(), parameter);
        }
    }
    return message;
}

void report(const std::string& program, std::string message) {
    host::web::page_problem(host::message_line(program, std::move(message)));
}

// The page writes no files: its screenshot, its recordings and the run's replay are handed to
// the page.
int run(const host::Surroundings& surroundings) {
    const std::string& program = surroundings.program_name;
    pc::Machine& machine = pc::the_pc();
    std::string problem;
    const std::unique_ptr<host::Host> started = host::start_run(
        surroundings, machine,
        [](host::HostSettings& settings) {
            settings.keep_replay = true;  // for the page's link to the run
            return host::web::make_web_host(settings);
        },
        host::web::open_page_recording, problem);
    if (!started) {
        report(program, as_address(std::move(problem)));
        return host::exit_cannot_start;
    }
    host::Host& page = *started;
    const host::BodyEnd end = host::run_attached(machine, page, program_main);
    if (end.host_failure) report(program, *end.host_failure);
    host::web::show_last_graphics_picture(machine);
    host::web::hand_shot_to_page(machine);
    host::web::page_replay(
        host::replay_text(host::kept_replay(page, machine, end), surroundings.program_name));
    page.shutdown();
    return end.code;
}

}  // namespace

int main(int argc, char** argv) {
    host::Surroundings surroundings;
    surroundings.program_name = argc > 0 ? argv[0] : "dosvga";
    const std::string keys = host::web::page_setting("keys");
    const std::string speed = host::web::page_setting("speed");
    const std::string replay = host::web::page_setting("replay");
    if (!keys.empty()) surroundings.variables["DOSVGA_KEYS"] = keys;
    if (!speed.empty()) surroundings.variables["DOSVGA_SPEED"] = speed;
    if (!replay.empty()) surroundings.replay_text = replay;
    host::web::page_ended(run(surroundings));
    return 0;
}
