// The pane's corner as a tmux on PATH tells it: here a script in its place, which answers at
// once or late, with the status line where it is, or not at all.
#include "host/terminal/tmux_pane.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

TEST(TmuxPane, TheCornerIsWhatTmuxTellsWithinItsWait) {
    struct Case {
        const char* name;
        const char* script;  // what the tmux on PATH runs
        std::optional<std::pair<int, int>> corner;
    };
    const Case cases[] = {
        {"no status line", "echo '3 5 off top'", std::pair{3, 5}},
        {"a status line at the top", "echo '3 5 on top'", std::pair{4, 5}},
        {"two status lines at the top", "echo '3 5 2 top'", std::pair{5, 5}},
        {"the status line at the bottom", "echo '3 5 on bottom'", std::pair{3, 5}},
        // A loaded machine: tmux answers after a third of a second.
        {"late", "sleep 0.3; echo '3 5 off top'", std::pair{3, 5}},
        {"nothing told", "exit 1", std::nullopt},
    };
    const std::filesystem::path bin =
        std::filesystem::temp_directory_path() / ("tmux-pane-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(bin);
    const std::string path = getenv("PATH");
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    unsetenv("TMUX_PANE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path tmux = bin / "tmux";
        std::ofstream(tmux) << "#!/bin/sh\n" << c.script << "\n";
        chmod(tmux.c_str(), 0755);
        const std::optional<host::PaneCorner> told = host::tmux_pane_corner();
        ASSERT_EQ(told.has_value(), c.corner.has_value());
        if (told) {
            EXPECT_EQ(std::pair(told->row, told->column), *c.corner);
        }
    }
    setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(bin);
}

}  // namespace
