// Settings refused at the start: one line naming the problem, exit 2, and the program never ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/probe/probe_path.hpp"
#include "tests/support/harness.hpp"

namespace {

using testsupport::run_executable;
using testsupport::temp_path;

// One refusal of each setting through a program: the messages themselves are the unit tests'
// (host/settings_test.cpp, host/key_script_test.cpp).
TEST(Settings, RefusedBeforeTheProgramRuns) {
    const testsupport::Environment cases[] = {
        {{"DOSVGA_KEYS", "700:1"}},
        {{"DOSVGA_HOST", "vga"}},
        {{"DOSVGA_SPEED", "x"}},
        {{"DOSVGA_TERMINAL", "Kitty"}},
        // A right-to-left override and C1 controls (a character, a raw byte), and a long value
        // cut: what reaches standard error is plain text, a character never cut in two.
        {{"DOSVGA_HOST", "\xe2\x80\xaeview\xc2\x9b\x9b"}},
        {{"DOSVGA_SPEED", std::string(38, '9') + "\xf0\x9f\x94\xa5"}},
    };
    for (const testsupport::Environment& env : cases) {
        const std::string& variable = env.front().first;
        const std::string shot = temp_path("shot.png");
        testsupport::Environment run_env = env;
        run_env.emplace_back("DOSVGA_SHOT", shot);
        const auto result = run_executable(probe_path("probe_mode13"), run_env);
        EXPECT_EQ(result.exit_code, 2) << variable;
        EXPECT_EQ(result.err.rfind("probe_mode13: " + variable + ": ", 0), 0U) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_TRUE(std::all_of(result.err.begin(), result.err.end() - 1, [](char byte) {
            return byte >= 0x20 && byte < 0x7f;
        })) << result.err;
        EXPECT_EQ(result.out, "");  // the probe prints as soon as it runs
        EXPECT_FALSE(std::filesystem::exists(shot)) << variable;
    }
}

TEST(Settings, HostThatCannotStartEndsWithStatus2) {
    const std::string shot = temp_path("shot.png");
    const std::string record = temp_path("missing") + "/run.gif";
    const auto result = run_executable(probe_path("probe_mode13"),
                                       {{"DOSVGA_RECORD", record}, {"DOSVGA_SHOT", shot}});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err.rfind("probe_mode13: cannot write recording " + record, 0), 0U)
        << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
