// DOSVGA_RECORD=name.mp4: H.264 in MP4, yuv420p, the picture at 4:3 in whole blocks, a frame
// for each frame the WebP of the same run has, at its time, each within 45 dB of luma of the
// exact enlargement of that WebP frame; ffprobe reads it as such.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/mp4_file.hpp"
#include "tests/support/tmux_session.hpp"
#include "tests/support/webp_file.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace {

constexpr double refresh_ms = 800.0 * 449 / 25'175;
constexpr double least_luma_db = 45;

// What ffprobe says of the video stream, as key=value lines.
std::string probe(const std::string& path) {
    return e2e::command_output(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,pix_fmt,width,height,nb_read_frames,duration -of default=nw=1 " +
        e2e::quoted(path));
}

std::string field(const std::string& probed, const std::string& name) {
    const size_t at = probed.find(name + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 1;
    return probed.substr(from, probed.find('\n', from) - from);
}

struct Case {
    const char* program;
    testsupport::Environment settings;
    int across, down;  // the blocks each picture pixel takes
};

TEST(Mp4Recording, EachFrameIsTheWebpsAtItsTimeWithinFortyFiveDbOfLuma) {
    // firead's fire, whose colours change at every refresh, mandala's red and green blocks at
    // the watched speed, whose edges 4:2:0 chroma cannot keep, and sinetrail's points of a
    // single pixel on the 640 x 480 screen, as 1280 x 960.
    const Case cases[] = {
        {"firead", {{"DOSVGA_KEYS", "301:01"}}, 5, 6},
        {"mandala", {{"DOSVGA_KEYS", "20000:01"}, {"DOSVGA_SPEED", "200"}}, 5, 6},
        {"sinetrail", {{"DOSVGA_KEYS", "8000:01"}, {"DOSVGA_SPEED", "200"}}, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string webp = testsupport::temp_path(std::string(c.program) + ".webp");
        const std::string mp4 = testsupport::temp_path(std::string(c.program) + ".mp4");
        for (const std::string& path : {webp, mp4}) {
            testsupport::Environment settings = c.settings;
            settings.emplace_back("DOSVGA_RECORD", path);
            const auto run = testsupport::run_program(c.program, settings);
            ASSERT_EQ(run.exit_code, 0) << run.err;
            EXPECT_EQ(run.err, "");
        }
        const testwebp::Animation exact = testwebp::decode(webp);
        ASSERT_GT(exact.width, 0);
        const std::string probed = probe(mp4);
        EXPECT_EQ(field(probed, "codec_name"), "h264") << probed;
        EXPECT_EQ(field(probed, "pix_fmt"), "yuv420p");
        EXPECT_EQ(field(probed, "width"), std::to_string(exact.width * c.across));
        EXPECT_EQ(field(probed, "height"), std::to_string(exact.height * c.down));
        EXPECT_EQ(field(probed, "nb_read_frames"), std::to_string(exact.pictures.size()));
        EXPECT_LE(std::abs(std::stod(field(probed, "duration")) * 1000 - exact.ends_ms.back()),
                  refresh_ms);

        size_t count = 0;
        double least_luma = INFINITY, least_rgb = INFINITY;
        testmp4::decode(mp4, [&](const testmp4::Frame& frame) {
            ASSERT_LT(count, exact.pictures.size());
            const int start_ms = count == 0 ? 0 : exact.ends_ms[count - 1];
            EXPECT_LE(std::abs(frame.start_s * 1000 - start_ms), 1.0) << "frame " << count;
            const testmp4::Nearness near =
                testmp4::nearness(frame, exact.pictures[count], exact.width, c.across, c.down);
            EXPECT_GE(near.luma_db, least_luma_db) << "frame " << count;
            least_luma = std::min(least_luma, near.luma_db);
            least_rgb = std::min(least_rgb, near.rgb_db);
            ++count;
        });
        EXPECT_EQ(count, exact.pictures.size());
        std::printf("%s: %zu frames, least luma PSNR %.1f dB, least RGB PSNR %.1f dB\n", c.program,
                    count, least_luma, least_rgb);
    }
}

// DOSVGA_CAPTURE=mp4: Ctrl+F6 records an MP4, dosvga-001.mp4.
TEST(Mp4Recording, CtrlF6RecordsAVideoWhereTheSettingAsksForIt) {
    const std::string directory = testsupport::temp_path("mp4-captures");
    std::filesystem::create_directories(directory);
    e2e::Tmux tmux(
        "COLORTERM=truecolor DOSVGA_HOST=terminal DOSVGA_CAPTURE=mp4 "
        "DOSVGA_KEYS=400:01 sh -c 'cd " +
        directory + " && exec \"$0\"'");
    const auto title_is = [&](const std::string& state) {
        return tmux.await([&] { return tmux.pane("#{pane_title}") == "firead: " + state; });
    };
    ASSERT_TRUE(title_is("speed 200")) << tmux.pane("#{pane_title}");
    // Past the text's first lines, where every refresh shows a new fire.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    tmux.tmux("send-keys -t t C-F6");
    EXPECT_TRUE(title_is("speed 200, recording")) << tmux.pane("#{pane_title}");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    tmux.tmux("send-keys -t t C-F6");
    EXPECT_TRUE(title_is("speed 200")) << tmux.pane("#{pane_title}");
    ASSERT_TRUE(e2e::await([&] { return tmux.ended(); }, std::chrono::seconds(30)));
    EXPECT_EQ(tmux.ending(), "0 0 1");
    const std::string probed = probe(directory + "/dosvga-001.mp4");
    EXPECT_EQ(field(probed, "codec_name"), "h264") << probed;
    EXPECT_EQ(field(probed, "width"), "1600");
    // The 1.5 s between the presses, every refresh a frame (the fire changes at each): encoding
    // at 1600 x 1200 does not hold the run up (it did, to 1.07 s, while the run's own thread
    // encoded).
    EXPECT_GE(std::stoi(field(probed, "nb_read_frames")), 85) << probed;
    const double seconds = std::stod(field(probed, "duration"));
    EXPECT_GE(seconds, 1.3);
    EXPECT_LE(seconds, 3.0);
}

}  // namespace
