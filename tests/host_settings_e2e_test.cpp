// Settings refused at the start: one line naming the problem, exit 2, and the program never ran.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/probe/probe_path.hpp"
#include "tests/support/harness.hpp"

namespace {

using testsupport::run_executable;
using testsupport::temp_path;

struct Refused {
    testsupport::Environment env;
    std::string message;  // the whole line after "probe_mode13: "
};

TEST(Settings, RefusedBeforeTheProgramRuns) {
    const Refused cases[] = {
        {{{"DOSVGA_KEYS", "700:1"}},
         "DOSVGA_KEYS: entry 1 \"700:1\" is not READ:BYTE (a read number from 1, two hex digits)"},
        {{{"DOSVGA_KEYS", "700:01,0x2bc:81"}},
         "DOSVGA_KEYS: entry 2 \"0x2bc:81\" is not READ:BYTE (a read number from 1, two hex "
         "digits)"},
        {{{"DOSVGA_KEYS", "700:01,699:81"}},
         "DOSVGA_KEYS: entry 2 \"699:81\" does not come after read 700"},
        {{{"DOSVGA_KEYS", "0:01"}}, "DOSVGA_KEYS: entry 1 \"0:01\" counts reads from 1"},
        {{{"DOSVGA_HOST", "vga"}},
         "DOSVGA_HOST: unknown host \"vga\" (window, terminal or headless)"},
        {{{"DOSVGA_SPEED", "x"}},
         "DOSVGA_SPEED: \"x\" is not a whole number of operations per millisecond"},
        {{{"DOSVGA_TERMINAL", "Kitty"}}, "DOSVGA_TERMINAL: unknown way \"Kitty\" (kitty or cells)"},
    };
    for (const Refused& c : cases) {
        const std::string shot = temp_path("shot.png");
        testsupport::Environment env = c.env;
        env.emplace_back("DOSVGA_SHOT", shot);
        const auto result = run_executable(probe_path("probe_mode13"), env);
        EXPECT_EQ(result.exit_code, 2) << c.message;
        EXPECT_EQ(result.err, "probe_mode13: " + c.message + "\n");
        EXPECT_EQ(result.out, "");  // the probe prints as soon as it runs
        EXPECT_FALSE(std::filesystem::exists(shot)) << c.message;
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
