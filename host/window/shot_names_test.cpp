#include "host/window/shot_names.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(ShotNames, FollowTheHighestNumberAndIgnoreOtherFiles) {
    const fs::path dir = fs::temp_directory_path() / ("shot_names_" + std::to_string(getpid()));
    fs::create_directories(dir);
    EXPECT_EQ(host::next_shot_path(dir), dir / "dosvga-001.png");
    for (const char* name : {"dosvga-001.png", "dosvga-007.png", "dosvga-x.png", "dosvga-.png",
                             "dosvga-900.gif", "other-950.png"}) {
        std::ofstream(dir / name).put('x');
    }
    EXPECT_EQ(host::next_shot_path(dir), dir / "dosvga-008.png");
    std::ofstream(dir / "dosvga-1234.png").put('x');
    EXPECT_EQ(host::next_shot_path(dir), dir / "dosvga-1235.png");
    fs::remove_all(dir);
}

}  // namespace
