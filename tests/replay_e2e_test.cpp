// A run kept by DOSVGA_REPLAY_SAVE and given again by DOSVGA_REPLAY: live runs in the window and
// the terminal, with Esc, the speed's keys, a pause and a step at moments of chance, give again
// headless and in their own host the same recording and shot, byte for byte, the same console
// and exit status; live keys do not reach a replay; a key moved by hand moves as DOSVGA_KEYS
// would move it; a malformed replay is refused in one line.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.hpp"
#include "tests/support/window_display.hpp"

namespace {

using std::chrono::milliseconds;

// What a run leaves behind.
struct Kept {
    testsupport::RunResult run;
    std::string recording;
    std::string shot;
};

// The run given again headless, recorded.

// Holds a live run against its replay's: the files byte for byte, the console, the status.
void expect_same(const Kept& live, const Kept& again) {
    EXPECT_EQ(again.run.exit_code, live.run.exit_code) << again.run.err;
    EXPECT_EQ(again.run.out, live.run.out);
    EXPECT_FALSE(live.recording.empty());
    EXPECT_TRUE(again.recording == live.recording) << "recordings differ: " << live.recording.size()
                                                   << " and " << again.recording.size() << " bytes";
    EXPECT_FALSE(live.shot.empty());
    EXPECT_TRUE(again.shot == live.shot) << "shots differ";
}

// The user's keys, in turn, a moment of chance apart: faster, paused, a step, resumed,
// slower, and Esc. xdotool's names and tmux's.
struct Key {
    const char* window;
    const char* terminal;
};
const Key keys[] = {{"ctrl+F12", "C-F12"}, {"Pause", "C-F9"},     {"ctrl+F10", "C-F10"},
                    {"ctrl+F9", "C-F9"},   {"ctrl+F11", "C-F11"}, {"Escape", "Escape"}};
const char* const programs[] = {"firead", "sinetrail", "mandala"};

std::mt19937& chance() {
    static std::mt19937 generator = [] {
        const unsigned seed = std::random_device{}();
        std::printf("moments of chance from seed %u\n", seed);
        return std::mt19937(seed);
    }();
    return generator;
}

// Where a live run keeps its replay, recording and shot.
struct Files {
    explicit Files(const std::string& name)
        : replay(testsupport::temp_path(name + ".txt")),
          recording(testsupport::temp_path(name + ".webp")),
          shot(testsupport::temp_path(name + ".png")) {}
    std::string replay, recording, shot;

    Kept kept(const testsupport::RunResult& run) const {
        return {run, testsupport::file_contents(recording), testsupport::file_contents(shot)};
    }
};

testsupport::Process in_window(const std::string& program, const e2e::VirtualDisplay& display,
                               const Files& files) {
    return testsupport::Process(testsupport::installed_path(program),
                                {{"DOSVGA_HOST", "window"},
                                 {"DISPLAY", display.name()},
                                 {"DOSVGA_REPLAY_SAVE", files.replay},
                                 {"DOSVGA_RECORD", files.recording},
                                 {"DOSVGA_SHOT", files.shot}});
}

// The run given again headless, recorded.
Kept given_again(const std::string& program, const std::string& replay, const std::string& name) {
    const Files files(name);
    return files.kept(testsupport::run_program(program, {{"DOSVGA_REPLAY", replay},
                                                         {"DOSVGA_RECORD", files.recording},
                                                         {"DOSVGA_SHOT", files.shot}}));
}

// The kept run `replay` given again in the window, its recording and shot into `files`.
testsupport::Process replay_in_window(const std::string& program,
                                      const e2e::VirtualDisplay& display, const std::string& replay,
                                      const Files& files) {
    return testsupport::Process(testsupport::installed_path(program),
                                {{"DOSVGA_HOST", "window"},
                                 {"DISPLAY", display.name()},
                                 {"DOSVGA_REPLAY", replay},
                                 {"DOSVGA_RECORD", files.recording},
                                 {"DOSVGA_SHOT", files.shot}});
}

void a_moment() {
    std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution(150, 700)(chance())));
}

TEST(Replay, AWindowRunGivenAgainHeadlessWritesTheSameFiles) {
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        e2e::VirtualDisplay display(1280, 1024);
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        const std::string name = std::string(program) + "-window";
        const Files files(name);
        testsupport::Process live = in_window(program, display, files);
        const std::string id = e2e::await_window(display.name(), "speed 200$");
        ASSERT_FALSE(id.empty()) << "no window";
        for (const Key& key : keys) {
            a_moment();
            e2e::type_into(display.name(), id, key.window);
        }
        const Kept kept = files.kept(live.wait(std::chrono::seconds(30)));
        ASSERT_EQ(kept.run.exit_code, 0) << kept.run.err;
        const std::string text = testsupport::file_contents(files.replay);
        for (const char* event : {" speed 400\n", " pause\n", " step after ", " resume after ",
                                  " speed 200\n", ":01\n"}) {
            EXPECT_NE(text.find(event), std::string::npos) << event << " not in\n" << text;
        }
        expect_same(kept, given_again(program, files.replay, name + "-again"));
    }
}

TEST(Replay, ATerminalRunGivenAgainHeadlessAndInTheTerminalWritesTheSameFiles) {
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const std::string name = std::string(program) + "-terminal";
        const Files files(name);
        e2e::Tmux tmux("COLORTERM=truecolor DOSVGA_HOST=terminal DOSVGA_REPLAY_SAVE=" +
                           e2e::quoted(files.replay) + " DOSVGA_RECORD=" +
                           e2e::quoted(files.recording) + " DOSVGA_SHOT=" + e2e::quoted(files.shot),
                       program);
        ASSERT_TRUE(tmux.await([&] {
            return tmux.pane("#{pane_title}") == std::string(program) + ": speed 200";
        })) << tmux.pane("#{pane_title}");
        for (const Key& key : keys) {
            a_moment();
            tmux.tmux(std::string("send-keys -t t ") + key.terminal);
        }
        ASSERT_TRUE(tmux.await([&] { return tmux.ended(); }));
        EXPECT_EQ(tmux.ending(), "0 0 1");
        Kept kept = files.kept({});
        const Kept again = given_again(program, files.replay, name + "-again");
        kept.run.exit_code = 0;
        kept.run.out = again.run.out;  // what the terminal showed is read back above
        expect_same(kept, again);
        // Shown again in the terminal, as it was kept.
        const Files shown(name + "-shown");
        e2e::Tmux replayed(
            "COLORTERM=truecolor DOSVGA_HOST=terminal DOSVGA_REPLAY=" + e2e::quoted(files.replay) +
                " DOSVGA_RECORD=" + e2e::quoted(shown.recording) +
                " DOSVGA_SHOT=" + e2e::quoted(shown.shot),
            program);
        ASSERT_TRUE(replayed.await([&] { return replayed.ended(); }));
        EXPECT_EQ(replayed.ending(), "0 0 1");
        Kept replayed_run = shown.kept({});
        replayed_run.run = kept.run;
        expect_same(kept, replayed_run);
    }
}

// A run ended from outside is given again to the same end: closed, it ends with 130.
TEST(Replay, AClosedWindowsRunEndsAgainWhereItWasClosed) {
    e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const Files files("closed");
    testsupport::Process live = in_window("sinetrail", display, files);
    const std::string id = e2e::await_window(display.name(), "speed 200$");
    ASSERT_FALSE(id.empty()) << "no window";
    a_moment();
    e2e::type_into(display.name(), id, "ctrl+F12");
    a_moment();
    ASSERT_TRUE(e2e::ask_to_close(display.name(), id));
    const Kept kept = files.kept(live.wait(std::chrono::seconds(30)));
    ASSERT_EQ(kept.run.exit_code, 130) << kept.run.err;
    EXPECT_NE(testsupport::file_contents(files.replay).find(" end 130\n"), std::string::npos);
    expect_same(kept, given_again("sinetrail", files.replay, "closed-again"));
    // Kept again, the replay is the same file.
    const std::string again = testsupport::temp_path("kept-again.txt");
    const auto run = testsupport::run_program(
        "sinetrail", {{"DOSVGA_REPLAY", files.replay}, {"DOSVGA_REPLAY_SAVE", again}});
    EXPECT_EQ(run.exit_code, 130) << run.err;
    EXPECT_EQ(testsupport::file_contents(again), testsupport::file_contents(files.replay));
}

// sineplot reads no key: an Esc pressed while it draws reaches the port after its last read
// (it has none), and keeps the end from being held; so it does in the replay.
TEST(Replay, AnEscAfterTheLastReadKeepsTheReplaysEndFromBeingHeldToo) {
    e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const Files files("sineplot");
    testsupport::Process live = in_window("sineplot", display, files);
    const std::string id = e2e::await_window(display.name(), "^sineplot: speed 200$");
    ASSERT_FALSE(id.empty()) << "no window";
    e2e::type_into(display.name(), id, "Escape");
    const Kept kept = files.kept(live.wait(std::chrono::seconds(10)));
    ASSERT_FALSE(kept.run.timed_out) << "held";
    ASSERT_EQ(kept.run.exit_code, 0) << kept.run.err;
    const std::string text = testsupport::file_contents(files.replay);
    ASSERT_NE(text.find("key 1:01\n"), std::string::npos) << text;
    testsupport::Process again(
        testsupport::installed_path("sineplot"),
        {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_REPLAY", files.replay}});
    const testsupport::RunResult run = again.wait(std::chrono::seconds(10));
    EXPECT_FALSE(run.timed_out) << "the replay's end was held";
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

// Closed while it stood paused after a step, a run ended at that step's refresh; so does its
// replay, headless (which does not pause) too.
TEST(Replay, ARunClosedAfterAStepEndsAgainAtThatRefresh) {
    e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const Files files("stepped");
    testsupport::Process live = in_window("firead", display, files);
    const std::string id = e2e::await_window(display.name(), "^firead: speed 200$");
    ASSERT_FALSE(id.empty()) << "no window";
    a_moment();
    e2e::type_into(display.name(), id, "Pause");
    ASSERT_FALSE(e2e::await_window(display.name(), "^firead: paused").empty());
    e2e::type_into(display.name(), id, "ctrl+F10");
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_TRUE(e2e::ask_to_close(display.name(), id));
    const Kept kept = files.kept(live.wait(std::chrono::seconds(10)));
    ASSERT_EQ(kept.run.exit_code, 130) << kept.run.err;
    EXPECT_NE(testsupport::file_contents(files.replay).find(" stepped\n"), std::string::npos);
    expect_same(kept, given_again("firead", files.replay, "stepped-again"));
    const Files shown("stepped-shown");
    testsupport::Process replayed = replay_in_window("firead", display, files.replay, shown);
    expect_same(kept, shown.kept(replayed.wait(std::chrono::seconds(10))));
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Given again in a window, the run keeps its own keys and speed: Esc and the speed's keys
// pressed meanwhile do nothing, closing the window ends it; a kept run's replay shown there
// records the live run's recording too.
TEST(Replay, AReplayInTheWindowIgnoresLiveKeysAndEndsWhenClosed) {
    e2e::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string replay = testsupport::temp_path("bare.txt");
    write(replay, "speed 200\n");
    testsupport::Process again(
        testsupport::installed_path("firead"),
        {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_REPLAY", replay}});
    const std::string id = e2e::await_window(display.name(), "^firead: speed 200$");
    ASSERT_FALSE(id.empty()) << "no window";
    e2e::type_into(display.name(), id, "Escape ctrl+F12 Pause");
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_FALSE(e2e::window_id(display.name(), "^firead: speed 200$").empty())
        << "a live key reached the replay";
    ASSERT_TRUE(e2e::ask_to_close(display.name(), id));
    const testsupport::RunResult run = again.wait(std::chrono::seconds(10));
    EXPECT_EQ(run.exit_code, 130) << run.err;

    const Files live("kept-live");
    testsupport::Process kept = in_window("sinetrail", display, live);
    const std::string kept_id = e2e::await_window(display.name(), "speed 200$");
    ASSERT_FALSE(kept_id.empty()) << "no window";
    for (const char* key : {"ctrl+F11", "Pause", "ctrl+F10", "Pause", "Escape"}) {
        a_moment();
        e2e::type_into(display.name(), kept_id, key);
    }
    const Kept kept_run = live.kept(kept.wait(std::chrono::seconds(30)));
    const Files shown("kept-shown");
    testsupport::Process replayed = replay_in_window("sinetrail", display, live.replay, shown);
    expect_same(kept_run, shown.kept(replayed.wait(std::chrono::seconds(30))));
}

// A key moved to another read by hand moves as DOSVGA_KEYS would move it.
TEST(Replay, AKeyMovedByHandMovesTheRunAsAKeyScriptWould) {
    for (const auto& [program, kept_at, moved_to] :
         {std::tuple{"firead", "150", "420"}, std::tuple{"sinetrail", "3000", "9000"}}) {
        SCOPED_TRACE(program);
        const std::string replay = testsupport::temp_path(std::string(program) + "-edited.txt");
        const auto first = testsupport::run_program(
            program,
            {{"DOSVGA_KEYS", std::string(kept_at) + ":01"}, {"DOSVGA_REPLAY_SAVE", replay}});
        ASSERT_EQ(first.exit_code, 0) << first.err;
        std::string text = testsupport::file_contents(replay);
        const std::string line = "key " + std::string(kept_at) + ":01\n";
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, line.size(), "key " + std::string(moved_to) + ":01\n");
        write(replay, text);
        const Files files(std::string(program) + "-keys");
        const Kept scripted = files.kept(
            testsupport::run_program(program, {{"DOSVGA_KEYS", std::string(moved_to) + ":01"},
                                               {"DOSVGA_RECORD", files.recording},
                                               {"DOSVGA_SHOT", files.shot}}));
        expect_same(scripted, given_again(program, replay, std::string(program) + "-moved"));
    }
}

TEST(Replay, AMalformedReplayIsRefusedInOneLine) {
    const struct {
        const char* text;
        const char* line;  // what the message says after "firead: DOSVGA_REPLAY: <file> "
    } cases[] = {
        {"", "holds no starting speed (a first line such as \"speed 200\")"},
        {"key 5:01\n", "line 1: \"key 5:01\" comes before the starting speed (\"speed 200\", say)"},
        {"speed 0\n",
         "line 1: \"speed 0\" gives no speed (max, or 1 to 1000000000 operations "
         "per millisecond)"},
        {"speed 200\nkey 5:1\n",
         "line 2: \"key 5:1\" is not key READ:BYTE (a read number from "
         "1, two hex digits)"},
        {"speed 200\n# kept\nkey 9:01\nkey 5:81\n",
         "line 4: \"key 5:81\" comes before read 9 of line 3"},
        {"speed 200\nat 90 pause\nat 80 resume after 5\n",
         "line 3: \"at 80 resume after 5\" comes before operation 90 of line 2"},
        {"speed 200\nat 90 jump\n",
         "line 2: \"at 90 jump\" names no event (speed, pause, step, stepped, resume, clock or "
         "end)"},
        {"speed 200\nat 90 step\n",
         "line 2: \"at 90 step\" is not an event (speed N, key READ:BYTE, or at OPERATIONS with "
         "speed N, pause, step after MS, stepped, resume after MS, clock NS or end STATUS)"},
        {"speed 200\nat 90 end 300\n", "line 2: \"at 90 end 300\" gives no exit status (0 to 255)"},
        {"speed 200\nat 90 end 130\nkey 3:01\n",
         "line 3: \"key 3:01\" comes after the run's end, on line 2"},
    };
    const std::string replay = testsupport::temp_path("malformed.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(replay, c.text);
        const auto run = testsupport::run_program("firead", {{"DOSVGA_REPLAY", replay}});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, "firead: DOSVGA_REPLAY: " + replay + " " + c.line + "\n");
        EXPECT_EQ(run.out, "");
    }
    // The file holds the keys and the speed; a replay that cannot be kept shows nothing.
    write(replay, "speed 200\n");
    for (const auto& [variable, value] :
         {std::pair{"DOSVGA_KEYS", "5:01"}, std::pair{"DOSVGA_SPEED", "max"}}) {
        const auto run =
            testsupport::run_program("firead", {{"DOSVGA_REPLAY", replay}, {variable, value}});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, std::string("firead: DOSVGA_REPLAY: the replay holds the keys and the "
                                       "speed of its run; leave ") +
                               variable + " unset\n");
    }
    const auto unwritable = testsupport::run_program(
        "firead", {{"DOSVGA_REPLAY_SAVE", testsupport::temp_path("none/run.txt")}});
    EXPECT_EQ(unwritable.exit_code, 2);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

}  // namespace
