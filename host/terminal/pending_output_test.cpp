#include "host/terminal/pending_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

using host::PendingOutput;

// A pipe stands in for the terminal: it holds 64 KB, then takes more only as it is read.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        for (int end : ends) {
            if (end >= 0) close(end);
        }
    }
    std::string read_some() {
        char buffer[10000];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    }
};

std::string bytes_of(char first, size_t size) {
    std::string bytes(size, first);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 7);
    return bytes;
}

TEST(PendingOutput, SendsEverythingInOrderAsTheReaderMakesRoom) {
    Pipe pipe;
    PendingOutput output(pipe.ends[1]);
    const std::string refreshes[] = {bytes_of('a', 100'000), bytes_of('p', 30'000), "\x1b[m"};
    std::string all;
    for (const std::string& refresh : refreshes) {
        output.add(refresh);
        all += refresh;
    }
    EXPECT_FALSE(output.try_flush());
    EXPECT_FALSE(output.empty());
    std::string read;
    while (!output.try_flush()) read += pipe.read_some();
    EXPECT_TRUE(output.empty());
    for (std::string more; !(more = pipe.read_some()).empty();) read += more;
    EXPECT_EQ(read, all);
}

TEST(PendingOutput, WaitsForANonReaderNoLongerThanAsked) {
    Pipe pipe;
    PendingOutput output(pipe.ends[1]);
    output.add(bytes_of('a', 100'000));
    EXPECT_FALSE(output.flush_within(std::chrono::milliseconds(50)));
    EXPECT_FALSE(output.empty());
    // Read now, it is all there after all.
    std::string read = pipe.read_some();
    while (!output.flush_within(std::chrono::milliseconds(50))) read += pipe.read_some();
    for (std::string more; !(more = pipe.read_some()).empty();) read += more;
    EXPECT_EQ(read, bytes_of('a', 100'000));
}

TEST(PendingOutput, DropsWhatWaitsForAReaderThatHasGone) {
    signal(SIGPIPE, SIG_IGN);  // as the programs have it
    Pipe pipe;
    PendingOutput output(pipe.ends[1]);
    output.add(bytes_of('a', 100'000));
    EXPECT_FALSE(output.try_flush());
    close(pipe.ends[0]);
    pipe.ends[0] = -1;
    EXPECT_TRUE(output.try_flush());
    EXPECT_TRUE(output.empty());
}

}  // namespace
