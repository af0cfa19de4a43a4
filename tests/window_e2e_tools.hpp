#pragma once
// Shared by the window and terminal tests: outside tools run by command line, and the
// colours the fire advertisement can show.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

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

// The fire advertisement's palette as its screenshot gives it.
inline std::set<Rgb> firead_colours() {
    const std::string shot = testsupport::temp_path("palette.png");
    const auto run =
        testsupport::run_program("firead", {{"DOSVGA_KEYS", "3:01"}, {"DOSVGA_SHOT", shot}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const testsupport::Picture picture = testsupport::read_png(shot);
    std::set<Rgb> colours;
    for (int i = 0; i < picture.palette_size; ++i) {
        const auto& entry = picture.palette[static_cast<size_t>(i)];
        colours.insert({entry[0], entry[1], entry[2]});
    }
    return colours;
}

}  // namespace e2e
