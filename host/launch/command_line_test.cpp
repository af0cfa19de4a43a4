// The command line as the launcher answers it, without starting a program: what is written
// where, and the status.
#include "host/launch/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const ProgramUsage usage{"Usage: demo [--help | --version]\n", "demo (dosvga) 1\n"};

struct Answer {
    std::optional<int> status;
    std::string out, err;
};

Answer answer(std::vector<const char*> args, std::FILE* out = nullptr) {
    args.insert(args.begin(), "/usr/bin/demo");
    char* out_text = nullptr;
    char* err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    std::FILE* out_stream = open_memstream(&out_text, &out_size);
    std::FILE* err_stream = open_memstream(&err_text, &err_size);
    Answer result;
    result.status = host::answer_command_line(static_cast<int>(args.size()), args.data(), usage,
                                              out != nullptr ? out : out_stream, err_stream);
    std::fclose(out_stream);
    std::fclose(err_stream);
    result.out.assign(out_text, out_size);
    result.err.assign(err_text, err_size);
    std::free(out_text);
    std::free(err_text);
    return result;
}

TEST(CommandLineAnswer, NoArgumentsLetTheProgramRun) {
    const Answer run = answer({});
    EXPECT_FALSE(run.status.has_value());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(CommandLineAnswer, HelpAndVersionAnswerHelpWinningInAnyOrder) {
    const struct {
        std::vector<const char*> args;
        const char* text;
    } cases[] = {
        {{"--help"}, usage.help},
        {{"--version"}, usage.version},
        {{"--version", "--help"}, usage.help},
        {{"--help", "--version"}, usage.help},
        {{"--help", "--help"}, usage.help},
        {{"-h"}, usage.help},
        {{"--version", "-h"}, usage.help},
    };
    for (const auto& c : cases) {
        const Answer run = answer(c.args);
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.out, c.text);
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandLineAnswer, AnyOtherArgumentIsRefusedInOneLineNamingTheFirst) {
    const struct {
        std::vector<const char*> args;
        const char* named;  // as the message quotes it
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{""}, ""},
        {{"--"}, "--"},
        {{"--help", "fire"}, "fire"},        // refused even beside --help
        {{"one", "two"}, "one"},             // the first unknown one
        {{"a\nb\x1b[2J"}, "a\\nb\\x1b[2J"},  // the message stays one line, sends no controls
    };
    for (const auto& c : cases) {
        const Answer run = answer(c.args);
        EXPECT_EQ(run.status, 2) << c.named;
        EXPECT_EQ(run.out, "") << c.named;
        EXPECT_EQ(run.err,
                  std::string("demo: unknown argument \"") + c.named + "\" (try --help)\n");
    }
}

TEST(CommandLineAnswer, AnAnswerThatCannotBeWrittenIsAFailure) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const Answer run = answer({"--version"}, full);
    std::fclose(full);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "demo: cannot write to standard output: No space left on device\n");
}

}  // namespace
