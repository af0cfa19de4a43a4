#pragma once
// Shared by the window and terminal tests: outside tools run by command line, a wait for a
// condition, and the colours the fire advertisement can show.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "tests/support/harness.hpp"

namespace e2e {

using Rgb = std::array<uint8_t, 3>;

// Single quotes for /bin/sh; only the tests' own paths and settings go through it.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Runs `command` through /bin/sh and returns its standard output; empty if it failed.
inline std::string command_output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    if (pclose(pipe) != 0) out.clear();
    return out;
}

// Asks `ready` every `interval` until it holds (true) or the intervals slept add up to `limit`
// (false). The time `ready` takes is not counted, so a loaded machine still gets every look.
template <typename Ready>
bool await(Ready ready, std::chrono::milliseconds limit = std::chrono::seconds(10),
           std::chrono::milliseconds interval = std::chrono::milliseconds(50)) {
    for (std::chrono::milliseconds slept{0};; slept += interval) {
        if (ready()) return true;
        if (slept >= limit) return false;
        std::this_thread::sleep_for(interval);
    }
}

// The colours of a program's screenshot, taken with the key script `keys`: the whole palette,
// or with `used_only` just the colours its pixels show.
inline std::set<Rgb> shot_colours(const std::string& program, const std::string& keys,
                                  bool used_only) {
    const std::string shot = testsupport::temp_path(program + "-palette.png");
    const auto run =
        testsupport::run_program(program, {{"DOSVGA_KEYS", keys}, {"DOSVGA_SHOT", shot}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const testsupport::Picture picture = testsupport::read_png(shot);
    std::set<Rgb> colours;
    auto add = [&](size_t index) {
        const auto& entry = picture.palette[index];
        colours.insert({entry[0], entry[1], entry[2]});
    };
    if (used_only) {
        for (const uint8_t index : picture.pixels) add(index);
    } else {
        for (int i = 0; i < picture.palette_size; ++i) add(static_cast<size_t>(i));
    }
    return colours;
}

// The fire advertisement's palette as its screenshot gives it.
inline std::set<Rgb> firead_colours() {
    return shot_colours("firead", "3:01", false);
}

}  // namespace e2e
