// The run-time error line through a real process: the line byte for byte on standard output,
// the fault code as exit status, and the screen left in its graphics mode with the line in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/harness.hpp"

namespace {

// Built beside the tests, never installed.
std::string fault_program() {
    const std::filesystem::path tests =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (tests.parent_path() / "common/runtime/testprog/runtime_fault_program").string();
}

testsupport::RunResult run_fault(const std::string& fault, const std::string& shot = "") {
    testsupport::Environment env{{"RUNTIME_FAULT", fault}};
    if (!shot.empty()) env.emplace_back("DOSVGA_SHOT", shot);
    return testsupport::run_executable(fault_program(), env);
}

TEST(RuntimeErrorLine, EachFaultWritesItsLineAndEndsWithItsCode) {
    const std::regex line("Runtime error (\\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    std::string previous;
    for (const char* code : {"200", "205", "207"}) {
        const testsupport::RunResult first = run_fault(code);
        const testsupport::RunResult again = run_fault(code);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(first.out, match, line)) << code << ": " << first.out;
        EXPECT_EQ(match[1], code);
        EXPECT_EQ(first.exit_code, std::stoi(code));
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(again.out, first.out) << "the location changed from run to run";
        EXPECT_NE(first.out.substr(21), previous.empty() ? "" : previous.substr(21))
            << "two call sites share a location";
        previous = first.out;
    }
}

TEST(RuntimeErrorLine, LeavesTheGraphicsModeWithTheLineDrawnIntoIt) {
    const std::string shot = testsupport::temp_path("fault.png");
    const testsupport::RunResult result = run_fault("205", shot);
    EXPECT_EQ(result.exit_code, 205);
    const testsupport::Picture picture = testsupport::read_png(shot);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    int lit = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 320; ++x) lit += picture.at(x, y) != 0 ? 1 : 0;
    }
    EXPECT_GT(lit, 100) << "no text in the top line of the screen";
}

TEST(RuntimeErrorLine, ANormalEndWritesNothing) {
    const testsupport::RunResult result = run_fault("none");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
}

}  // namespace
