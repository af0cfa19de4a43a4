#include "host/launch/command_line.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "host/launch/launch.hpp"
#include "host/launch/settings.hpp"
#include "host/messages.hpp"

namespace host {

std::optional<int> answer_command_line(int argc, const char* const* argv, const ProgramUsage& usage,
                                       std::FILE* out, std::FILE* err) {
    if (argc <= 1) return std::nullopt;
    const std::string name = program_name(argv[0]);
    const char* text = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            text = usage.help;
        } else if (argument == "--version") {
            if (!text) text = usage.version;
        } else {
            std::fprintf(err, "%s: unknown argument \"%s\" (try --help)\n", name.c_str(),
                         escaped(argument).c_str());
            return exit_cannot_start;
        }
    }
    if (std::fputs(text, out) < 0 || std::fflush(out) != 0) {
        std::fprintf(err, "%s: cannot write to standard output: %s\n", name.c_str(),
                     std::strerror(errno));
        return exit_host_failed;
    }
    return 0;
}

}  // namespace host
