// DOSVGA_RECORD=name.webp: every refresh that shows something new, lossless, each frame at its
// emulated millisecond, read back with libwebp's decoder and compared with the shots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/recording_pictures.hpp"

namespace {

// A refresh of the 200-line modes (800 x 449 dots at 25.175 MHz) and of mode 12h (800 x 525).
constexpr double refresh_ms_200_lines = 800.0 * 449 / 25'175;
constexpr double refresh_ms_480_lines = 800.0 * 525 / 25'175;

// Frames change only at refreshes: each frame's end, rounded to the millisecond from the
// first refresh, is a whole number of refreshes.
void expect_ends_at_refreshes(const testwebp::Animation& a, double refresh_ms, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const double refreshes = a.ends_ms[i] / refresh_ms;
        EXPECT_LE(std::abs(refreshes - std::round(refreshes)) * refresh_ms, 0.5 + 1e-6)
            << "frame " << i << " ends at " << a.ends_ms[i] << " ms";
    }
}

// The frame a viewer sees at `ms` from the start.
size_t frame_at(const testwebp::Animation& a, double ms) {
    size_t i = 0;
    while (i + 1 < a.ends_ms.size() && a.ends_ms[i] <= ms) ++i;
    return i;
}

std::string shot_of(const std::string& program, const testsupport::Environment& settings) {
    const std::string shot =
        testsupport::temp_path(program + "-" + settings.back().second + ".png");
    testsupport::Environment env = settings;
    env.emplace_back("DOSVGA_SHOT", shot);
    EXPECT_EQ(testsupport::run_program(program, env).exit_code, 0);
    return shot;
}

TEST(WebpRecording, FireadShowsEachRefreshAtItsMillisecond) {
    // Esc at read 301: 300 refreshes, the picture drawn after the last one at the next.
    const std::string path = testsupport::temp_path("firead.webp");
    const auto run =
        testsupport::run_program("firead", {{"DOSVGA_KEYS", "301:01"}, {"DOSVGA_RECORD", path}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const testwebp::Animation a = testwebp::decode(path);
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 200);
    EXPECT_EQ(a.loop_count, 0);
    ASSERT_GT(a.ends_ms.size(), 150u);
    EXPECT_LE(std::abs(a.ends_ms.back() - 301 * refresh_ms_200_lines), 1.0);
    expect_ends_at_refreshes(a, refresh_ms_200_lines, a.ends_ms.size());
    // Past the text's first lines the fire changes at every refresh, 70 times a second, and
    // every one of them is a frame of its own.
    for (size_t i = 1; i < a.ends_ms.size(); ++i) {
        if (a.ends_ms[i - 1] < 125 * refresh_ms_200_lines) continue;
        const int lasts = a.ends_ms[i] - a.ends_ms[i - 1];
        EXPECT_TRUE(lasts == 14 || lasts == 15) << "frame " << i << " lasts " << lasts << " ms";
    }
    // Refresh k shows what a run ended at read k leaves.
    for (const int k : {9, 124, 200, 301}) {
        SCOPED_TRACE(k);
        const std::string shot = shot_of("firead", {{"DOSVGA_KEYS", std::to_string(k) + ":01"}});
        const size_t frame = frame_at(a, (k - 0.5) * refresh_ms_200_lines);
        EXPECT_TRUE(a.pictures[frame] == testrecording::shot_colours(shot)) << "frame " << frame;
    }
}

// At a machine speed the plots draw between refreshes; a refresh that shows nothing new
// lengthens the frame before it. None is lost where the GIF merges them.
TEST(WebpRecording, PlotsChangeAtRefreshesAndEndWithTheShot) {
    const struct {
        const char* program;
        testsupport::Environment settings;
        double refresh_ms;
        int exit_code;
    } cases[] = {
        {"sinetrail",
         {{"DOSVGA_SPEED", "300"}, {"DOSVGA_KEYS", "5000:01"}},
         refresh_ms_480_lines,
         0},
        {"mandala", {{"DOSVGA_SPEED", "250"}}, refresh_ms_200_lines, 205},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string webp = testsupport::temp_path(std::string(c.program) + ".webp");
        const std::string gif = testsupport::temp_path(std::string(c.program) + ".gif");
        const std::string shot = testsupport::temp_path(std::string(c.program) + ".png");
        testsupport::Environment env = c.settings;
        env.emplace_back("DOSVGA_SHOT", shot);
        env.emplace_back("DOSVGA_RECORD", webp);
        ASSERT_EQ(testsupport::run_program(c.program, env).exit_code, c.exit_code);
        env.back().second = gif;
        env.erase(env.end() - 2);
        ASSERT_EQ(testsupport::run_program(c.program, env).exit_code, c.exit_code);

        const testwebp::Animation a = testwebp::decode(webp);
        ASSERT_GT(a.ends_ms.size(), 50u);
        expect_ends_at_refreshes(a, c.refresh_ms, a.ends_ms.size() - 1);
        const testgif::GifFile g(gif);
        ASSERT_NE(g.file, nullptr);
        EXPECT_GT(a.ends_ms.size(), static_cast<size_t>(g.file->ImageCount));
        EXPECT_TRUE(a.pictures.back() == testrecording::shot_colours(shot));
        // The GIF lasts as long, to its centisecond.
        int gif_cs = 0;
        for (int i = 0; i < g.file->ImageCount; ++i) {
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(g.file, i, &control);
            gif_cs += control.DelayTime;
        }
        EXPECT_LE(std::abs(a.ends_ms.back() - 10 * gif_cs), 5) << gif_cs << " cs";
    }
}

}  // namespace
