// The programs' command line: --help and --version answer without starting anything, and any
// other argument is refused in one line before a video mode is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/harness.hpp"

namespace {

using testsupport::Arguments;
using testsupport::run_program;
using testsupport::temp_path;

const char* const programs[] = {"firead", "sineplot", "sinetrail", "mandala", "xyshade"};

// Columns of a line of UTF-8 text (every character here is one column wide).
size_t columns(const std::string& line) {
    size_t count = 0;
    for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// A run that would start the program if the arguments let it: a shot is asked for, so a
// program that set a video mode would leave one.
struct ArgumentRun {
    testsupport::RunResult result;
    bool shot_written;
};

ArgumentRun run_with(const std::string& program, const Arguments& args) {
    const std::string shot = temp_path(program + ".png");
    ArgumentRun run{run_program(program, {{"DOSVGA_SHOT", shot}, {"DOSVGA_KEYS", "1:01"}}, args),
                    false};
    run.shot_written = std::filesystem::exists(shot);
    return run;
}

TEST(CommandLine, HelpDescribesTheProgramAndStartsNothing) {
    for (const std::string program : programs) {
        const ArgumentRun run = run_with(program, {"--help"});
        const std::string& out = run.result.out;
        EXPECT_EQ(run.result.exit_code, 0) << program;
        EXPECT_EQ(run.result.err, "") << program;
        EXPECT_FALSE(run.shot_written) << program;
        EXPECT_EQ(out.rfind("Usage: " + program + " [--help | --version]\n\n", 0), 0U) << out;
        for (const char* section : {"\nOptions:\n", "\nEnvironment:\n", "\nExit status:\n"}) {
            EXPECT_NE(out.find(section), std::string::npos) << program << section;
        }
        for (const char* row :
             {"\n  DOSVGA_HOST  ", "\n  DOSVGA_KEYS  ", "\n  DOSVGA_SHOT  ", "\n  DOSVGA_RECORD  ",
              "\n  DOSVGA_SPEED  ", "\n  DOSVGA_TERMINAL  ", "\n  Alt+Enter ", "\n  Ctrl+F5 ",
              "\n  Ctrl+F11 ", "\n  0    ", "\n  2    ", "\n  130  "}) {
            EXPECT_NE(out.find(row), std::string::npos) << program << ": no" << row;
        }
        size_t start = 0;
        for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
            EXPECT_LE(columns(out.substr(start, end - start)), 79U)
                << program << ": " << out.substr(start, end - start);
        }
        EXPECT_EQ(start, out.size()) << program << ": the help ends in a newline";
    }
    EXPECT_NE(run_with("mandala", {"--help"}).result.out.find("\n  205  "), std::string::npos);
}

TEST(CommandLine, VersionIsOneLineWithTheProjectVersion) {
    for (const std::string program : programs) {
        const ArgumentRun run = run_with(program, {"--version"});
        EXPECT_EQ(run.result.exit_code, 0) << program;
        EXPECT_EQ(run.result.out, program + " (dosvga) " DOSVGA_VERSION "\n");
        EXPECT_EQ(run.result.err, "") << program;
        EXPECT_FALSE(run.shot_written) << program;
    }
}

// The cases of host/command_line_test.cpp, one of each kind through every installed program:
// the refusal comes before anything starts.
TEST(CommandLine, AnyOtherArgumentIsRefusedInOneLineBeforeTheProgramStarts) {
    struct Refused {
        Arguments args;
        std::string named;  // as the message quotes it
    };
    const Refused cases[] = {
        {{"--bogus"}, "--bogus"},            // no option the programs know
        {{"--help", "fire"}, "fire"},        // refused even beside --help
        {{"a\nb\x1b[2J"}, "a\\nb\\x1b[2J"},  // a message stays one line and sends no controls
    };
    for (const std::string program : programs) {
        for (const Refused& c : cases) {
            const ArgumentRun run = run_with(program, c.args);
            EXPECT_EQ(run.result.exit_code, 2) << program << " " << c.named;
            EXPECT_EQ(run.result.err,
                      program + ": unknown argument \"" + c.named + "\" (try --help)\n");
            EXPECT_EQ(run.result.out, "") << program << " " << c.named;
            EXPECT_FALSE(run.shot_written) << program << " " << c.named;
        }
    }
}

TEST(CommandLine, HelpThatCannotBeWrittenIsAFailure) {
    const auto result = testsupport::run_executable(
        "/bin/sh", {},
        {"-c", "exec \"$0\" --help >/dev/full", testsupport::installed_path("xyshade")});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "xyshade: cannot write to standard output: No space left on device\n");
}

}  // namespace
