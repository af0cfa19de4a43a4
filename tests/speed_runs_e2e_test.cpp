// DOSVGA_SPEED changes when things happen, never what: the same pictures, console output and
// exit codes at every speed as without one; and a speed that is not one is refused at start.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/harness.hpp"

namespace {

struct Outcome {
    testsupport::RunResult run;
    testsupport::Picture shot;
};

Outcome run_at(const std::string& program, const std::string& speed, const std::string& keys) {
    const std::string shot = testsupport::temp_path(program + "-" + speed + ".png");
    testsupport::Environment env = {{"DOSVGA_SHOT", shot}};
    if (!speed.empty()) env.emplace_back("DOSVGA_SPEED", speed);
    if (!keys.empty()) env.emplace_back("DOSVGA_KEYS", keys);
    Outcome outcome{testsupport::run_program(program, env), {}};
    EXPECT_TRUE(outcome.run.err.empty()) << program << " " << speed << ": " << outcome.run.err;
    outcome.shot = testsupport::read_png(shot);
    return outcome;
}

TEST(Speed, SamePicturesOutputAndExitCodesAtEverySpeed) {
    struct Case {
        const char* program;
        const char* keys;
        int exit_code;
    };
    // mandala runs to its run-time error (its key script only keeps the headless Esc after an
    // emulated minute away); xyshade is stopped by Esc in the middle of drawing; firead waits
    // for each retrace, and at the slowest speed computes each frame for longer than a refresh.
    const Case cases[] = {{"sineplot", "", 0},
                          {"mandala", "9999999:01", 205},
                          {"xyshade", "150000:01", 0},
                          {"firead", "300:01", 0}};
    for (const Case& c : cases) {
        const Outcome unlimited = run_at(c.program, "", c.keys);
        ASSERT_EQ(unlimited.run.exit_code, c.exit_code) << c.program;
        for (const char* speed : {"100", "7919", "1000000000"}) {
            const Outcome paced = run_at(c.program, speed, c.keys);
            EXPECT_EQ(paced.run.exit_code, c.exit_code) << c.program << " " << speed;
            EXPECT_EQ(paced.run.out, unlimited.run.out) << c.program << " " << speed;
            EXPECT_TRUE(testsupport::pictures_equal(unlimited.shot, paced.shot,
                                                    std::string(c.program) + " at " + speed));
        }
    }
}

TEST(Speed, NoSpeedIsRefusedBeforeAnythingRuns) {
    for (const char* speed : {"0", "1000000001", "fast"}) {
        const std::string shot = testsupport::temp_path("refused.png");
        const auto run =
            testsupport::run_program("sineplot", {{"DOSVGA_SPEED", speed}, {"DOSVGA_SHOT", shot}});
        EXPECT_EQ(run.exit_code, 2) << speed;
        EXPECT_EQ(run.err.find("sineplot: DOSVGA_SPEED: \"" + std::string(speed) + "\""), 0u)
            << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(std::filesystem::exists(shot));
    }
}

}  // namespace
