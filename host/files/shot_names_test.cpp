#include "host/files/shot_names.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/support/harness.hpp"

namespace {

namespace fs = std::filesystem;

struct ShotDirectory : ::testing::Test {
    const fs::path dir = testsupport::temp_path("shots");
    void SetUp() override { fs::create_directories(dir); }
    void put(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    std::string read(const std::string& name) {
        std::stringstream text;
        text << std::ifstream(dir / name).rdbuf();
        return text.str();
    }
};

TEST_F(ShotDirectory, NumbersFollowTheHighestOfTheirKindAndIgnoreOtherFiles) {
    EXPECT_EQ(host::next_shot_number(dir, ".png"), 1U);
    for (const char* name : {"dosvga-001.png", "dosvga-007.png", "dosvga-x.png", "dosvga-.png",
                             "dosvga-900.gif", "other-950.png"}) {
        put(name, "x");
    }
    EXPECT_EQ(host::next_shot_number(dir, ".png"), 8U);
    // Each kind counts its own: the recordings beside the shots.
    EXPECT_EQ(host::next_shot_number(dir, ".webp"), 1U);
    put("dosvga-004.webp", "x");
    EXPECT_EQ(host::next_shot_number(dir, ".webp"), 5U);
    EXPECT_EQ(host::next_shot_number(dir, ".png"), 8U);
    put("dosvga-1234.png", "x");
    EXPECT_EQ(host::next_shot_number(dir, ".png"), 1235U);
    put("dosvga-1000000000.png", "x");
    EXPECT_EQ(host::next_shot_number(dir, ".png"), 1000000001U);
    EXPECT_EQ(host::shot_name(8, ".png"), "dosvga-008.png");
    EXPECT_EQ(host::shot_name(1000000001, ".png"), "dosvga-1000000001.png");
    EXPECT_EQ(host::shot_name(12, ".webp"), "dosvga-012.webp");
}

// What a directory that cannot be listed looks like: the count starts again at 1, and the
// files already there must keep their contents.
TEST_F(ShotDirectory, NamingTakesTheNextFreeNumberAndNeverReplaces) {
    put("dosvga-001.png", "first");
    put("dosvga-002.png", "second");
    host::OutputFile file(host::OutputFile::InDirectory{dir.string()}, "a screenshot");
    ASSERT_EQ(write(file.fd(), "third", 5), 5);
    EXPECT_EQ(host::name_new_shot(file, 1, ".png"), "dosvga-003.png");
    EXPECT_EQ(read("dosvga-001.png"), "first");
    EXPECT_EQ(read("dosvga-002.png"), "second");
    EXPECT_EQ(read("dosvga-003.png"), "third");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

}  // namespace
