#include "host/picture/picture_scaler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr uint32_t background = 0xFF000000u;

struct Canvas {
    std::vector<uint32_t> pixels;
    host::Surface surface;
    Canvas(int width, int height) : pixels(static_cast<size_t>(width * height), 0x12345678u) {
        surface = {pixels.data(), width, height, width};
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * surface.width + x)]; }
};

std::unique_ptr<pc::Frame> pattern(int width, int height, bool doubled) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = static_cast<uint16_t>(width);
    frame->height = static_cast<uint16_t>(doubled ? 2 * height : height);
    frame->lines_doubled = doubled;
    frame->graphics = true;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int line = doubled ? y / 2 : y;
            frame->pixels[static_cast<size_t>(y * width + x)] =
                static_cast<uint8_t>((x * 7 + line * 13) % 256);
        }
    }
    return frame;
}

std::array<uint32_t, 256> grey_ramp() {
    std::array<uint32_t, 256> colours;
    for (uint32_t i = 0; i < 256; ++i) colours[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | i;
    return colours;
}

// A test pattern of the given size drawn once into a window of the given size.
struct Scene {
    std::unique_ptr<pc::Frame> frame;
    std::array<uint32_t, 256> colours = grey_ramp();
    Canvas canvas;
    host::Placement placement;
    host::PictureScaler scaler;
    std::vector<host::Band> bands;

    Scene(int width, int height, bool doubled, int window_width, int window_height)
        : frame(pattern(width, height, doubled)),
          canvas(window_width, window_height),
          placement(host::fit_picture(width, height, window_width, window_height)) {
        bands = draw();
    }
    std::vector<host::Band> draw() {
        return scaler.draw(*frame, colours, placement, canvas.surface, background);
    }
};

TEST(PictureScaler, WholeStepsRepeatPixelsExactlyWithBarsAround) {
    const Scene scene(640, 480, false, 1300, 980);
    const auto& [frame, colours, canvas, p, scaler, bands] = scene;
    ASSERT_TRUE(p.exact);
    for (int y = 0; y < 980; ++y) {
        for (int x = 0; x < 1300; ++x) {
            const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
            const uint32_t expected =
                inside ? colours[frame->picture_at((x - p.x) / 2, (y - p.y) / 2)] : background;
            ASSERT_EQ(canvas.at(x, y), expected) << x << "," << y;
        }
    }
}

TEST(PictureScaler, RemainingFractionIsBlendedOnlyAtPixelEdges) {
    // 200 tall lines to 720: three whole repeats, the remaining 0.6 of each line blended.
    const Scene scene(320, 200, true, 960, 720);
    const auto& [frame, colours, canvas, p, scaler, bands] = scene;
    ASSERT_FALSE(p.exact);
    int blended = 0;
    for (int y = 0; y < 720; ++y) {
        const int nearest = y * 200 / 720;
        bool pure = false;
        for (int line = std::max(0, nearest - 1); line <= std::min(199, nearest + 1); ++line) {
            bool same = true;
            for (int x = 0; x < 960 && same; ++x) {
                same = canvas.at(x, y) == colours[frame->picture_at(x / 3, line)];
            }
            pure = pure || same;
        }
        if (!pure) ++blended;
    }
    // Only samples in the last of the three copies of a line can reach into the next one:
    // a third of the lines at most, where plain interpolation blends nearly all of them.
    EXPECT_GT(blended, 50);
    EXPECT_LE(blended, 720 / 3 + 1);
    // Block centres show their colour exactly.
    for (int line = 0; line < 200; line += 17) {
        const int y = static_cast<int>((line + 0.5) * 3.6);
        EXPECT_EQ(canvas.at(100, y), colours[frame->picture_at(33, line)]) << line;
    }
}

// Stripes of black and white one picture pixel wide, across or down: a window pixel inside
// one stripe shows it exactly, one across the edge between two shows the share of white it
// covers, worked out here as an area.
struct StripeFit {
    int width, height;
    bool doubled;
    int window_width, window_height;
};

void PrintTo(const StripeFit& c, std::ostream* out) {
    *out << c.width << 'x' << c.height << "_in_" << c.window_width << 'x' << c.window_height;
}

class StripesThroughTheScaler : public ::testing::TestWithParam<StripeFit> {};

// Grey level that window pixels [index, index + 1) show of alternating black and white picture
// pixels, `source` of them in `destination` window pixels.
double white_share(int index, int source, int destination) {
    const double from = static_cast<double>(index) * source / destination;
    const double to = static_cast<double>(index + 1) * source / destination;
    double white = 0;
    for (int pixel = static_cast<int>(from); pixel < to && pixel < source; ++pixel) {
        if (pixel % 2 == 1) white += std::min(to, pixel + 1.0) - std::max(from, 1.0 * pixel);
    }
    return white / (to - from);
}

TEST_P(StripesThroughTheScaler, KeepsExactColoursInsidePixelsAndBlendsEdgesByArea) {
    const StripeFit& c = GetParam();
    for (const bool across : {true, false}) {
        auto frame = pattern(c.width, c.height, c.doubled);
        for (int y = 0; y < frame->height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int line = c.doubled ? y / 2 : y;
                frame->pixels[static_cast<size_t>(y * c.width + x)] =
                    static_cast<uint8_t>((across ? x : line) % 2);
            }
        }
        std::array<uint32_t, 256> colours{};
        colours[0] = 0xFF000000u;
        colours[1] = 0xFFFFFFFFu;
        Canvas canvas(c.window_width, c.window_height);
        const host::Placement p =
            host::fit_picture(c.width, c.height, c.window_width, c.window_height);
        host::PictureScaler().draw(*frame, colours, p, canvas.surface, background);
        const int source = across ? c.width : c.height;
        const int destination = across ? p.width : p.height;
        int exact = 0;
        for (int i = 0; i < destination; ++i) {
            const uint32_t shown = across ? canvas.at(p.x + i, p.y + p.height / 2)
                                          : canvas.at(p.x + p.width / 2, p.y + i);
            const double share = white_share(i, source, destination);
            const double grey = shown & 0xFF;
            if (share == 0 || share == 1) {
                ASSERT_EQ(shown, share == 0 ? colours[0] : colours[1])
                    << (across ? "column " : "line ") << i;
                ++exact;
            } else {
                ASSERT_NEAR(grey, 255 * share, 1.5) << (across ? "column " : "line ") << i;
            }
        }
        // Whole steps leave nothing blended; a fraction blends at most one window pixel per
        // picture edge.
        if (destination % source == 0) {
            EXPECT_EQ(exact, destination);
        }
        EXPECT_GE(exact, destination - (source - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fits, StripesThroughTheScaler,
    ::testing::Values(StripeFit{640, 480, false, 960, 720},     // 1.5
                      StripeFit{640, 480, false, 1000, 750},    // 1.5625
                      StripeFit{640, 480, false, 1920, 1200},   // 2.5 across and down
                      StripeFit{640, 480, false, 1280, 960},    // whole steps
                      StripeFit{320, 200, true, 960, 720},      // 3 across, 3.6 down
                      StripeFit{320, 200, true, 1920, 1080},    // 4.5 across, 5.4 down
                      StripeFit{320, 200, true, 1600, 1200},    // 5 x 6
                      StripeFit{640, 480, false, 1900, 1427}),  // an odd size: 2.96875
    ::testing::PrintToStringParamName());

TEST(PictureScaler, ShrinksIntoASmallWindow) {
    const Scene scene(640, 480, false, 100, 90);
    EXPECT_EQ(scene.canvas.at(50, 0), background);   // bar above
    EXPECT_NE(scene.canvas.at(50, 45), background);  // picture
    EXPECT_NE(scene.canvas.at(50, 45), 0x12345678u);
}

TEST(PictureScaler, RedrawsOnlyTheLinesThatChanged) {
    Scene scene(320, 200, true, 640, 480);
    const auto& [frame, colours, canvas, p, scaler, first] = scene;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].y, 0);
    EXPECT_EQ(first[0].height, 480);

    // Picture line 100 (raster lines 200 and 201) changes: the window lines showing it, and
    // nothing else, are written.
    frame->pixels[200 * 320 + 5] = frame->pixels[201 * 320 + 5] = 250;
    std::vector<uint32_t> before = canvas.pixels;
    const auto second = scene.draw();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_LE(second[0].y, 240);
    EXPECT_GE(second[0].y + second[0].height, 242);
    EXPECT_LE(second[0].height, 4);
    for (int y = 0; y < 480; ++y) {
        const bool in_band = y >= second[0].y && y < second[0].y + second[0].height;
        for (int x = 0; x < 640 && !in_band; ++x) {
            ASSERT_EQ(canvas.at(x, y), before[static_cast<size_t>(y * 640 + x)]) << x << "," << y;
        }
    }
    EXPECT_NE(canvas.at(11, 241), before[241 * 640 + 11]);
    EXPECT_TRUE(scene.draw().empty());

    // A new palette redraws all.
    scene.colours[0] ^= 1;
    EXPECT_EQ(scene.draw()[0].height, 480);
}

TEST(PictureScaler, RedrawingChangedLinesLeavesWhatAFreshDrawWould) {
    struct Case {
        int width, height;
        bool doubled;
        int window_width, window_height;
    };
    // Whole steps, blending down only, blending both ways, and shrinking.
    const Case cases[] = {{320, 200, true, 1600, 1200},
                          {320, 200, true, 960, 720},
                          {640, 480, false, 1000, 777},
                          {640, 480, false, 300, 200}};
    for (const Case& c : cases) {
        Scene scene(c.width, c.height, c.doubled, c.window_width, c.window_height);
        pc::Frame& frame = *scene.frame;
        // The last line alone, where the lines scaled for the draw before end; then single
        // lines and neighbouring pairs, so that blended window lines mix a changed line with
        // an unchanged one, and with another changed one.
        const std::vector<std::vector<int>> changes = {{c.height - 1}, {0, 1, 2, 57, 100, 101}};
        for (const std::vector<int>& lines : changes) {
            for (const int line : lines) {
                const int raster = c.doubled ? 2 * line : line;
                for (int x = 0; x < c.width; x += 3) {
                    for (int copy = raster; copy <= raster + (c.doubled ? 1 : 0); ++copy) {
                        frame.pixels[static_cast<size_t>(copy * c.width + x)] ^= 0x55;
                    }
                }
            }
            scene.draw();
            Canvas fresh(c.window_width, c.window_height);
            host::PictureScaler().draw(frame, scene.colours, scene.placement, fresh.surface,
                                       background);
            EXPECT_EQ(scene.canvas.pixels, fresh.pixels)
                << c.width << "x" << c.height << " in " << c.window_width << "x" << c.window_height
                << ", line " << lines[0];
        }
    }
}

}  // namespace
