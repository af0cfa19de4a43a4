#include "host/terminal/cell_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/picture/test_frames.hpp"

namespace {

using host::ColourDepth;

uint32_t rgb_of(const pc::Frame& frame, int index) {
    return pc::rgb888(frame.dac[static_cast<size_t>(index)]);
}

TEST(CellPicture, BlockLayoutLandsOnEightyByTwentyFiveCells) {
    const auto frame = host::testing::blocks_frame();
    const host::CellGrid grid = host::sample_cells(*frame, 80, 25, ColourDepth::true_colour);
    ASSERT_EQ(grid.columns, 80);
    ASSERT_EQ(grid.rows, 25);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(grid.upper(column, row), rgb_of(*frame, (column + 2 * row) % 256));
            ASSERT_EQ(grid.lower(column, row), rgb_of(*frame, (column + 2 * row + 1) % 256));
        }
    }
}

// A cell shows its part of the picture in the two colours nearest to its quadrants' means,
// split as they are: an area of one colour in that colour alone, an edge through the middle of
// cells as quadrants, a corner as the share of it, a line thinner than a quadrant in its share.
TEST(CellPicture, ACellShowsItsQuadrantsMeansInTwoColours) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 200;
    frame->graphics = true;
    frame->pixels.fill(0);
    frame->dac[4] = {42, 0, 0};  // red, 170
    frame->dac[7] = {42, 42, 42};
    // A red square from 10, 10 to 50, 50; cells are 4 x 8 pixels, quadrants 2 x 4.
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 50; ++x) frame->pixels[static_cast<size_t>(y * 320 + x)] = 4;
    }
    // A grey line one pixel high across the top of cell row 15 (picture line 120).
    for (int x = 0; x < 320; ++x) frame->pixels[static_cast<size_t>(120 * 320 + x)] = 7;
    // Cell 60, 5 white but for its lower left quadrant and the lower half of its lower right one.
    frame->dac[15] = {63, 63, 63};
    for (int y = 40; y < 46; ++y) {
        for (int x = y < 44 ? 240 : 242; x < 244; ++x) {
            frame->pixels[static_cast<size_t>(y * 320 + x)] = 15;
        }
    }
    const auto quadrants = [](const host::CellGrid& grid, int column, int row) {
        return std::vector<uint32_t>{grid.quadrant(column, row, 0), grid.quadrant(column, row, 1),
                                     grid.quadrant(column, row, 2), grid.quadrant(column, row, 3)};
    };
    const host::CellGrid grid = host::sample_cells(*frame, 80, 25, ColourDepth::true_colour);
    for (int row = 2; row < 6; ++row) {
        for (int column = 3; column < 12; ++column) {
            ASSERT_EQ(quadrants(grid, column, row), std::vector<uint32_t>(4, 0xAA0000u))
                << column << ", " << row;
        }
    }
    // The left edge, x = 10, down the middle of column 2.
    EXPECT_EQ(quadrants(grid, 2, 3), (std::vector<uint32_t>{0, 0xAA0000u, 0, 0xAA0000u}));
    // The corner: red in half of the upper right quadrant and all of the lower right one, drawn
    // as their mean (0x80 of 0x55 and 0xAA) beside black.
    EXPECT_EQ(quadrants(grid, 2, 1), (std::vector<uint32_t>{0, 0x800000u, 0, 0x800000u}));
    EXPECT_EQ(quadrants(grid, 40, 15), (std::vector<uint32_t>{0x2B2B2Bu, 0x2B2B2Bu, 0, 0}))
        << "a quarter of the upper half grey";
    // The colours nearest to the cell's pixels: the half lit quadrant lit with the others, not
    // the lower half in the grey of its mean.
    EXPECT_EQ(quadrants(grid, 60, 5), (std::vector<uint32_t>{0xFFFFFFu, 0xFFFFFFu, 0, 0xFFFFFFu}));
    // Sixteen colours, for a console whose font may lack quadrants: halves only.
    const host::CellGrid console = host::sample_cells(*frame, 80, 25, ColourDepth::palette_16);
    EXPECT_TRUE(console.shapes.empty());
}

TEST(CellPicture, SquarePixelsAreCentredWithBlackBars) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 640;
    frame->height = 480;
    frame->graphics = true;
    // Every pixel is white, so a black half cell can only be a bar. The height sets the scale: 8
    // pixels per column would fill the width but need 60 half rows, and there are 50.
    std::fill(frame->pixels.begin(), frame->pixels.begin() + 640 * 480, uint8_t{15});
    frame->dac[15] = {63, 63, 63};
    const host::CellGrid grid = host::sample_cells(*frame, 80, 25, ColourDepth::true_colour);
    // 9.6 pixels per half cell: 66 columns of picture, 7 of black each side.
    for (int column = 0; column < 80; ++column) {
        const uint32_t expected = column >= 7 && column < 73 ? 0xFFFFFFu : 0u;
        EXPECT_EQ(grid.upper(column, 12), expected) << column;
        EXPECT_EQ(grid.lower(column, 0), expected) << column;
    }
}

// The cells cover the whole picture, its last column too, though 640 pixels are not a whole
// number of half cells of the step down (9.6).
TEST(CellPicture, TheWholeWidthOfThePictureIsSampled) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 640;
    frame->height = 480;
    frame->graphics = true;
    std::fill(frame->pixels.begin(), frame->pixels.begin() + 640 * 480, uint8_t{0});
    for (int y = 0; y < 480; ++y) frame->pixels[static_cast<size_t>(y * 640 + 639)] = 15;
    frame->dac[15] = {63, 63, 63};
    const host::CellGrid grid = host::sample_cells(*frame, 80, 25, ColourDepth::true_colour);
    // Column 72 is the picture's last: its right quadrants are five pixels wide, one of them lit.
    EXPECT_EQ(grid.quadrant(72, 12, 0), 0u);
    EXPECT_EQ(grid.quadrant(72, 12, 1), 0x333333u);
    EXPECT_EQ(grid.quadrant(73, 12, 1), 0u);
}

// A screen with more cells than the picture has pixels gets a grid of no more cells than that,
// in its middle, each half cell one picture pixel at most.
TEST(CellPicture, AHugeScreenGetsNoMoreCellsThanThePictureHasPixels) {
    const auto frame = host::testing::blocks_frame();  // 320 x 200
    // The rows under the picture: where a held end can be told.
    struct Case {
        int columns, rows, grid_columns, grid_rows, rows_below;
    };
    const Case cases[] = {{65535, 65535, 320, 100, 32718},
                          {400, 121, 320, 100, 11},
                          {65535, 25, 320, 25, 0},
                          {81, 65535, 81, 100, 32755},
                          {80, 25, 80, 25, 0},
                          {120, 60, 120, 60, 11},
                          {1, 1, 1, 1, 0}};
    for (const Case& c : cases) {
        const host::CellGrid grid =
            host::sample_cells(*frame, c.columns, c.rows, ColourDepth::true_colour);
        const std::string size = std::to_string(c.columns) + " x " + std::to_string(c.rows);
        EXPECT_EQ(grid.columns, c.grid_columns) << size;
        EXPECT_EQ(grid.rows, c.grid_rows) << size;
        EXPECT_EQ(grid.inks.size(), 2u * static_cast<size_t>(grid.columns * grid.rows)) << size;
        EXPECT_EQ(grid.left + grid.columns + grid.right, c.columns) << size;
        EXPECT_EQ(grid.top + grid.rows + grid.bottom, c.rows) << size;
        EXPECT_LE(std::abs(grid.left - grid.right), 1) << size;
        EXPECT_LE(std::abs(grid.top - grid.bottom), 1) << size;
        EXPECT_EQ(grid.rows_below_picture, c.rows_below) << size;
    }
    const host::CellGrid grid = host::sample_cells(*frame, 65535, 65535, ColourDepth::true_colour);
    for (int row = 0; row < 100; ++row) {
        for (int column = 0; column < 320; ++column) {
            ASSERT_EQ(grid.upper(column, row), rgb_of(*frame, (column / 4 + 2 * row / 4) % 256));
            ASSERT_EQ(grid.lower(column, row),
                      rgb_of(*frame, (column / 4 + (2 * row + 1) / 4) % 256));
        }
    }
}

TEST(CellPicture, TwoHundredFiftySixColoursAreTheNearestToTheEye) {
    struct Case {
        uint8_t r, g, b, expected;
    };
    // The last three are nearer other colours by plain differences of their components:
    // (255, 95, 0), (255, 255, 95) and (0, 175, 175).
    for (const Case& c :
         {Case{0, 0, 0, 16}, Case{255, 0, 0, 196}, Case{255, 255, 255, 231},
          Case{128, 128, 128, 244}, Case{95, 135, 175, 67}, Case{8, 8, 9, 232}, Case{0, 0, 40, 232},
          Case{255, 56, 0, 196}, Case{255, 255, 56, 226}, Case{0, 195, 195, 44}}) {
        EXPECT_EQ(host::nearest_256(c.r, c.g, c.b), c.expected)
            << int{c.r} << "," << int{c.g} << "," << int{c.b};
    }
}

TEST(CellPicture, ColourDepthFollowsWhatTheTerminalSaysItShows) {
    struct Case {
        const char* colorterm;
        const char* term;
        ColourDepth depth;
    };
    // COLORTERM outranks TERM when it announces true colour, even on linux. Any other value, empty
    // or null included, leaves the choice to TERM.
    const Case cases[] = {
        {"truecolor", "xterm-256color", ColourDepth::true_colour},
        {"24bit", "linux", ColourDepth::true_colour},
        {"256color", "xterm-256color", ColourDepth::palette_256},
        {"", "tmux-256color", ColourDepth::palette_256},
        {nullptr, "xterm", ColourDepth::palette_256},
        {nullptr, nullptr, ColourDepth::palette_256},
        {nullptr, "linux", ColourDepth::palette_16},
        {nullptr, "vt100", ColourDepth::palette_16},
        {"", "vt220", ColourDepth::palette_16},
        {nullptr, "ansi", ColourDepth::palette_16},
        {nullptr, "rxvt-16color", ColourDepth::palette_16},
    };
    for (const Case& c : cases) {
        // A null char pointer must not be streamed, so unset variables are printed as text.
        EXPECT_EQ(host::colour_depth_from(c.colorterm, c.term), c.depth)
            << (c.colorterm ? c.colorterm : "(unset)") << " " << (c.term ? c.term : "(unset)");
    }
}

TEST(CellPicture, SixteenColoursAreThePlainConsolesOwnCodes) {
    // These are SGR numbers, where brown is 3, not the 6 it has in a PC text attribute.
    EXPECT_EQ(host::nearest_16(0, 0, 0), 0);
    EXPECT_EQ(host::nearest_16(170, 85, 0), 3);     // the PC's brown
    EXPECT_EQ(host::nearest_16(250, 60, 60), 9);    // bright red
    EXPECT_EQ(host::nearest_16(200, 200, 200), 7);  // light grey
}

}  // namespace
