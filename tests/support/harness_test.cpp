#include "tests/support/harness.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace testsupport {
namespace {

TEST(RunExecutable, CapturesBothStreamsExitCodeAndEnvironment) {
    setenv("DOSVGA_KEYS", "1:01", 1);  // from the developer's shell: must not reach the program
    const RunResult env = run_executable("/usr/bin/env", {{"DOSVGA_SHOT", "x.png"}});
    unsetenv("DOSVGA_KEYS");
    EXPECT_EQ(env.exit_code, 0);
    EXPECT_NE(env.out.find("DOSVGA_HOST=headless\n"), std::string::npos);
    EXPECT_NE(env.out.find("DOSVGA_SHOT=x.png\n"), std::string::npos);
    EXPECT_EQ(env.out.find("DOSVGA_KEYS"), std::string::npos);
}

TEST(RunExecutable, SeparatesTheStreamsAndKeepsTheExitStatus) {
    const std::string script = temp_path("speak");
    std::ofstream(script) << "#!/bin/sh\nprintf 'out\\r\\n'\necho err >&2\nexit 3\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const RunResult result = run_executable(script, {});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.out, "out\r\n");
    EXPECT_EQ(result.err, "err\n");
}

TEST(RunExecutable, ReportsSignalsAndMissingPrograms) {
    const std::string script = temp_path("sleeper");
    std::ofstream(script) << "#!/bin/sh\nexec sleep 60\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    Process sleeper(script, {});
    kill(sleeper.pid(), SIGTERM);
    const RunResult result = sleeper.wait();
    EXPECT_EQ(result.exit_code, -1);
    EXPECT_EQ(result.term_signal, SIGTERM);
    EXPECT_THROW(run_executable("/nonexistent/program", {}), std::runtime_error);
}

Picture small_picture() {
    Picture picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels = {0, 1, 2, 2, 1, 0};
    picture.palette_size = 3;
    picture.palette[1] = {255, 0, 4};
    picture.palette[2] = {8, 252, 16};
    picture.phys_x = 6;
    picture.phys_y = 5;
    return picture;
}

TEST(Pictures, RoundTripThroughPngKeepsIndicesPaletteAndAspect) {
    const std::string path = temp_path("small.png");
    write_png(small_picture(), path);
    const Picture back = read_png(path);
    EXPECT_TRUE(pictures_equal(small_picture(), back, "round trip"));
    EXPECT_EQ(back.phys_x, 6U);
    EXPECT_EQ(back.phys_y, 5U);
    EXPECT_EQ(back.source_path, path);
}

TEST(Pictures, MismatchNamesFirstDifferenceAndSavesActualBesideExpected) {
    const std::string expected_path = temp_path("expected.png");
    write_png(small_picture(), expected_path);
    Picture actual = small_picture();
    actual.pixels[4] = 2;
    const auto result = pictures_equal(read_png(expected_path), actual, "shot");
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("pixel (1, 1) is 2, expected 1"),
              std::string::npos)
        << result.message();
    const std::string saved = expected_path.substr(0, expected_path.size() - 4) + ".actual.png";
    EXPECT_EQ(read_png(saved).at(1, 1), 2);

    Picture other_palette = small_picture();
    other_palette.palette[2][1] = 0;
    EXPECT_NE(std::string(pictures_equal(small_picture(), other_palette, "p").message())
                  .find("palette entry 2"),
              std::string::npos);
}

TEST(Pictures, RefusesWhatIsNotAnIndexedPng) {
    const std::string path = temp_path("text.png");
    std::ofstream(path) << "not a picture";
    EXPECT_THROW(read_png(path), std::runtime_error);
    EXPECT_THROW(read_png(temp_path("missing.png")), std::runtime_error);
}

}  // namespace
}  // namespace testsupport
