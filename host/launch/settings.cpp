#include "host/launch/settings.hpp"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/launch/key_script.hpp"
#include "host/launch/settings_error.hpp"
#include "host/messages.hpp"

namespace host {
namespace {

// A replay of hours as fast as the host computes stays far below this.
constexpr size_t largest_replay = 64 << 20;

// Read with stdio: the page links this file too, and iostreams would triple its modules.
std::string replay_file_text(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string text;
    int error = file ? 0 : errno;
    if (file) {
        text.resize(largest_replay + 1);
        text.resize(std::fread(text.data(), 1, text.size(), file));
        if (std::ferror(file)) error = errno;
        std::fclose(file);
    }
    if (error != 0) {
        throw SettingsError("DOSVGA_REPLAY: cannot read " + shown_value(path) + ": " +
                            std::strerror(error));
    }
    if (text.size() > largest_replay) {
        throw SettingsError("DOSVGA_REPLAY: " + shown_value(path) + " is larger than " +
                            std::to_string(largest_replay >> 20) + " MB");
    }
    return text;
}

// The replay holds the keys and the speed of the run it gives again.
void take_replay(const Surroundings& surroundings, HostSettings& settings) {
    const std::string path = surroundings.variable("DOSVGA_REPLAY");
    if (path.empty() && !surroundings.replay_text) return;
    for (const char* held : {"DOSVGA_KEYS", "DOSVGA_SPEED"}) {
        if (!surroundings.variable(held).empty()) {
            throw SettingsError(std::string("DOSVGA_REPLAY: the replay holds the keys and the "
                                            "speed of its run; leave ") +
                                held + " unset");
        }
    }
    const Replay replay = surroundings.replay_text ? parse_replay(*surroundings.replay_text, "")
                                                   : parse_replay(replay_file_text(path), path);
    settings.key_script = replay_key_script(replay);
    settings.speed = replay.speed;
    settings.replay = replay;
}

HostKind host_kind(const Surroundings& surroundings) {
    const std::string chosen = surroundings.variable("DOSVGA_HOST");
    if (chosen == "window") return HostKind::window;
    if (chosen == "terminal") return HostKind::terminal;
    if (chosen == "headless") return HostKind::headless;
    if (!chosen.empty()) {
        throw SettingsError("DOSVGA_HOST: unknown host " + shown_value(chosen) +
                            " (window, terminal or headless)");
    }
    // A display that does not answer counts as none.
    if (!surroundings.display.driver.empty()) return HostKind::window;
    return surroundings.stdout_is_terminal ? HostKind::terminal : HostKind::headless;
}

TerminalPictures terminal_pictures(const std::string& chosen) {
    if (chosen.empty()) return TerminalPictures::asked;
    if (chosen == "kitty") return TerminalPictures::kitty;
    if (chosen == "sixel") return TerminalPictures::sixel;
    if (chosen == "cells") return TerminalPictures::cells;
    throw SettingsError("DOSVGA_TERMINAL: unknown way " + shown_value(chosen) +
                        " (kitty, sixel or cells)");
}

// Counted operations per emulated millisecond: from one (a crawl) to 10^9 (far beyond what
// the host computes, so no limit in practice), or `max`, as fast as the host computes (0).
constexpr uint64_t fastest_speed = 1'000'000'000;

uint64_t speed(const std::string& text) {
    if (text == "max") return 0;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument || end != text.data() + text.size()) {
        throw SettingsError("DOSVGA_SPEED: " + shown_value(text) +
                            " is not max or a whole number of operations per millisecond");
    }
    if (error == std::errc::result_out_of_range || value == 0 || value > fastest_speed) {
        throw SettingsError("DOSVGA_SPEED: " + shown_value(text) + " is outside 1 to " +
                            std::to_string(fastest_speed) + " operations per millisecond");
    }
    return value;
}

// The format follows the name's ending, in either case. A name without one (a device such as
// /dev/stdout, a pipe) takes a GIF.
RecordFormat record_format(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return RecordFormat::gif;
    std::string ending = name.substr(dot + 1);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == "gif") return RecordFormat::gif;
    if (ending == "webp") return RecordFormat::webp;
    if (ending == "mp4") return RecordFormat::mp4;
    throw SettingsError("DOSVGA_RECORD: " + shown_value(path) +
                        " is not a .gif, .webp or .mp4 name");
}

// What Ctrl+F6 records into: a format's name, WebP when unset.
RecordFormat key_record_format(const std::string& chosen) {
    if (chosen.empty() || chosen == "webp") return RecordFormat::webp;
    if (chosen == "gif") return RecordFormat::gif;
    if (chosen == "mp4") return RecordFormat::mp4;
    throw SettingsError("DOSVGA_CAPTURE: unknown format " + shown_value(chosen) +
                        " (webp, mp4 or gif)");
}

}  // namespace

HostSettings parse_settings(const Surroundings& surroundings) {
    HostSettings settings;
    settings.program_name = surroundings.program_name;
    settings.kind = host_kind(surroundings);
    if (settings.kind == HostKind::window) settings.display = surroundings.display;
    take_replay(surroundings, settings);
    const std::string keys = surroundings.variable("DOSVGA_KEYS");
    if (!keys.empty()) settings.key_script = parse_key_script(keys);
    settings.shot_path = surroundings.variable("DOSVGA_SHOT");
    settings.record_path = surroundings.variable("DOSVGA_RECORD");
    if (!settings.record_path.empty()) settings.record_format = record_format(settings.record_path);
    settings.key_record_format = key_record_format(surroundings.variable("DOSVGA_CAPTURE"));
    const std::string speed_text = surroundings.variable("DOSVGA_SPEED");
    if (!speed_text.empty()) settings.speed = speed(speed_text);
    settings.terminal_pictures = terminal_pictures(surroundings.variable("DOSVGA_TERMINAL"));
    settings.replay_save_path = surroundings.variable("DOSVGA_REPLAY_SAVE");
    settings.keep_replay = !settings.replay_save_path.empty();
    return settings;
}

std::string Surroundings::variable(const std::string& name) const {
    const auto found = variables.find(name);
    return found == variables.end() ? "" : found->second;
}

}  // namespace host
