// A headless run: the key script, the default end when nobody can press Esc, signals, and a
// recording that fails.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "tests/probe/probe_path.hpp"
#include "tests/support/harness.hpp"

namespace {

using testsupport::run_executable;

TEST(KeyScript, EachByteFromItsReadOnUntilTheNext) {
    const auto result =
        run_executable(probe_path("probe_keys"), {{"DOSVGA_KEYS", "5:1e,6:9E,9:2a,700:01"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "5:1E\r\n6:9E\r\n9:2A\r\n700:01\r\n");
    EXPECT_EQ(result.err, "");
}

TEST(DefaultEnd, EscAtTheTwoMillionthKeyReadWhenTheClockStands) {
    const auto result = run_executable(probe_path("probe_keys"), {});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "2000000:01\r\n");
}

TEST(DefaultEnd, EscAfterSixtySecondsOfRefreshes) {
    const auto result = run_executable(probe_path("probe_retrace"), {});
    EXPECT_EQ(result.exit_code, 0);
    // Text mode refreshes at 28.322 MHz / (900 dots x 449 lines), 70.087 Hz: the frame whose
    // key read sees the Esc of the 60th second is the 4,206th.
    EXPECT_EQ(result.out, "4206\r\n");
}

TEST(DefaultEnd, KeyScriptAloneDecides) {
    const auto result = run_executable(probe_path("probe_retrace"), {{"DOSVGA_KEYS", "10:01"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "10\r\n");
}

TEST(Signals, EndTheProgramCleanlyWith128PlusTheSignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        // Never Esc: only the signal can end it.
        testsupport::Process probe(probe_path("probe_keys"), {{"DOSVGA_KEYS", "5:1e"}});
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!probe.catches(signal) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(probe.catches(signal));
        kill(probe.pid(), signal);
        const auto result = probe.wait(std::chrono::seconds(60));
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.term_signal, 0);
        EXPECT_EQ(result.exit_code, 128 + signal);
        EXPECT_EQ(result.out, "5:1E\r\n");  // the console was flushed on the way out
    }
}

TEST(RecordingEnd, FailureIsReportedAndTheExitCodeKept) {
    // /dev/full opens, and every write to it fails (through a link, so that nothing could
    // ever replace the device).
    const std::string full = testsupport::temp_path("full.gif");
    std::filesystem::create_symlink("/dev/full", full);
    const std::string shot = testsupport::temp_path("shot.png");
    const auto result = run_executable(probe_path("probe_mode13"),
                                       {{"DOSVGA_RECORD", full}, {"DOSVGA_SHOT", shot}});
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_EQ(result.out, "probe\r\n");
    EXPECT_EQ(result.err.rfind("probe_mode13: cannot write recording " + full, 0), 0U)
        << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_EQ(testsupport::read_png(shot).width, 320);  // the shot is still written
}

}  // namespace
