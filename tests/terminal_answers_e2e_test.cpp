// The terminal host on a terminal of the test's own that answers the start's queries: as a
// kitty of a given version does (only a kitty that repeats pixels, before 0.32.2, is left to
// enlarge the picture; every later one is sent the enlargement made here, and handed it in shared
// memory once it falls behind where it reads that), or as a sixel terminal whose largest image
// may be too small for the picture (cells are drawn then).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.hpp"
#include "tests/support/pty_terminal.hpp"

namespace {

using e2e::PtyTerminal;
using namespace std::chrono_literals;

// firead in the foreground of `terminal` of type `term`, which gives `answers` to the queries;
// what it was sent up to its first picture, and for `then` after it.
std::string first_picture(PtyTerminal& terminal, const char* term, const std::string& answers,
                          std::chrono::milliseconds then = 0ms) {
    testsupport::StartOptions on_terminal;
    on_terminal.terminal = terminal.far_side();
    testsupport::Process firead("/usr/bin/setsid",
                                {{"DOSVGA_HOST", "terminal"},
                                 {"TERM", term},
                                 {"DOSVGA_SHOT", testsupport::temp_path("shot.png")}},
                                {"--ctty", testsupport::installed_path("firead")}, on_terminal);
    EXPECT_TRUE(terminal.read_until("\x1b[c", 10s)) << "not asked";
    terminal.type(answers);
    EXPECT_TRUE(terminal.read_until("\x1b[?2026l", 10s)) << "no picture";
    terminal.read_for(then);
    kill(firead.pid(), SIGTERM);
    EXPECT_EQ(firead.wait(10s).exit_code, 143);
    return terminal.received();
}

TEST(TerminalAnswers, OnlyAKittyThatRepeatsPixelsEnlargesThePicture) {
    struct Case {
        const char* name;
        const char* image;  // of the whole image's keys, as sent
    };
    // 170 x 65 cells of 10 x 20 pixels: firead's 320 x 200 enlarged 5 x 6 times, 1600 x 1200.
    for (const Case& run : {
             // A pixel for each block of one colour, stretched over 160 x 60 cells.
             Case{"kitty(0.26.5)", ",c=160,r=60,m="},
             // Enlarged here: an indexed PNG of the whole 1600 x 1200, at its own size.
             Case{"kitty(0.35.2)", "a=T,i=1,p=1,q=2,C=1,f=100,s=1600,v=1200,X=0,Y=10,"},
         }) {
        SCOPED_TRACE(run.name);
        PtyTerminal terminal(170, 65);
        const std::string sent =
            first_picture(terminal, "xterm-kitty",
                          std::string("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1bP>|") + run.name +
                              "\x1b\\\x1b[?62;22c");
        EXPECT_NE(sent.find(run.image), std::string::npos)
            << sent.substr(sent.find("\x1b_Ga=T"), 80);
    }
}

TEST(TerminalAnswers, ASixelAreaTooSmallForThePictureMeansCells) {
    struct Case {
        const char* largest;  // the XTSMGRAPHICS answer
        bool sixels;
    };
    // 170 x 65 cells of 10 x 20 pixels hold firead's 320 x 200 several times over.
    for (const Case& run : {
             Case{"\x1b[?2;0;1;1S", false},
             Case{"\x1b[?2;0;319;1200S", false},
             Case{"\x1b[?2;0;1600;1200S", true},
             Case{"", true},
         }) {
        SCOPED_TRACE(testing::PrintToString(std::string(run.largest)));
        PtyTerminal terminal(170, 65);
        const std::string sent = first_picture(
            terminal, "xterm-256color",
            std::string("\x1b[6;20;10t") + run.largest + "\x1bP>|XTerm(379)\x1b\\\x1b[?62;4c", 2s);
        const bool sixels = sent.find("\x1bP0;1q") != std::string::npos;
        const bool cells = sent.find("\xe2\x96\x80") != std::string::npos ||
                           sent.find("\xe2\x96\x84") != std::string::npos;
        EXPECT_EQ(sixels, run.sixels);
        EXPECT_EQ(cells, !run.sixels);
    }
}

// The objects of shared memory firead (`pid`) has made and the terminal has not taken.
std::vector<std::string> untaken_objects(pid_t pid) {
    const std::string prefix = "dosvga-" + std::to_string(pid) + "-";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) names.push_back("/" + name);
    }
    return names;
}

// Taken as kitty takes them: read and unlinked; how many bytes.
size_t take(const std::vector<std::string>& names) {
    size_t bytes = 0;
    for (const std::string& name : names) {
        bytes += std::filesystem::file_size("/dev/shm" + name);
        shm_unlink(name.c_str());
    }
    return bytes;
}

// A kitty on this machine that reads pictures from shared memory (it takes the query's) and
// falls behind the data (the test stops reading for a while) is handed large rectangles in
// shared memory from then on. What it does not take is unlinked by every way out: the end (Esc),
// an end signal, and a terminal that takes none for 5 s, which is then sent the picture whole
// as data.
TEST(TerminalAnswers, AKittyThatFallsBehindIsHandedPicturesInSharedMemory) {
    enum class End { escape, signal, none_taken };
    for (const End end : {End::escape, End::signal, End::none_taken}) {
        SCOPED_TRACE(static_cast<int>(end));
        PtyTerminal terminal(170, 65);
        testsupport::StartOptions on_terminal;
        on_terminal.terminal = terminal.far_side();
        testsupport::Process firead("/usr/bin/setsid",
                                    {{"DOSVGA_HOST", "terminal"}, {"TERM", "xterm-kitty"}},
                                    {"--ctty", testsupport::installed_path("firead")}, on_terminal);
        ASSERT_TRUE(terminal.read_until("\x1b[c", 10s)) << "not asked";
        const std::vector<std::string> query = untaken_objects(firead.pid());
        ASSERT_EQ(query.size(), 1u) << "the query's picture";
        EXPECT_EQ(take(query), 3u);
        terminal.type(
            "\x1b_Gi=31;OK\x1b\\\x1b_Gi=32;OK\x1b\\\x1b[6;20;10t\x1bP>|kitty(0.35.2)\x1b\\"
            "\x1b[?62;22c");
        ASSERT_TRUE(terminal.read_until("\x1b[?2026l", 10s)) << "no picture";
        const std::string& first = terminal.received();
        EXPECT_EQ(first.substr(0, first.find("\x1b[?2026l")).find(",t=s,f=24,s="),
                  std::string::npos)
            << "the first picture goes as data";
        std::this_thread::sleep_for(2s);  // not read meanwhile
        const size_t behind = terminal.received().size();
        ASSERT_TRUE(terminal.read_until(",t=s,f=24,s=", 10s, behind)) << "nothing in shared memory";
        // Taken for a while: each a rectangle of the 1600 x 1200 picture, as RGB.
        size_t bytes = 0;
        for (int turn = 0; turn < 20; ++turn) {
            terminal.read_for(50ms);
            bytes += take(untaken_objects(firead.pid()));
        }
        EXPECT_GT(bytes, 1600u * 3 * 100) << "rectangles of lines of the picture";
        const size_t untaken_from = terminal.received().size();
        if (end == End::escape) {
            terminal.type("\x1b");
            EXPECT_EQ(firead.wait(10s).exit_code, 0);
        } else if (end == End::signal) {
            terminal.read_for(100ms);
            kill(firead.pid(), SIGTERM);
            EXPECT_EQ(firead.wait(10s).exit_code, 143);
        } else {
            // Read, not taken: after 5 s the picture goes whole again, as data, and stays so.
            ASSERT_TRUE(terminal.read_until("\x1b_Ga=T", 20s, untaken_from));
            const size_t whole = terminal.received().find("\x1b_Ga=T", untaken_from);
            EXPECT_TRUE(untaken_objects(firead.pid()).empty()) << "unlinked when given up";
            EXPECT_NE(terminal.received().find("\x1b_Ga=d,d=I,i=1", untaken_from),
                      std::string::npos);
            EXPECT_NE(terminal.received().find(",f=100,", whole), std::string::npos);
            terminal.read_for(1s);
            EXPECT_EQ(terminal.received().find(",t=s,f=24,s=", whole), std::string::npos);
            terminal.type("\x1b");
            EXPECT_EQ(firead.wait(10s).exit_code, 0);
        }
        EXPECT_TRUE(untaken_objects(firead.pid()).empty()) << "left behind";
    }
}

// The address sanitizer reserves terabytes of address space for its shadow memory: there the
// run cannot be held within 512 MB of it, and only the normal build is.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool limits_address_space = false;
#else
constexpr bool limits_address_space = true;
#endif

// Sizes no terminal has: cells of 65535 pixels, sixel maximums of 65535 and 2^31 - 1, numbers
// past `int`, a window of 65535 x 65535 pixels. The run stays within 512 MB, draws and ends on
// Esc with 0.
TEST(TerminalAnswers, AbsurdSizesAreBounded) {
    for (const char* answers : {
             "\x1b[6;65535;65535t\x1b[?2;0;65535;65535S\x1b[?62;4c",
             "\x1b[6;20;4294967306t\x1b[?2;0;2147483647;2147483647S\x1b[?62;4c",
             "\x1b[?2;0;4294967306;4294967306S\x1b[?62;4c",
         }) {
        SCOPED_TRACE(testing::PrintToString(std::string(answers)));
        PtyTerminal terminal(80, 25, 65535, 65535);
        testsupport::StartOptions on_terminal;
        on_terminal.terminal = terminal.far_side();
        testsupport::Arguments command = {"--ctty", "/usr/bin/prlimit", "--as=536870912", "--"};
        if (!limits_address_space) command.resize(1);
        command.push_back(testsupport::installed_path("firead"));
        testsupport::Process firead("/usr/bin/setsid",
                                    {{"DOSVGA_HOST", "terminal"}, {"TERM", "xterm-256color"}},
                                    command, on_terminal);
        EXPECT_TRUE(terminal.read_until("\x1b[c", 10s)) << "not asked";
        terminal.type(answers);
        EXPECT_TRUE(terminal.read_until("\x1b[?2026l", 10s)) << "no picture";
        terminal.read_for(500ms);
        terminal.type("\x1b");
        EXPECT_EQ(firead.wait(10s).exit_code, 0);
    }
}

}  // namespace
